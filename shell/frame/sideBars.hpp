#pragma once
// The main frame's side bars, one member of the frame: the frame makes them in this
// order, refills them from the document's model and toggles them from its Window menu.

#include "shell/bars/animListBar.hpp"
#include "shell/bars/historyBar.hpp"
#include "shell/bars/lodList.hpp"
#include "shell/bars/massBar.hpp"
#include "shell/bars/namedPropBar.hpp"
#include "shell/bars/selectionList.hpp"
#include "shell/bars/smallBars.hpp"
#include "shell/bars/texList.hpp"
#include "shell/bars/vuzLibTree.hpp"

struct SideBars
{
  CNamedPropDlg _namedProperties;
  CLodList _lods;
  CSelectionList _selections;
  CHistoryBar _history;
  CPtInfoBar _position;
  CAnimListBar _animations;
  CMassBar _mass;
  CExtrudeStepsBar _extrude;
  CMeasureBar _measuring;
  CHierarchyDlg _hierarchy;
  CTexList _textures;
  CVuzLibTreeToolbar _resources;
};
