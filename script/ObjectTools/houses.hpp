#pragma once
// Breakable and unbreakable houses built from a building's XRef and part instance files:
// one model file per distinct part (parts equal up to a rigid placement share one) with a
// proxy to it on the building level, and one stack of every instance's part merged in
// place.

#include "base/Containers/autoArray.hpp"
#include "base/Strings/rString.hpp"
#include "script/ObjectTools/partInstances.hpp"
#include "script/ObjectTools/xrefInstances.hpp"

class LODObject;
class ObjectData;

// Parts W and N are made of the same pieces up to one rigid placement (the pieces matched
// by a search over permutations whose exchanges are kept when a deeper match fails, so that
// the parts and their numbering stay what they always were). On true N takes W's file and
// centre and, for parts of several pieces, the reference piece that matches W's.
bool IsSamePart(const XRefInstances &instances, const BreakablePart &w, BreakablePart &n);

// Writes the part's model file at the path: its pieces' levels of negative resolution
// merged in the frame of its reference piece, made positive and centred. False, with a
// warning, when no piece gives such a level or the file cannot be written; the part then
// keeps no file.
bool WritePartFile(const XRefInstances &instances, BreakablePart &part, const char *path, const char *modelRoot);

// One file per distinct part, numbered from 1 into "<folder>\part<n>\part<n>.p3d"; the
// paths written are appended to written.
void WritePartFiles(const char *outputFolder, const char *modelRoot, const XRefInstances &instances,
                    BreakableParts &parts, AutoArray<RString> &written);

// Writes the part files of the instance file and adds a proxy to each part to the level.
// A piece whose instance is unknown is left out with a warning; a part left without a file
// gets no proxy.
void BuildBreakableHouse(ObjectData &level, AutoArray<RString> &written, const char *instanceFile,
                         const char *outputFolder, const char *modelRoot);

// Fills the stack (one empty level at resolution 0 when called) with every instance's part
// merged at its place from the levels of positive resolution; levels at or below 0 and the
// level at 2000 are dropped while other levels remain.
void BuildUnbreakableHouse(LODObject &stack, const char *instanceFile, const char *modelRoot);
