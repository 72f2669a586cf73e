// The script commands' double polygons: the rule of geometry/polygon/doublePolygons.hpp
// on a selection's faces, or deleting what it finds among the current selection's.
#include "script/ObjectTools/polygonCleanup.hpp"

#include "geometry/polygon/doublePolygons.hpp"
#include "model/objectData.hpp"

void SelectDoublePolygons(Selection &selection, const char *pattern)
{
  FindDoublePolygons(selection, &selection, *selection.GetOwner(), pattern);
}

void CleanDoublePolygons(ObjectData &level)
{
  Selection doubles(&level);
  FindDoublePolygons(doubles, level.GetSelection(), level);
  level.SelectionDelete(&doubles);
}
