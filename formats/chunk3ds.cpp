// Reads, writes and dumps the 3D Studio chunk tree.
#include "formats/chunk3ds.hpp"

#include "formats/leRead.hpp"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
float GetF32(const uint8_t *p) { return std::bit_cast<float>(GetU32(p)); }

void Appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string &out, const char *format, ...)
{
  // vsnprintf returns the length the whole text needs, not what fitted, so it is clamped: a text
  // of 600 characters is cut to 511. A negative return, a formatting error, adds nothing.
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (n > 0) out.append(line, size_t(std::min(n, int(sizeof(line)) - 1)));
}

// A text ending in NUL inside [pos, end): at most 255 characters are kept; false when
// the NUL is missing. Reading goes on after the NUL even for a longer text: taking its
// rest for the next field would fill a node's flags and parent with letters.
bool ReadText(C3dsInput &in, size_t end, std::string &text)
{
  // An exhausted range gives 0 here, so memchr finds nothing and the call fails as for a missing
  // NUL. The position moves only on success.
  size_t left = in.Left(end);
  const uint8_t *p = in.data + in.pos;
  const void *nul = std::memchr(p, 0, left);
  if (!nul) return false;
  size_t length = size_t(static_cast<const uint8_t *>(nul) - p);
  text.assign(reinterpret_cast<const char *>(p), std::min<size_t>(length, 255));
  in.pos += length + 1;
  return true;
}
} // namespace

void C3dsOutput::U16(uint32_t v)
{
  // U8 keeps only the low byte, so higher bits are dropped: 0x12345678 goes out as 78 56 here, and
  // as 78 56 34 12 through U32.
  U8(v);
  U8(v >> 8);
}
void C3dsOutput::U32(uint32_t v)
{
  U16(v);
  U16(v >> 16);
}
void C3dsOutput::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }

// The chunk tree.

C3dsChunk::~C3dsChunk()
{
  // A long run of siblings would otherwise be freed by one nested call per sibling.
  std::unique_ptr<C3dsChunk> next = std::move(_next);
  while (next) next = std::move(next->_next);
}

bool C3dsChunk::ReadHeader(C3dsInput &in)
{
  _start = in.pos;
  // The size is tested first because size - 6 would wrap around for a shorter input.
  if (in.size < 6 || in.pos > in.size - 6) return false;
  _id = GetU16(in.data + in.pos);
  uint32_t length = GetU32(in.data + in.pos + 2);
  in.pos += 6;
  // The stored length counts the six header bytes too, so a chunk without content has length 6. It
  // is not checked here: ReadChildren and ReadFile test _end before relying on it.
  _end = _start + length;
  _dataStart = _childStart = in.pos;
  return true;
}

