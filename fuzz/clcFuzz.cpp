// Reads arbitrary bytes as a calculator program file and runs whatever loads on a small
// model: loading, compiling and running must end without a crash, a hang or exhausted
// memory (a lower loop-step cap keeps each run short); what loads must write and read
// back to the same bytes.
#include "tools/calc/calcProgram.hpp"
#include "tools/calc/calcUse.hpp"
#include "tools/calc/lexTree.hpp"

#include "document/commands/comIntPorts.hpp"
#include "model/lodObject.hpp"

#include <cstdlib>
#include <string>

namespace
{
// The messages of failed programs are expected.
class SilentBox final : public IMessageBox
{
public:
  void ShowMessage(const char *, Kind) override {}
};

// Two quads and a triangle with a phase and a selection.
void SmallLevel(ObjectData &level)
{
  const float at[7][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}, {3, 0, 0}};
  for (const auto &p : at) level.Point(level.ReservePoints(1)).SetPosition(Vector3P(p[0], p[1], p[2]));
  const int32_t faces[3][4] = {{0, 1, 2, 3}, {1, 4, 5, 2}, {4, 6, 5, -1}};
  for (const auto &f : faces)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face.n = f[3] < 0 ? 3 : 4;
    for (int32_t k = 0; k < face.n; ++k) face.vs[k].point = f[k];
  }
  level.GetSelection()->Validate();
  level.GetSelection()->SetPointWeight(1, 200);
  level.GetSelection()->SetFaceFlagRaw(1, 1);
  AnimationPhase phase(&level);
  phase.SetFromPoints();
  level.AddAnimation(phase);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentBox box;
  SetMessageBox(&box);
  CalcProgram program;
  if (!program.FromBytes(std::string_view(reinterpret_cast<const char *>(data), size))) return 0;
  std::string written = program.ToBytes();
  CalcProgram again;
  if (!again.FromBytes(written) || again.ToBytes() != written) std::abort();

  LODObject model(0);
  SmallLevel(*model.Active());
  G3dMatrix identity;
  g3dMatrixIdentity(identity);
  for (bool selectedOnly : {false, true})
  {
    CLexTree tree;
    tree.SetLoopCap(10000);
    CICalcUse use(Vector3P(0.5f, 0, 0), "", selectedOnly, true, true, identity);
    use.Apply(model, program, tree);
  }
  return 0;
}
