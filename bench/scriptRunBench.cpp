// What a script run inside the editor costs besides the script: the deep copy of the model
// bound to `this`, the normals of every level of the result, and the update command that
// puts the result in the document's place, on a model of 1e5 faces; timed against three
// plain copies of the same model in the same run. Counters: ms of each part, and the ratio
// of the whole to the three copies (the run should stay within 1).
#include "document/handlers/updateObjectCommand.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
constexpr int32_t Faces = 100000;

// One level of 1e5 triangles over 1e5 points spread in space.
LODObject BigModel()
{
  LODObject model(0);
  ObjectData &level = *model.Level(0);
  level.ReservePoints(Faces);
  for (int32_t i = 0; i < Faces; ++i)
    level.Point(i).SetPosition(Vector3P(float(i % 317), float(i / 317), float((i * 7) % 13)));
  level.ReserveFaces(Faces);
  for (int32_t f = 0; f < Faces; ++f)
  {
    FaceRecord &face = level.Face(f);
    face.n = 3;
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = (f + k * 317 + k) % Faces;
  }
  return model;
}

double Since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunAgainstThreeCopies(benchmark::State &bench)
{
  LODObject document = BigModel();
  double copySeconds = 0, normalSeconds = 0, updateSeconds = 0, threeCopies = 0;
  for (auto _ : bench)
  {
    auto start = std::chrono::steady_clock::now();
    auto copy = std::make_unique<LODObject>(document);
    copySeconds += Since(start);

    start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < copy->NLevels(); ++i) copy->Level(i)->RecalcNormals();
    normalSeconds += Since(start);

    LODObject target = BigModel();
    start = std::chrono::steady_clock::now();
    CIUpdateObject update(std::move(copy));
    update.Execute(&target);
    updateSeconds += Since(start);
    benchmark::DoNotOptimize(target.Level(0));

    start = std::chrono::steady_clock::now();
    for (int k = 0; k < 3; ++k)
    {
      LODObject plain(document);
      benchmark::DoNotOptimize(plain.Level(0));
    }
    threeCopies += Since(start);
    bench.SetIterationTime(Since(start));
  }
  double n = double(bench.iterations());
  bench.counters["copy_ms"] = copySeconds * 1e3 / n;
  bench.counters["normals_ms"] = normalSeconds * 1e3 / n;
  bench.counters["update_ms"] = updateSeconds * 1e3 / n;
  bench.counters["three_copies_ms"] = threeCopies * 1e3 / n;
  bench.counters["ratio_to_three_copies"] = (copySeconds + normalSeconds + updateSeconds) / threeCopies;
}
BENCHMARK(RunAgainstThreeCopies)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
} // namespace
