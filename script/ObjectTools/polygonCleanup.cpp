// The script commands' double polygons: the rule of geometry/polygon/doublePolygons.hpp
// on a selection's faces, or deleting what it finds among the current selection's.
#include "script/ObjectTools/polygonCleanup.hpp"

#include "geometry/polygon/doublePolygons.hpp"
#include "model/objectData.hpp"

bool SelectDoublePolygons(Selection &selection, const char *pattern)
{
  return FindDoublePolygons(selection, &selection, *selection.GetOwner(), pattern);
}

bool CleanDoublePolygons(ObjectData &level)
{
  Selection doubles(&level);
  if (!FindDoublePolygons(doubles, level.GetSelection(), level)) return false;
  level.SelectionDelete(&doubles);
  return true;
}
