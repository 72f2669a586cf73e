// The calculator command: the init run, the points pass and the faces pass.
#include "tools/calc/calcUse.hpp"

#include "tools/calc/calcProgram.hpp"
#include "tools/calc/lexTree.hpp"
#include "model/weightFloat.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comIntPorts.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// (x, y, z, 1) times m, divided by w when w is not 1.
Vector3P TransformPoint(const G3dMatrix &m, float x, float y, float z)
{
  const float in[3] = {x, y, z};
  float out[3];
  float w = Matrix44TransformPoint(m, in, out);
  // With w equal to 1 the coordinates are left as they are, without another rounding.
  if (w != 1)
  {
    float inverse = 1 / w;
    out[0] *= inverse, out[1] *= inverse, out[2] *= inverse;
  }
  return Vector3P(out[0], out[1], out[2]);
}

void Tell(const char *text) { GetMessageBox()->ShowMessage(text, IMessageBox::Failure); }

// The message of a run that failed: only a run stopped at the loop-step cap has one,
// unless the caller names another.
void TellRunFailure(const CLexTree &tree, const char *otherwise = nullptr)
{
  if (tree.StoppedAtLoopCap()) Tell(CalcLoopCapText);
  else if (otherwise) Tell(otherwise);
}

// Every u (or v) less its floor; then those more than 0.5 below the largest get 1 added.
void Wrap(float *values, int32_t n)
{
  // Below any value the floor step can leave, so the first one always replaces it.
  float largest = -10000000000.0f;
  for (int32_t j = 0; j < n; ++j)
  {
    // For 0.9 and 1.1 this leaves 0.9 and 0.1; the second lies 0.8 below the largest and becomes
    // 1.1, so the face spans 0.2 across the seam instead of 0.8 back over the texture.
    values[j] -= std::floor(values[j]);
    largest = std::max(largest, values[j]);
  }
  for (int32_t j = 0; j < n; ++j)
    if (largest - values[j] > 0.5f) values[j] += 1;
}
} // namespace

CICalcUse::CICalcUse(const Vector3P &pin, std::string path, bool selectedOnly, bool allLevels, bool allAnimations,
                     const G3dMatrix &transform)
    : _path(std::move(path)), _selectedOnly(selectedOnly), _allLevels(allLevels), _allAnimations(allAnimations),
      _transform(transform), _pin(pin)
{
  _recordable = false;
}

// One routine serves the level's own points and those of the animation phases; it runs the
// compiled program once per point and writes the outputs back in place.
bool CICalcUse::RunPoints(CLexTree &tree, ObjectData &level, const G3dMatrix &forward, const G3dMatrix &back) const
{
  // Texture coordinates belong to face vertices, so a points program is given 0 for both.
  tree.SetSpecial(CLexTree::SpecialTu, 0);
  tree.SetSpecial(CLexTree::SpecialTv, 0);
  Selection &sel = *level.GetSelection();
  float result;
  auto runPoint = [&](Vector3P &position, int32_t i) {
    uint8_t weight = sel.PointWeight(i);
    // True here means skipped, not failed, so the pass goes on with the next point.
    if (_selectedOnly && weight == 0) return true;
    Vector3P p = TransformPoint(forward, position.x, position.y, position.z);
    tree.SetSpecial(CLexTree::SpecialVx, p.x);
    tree.SetSpecial(CLexTree::SpecialVy, p.y);
    tree.SetSpecial(CLexTree::SpecialVz, p.z);
    tree.SetSpecial(CLexTree::SpecialWeight, WeightToFloat(weight));
    if (!tree.Run(result)) return false;
    // The program works in transformed space, so its outputs go through the inverse matrix before
    // they are stored.
    position = TransformPoint(back, tree.SpecialOutput(CLexTree::SpecialVx), tree.SpecialOutput(CLexTree::SpecialVy),
                              tree.SpecialOutput(CLexTree::SpecialVz));
    // Weights are stored per point of the level, not per phase, so a run for an animation phase
    // starts from the weight stored here.
    sel.SetPointWeight(i, WeightFromFloat(tree.SpecialOutput(CLexTree::SpecialWeight)));
    return true;
  };
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (!runPoint(level.Point(i), i)) return false;
  // The phases hold other positions of the same points, so they get the same program with the same
  // indices.
  if (!_allAnimations) return true;
  for (int32_t k = 0; k < level.NAnimations(); ++k)
  {
    AnimationPhase &phase = *level.GetAnimation(k);
    phase.Validate();
    for (int32_t i = 0; i < level.NPoints(); ++i)
      if (!runPoint(phase[i], i)) return false;
  }
  return true;
}

