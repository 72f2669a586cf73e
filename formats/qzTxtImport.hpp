// The reader of the universal text model format: a whole file (every level, object,
// face, sharp edge, named selection and mass) into the levels of a model.
#pragma once

#include "base/Strings/rString.hpp"
#include "formats/qzTxtCommon.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

class LODObject;
class ObjectData;

// The token state of the format: the current token and the one error, which is final.
class CQzTXTCommon
{
protected:
  int32_t _kind = QzTXT::TokEndOfFile;
  int32_t _keyword = -1;
  int32_t _sharpKind = QzTXT::KwSG;
  int32_t _error = 0;
  float _angle = 0;
  float _version = 0;
  int32_t _indexBase = 1;
  char _text[QzTXT::MaxTokenLength + 1] = {};
  float _float = 0;
  int32_t _integer = 0;

public:
  int32_t Kind() const { return _kind; }
  bool Failed() const { return _kind == QzTXT::TokError; }
  // Meaningful only while Failed().
  int32_t Error() const { return _error; }
};

// Reads one file into a model. Usage: construct, optionally SetSortFaces, ImportFile (or
// ImportText), and when Failed(), FormatError. Bad input never stops the program: the
// first error ends the reading and what was read before it stays in the model.
class CQzTXTImport : public CQzTXTCommon
{
  std::string _data;
  size_t _pos = 0;
  bool _sortFaces = true;
  int32_t _droppedLevels = 0;

public:
  CQzTXTImport() = default;
  virtual ~CQzTXTImport() = default;
  CQzTXTImport(const CQzTXTImport &) = delete;
  CQzTXTImport &operator=(const CQzTXTImport &) = delete;

  // The resolution a String token names.
  virtual float NameToResolution(const char *name) = 0;
  virtual RString ResolutionToName(float resolution) = 0;

  // When set (the default), the faces of each level built from ":object" runs are
  // ordered by texture and material.
  void SetSortFaces(bool sort) { _sortFaces = sort; }

  // Reads the file (Windows path form) into target; error 4 when it cannot be read.
  void ImportFile(LODObject &target, const char *path);
  // The same from text in memory.
  void ImportText(LODObject &target, const char *data, size_t size);

  // "<message> at line L character C" of the error and the position where reading
  // stopped, always terminated within size characters.
  void FormatError(char *out, size_t size) const;
  // Line and character (both from 1) of the position where reading stopped.
  void ErrorPosition(int32_t &line, int32_t &character) const;
  // Levels the file gave beyond the 32 a model holds; they were not kept.
  int32_t DroppedLevels() const { return _droppedLevels; }

private:
  void Import(LODObject &target);
  void Raise(int32_t code);
  void Advance();
  void ReadNumber();
  void ReadString();
  void ReadWord();
  bool IsWord(int32_t code) const { return (_kind == QzTXT::TokSection || _kind == QzTXT::TokKeyword) && _keyword == code; }
  bool ReadVector(float &a, float &b, float &c);
  bool ReadPair(float &u, float &v);

  void ReadHeader();
  void ReadBody(LODObject &target);
  void ReadLevel(LODObject &target);
  void ReadObjects(ObjectData &destination);
  void ReadObject(ObjectData &object);
  void ReadFace(ObjectData &object, bool hasChannels);
  void ReadEdges(ObjectData &object);
  void ReadSelection(ObjectData &object);
  void ReadMasses(ObjectData &object);
  void DeriveSharpEdges(ObjectData &object);
};

// The editor's reader: resolutions named by the editor's table of level names.
class CQzTXTImportVx : public CQzTXTImport
{
public:
  float NameToResolution(const char *name) override;
  RString ResolutionToName(float resolution) override;
};
