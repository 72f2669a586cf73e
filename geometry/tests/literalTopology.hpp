// The topology tools written out step by step, scanning every face or point for every
// test: slow, plain, and the reference the fast forms must match exactly.
#pragma once

#include "base/Containers/autoArray.hpp"
#include "model/objectData.hpp"

namespace Literal
{
void CheckClosed(ObjectData &level);
void CreateComponents(ObjectData &level, const Selection *exclude = nullptr);
void SelectDoubleFaces(ObjectData &level, Selection *faces = nullptr);
void CloseTopology(ObjectData &level);
void CheckSelectionConvex(ObjectData &level);
void ConvexHull(ObjectData &level);
void AutoSharpEdges(ObjectData &level, float angle);
bool GetSmoothGroups(ObjectData &level, AutoArray<uint32_t> &groups);
void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &groups);
void SharpEdgesFromNormals(ObjectData &level);
} // namespace Literal