// The program is run once per vertex of each face, and the face's coordinates are stored only
// after all its vertices have run.
bool CICalcUse::RunFaces(CLexTree &tree, ObjectData &level, const CalcProgram &program, const G3dMatrix &forward) const
{
  // The positions this pass gives are never applied.
  for (int32_t which : {CLexTree::SpecialVx, CLexTree::SpecialVy, CLexTree::SpecialVz}) tree.SetSpecial(which, 0);
  const Selection &sel = *level.GetSelection();
  UVSet *uvs = level.GetActiveUVSet();
  float result;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (_selectedOnly && !sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    // The arrays below hold four vertices, so the count is kept within them.
    int32_t n = std::clamp(face.n, 0, 4);
    float u[4], v[4];
    for (int32_t j = 0; j < n; ++j)
    {
      int32_t point = face.vs[j].point;
      Vector3P p(0, 0, 0);
      if (point >= 0 && point < level.NPoints())
      {
        const Vector3P &at = level.Point(point);
        p = TransformPoint(forward, at.x, at.y, at.z);
      }
      tree.SpecialInput(CLexTree::SpecialVx) = p.x;
      tree.SpecialInput(CLexTree::SpecialVy) = p.y;
      tree.SpecialInput(CLexTree::SpecialVz) = p.z;
      // Without an active UV set the program still runs, with 0 for both coordinates; it may still
      // change its variables.
      UVPair uv = uvs ? uvs->GetUV(j, f) : UVPair{0, 0};
      tree.SetSpecial(CLexTree::SpecialTu, uv.u);
      tree.SetSpecial(CLexTree::SpecialTv, uv.v);
      tree.SetSpecial(CLexTree::SpecialWeight, WeightToFloat(sel.PointWeight(point)));
      if (!tree.Run(result)) return false;
      u[j] = tree.SpecialOutput(CLexTree::SpecialTu);
      v[j] = tree.SpecialOutput(CLexTree::SpecialTv);
    }
    if (!uvs) continue;
    // Wrapping compares the vertices of a face with each other, so it has to wait until all of
    // them are computed.
    if (program._wrapU) Wrap(u, n);
    if (program._wrapV) Wrap(v, n);
    for (int32_t j = 0; j < n; ++j) uvs->SetUV(j, f, UVPair{u[j], v[j]});
  }
  return true;
}

int32_t CICalcUse::Execute(LODObject *model)
{
  CalcProgram program;
  if (!program.Load(_path.c_str()))
  {
    Tell(GStringRes.Get(CalcLoadErrorId));
    return -1;
  }
  CLexTree tree;
  return Apply(*model, program, tree);
}

int32_t CICalcUse::Apply(LODObject &model, const CalcProgram &program, CLexTree &tree) const
{
  std::vector<ObjectData *> levels;
  // With no active level the list stays empty: the init program still runs, and the passes then
  // have nothing to change.
  if (_allLevels)
    for (int32_t i = 0; i < model.NLevels(); ++i) levels.push_back(model.Level(i));
  else if (ObjectData *active = model.Active())
    levels.push_back(active);

  Vector3P pin = program._relativeToPin ? _pin : Vector3P(0, 0, 0);
  G3dMatrix toPin, forward, back;
  // The pin becomes the origin: with pin (1, 2, 3) and an identity transform, the point (1, 2, 3)
  // is seen as (0, 0, 0), and the inverse brings it back.
  g3dMatrixTranslation(toPin, -pin.x, -pin.y, -pin.z);
  g3dMatrixMultiply(toPin, _transform, forward);
  g3dMatrixInvert(forward, back);

  // The values are set before the init run so that it can read them. The program changes only the
  // tree's copies.
  for (int32_t k = 0; k < 26; ++k) tree.Variable(k) = program._values[k];
  float result;
  if (!program._init.empty())
  {
    if (!tree.Compile(program._init.c_str()))
    {
      Tell(CalcParseErrorText);
      return -1;
    }
    if (!tree.Run(result))
    {
      // An init run that fails for any reason other than the loop cap is reported with the parse
      // error text.
      TellRunFailure(tree, CalcParseErrorText);
      return -1;
    }
  }
  // The points pass, then the faces pass, each over every level in turn.
  auto pass = [&](const std::string &text, auto &&overLevel) {
    // An empty text counts as done, so a program may have only one of the two passes.
    if (text.empty()) return true;
    // Each pass compiles once and then runs the same tree over all levels.
    if (!tree.Compile(text.c_str()))
    {
      Tell(CalcParseErrorText);
      return false;
    }
    for (ObjectData *level : levels)
      if (!overLevel(*level))
      {
        // A failure other than the loop cap ends the command without a message.
        TellRunFailure(tree);
        return false;
      }
    return true;
  };
  // The faces pass starts only when the points pass succeeded, and it reads the points where that
  // pass left them.
  if (!pass(program._points, [&](ObjectData &level) { return RunPoints(tree, level, forward, back); }) ||
      !pass(program._faces, [&](ObjectData &level) { return RunFaces(tree, level, program, forward); }))
    return -1;
  return 0;
}
