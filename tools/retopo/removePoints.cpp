#include "tools/retopo/removePoints.hpp"

#include "base/Common/progressBar.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// One face around the point: the face and its other points in face order, starting
// after the point, with their vertex slots.
struct RingRecord
{
  int32_t face;
  int32_t count;
  int32_t points[3];
  int32_t slots[3];
  int32_t First() const { return points[0]; }
  int32_t Last() const { return points[count - 1]; }
};

// A point of the ring: which record holds it and at which slot of that record's face.
struct RingPoint
{
  int32_t point;
  int32_t face;
  int32_t slot;
  bool removed = false;
};

std::vector<RingRecord> Records(const ObjectData &level, int32_t p)
{
  std::vector<RingRecord> records;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    if (face.n < 3 || face.n > 4) continue;
    for (int32_t k = 0; k < face.n; ++k)
    {
      if (face.vs[k].point != p) continue;
      RingRecord r;
      r.face = f;
      r.count = face.n - 1;
      for (int32_t j = 0; j < r.count; ++j)
      {
        int32_t slot = (k + 1 + j) % face.n;
        r.slots[j] = slot;
        r.points[j] = face.vs[slot].point;
      }
      records.push_back(r);
      break;
    }
  }
  return records;
}

// Orders the records into a chain, each record's last point the next one's first, in at
// most 2k - 1 passes: at each break, the record (wherever it stands) that continues the
// chain is swapped into the next place. False when the passes run out, as they do where
// two faces go the same way from one ring point (faces turned against each other, or a
// point where two surfaces meet).
bool OrderRecords(std::vector<RingRecord> &records)
{
  int32_t k = int32_t(records.size());
  for (int32_t pass = 0; pass < 2 * k - 1; ++pass)
  {
    bool swapped = false;
    for (int32_t i = 0; i + 1 < k; ++i)
    {
      if (records[i].Last() == records[i + 1].First()) continue;
      for (int32_t j = 0; j < k; ++j)
        if (j != i && j != i + 1 && records[j].First() == records[i].Last())
        {
          std::swap(records[i + 1], records[j]);
          swapped = true;
          break;
        }
    }
    if (!swapped) return true;
  }
  return k <= 1;
}

std::vector<RingPoint> RingPoints(const std::vector<RingRecord> &records)
{
  std::vector<RingPoint> ring;
  int32_t k = int32_t(records.size());
  for (int32_t i = 0; i < k; ++i)
  {
    const RingRecord &r = records[i];
    const RingRecord &next = records[(i + 1) % k];
    int32_t count = r.count;
    // The last point repeats the next record's first.
    if (count > 1 && r.Last() == next.First()) --count;
    for (int32_t j = 0; j < count; ++j) ring.push_back({r.points[j], r.face, r.slots[j]});
  }
  return ring;
}

Vector3P RawNormalOf(const ObjectData &level, int32_t face)
{
  Vector3P n;
  FaceT(const_cast<ObjectData *>(&level), face).CalculateRawNormal(n);
  return n;
}

void Fill(ObjectData &level, std::vector<RingPoint> &ring)
{
  int32_t size = int32_t(ring.size());
  if (size < 3) return;
  auto nextLive = [&](int32_t from) {
    for (int32_t step = 1; step <= size; ++step)
    {
      int32_t i = (from + step) % size;
      if (!ring[i].removed) return i;
    }
    return from;
  };
  // The threshold runs 1, 0.8, ..., -1, counted in fifths so that -1 is reached exactly.
  int32_t fifths = 5;
  int32_t cursor = 0;
  while (true)
  {
    int32_t a = cursor, b = nextLive(a), c = nextLive(b);
    if (b == a || c == a) return;
    const RingPoint &first = ring[a];
    const Vector3P &pa = level.Point(first.point), &pb = level.Point(ring[b].point), &pc = level.Point(ring[c].point);
    Vector3P nt = (pb - pa).CrossProduct(pc - pa);
    Vector3P nf = RawNormalOf(level, first.face);
    double product = double(nf.SquareSize()) * double(nt.SquareSize());
    double cosine = product > 0 ? nf.Dot(nt) / std::sqrt(product) : -2;
    if (cosine >= fifths / 5.0)
    {
      FaceRecord added = level.Face(first.face);
      added.n = 3;
      int32_t g = level.NewFace();
      level.Face(g) = added;
      FaceT target(&level, g);
      const int32_t corners[3] = {a, b, c};
      for (int32_t k = 0; k < 3; ++k)
      {
        const RingPoint &rp = ring[corners[k]];
        VertexData data;
        FaceT(&level, rp.face).GetVertexData(rp.slot, data);
        target.SetVertexData(data, k);
      }
      ring[b].removed = true;
      cursor = c;
      continue;
    }
    if (c <= a)
    {
      --fifths;
      if (fifths < -5) return;
    }
    cursor = b;
  }
}
} // namespace

void RemovePointsTriangulate(ObjectData &level)
{
  ProgressBar<int> progress(level.NPoints());
  int32_t p = 0;
  while (p < level.NPoints())
  {
    progress.AdvanceNext(1);
    if (!level.GetSelection()->PointSelected(p))
    {
      ++p;
      continue;
    }
    std::vector<RingRecord> records = Records(level, p);
    if (!records.empty() && OrderRecords(records))
    {
      std::vector<RingPoint> ring = RingPoints(records);
      Fill(level, ring);
    }
    // The next point moves down into this index.
    level.DeletePoint(p);
  }
}

int32_t CIDeletePointsTriangulate::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) RemovePointsTriangulate(*level);
  return 0;
}

void CIDeletePointsTriangulate::Save(std::ostream &) const {}
