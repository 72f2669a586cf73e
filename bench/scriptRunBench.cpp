// What a script run inside the editor costs besides the script: the deep copy of the model
// bound to `this`, the normals of every level of the result, and the update command that
// puts the result in the document's place, on a model of 1e5 faces; timed against three
// plain copies of the same model in the same run. Counters: ms of each part, and the ratio
// of the whole to the three copies (the run should stay within 1).
//
// Like with like: the model is a textured one (face names from a handful of textures and
// materials, a full UV set, named selections), and both sides draw their memory from the
// same memory service in the same loop, so each gets the pages earlier frees left behind.
// Counters "run_faults" and "copies_faults" give the minor page faults of each side per
// iteration (memory touched for the first time, which on some virtual machines costs tens
// of microseconds a page): a side that faults while the other does not is not measured
// like with like. Counter "floor": the least any run can reach against the three copies, since
// it must copy the model twice (into `this`, and into the document's place, which undo and
// redo replay) and do the normals' arithmetic (a plain loop, every corner its own normal).
#include "bench/plainNormals.hpp"
#include "document/handlers/updateObjectCommand.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
constexpr int32_t Faces = 100000;

// One level of 1e5 triangles over 1e5 points spread in space, with 8 textures and 2
// materials over the faces, texture coordinates on every vertex and 4 named selections.
LODObject BigModel()
{
  LODObject model(0);
  ObjectData &level = *model.Level(0);
  level.ReservePoints(Faces);
  for (int32_t i = 0; i < Faces; ++i)
    level.Point(i).SetPosition(Vector3P(float(i % 317), float(i / 317), float((i * 7) % 13)));
  level.ReserveFaces(Faces);
  LockedRString textures[8], materials[2];
  for (int32_t t = 0; t < 8; ++t)
  {
    char name[32];
    std::snprintf(name, sizeof(name), "data\\part%d_co.paa", t);
    textures[t].SetText(name);
  }
  materials[0].SetText("data\\plain.rvmat");
  materials[1].SetText("data\\glass.rvmat");
  UVSet &uv = *level.GetUVSet(0);
  for (int32_t f = 0; f < Faces; ++f)
  {
    FaceRecord &face = level.Face(f);
    face.n = 3;
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = (f + k * 317 + k) % Faces;
    // Faces of one part lie together, as modelling tools leave them.
    face.texture = textures[f / 4096 % 8];
    face.material = materials[f / 16384 % 2];
    for (int32_t k = 0; k < 3; ++k) uv.SetUV(k, f, UVPair{float(k) / 3, float(f % 1000) / 1000});
  }
  for (int32_t s = 0; s < 4; ++s)
  {
    Selection part(&level);
    part.Validate();
    for (int32_t f = s * (Faces / 4); f < (s + 1) * (Faces / 4); ++f) part.SetFaceFlag(f, 1);
    part.SelectPointsFromFaces();
    char name[16];
    std::snprintf(name, sizeof(name), "part%d", s);
    level.SaveNamedSel(name, &part);
  }
  return model;
}

double Since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long MinorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void RunAgainstThreeCopies(benchmark::State &bench)
{
  LODObject document = BigModel();
  double copySeconds = 0, normalSeconds = 0, updateSeconds = 0, threeCopies = 0, plainNormals = 0;
  long runFaults = 0, copiesFaults = 0;
  for (auto _ : bench)
  {
    long faults = MinorFaults();
    auto start = std::chrono::steady_clock::now();
    auto copy = std::make_unique<LODObject>(document);
    copySeconds += Since(start);

    start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < copy->NLevels(); ++i) copy->Level(i)->RecalcNormals();
    normalSeconds += Since(start);
    runFaults += MinorFaults() - faults;

    LODObject target = BigModel();
    faults = MinorFaults();
    start = std::chrono::steady_clock::now();
    CIUpdateObject update(std::move(copy));
    update.Execute(&target);
    updateSeconds += Since(start);
    runFaults += MinorFaults() - faults;
    benchmark::DoNotOptimize(target.Level(0));

    // Each plain copy is timed as the run's copy is, from nothing to the whole copy; its
    // release is not, as the run's copy is released only when the command goes.
    double copies = 0;
    for (int k = 0; k < 3; ++k)
    {
      faults = MinorFaults();
      start = std::chrono::steady_clock::now();
      auto plain = std::make_unique<LODObject>(document);
      copies += Since(start);
      copiesFaults += MinorFaults() - faults;
      benchmark::DoNotOptimize(plain->Level(0));
    }
    threeCopies += copies;
    bench.SetIterationTime(copies);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainNormals(*document.Level(0)));
    plainNormals += Since(start);
  }
  double n = double(bench.iterations());
  bench.counters["copy_ms"] = copySeconds * 1e3 / n;
  bench.counters["normals_ms"] = normalSeconds * 1e3 / n;
  bench.counters["update_ms"] = updateSeconds * 1e3 / n;
  bench.counters["three_copies_ms"] = threeCopies * 1e3 / n;
  bench.counters["ratio_to_three_copies"] = (copySeconds + normalSeconds + updateSeconds) / threeCopies;
  bench.counters["floor"] = (threeCopies * 2 / 3 + plainNormals) / threeCopies;
  bench.counters["run_faults"] = double(runFaults) / n;
  bench.counters["copies_faults"] = double(copiesFaults) / n;
}
BENCHMARK(RunAgainstThreeCopies)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
} // namespace