// Works in two passes. The first hops from header to header and accepts the run only if it fills
// the range up to _end exactly; the second creates and reads the chunks. A false return thus comes
// before anything is linked, which lets C3dsData try raw bytes as children at little cost. An
// empty range is a valid run of no children.
bool C3dsChunk::ReadChildren(C3dsInput &in)
{
  // At the limit a C3dsData chunk falls back to holding its content as raw bytes, so the bytes are
  // still there for writing.
  if (in.depth >= C3dsInput::MaxDepth) return false;
  struct Header
  {
    uint32_t id;
    size_t start, end, dataStart;
  };
  std::vector<Header> headers;
  in.pos = _childStart;
  while (in.pos < _end)
  {
    C3dsChunk header;
    // The end may not pass the parent's, so the ends stay nested and a check against _end also
    // keeps reads inside the input. It may not lie before the data either, so every step advances
    // by at least 6 bytes and the loop ends.
    if (!header.ReadHeader(in) || header._end > _end || header._end < header._dataStart) return false;
    headers.push_back(Header{header._id, header._start, header._end, header._dataStart});
    in.pos = header._end;
  }
  // Points at the empty pointer that takes the next chunk, which keeps file order without walking
  // the list. A rejected child leaves it unmoved, so no gap appears.
  std::unique_ptr<C3dsChunk> *link = &_child;
  ++in.depth;
  for (const Header &h : headers)
  {
    // A big file takes a while: the user may stop it between any two chunks.
    if (in.stopped || (in.watch && in.watch(h.start)))
    {
      // The flag stays set, so each enclosing level leaves its loop before its next chunk. The
      // return value is still true; ReadFile looks at the flag and discards the tree.
      in.stopped = true;
      break;
    }
    C3dsChunk bare(h.id);
    bare._start = h.start;
    bare._end = h.end;
    bare._dataStart = bare._childStart = h.dataStart;
    // The root is asked, not this chunk, so the class choice in C3dsMaster applies at every depth.
    // The factory uses only the id, hence the positions are copied below.
    std::unique_ptr<C3dsChunk> child = _root->CreateChild(bare);
    child->_id = h.id;
    child->_start = h.start;
    child->_end = h.end;
    child->_dataStart = child->_childStart = h.dataStart;
    child->_root = _root;
    in.pos = h.dataStart;
    // A child whose fixed data is too short or malformed is dropped alone. Its siblings are
    // unaffected, since each one starts from the position saved in its own header.
    if (!child->Read(in)) continue;
    *link = std::move(child);
    link = &(*link)->_next;
  }
  --in.depth;
  // Children may stop short of their ends, so the position is set outright.
  in.pos = _end;
  return true;
}

// Typed classes call this after their fixed data, so the current position is where the children
// begin. Leftover bytes that are no chunks do not fail the chunk: a percentage with 3 content
// bytes keeps its value, loses the third byte and is written with length 8.
bool C3dsChunk::Read(C3dsInput &in)
{
  _childStart = in.pos;
  if (!ReadChildren(in)) DeleteChildren();
  return true;
}

std::unique_ptr<C3dsChunk> C3dsChunk::CreateChild(const C3dsChunk &header)
{
  return std::make_unique<C3dsData>(header._id);
}

void C3dsChunk::Write(C3dsOutput &out) const
{
  // An offset, not a pointer: the string may move in memory as the content is appended.
  size_t start = out.bytes.size();
  out.U16(_id);
  out.U32(0);
  WriteData(out);
  for (const C3dsChunk *c = _child.get(); c; c = c->_next.get()) c->Write(out);
  // Counts from the header's first byte, so a percentage chunk without children gets 6 + 2 = 8.
  PutU32(reinterpret_cast<uint8_t *>(out.bytes.data() + start + 2), uint32_t(out.bytes.size() - start));
}

int32_t C3dsChunk::GetChildState() const
{
  if (!_child) return 0;
  return _childStart == _dataStart ? 2 : 1;
}

void C3dsChunk::Dump(std::string &) const {}

void C3dsChunk::AddChild(std::unique_ptr<C3dsChunk> child)
{
  child->_root = _root;
  // The old list must move into the child before _child is replaced, or it would be freed.
  // Siblings the child brought along are freed by this assignment, so pass a single chunk, and
  // never null.
  child->_next = std::move(_child);
  _child = std::move(child);
}

namespace
{
// Each chunk of the chain and its subtree, in order.
C3dsChunk *SearchChain(const C3dsChunk *c, uint32_t id)
{
  // Siblings are walked in a loop and only children recurse, so stack use follows the nesting, not
  // the number of chunks.
  for (; c; c = c->Next())
  {
    if (c->_id == id) return const_cast<C3dsChunk *>(c);
    if (C3dsChunk *found = SearchChain(c->FirstChild(), id)) return found;
  }
  return nullptr;
}
} // namespace

// The chunk itself is not tested, only what lies below and after it.
C3dsChunk *C3dsChunk::Find(uint32_t id) const
{
  if (C3dsChunk *found = SearchChain(_child.get(), id)) return found;
  return SearchChain(_next.get(), id);
}

C3dsChunk *C3dsChunk::FindBelow(uint32_t id) const { return SearchChain(_child.get(), id); }

