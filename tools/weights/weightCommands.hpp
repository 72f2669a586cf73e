#pragma once
// Rescaling and copying the point weights of named selections: the weights dialog of the
// named-selections bar and the copy-weights dialog run these.

#include "document/commands/command.hpp"

#include <cstdint>
#include <string>

class ObjectData;

// The mean of w / 255 over the points selected in the current selection that have a
// non-zero weight w in the named selection of the slot; 0 when there are none.
float NamedAverageWeight(const ObjectData &level, int32_t slot);

// Scales the current points' weights in a named selection so that their average becomes
// the wanted weight (1.0 = 100 %). Not recordable.
class CIWeight : public CICommand
{
public:
  CIWeight(int32_t slot, float wanted);
  // 0 (also when the slot holds no selection).
  int32_t Execute(LODObject *model) override;

private:
  int32_t _slot;
  float _wanted;
};

// Carries the weights of a named selection of one level to the active level by inverse
// squared distance; the active level's named selection of that name is replaced. Not
// recordable.
class CICopyWeights : public CICommand
{
public:
  CICopyWeights(int32_t sourceLevel, const char *name);
  // 0; -1 when the source level has no named selection of that name.
  int32_t Execute(LODObject *model) override;

private:
  int32_t _source;
  std::string _name;
};

// The weight a target point gets from source points and their weights (bytes): sum of
// (w / 255) / d^2 over sum of 1 / d^2; on a source point (d = 0) the mean of the weights
// of the sources there. 0 without sources.
float CopiedWeight(const Vector3P &target, const Vector3P *sources, const uint8_t *weights, int32_t count);
