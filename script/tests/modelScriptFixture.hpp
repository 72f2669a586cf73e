#pragma once
// A state with the model tables (LOD objects, levels, selections, matrices, interchange
// files) for tests of the model's script commands, and levels built in code: a quad, two
// triangles sharing an edge, a stack of three levels.

#include "model/lodObject.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Model/modelValues.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <string>

// (0,0,0) (1,0,0) (1,0,1) (0,0,1), one face over all four.
inline void BuildQuad(ObjectData &level)
{
  const Vector3P corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  int32_t first = level.ReservePoints(4);
  for (int32_t i = 0; i < 4; ++i) level.Point(first + i).SetPosition(corners[i]);
  FaceRecord &face = level.Face(level.ReserveFaces(1));
  face.n = 4;
  for (int32_t k = 0; k < 4; ++k) face.vs[k].point = first + k;
}

// The same points as two triangles, 0-1-2 and 0-2-3, which share the edge 0-2.
inline void BuildTwoTriangles(ObjectData &level)
{
  BuildQuad(level);
  FaceRecord &first = level.Face(0);
  first.n = 3;
  FaceRecord &second = level.Face(level.ReserveFaces(1));
  second.n = 3;
  second.vs[0].point = 0, second.vs[1].point = 2, second.vs[2].point = 3;
}

// A phase at the time with every point of the level moved up by lift.
inline void AddPhase(ObjectData &level, float time, float lift = 0)
{
  AnimationPhase phase(&level);
  phase.SetTime(time);
  phase.SetFromPoints();
  for (Vector3P &position : phase.Values()) position.y += lift;
  level.AddAnimation(phase);
}

class ModelScriptTest : public ::testing::Test
{
protected:
  TableLocalization texts{{"STR_EVAL_FOREIGN", "%s"}};
  GameState state;
  GameVarSpace host;

  ModelScriptTest()
  {
    RegisterModelTables(state);
    RegisterMatrixTables(state);
    RegisterModelImportTables(state);
    state.BeginContext(&host);
  }
  ~ModelScriptTest() override { state.EndContext(); }

  // Runs the statements with no error pending before.
  GameValue Run(const std::string &text)
  {
    state.SetError(EvalOK);
    return state.EvaluateMultiple(text.c_str());
  }
  std::string Text(const std::string &text) { return Run(text).GetText().Data(); }
  int32_t Error() const { return state.GetLastError(); }
  std::string ErrorText() const { return state.GetLastErrorText().Data(); }

  // Binds the global to a LOD object value over the stack, held by an owned holder.
  LODObjectRef &Bind(const char *name, LODObject *stack)
  {
    LODObjectRef *holder = new LODObjectRef(stack, true);
    state.VarSet(name, ModelScript::NewLODObjectValue(holder));
    return *holder;
  }
  // A model of one level built by the function, bound to the global.
  LODObjectRef &BindLevel(const char *name, void (*build)(ObjectData &))
  {
    LODObject *stack = new LODObject(0);
    build(*stack->Level(0));
    return Bind(name, stack);
  }
};
