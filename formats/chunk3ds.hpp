// The 3D Studio chunk tree: a .3ds file held in memory as typed chunks, read, written
// and dumped as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Chunk ids the readers and writers use.
enum C3dsId : uint32_t
{
  C3dsColor24 = 0x0011,
  C3dsPercent = 0x0030,
  C3dsVersion = 0x0002,
  C3dsMasterScale = 0x0100,
  C3dsMeshData = 0x3D3D,
  C3dsMeshVersion = 0x3D3E,
  C3dsNamedObj = 0x4000,
  C3dsTriMesh = 0x4100,
  C3dsVertexList = 0x4110,
  C3dsFaceList = 0x4120,
  C3dsFaceMaterial = 0x4130,
  C3dsMapList = 0x4140,
  C3dsSmoothList = 0x4150,
  C3dsLocalSystem = 0x4160,
  C3dsMain = 0x4D4D,
  C3dsMatName = 0xA000,
  C3dsMatAmbient = 0xA010,
  C3dsMatDiffuse = 0xA020,
  C3dsMatSpecular = 0xA030,
  C3dsMatShininess = 0xA040,
  C3dsMatShinStrength = 0xA041,
  C3dsMatTransparency = 0xA050,
  C3dsMatTransFalloff = 0xA052,
  C3dsMatReflectBlur = 0xA053,
  C3dsMatSelfIllum = 0xA084,
  C3dsMatWireSize = 0xA087,
  C3dsMatTransFalloffIn = 0xA08A,
  C3dsMatShading = 0xA100,
  C3dsMatTexMap = 0xA200,
  C3dsMatOpacityMap = 0xA210,
  C3dsMapFile = 0xA300,
  C3dsMapTiling = 0xA351,
  C3dsMapBlur = 0xA353,
  C3dsMatEntry = 0xAFFF,
  C3dsKeyframes = 0xB000,
  C3dsObjectNode = 0xB002,
  C3dsKFSeg = 0xB008,
  C3dsNodeHeader = 0xB010,
  C3dsInstanceName = 0xB011,
  C3dsPivotPoint = 0xB013,
  C3dsPosTrack = 0xB020,
  C3dsRotTrackId = 0xB021,
  C3dsScaleTrack = 0xB022,
};

// The bytes of a file being read; positions are offsets from the start.
struct C3dsInput
{
  const uint8_t *data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  // Nesting of the chunk being read; children deeper than MaxDepth are not looked for.
  int32_t depth = 0;
  static constexpr int32_t MaxDepth = 64;
  // Told the position of each chunk as its reading begins; true stops the reading there.
  std::function<bool(size_t)> watch;
  bool stopped = false;

  size_t Left(size_t end) const { return pos < end ? end - pos : 0; }
};

// A file being written, gathered in memory so that lengths can be put in afterwards.
struct C3dsOutput
{
  std::string bytes;
  void U8(uint32_t v) { bytes.push_back(char(v)); }
  void U16(uint32_t v);
  void U32(uint32_t v);
  void F32(float v);
  void Raw(const void *data, size_t size) { bytes.append(static_cast<const char *>(data), size); }
};

// A chunk: its header, its own fixed data (by class) and its children, a singly linked
// list that the chunk owns together with its following siblings.
class C3dsChunk
{
public:
  uint32_t _id = 0;
  // Stream positions: header, end (start + length), right after the header, and where
  // the children begin (after the fixed data).
  size_t _start = 0, _end = 0, _dataStart = 0, _childStart = 0;
  std::unique_ptr<C3dsChunk> _child, _next;
  C3dsChunk *_root = this;

  C3dsChunk() = default;
  explicit C3dsChunk(uint32_t id) : _id(id) {}
  C3dsChunk(const C3dsChunk &) = delete;
  C3dsChunk &operator=(const C3dsChunk &) = delete;
  // Frees the sibling chain without recursing along it.
  virtual ~C3dsChunk();

  // Reads the fixed data from the data start, records the child start, reads the children.
  [[nodiscard]] virtual bool Read(C3dsInput &in);
  // The chunk object for a header read from the file; the base makes raw data.
  virtual std::unique_ptr<C3dsChunk> CreateChild(const C3dsChunk &header);
  // Header, fixed data, children, then the length put in.
  virtual void Write(C3dsOutput &out) const;
  // 0 without children, 2 with children right after the header, 1 after fixed data.
  int32_t GetChildState() const;
  // Text for inspection, lines ending in CR LF; the base writes nothing.
  virtual void Dump(std::string &out) const;

  // Links child at the front of the list: chunks added later are written earlier.
  void AddChild(std::unique_ptr<C3dsChunk> child);
  // The first chunk of the id among the descendants (depth first), then among the
  // following siblings and theirs; none when there is none.
  C3dsChunk *Find(uint32_t id) const;
  // The first chunk of the id among the descendants only: lookups inside one material or
  // node must not reach into the next one.
  C3dsChunk *FindBelow(uint32_t id) const;
  // The next chunk of the id: the following siblings first, then their children and the
  // chunk's own children.
  C3dsChunk *FindNext(uint32_t id) const;
  void DeleteChildren();
  C3dsChunk *FirstChild() const { return _child.get(); }
  C3dsChunk *Next() const { return _next.get(); }