C3dsChunk *C3dsChunk::FindNext(uint32_t id) const
{
  // Every following sibling is looked at before any child; then the children, the last
  // sibling's first and the chunk's own last, each by the same rule.
  std::vector<const C3dsChunk *> siblings{this};
  for (const C3dsChunk *s = _next.get(); s; s = s->_next.get())
  {
    if (s->_id == id) return const_cast<C3dsChunk *>(s);
    siblings.push_back(s);
  }
  for (size_t i = siblings.size(); i-- > 0;)
  {
    const C3dsChunk *child = siblings[i]->_child.get();
    if (!child) continue;
    // FindNext never tests the chunk it is called on, so the first child has to be compared here.
    if (child->_id == id) return const_cast<C3dsChunk *>(child);
    if (C3dsChunk *found = child->FindNext(id)) return found;
  }
  return nullptr;
}

void C3dsChunk::DeleteChildren() { _child.reset(); }

// Raw data or container.

bool C3dsData::Read(C3dsInput &in)
{
  _childStart = _dataStart;
  _data.reset();
  _size = 0;
  // Being a container is tried first. Empty content passes as one, leaving _data null; a non-null
  // _data marks a raw block.
  if (ReadChildren(in)) return true;
  DeleteChildren();
  size_t end = std::min(_end, in.size);
  size_t size = end > _dataStart ? end - _dataStart : 0;
  // At least one byte is allocated, so an empty raw block still has a non-null pointer. If memory
  // runs out, the false return makes the parent drop this chunk only.
  _data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
  if (!_data) return false;
  if (size) std::memcpy(_data.get(), in.data + _dataStart, size);
  _size = size;
  in.pos = end;
  return true;
}

