// QIGzStream: an input stream that reads gzip data (every member) inflated from another
// input stream, and any other data as it is.
#pragma once

#include "base/QStream/qStream.hpp"

#include <cstdint>
#include <memory>

// Reads the members of RFC 1952 one after the other: header (magic 1F 8B, method 8, flag
// bits above 0x1F refused, optional extra field, name, comment and header CRC), raw
// deflate data, and the member's CRC-32 (zlib's) that the inflated bytes must match.
// Data that do not begin with the magic pass through unchanged; bytes after a member
// that do not begin another one are ignored. A bad header, an inflate error, a check
// that fails or data that end inside a member are errors: the stream's error state
// becomes LSBadFile and no further bytes come out, so damaged data never look like a
// shorter file. The stream reads forward only. It owns the inner stream.
class QIGzStream : public QIStream
{
public:
  explicit QIGzStream(std::unique_ptr<QIStream> inner);
  ~QIGzStream() override;
  QIGzStream(const QIGzStream &) = delete;
  QIGzStream &operator=(const QIGzStream &) = delete;

  // Bytes each refill of the window may inflate.
  static constexpr uint32_t WindowSize = 0x10000;
  // Bytes read from the inner stream at a time.
  static constexpr uint32_t InputSize = 0x10000;

  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override;
  bool PreRead(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  // Not known before the data are read.
  QFileSize GetDataSize() const override { return 0; }

private:
  struct State;
  std::unique_ptr<State> _state;
};