  // Reads one header at the position; false unless 6 bytes were there.
  bool ReadHeader(C3dsInput &in);

protected:
  virtual void WriteData(C3dsOutput &) const {}
  // Reads the children from the child start up to the end; on failure none are kept.
  bool ReadChildren(C3dsInput &in);
};

// A chunk of an id without a class: a container when its content reads as a run of
// well-nested chunks, otherwise a raw block of bytes.
class C3dsData : public C3dsChunk
{
public:
  std::unique_ptr<uint8_t[]> _data;
  size_t _size = 0;

  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;
  void SetData(const void *data, size_t size);
  const uint8_t *Data() const { return _data.get(); }
  size_t Size() const { return _size; }

protected:
  void WriteData(C3dsOutput &out) const override;
};

// The root of a file (id 0x4D4D); its factory gives the typed classes.
class C3dsMaster : public C3dsData
{
public:
  C3dsMaster() : C3dsData(C3dsMain) {}
  std::unique_ptr<C3dsChunk> CreateChild(const C3dsChunk &header) override;
  // Reads a whole file into the tree; false when it does not start with a main chunk, or
  // when watch (told each chunk's position) stopped it (Stopped() tells; the tree is then
  // empty).
  [[nodiscard]] bool ReadFile(const uint8_t *data, size_t size, std::function<bool(size_t)> watch = nullptr);
  bool Stopped() const { return _stopped; }
  // The written file's bytes.
  std::string WriteFile() const;

private:
  bool _stopped = false;
};

class C3dsNamedObject : public C3dsChunk
{
public:
  std::string _text;
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;
  void SetText(const char *text) { _text = text; }
  const char *Text() const { return _text.c_str(); }

protected:
  void WriteData(C3dsOutput &out) const override;
};

class C3dsRGBTriplet : public C3dsChunk
{
public:
  uint8_t _rgb[3] = {};
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;

protected:
  void WriteData(C3dsOutput &out) const override;
};

class C3dsPercentage : public C3dsChunk
{
public:
  int16_t _value = 0;
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;

protected:
  void WriteData(C3dsOutput &out) const override;
};

struct C3dsPoint
{
  float x, y, z;
};
struct C3dsFace
{
  uint16_t a, b, c, flags;
};
struct C3dsUV
{
  float u, v;
};

// A u16 count and that many fixed-size records.
template <class Record>
class C3dsArray : public C3dsChunk
{
public:
  std::vector<Record> _items;
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;
  // A new array of count records, contents left to the caller (count fits a u16).
  void Resize(size_t count) { _items.assign(count, Record{}); }
  int32_t Count() const { return int32_t(_items.size()); }
  const Record &Item(int32_t i) const { return _items[size_t(i)]; }

protected:
  void WriteData(C3dsOutput &out) const override;
};
using C3dsPointArr = C3dsArray<C3dsPoint>;
using C3dsFaceArr = C3dsArray<C3dsFace>;
using C3dsTexCoord = C3dsArray<C3dsUV>;

class C3dsObjectMatrix : public C3dsChunk
{
public:
  // Rows: X axis, Y axis, Z axis, origin.
  float _m[4][3] = {};
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;

protected:
  void WriteData(C3dsOutput &out) const override;
};

class C3dsPivot : public C3dsChunk
{
public:
  float _p[3] = {};
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;

protected:
  void WriteData(C3dsOutput &out) const override;
};

class C3dsNodeHdr : public C3dsChunk
{
public:
  std::string _name;
  uint32_t _flags = 0;
  int16_t _parent = -1;
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;

protected:
  void WriteData(C3dsOutput &out) const override;
};

// Position and scale keys as held: frame, key flags, value.
struct C3dsXYZKey
{
  uint32_t frame;
  uint16_t flags;
  float x, y, z;
};
// Rotation keys as held: frame, angle in radians, axis.
struct C3dsRotKey
{
  uint32_t frame;
  float angle, x, y, z;
};

// A key track: the 14-byte header kept as read, then the keys.
template <class Key>
class C3dsTrack : public C3dsChunk
{
public:
  uint8_t _header[14] = {};
  std::vector<Key> _keys;
  using C3dsChunk::C3dsChunk;
  bool Read(C3dsInput &in) override;
  void Dump(std::string &out) const override;
  int32_t KeyCount() const { return int32_t(_keys.size()); }
  // None when i is out of range.
  const Key *GetKey(int32_t i) const { return uint32_t(i) < _keys.size() ? &_keys[size_t(i)] : nullptr; }
  // Sets the keys and the count field of the header.
  void SetKeys(std::vector<Key> keys);

protected:
  void WriteData(C3dsOutput &out) const override;
};
using C3dsXYZTrack = C3dsTrack<C3dsXYZKey>;
using C3dsRotTrack = C3dsTrack<C3dsRotKey>;

// Raw blocks with a known layout, shown in their own way.
class C3dsMeshVuzGroups : public C3dsData
{
public:
  using C3dsData::C3dsData;
  void Dump(std::string &out) const override;
};
class C3dsSmoothGroups : public C3dsData
{
public:
  using C3dsData::C3dsData;
  void Dump(std::string &out) const override;
};
class C3dsKFSegment : public C3dsData
{
public:
  using C3dsData::C3dsData;
  void Dump(std::string &out) const override;
};
