#pragma once

#include "base/QStream/qStream.hpp"

#include <cstdint>

// LZSS blocks: a 4096-byte window that starts as spaces, matches of 3 to 18 bytes given
// by their backward distance, eight items to a flag byte, and the 32-bit sum of the
// uncompressed bytes after the coded data. A block carries no length: the reader knows
// how many bytes it unpacks to.
//
// The decoders return false for data that does not decode to exactly n bytes with the
// right sum: the block ends too early, a match runs past n, or the sum differs. A block
// of n = 0 is empty and nothing is read.

// From memory to memory.
bool LzssDecode(const void *source, size_t sourceSize, void *destination, QFileSize n);
// From a stream to memory.
bool LzssDecode(QIStream &in, void *destination, QFileSize n);
// From a stream to a stream.
bool LzssDecode(QIStream &in, QOStream &out, QFileSize n);
// Reads and checks one block and throws the bytes away.
bool LzssSkip(QIStream &in, QFileSize n);

// The encoder's state: the window with a mirror of its first 17 bytes and the binary
// search trees over the window's strings. It is large, so a caller keeps one for many
// blocks.
class LzssEncoder
{
public:
  static constexpr int N = 4096;
  static constexpr int F = 18;
  static constexpr int Threshold = 2;
  static constexpr int Nil = N;

  // Encodes everything from the input's position, which must be 0, to its end.
  void Encode(QOStream &out, QIStream &in);
  void Encode(QOStream &out, const void *data, QFileSize count);

private:
  void InitTree();
  void InsertNode(int r);
  void DeleteNode(int p);

  unsigned char _text[N + F - 1];
  int _matchPosition;
  int _matchLength;
  int32_t _left[N + 1];
  int32_t _right[N + 257];
  int32_t _parent[N + 1];
};
