#pragma once
// The name references of faces filled in bulk, counted per run of faces that name one
// text instead of once per face: each count is a locked instruction on a block that
// every face of the level shares.

#include "model/objectData.hpp"

#include <cstdint>

// Whoever fills the faces keeps every named block alive while they are filled (a
// reader's name cache, the faces a copy is made from), so the uncounted holders cannot
// lose their block; the count reaches each block before any filled face is released
// (Flush, or the destructor when something throws).
class FaceNameRuns
{
  CompactBuffer *_block[2] = {};
  int32_t _count[2] = {};

public:
  FaceNameRuns() = default;
  FaceNameRuns(const FaceNameRuns &) = delete;
  FaceNameRuns &operator=(const FaceNameRuns &) = delete;
  ~FaceNameRuns() { Flush(); }

  // An empty face field holds the name; field 0 is the texture, 1 the material.
  void Take(LockedRString &target, const LockedRString &name, int32_t field)
  {
    CompactBuffer *block = name.GetRef();
    if (!block) return;
    if (block != _block[field])
    {
      FlushField(field);
      _block[field] = block;
    }
    ++_count[field];
    target.ShareUncounted(name);
  }
  void Flush()
  {
    FlushField(0);
    FlushField(1);
  }

private:
  void FlushField(int32_t field)
  {
    if (_count[field] > 0) _block[field]->AddRefs(_count[field]);
    _count[field] = 0;
  }
};

// Empties the texture and material of n faces, releasing a run of faces that name one text
// with one count where the text keeps other owners besides the bank, and each face as its
// own release does otherwise (so that the bank drops a text nobody holds any more).
void ReleaseFaceNames(FaceRecord *faces, int32_t n);

// Makes target hold copies of the faces of source, as assigning the array would; into an
// empty array the names are counted per run.
void CopyFaceRecords(AutoArray<FaceRecord> &target, const AutoArray<FaceRecord> &source);
