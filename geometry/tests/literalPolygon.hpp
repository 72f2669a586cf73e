// Ear clipping written out step by step as the walk over the cut flags: slow, plain, and
// the reference the fast form must match face for face.
#pragma once

#include "model/objectData.hpp"

namespace Literal
{
bool BuildPolygon(ObjectData &level, int32_t n, const int32_t *points, const float *uv, const char *texture,
                  const char *material);
} // namespace Literal
