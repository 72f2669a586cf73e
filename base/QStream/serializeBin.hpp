#pragma once

#include "base/QStream/qStream.hpp"
#include "base/Strings/bankedRString.hpp"
#include "base/Strings/rString.hpp"

#include <bit>
#include <cstdint>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "transfers copy items as they lie in memory");

// One serialiser for both directions: over an input stream every transfer reads into
// the caller's item, over an output stream it writes from it, so one function of a
// class both saves and loads it. Little-endian, with LZSS-compressed blocks on request.
// Data errors never stop it: a transfer that runs out of data leaves the rest of the
// item as it was and, for the items whose end the data marks (strings, compact integers,
// compressed blocks), sets the error code.
class SerializeBinStream
{
  QIStream *_in = nullptr;
  QOStream *_out = nullptr;
  int32_t _error = EOK;
  void *_context = nullptr;
  int32_t _version = -1;

public:
  enum : int32_t
  {
    EOK = 0
  };
  static constexpr uint32_t Signature = 0x50617200;
  // Blocks below this size are never compressed.
  static constexpr QFileSize MinCompressed = 1024;

  explicit SerializeBinStream(QIStream *in) : _in(in) {}
  explicit SerializeBinStream(QOStream *out) : _out(out) {}

  bool CheckIntegrity() const { return (_in != nullptr) != (_out != nullptr); }
  bool IsLoading() const
  {
    DiagAssert(CheckIntegrity());
    return _in != nullptr;
  }
  bool IsSaving() const
  {
    DiagAssert(CheckIntegrity());
    return _out != nullptr;
  }
  int32_t GetError() const { return _error; }
  void SetError(int32_t error) { _error = error; }
  void *GetContext() const { return _context; }
  void SetContext(void *context) { _context = context; }
  int32_t GetVersion() const { return _version; }

  void Transfer(void *item, QFileSize n)
  {
    if (_in) _in->Read(item, n);
    else _out->Write(item, n);
  }
  template <class Type>
  void Transfer(Type &item)
  {
    static_assert(std::is_trivially_copyable_v<Type> && (sizeof(Type) == 1 || sizeof(Type) == 4),
                  "typed transfers move 8-bit and 32-bit items");
    Transfer(&item, sizeof(Type));
  }
  // 7 bits a byte, lowest group first, the high bit set on all bytes but the last.
  void TransferCompact(uint32_t &value);
  // Zero-terminated text; a text whose zero byte is missing loads as the empty text and
  // sets the error.
  void TransferString(BankedRString &text);
  // The same for a plain string, except that loading also stops at a byte 0xFF or the
  // end of the data, without an error.
  void TransferString(RString &text);

  int32_t LoadInt();
  void SaveInt(int32_t value);
  void SaveByte(uint8_t value);

  QFileSize TellG() const;
  QFileSize TellP() const;
  void SeekG(QFileSize pos);
  void SeekP(QFileSize pos);
  void PreRead();
  // Writes a placeholder for a position filled in later by PatchOffset.
  QFileSize ReserveOffset();
  void PatchOffset(QFileSize placeholder);
  void WriteIntAt(QFileSize pos, int32_t value);
  // True when the signature is there; a stream with fewer than 4 bytes fails the check.
  bool CheckSignature();

  void TransferBinary(void *data, QFileSize n, bool compressed);
  void SaveCompressed(const void *data, QFileSize n);
  // Writes what a memory stream holds as one block.
  void SaveCompressedFrom(const QOStream &memory, bool compressed);
  void LoadCompressed(void *data, QFileSize n);
  void Skip(QFileSize n);
  void SkipCompressed(QFileSize n, bool compressed);

private:
  // Saves the text with its zero byte, or loads one into `loaded`; false when the data
  // ends before the zero byte (unless the plain-string rules stop there).
  bool TransferText(const char *saved, int32_t length, RString &loaded, bool stopAtFF);
};