void C3dsData::SetData(const void *data, size_t size)
{
  // The old block is freed before the copy, so data must not point into it. With size 0, data is
  // not touched.
  _data.reset(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(_data.get(), data, size);
  _size = size;
}

void C3dsData::WriteData(C3dsOutput &out) const
{
  if (_data) out.Raw(_data.get(), _size);
}

void C3dsData::Dump(std::string &out) const
{
  if (!_data) return;
  for (size_t line = 0; line < _size; line += 8)
  {
    // Each line shows 8 bytes, and a short last line is padded to keep the text column in place:
    // 10 bytes give a second line at 00000008 with two values and six pairs of dots.
    Appendf(out, "%08X  ", unsigned(line));
    for (size_t i = line; i < line + 8; ++i)
      if (i < _size)
        Appendf(out, "%02X ", _data[i]);
      else
        out += ".. ";
    out += "| ";
    for (size_t i = line; i < line + 8; ++i) out += i < _size ? (_data[i] < 0x20 ? '.' : char(_data[i])) : ' ';
    out += "\r\n";
  }
}

std::unique_ptr<C3dsChunk> C3dsMaster::CreateChild(const C3dsChunk &header)
{
  uint32_t id = header._id;
  // An id gets a typed class only through a case here; others, such as C3dsTriMesh or
  // C3dsMatEntry, become C3dsData and usually hold just children.
  switch (id)
  {
  case C3dsColor24: return std::make_unique<C3dsRGBTriplet>(id);
  case C3dsPercent: return std::make_unique<C3dsPercentage>(id);
  case C3dsNamedObj:
  case C3dsMatName:
  case C3dsMapFile:
  case C3dsInstanceName: return std::make_unique<C3dsNamedObject>(id);
  case C3dsVertexList: return std::make_unique<C3dsPointArr>(id);
  case C3dsFaceList: return std::make_unique<C3dsFaceArr>(id);
  case C3dsFaceMaterial: return std::make_unique<C3dsMeshVuzGroups>(id);
  case C3dsMapList: return std::make_unique<C3dsTexCoord>(id);
  case C3dsSmoothList: return std::make_unique<C3dsSmoothGroups>(id);
  case C3dsLocalSystem: return std::make_unique<C3dsObjectMatrix>(id);
  case C3dsKFSeg: return std::make_unique<C3dsKFSegment>(id);
  case C3dsNodeHeader: return std::make_unique<C3dsNodeHdr>(id);
  case C3dsPivotPoint: return std::make_unique<C3dsPivot>(id);
  case C3dsPosTrack:
  case C3dsScaleTrack: return std::make_unique<C3dsXYZTrack>(id);
  case C3dsRotTrackId: return std::make_unique<C3dsRotTrack>(id);
  default: return std::make_unique<C3dsData>(id);
  }
}

bool C3dsMaster::ReadFile(const uint8_t *data, size_t size, std::function<bool(size_t)> watch)
{
  DeleteChildren();
  _data.reset();
  _size = 0;
  _stopped = false;
  // The input is only borrowed for this call: chunks copy what they keep, and their positions are
  // plain offsets.
  C3dsInput in{data, size, 0, 0};
  in.watch = std::move(watch);
  // The length does not decide here, as one out of range is replaced below: a length of 0 in 1000
  // bytes of input gives an _end of 1000.
  if (!ReadHeader(in) || _id != C3dsMain) return false;
  // A file cut short keeps the chunks that lie whole before the cut.
  if (_end > size || _end < _dataStart) _end = size;
  // For the root this fails only when the raw copy cannot be allocated, so true does not promise
  // that there are children.
  bool read = Read(in);
  if (in.stopped)
  {
    DeleteChildren();
    _stopped = true;
    return false;
  }
  return read;
}

std::string C3dsMaster::WriteFile() const
{
  C3dsOutput out;
  Write(out);
  // A member of a local is not moved by a plain return, so without std::move the whole file would
  // be copied.
  return std::move(out.bytes);
}

// Typed chunks.

bool C3dsNamedObject::Read(C3dsInput &in)
{
  if (!ReadText(in, _end, _text)) return false;
  return C3dsChunk::Read(in);
}
// The extra byte is the closing NUL that ReadText needs.
void C3dsNamedObject::WriteData(C3dsOutput &out) const { out.Raw(_text.c_str(), _text.size() + 1); }
void C3dsNamedObject::Dump(std::string &out) const { out += _text; }

bool C3dsRGBTriplet::Read(C3dsInput &in)
{
  if (in.Left(_end) < 3) return false;
  std::memcpy(_rgb, in.data + in.pos, 3);
  in.pos += 3;
  return C3dsChunk::Read(in);
}
void C3dsRGBTriplet::WriteData(C3dsOutput &out) const { out.Raw(_rgb, 3); }
void C3dsRGBTriplet::Dump(std::string &out) const { Appendf(out, "R:%u G:%u B:%u", _rgb[0], _rgb[1], _rgb[2]); }

bool C3dsPercentage::Read(C3dsInput &in)
{
  if (in.Left(_end) < 2) return false;
  _value = int16_t(GetU16(in.data + in.pos));
  in.pos += 2;
  return C3dsChunk::Read(in);
}
void C3dsPercentage::WriteData(C3dsOutput &out) const { out.U16(uint16_t(_value)); }
void C3dsPercentage::Dump(std::string &out) const { Appendf(out, "%d%%", _value); }

namespace
{
void Decode(C3dsPoint &p, const uint8_t *b) { p = C3dsPoint{GetF32(b), GetF32(b + 4), GetF32(b + 8)}; }
void Decode(C3dsFace &f, const uint8_t *b) { f = C3dsFace{GetU16(b), GetU16(b + 2), GetU16(b + 4), GetU16(b + 6)}; }
void Decode(C3dsUV &t, const uint8_t *b) { t = C3dsUV{GetF32(b), GetF32(b + 4)}; }
void Encode(const C3dsPoint &p, C3dsOutput &out)
{
  out.F32(p.x);
  out.F32(p.y);
  out.F32(p.z);
}
void Encode(const C3dsFace &f, C3dsOutput &out)
{
  out.U16(f.a);
  out.U16(f.b);
  out.U16(f.c);
  out.U16(f.flags);
}
void Encode(const C3dsUV &t, C3dsOutput &out)
{
  out.F32(t.u);
  out.F32(t.v);
}
// The pointer only selects the overload by type and is never followed. A new record type needs
// FileSize, Decode, Encode and DumpItem, plus an instantiation below.
constexpr size_t FileSize(const C3dsPoint *) { return 12; }
constexpr size_t FileSize(const C3dsFace *) { return 8; }
constexpr size_t FileSize(const C3dsUV *) { return 8; }
void DumpItem(std::string &out, int32_t i, const C3dsPoint &p)
{
  Appendf(out, "%5d - X: %8.3f, Y: %8.3f, Z: %8.3f\r\n", i, double(p.x), double(p.y), double(p.z));
}
void DumpItem(std::string &out, int32_t i, const C3dsFace &f)
{
  Appendf(out, "%5d - A: %5d, B: %5d, C: %5d, SMT: %d\r\n", i, f.a, f.b, f.c, f.flags);
}
void DumpItem(std::string &out, int32_t i, const C3dsUV &t)
{
  Appendf(out, "%5d - Tu: %8.3f, Tv: %8.3f\r\n", i, double(t.u), double(t.v));
}
} // namespace

template <class Record>
bool C3dsArray<Record>::Read(C3dsInput &in)
{
  if (in.Left(_end) < 2) return false;
  size_t count = GetU16(in.data + in.pos);
  in.pos += 2;
  constexpr size_t size = FileSize(static_cast<const Record *>(nullptr));
  // Tested before the resize, so a count never allocates records the chunk cannot hold. Three
  // points take 2 + 36 bytes, and children are looked for after those 38.
  if (count * size > in.Left(_end)) return false;
  _items.resize(count);
  for (size_t i = 0; i < count; ++i) Decode(_items[i], in.data + in.pos + i * size);
  in.pos += count * size;
  return C3dsChunk::Read(in);
}

template <class Record>
void C3dsArray<Record>::WriteData(C3dsOutput &out) const
{
  // Only 16 bits are written, so the list must not exceed 65535 records.
  out.U16(uint32_t(_items.size()));
  out.bytes.reserve(out.bytes.size() + _items.size() * FileSize(static_cast<const Record *>(nullptr)));
  for (const Record &r : _items) Encode(r, out);
}

template <class Record>
void C3dsArray<Record>::Dump(std::string &out) const
{
  for (size_t i = 0; i < _items.size(); ++i) DumpItem(out, int32_t(i), _items[i]);
}

// The member bodies are in this file only, so other files can link just the types instantiated
// here.
template class C3dsArray<C3dsPoint>;
template class C3dsArray<C3dsFace>;
template class C3dsArray<C3dsUV>;

bool C3dsObjectMatrix::Read(C3dsInput &in)
{
  if (in.Left(_end) < 48) return false;
  // The floats are stored row by row: i = 7 is row 2, column 1, at byte offset 28.
  for (int32_t i = 0; i < 12; ++i) _m[i / 3][i % 3] = GetF32(in.data + in.pos + 4 * size_t(i));
  in.pos += 48;
  return C3dsChunk::Read(in);
}
void C3dsObjectMatrix::WriteData(C3dsOutput &out) const
{
  for (int32_t i = 0; i < 12; ++i) out.F32(_m[i / 3][i % 3]);
}
void C3dsObjectMatrix::Dump(std::string &out) const
{
  out += "Matrix:\r\n\r\n";
  // The fourth column is not stored; 0, 0, 0, 1 is filled in for display.
  for (int32_t r = 0; r < 4; ++r)
    Appendf(out, "%8.3f %8.3f %8.3f %8.3f\r\n", double(_m[r][0]), double(_m[r][1]), double(_m[r][2]), r == 3 ? 1.0 : 0.0);
}

bool C3dsPivot::Read(C3dsInput &in)
{
  if (in.Left(_end) < 12) return false;
  for (int32_t i = 0; i < 3; ++i) _p[i] = GetF32(in.data + in.pos + 4 * size_t(i));
  in.pos += 12;
  return C3dsChunk::Read(in);
}
void C3dsPivot::WriteData(C3dsOutput &out) const
{
  for (float v : _p) out.F32(v);
}
void C3dsPivot::Dump(std::string &out) const
{
  Appendf(out, "Pivot:\r\n\r\n X: %8.3f, Y: %8.3f, Z: %8.3f", double(_p[0]), double(_p[1]), double(_p[2]));
}

bool C3dsNodeHdr::Read(C3dsInput &in)
{
  if (!ReadText(in, _end, _name) || in.Left(_end) < 6) return false;
  _flags = GetU32(in.data + in.pos);
  // Signed, so 0xFFFF reads as -1, the field's default.
  _parent = int16_t(GetU16(in.data + in.pos + 4));
  in.pos += 6;
  return C3dsChunk::Read(in);
}
void C3dsNodeHdr::WriteData(C3dsOutput &out) const
{
  out.Raw(_name.c_str(), _name.size() + 1);
  out.U32(_flags);
  out.U16(uint16_t(_parent));
}
void C3dsNodeHdr::Dump(std::string &out) const
{
  out += "Object: " + _name + "\r\n\r\n";
  Appendf(out, "Flags: %08X, Hierarchy: %d", _flags, _parent);
}

namespace
{
constexpr size_t ValueSize(const C3dsXYZKey *) { return 12; }
constexpr size_t ValueSize(const C3dsRotKey *) { return 16; }
void DecodeKey(C3dsXYZKey &k, uint32_t frame, uint16_t flags, const uint8_t *b)
{
  k = C3dsXYZKey{frame, flags, GetF32(b), GetF32(b + 4), GetF32(b + 8)};
}
void DecodeKey(C3dsRotKey &k, uint32_t frame, uint16_t, const uint8_t *b)
{
  k = C3dsRotKey{frame, GetF32(b), GetF32(b + 4), GetF32(b + 8), GetF32(b + 12)};
  // A zero axis has no direction, so X takes its place; the angle stays, and writing stores the
  // replaced axis.
  if (k.x == 0 && k.y == 0 && k.z == 0) k.x = 1;
}
void EncodeKey(const C3dsXYZKey &k, C3dsOutput &out)
{
  out.U32(k.frame);
  // Reading skips the extra values that flag bits announce, so writing the flags back would
  // promise absent bytes and shift all that follows.
  out.U16(0);
  out.F32(k.x);
  out.F32(k.y);
  out.F32(k.z);
}
void EncodeKey(const C3dsRotKey &k, C3dsOutput &out)
{
  out.U32(k.frame);
  out.U16(0);
  out.F32(k.angle);
  out.F32(k.x);
  out.F32(k.y);
  out.F32(k.z);
}
void DumpKey(std::string &out, int32_t i, const C3dsXYZKey &k)
{
  // The last number joins the upper half of the frame with the flags above it: frame 0x00020005
  // with flags 1 shows 00010002.
  Appendf(out, "%5d - X: %8.3f, Y: %8.3f, Z: %8.3f, flags: %08X\r\n", i, double(k.x), double(k.y), double(k.z),
          (k.frame >> 16) | uint32_t(k.flags) << 16);
}
void DumpKey(std::string &out, int32_t, const C3dsRotKey &k)
{
  Appendf(out, "%5d - X: %6.3f, Y: %6.3f, Z: %6.3f, R: %6.3f\r\n", int32_t(k.frame), double(k.x), double(k.y),
          double(k.z), double(k.angle));
}
} // namespace

template <class Key>
bool C3dsTrack<Key>::Read(C3dsInput &in)
{
  if (in.Left(_end) < 14) return false;
  std::memcpy(_header, in.data + in.pos, 14);
  in.pos += 14;
  // The count comes straight from the file; the 64-bit product below cannot overflow and bounds it
  // before the resize.
  uint32_t count = GetU32(_header + 10);
  constexpr size_t value = ValueSize(static_cast<const Key *>(nullptr));
  // Every key takes at least its frame, flags and value.
  if (uint64_t(count) * (6 + value) > in.Left(_end)) return false;
  _keys.resize(count);
  for (uint32_t i = 0; i < count; ++i)
  {
    // The test above assumed keys without extra values, so each key is checked again, before and
    // after its flags are known.
    if (in.Left(_end) < 6) return false;
    uint32_t frame = GetU32(in.data + in.pos);
    uint16_t flags = GetU16(in.data + in.pos + 4);
    // Each of the low five flag bits that is set adds 4 bytes before the value. Flags 0x0005 add
    // 8, making a position key 6 + 8 + 12 = 26 bytes long.
    size_t skip = 4 * size_t(std::popcount(uint32_t(flags & 0x1F)));
    in.pos += 6;
    if (in.Left(_end) < skip + value) return false;
    in.pos += skip;
    DecodeKey(_keys[i], frame, flags, in.data + in.pos);
    in.pos += value;
  }
  return C3dsChunk::Read(in);
}

template <class Key>
void C3dsTrack<Key>::WriteData(C3dsOutput &out) const
{
  // The key count is written from the header, not from _keys. Read and SetKeys keep the two equal;
  // changing _keys directly would not.
  out.Raw(_header, 14);
  for (const Key &k : _keys) EncodeKey(k, out);
}

template <class Key>
void C3dsTrack<Key>::SetKeys(std::vector<Key> keys)
{
  _keys = std::move(keys);
  PutU32(_header + 10, uint32_t(_keys.size()));
}

template <class Key>
void C3dsTrack<Key>::Dump(std::string &out) const
{
  Appendf(out, "Track info: %u frames: %u - %u Keys: %u\r\n\r\n", GetU16(_header), GetU32(_header + 2),
          GetU32(_header + 6), GetU32(_header + 10));
  for (size_t i = 0; i < _keys.size(); ++i) DumpKey(out, int32_t(i), _keys[i]);
}

template class C3dsTrack<C3dsXYZKey>;
template class C3dsTrack<C3dsRotKey>;

void C3dsMeshVuzGroups::Dump(std::string &out) const
{
  if (!_data) return;
  const uint8_t *p = _data.get();
  const void *nul = std::memchr(p, 0, _size);
  // Without a NUL the whole block is taken as text, and the size test below then ends the dump.
  // After a name of 3 letters the count lies at offset 4 and the first number at 6.
  size_t length = nul ? size_t(static_cast<const uint8_t *>(nul) - p) : _size;
  out.append(reinterpret_cast<const char *>(p), length);
  out += "\r\n\r\n";
  size_t at = length + 1;
  if (at + 2 > _size) return;
  uint32_t n = GetU16(p + at);
  at += 2;
  // Stops at the count or at the end of the block, whichever comes first.
  for (uint32_t i = 0; i < n && at + 2 <= _size; ++i, at += 2)
  {
    Appendf(out, "%u ", GetU16(p + at));
    if (i % 8 == 7) out += "\r\n";
  }
}

void C3dsSmoothGroups::Dump(std::string &out) const
{
  // One line per complete 4-byte value; a remainder of 1 to 3 bytes is not shown.
  for (size_t i = 0; _data && 4 * i + 4 <= _size; ++i) Appendf(out, "%d  %08X\r\n", int32_t(i), GetU32(_data.get() + 4 * i));
}

void C3dsKFSegment::Dump(std::string &out) const
{
  // Content that read as child chunks leaves _data null, and then nothing is printed.
  if (_data && _size >= 8) Appendf(out, "Frames:%u - %u", GetU32(_data.get()), GetU32(_data.get() + 4));
}
