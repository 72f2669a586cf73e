#pragma once
// Part instance files: the pieces of a breakable building (named selections of each part
// model's level -1), linked where their glue patches meet once the parts are placed, and
// gathered into connected parts written as the class "PartInstancies" into a copy of the
// XRef instance file; and the reader of that class.

#include "base/Containers/autoArray.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/bankedRString.hpp"
#include "base/Strings/rString.hpp"
#include "script/ObjectTools/xrefInstances.hpp"

#include <cstdint>
#include <string>

class ObjectData;
class ParamEntry;
class Selection;

// The texture of the faces that glue two pieces together.
inline constexpr const char *GlueTexture = "drv2\\structures\\buildings\\data\\temp\\glue_a.tga";

// One piece found by the writer: its place in the piece list, the instance it came from,
// its selection and the pieces it is glued to.
struct PartPiece
{
  int32_t index = 0;
  RString instance;
  RString selection;
  AutoArray<int32_t> neighbours;
};
using PartPieces = AutoArray<PartPiece>;

// One glue patch of a piece in world coordinates.
struct GlueConnector
{
  int32_t piece = 0;
  AutoArray<Vector3P> outline;
  Vector3P centroid{0, 0, 0};
};
using GlueConnectors = AutoArray<GlueConnector>;

// One piece as read back: its instance (-1: the name named no instance) and selection.
struct BreakablePiece
{
  int32_t instance = -1;
  BankedRString selection;
};

// One part as read back; the reference piece, centre and file name are filled in when the
// part's file is written.
struct BreakablePart
{
  int32_t referencePiece = 0;
  Vector3P centre{0, 0, 0};
  AutoArray<BreakablePiece> pieces;
  BankedRString file;
};
using BreakableParts = AutoArray<BreakablePart>;

// The outlines of the glue polygons among the selection's faces (polygons grown over the
// selection only, normal tolerance 0.01, same texture and mapping), in the level's
// coordinates, appended to outlines. False, with none appended, when the level's face
// graph could not be had (ObjectData::BuildFaceGraph).
bool CollectGlueOutlines(ObjectData &level, AutoArray<AutoArray<Vector3P>> &outlines, const char *glueTexture,
                         const Selection &selection);

// Links the two connectors' pieces when the patches lie over each other point by point,
// running in opposite directions; false when they were not linked.
bool LinkGlueConnectors(const GlueConnector &a, const GlueConnector &b, PartPieces &pieces);
// LinkGlueConnectors over every pair i < j in list order, each compared only with those
// whose centroids lie in the neighbouring cells of a 0.01 grid (and with every one whose
// centroid is not finite): the same links, in the same order, as the pairwise walk.
void LinkAllGlueConnectors(const GlueConnectors &connectors, PartPieces &pieces);

// The pieces of the instances of the file whose models load from the root and have a
// level -1, with their glue connectors. False when a model's face graph could not be had:
// refused then tells which model.
bool CollectPartPieces(const ParamEntry &file, const char *modelRoot, PartPieces &pieces, GlueConnectors &connectors,
                       std::string *refused = nullptr);

// Writes the instance file with the class "PartInstancies" added: the connected parts of
// its pieces. False (the log names the file) when the output could not be written; an old
// file then stays as it was. Also false, with nothing written, when a piece's face graph
// could not be had; refused (when given) then holds the message.
bool WritePartInstances(const char *instanceFile, const char *output, const char *modelRoot,
                        std::string *refused = nullptr);

// The parts of the class "PartInstancies" of a parsed file, their pieces' instances found
// by name in the instance list; none when the class is missing.
void LoadPartInstances(const ParamEntry &file, BreakableParts &out, const XRefInstances &instances);
