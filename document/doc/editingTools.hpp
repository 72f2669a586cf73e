#pragma once
// The editing tools as the document's items reach them. Each entry is one tool: its name
// and the call the item makes, empty until the tool's own library fills it at start-up.
// An item whose tool is missing shows MissingToolText with the tool's name, opens no
// action and changes nothing. A tool fills its entry once, before the editor runs:
//
//   GetEditingTools().splitHole.run = [] { return RunSplitHoleDialog(); };
//
// Tests put fakes in the entries and clear them again.

#include <cstdint>
#include <functional>
#include <string>

class CICommand;
class DocumentCore;

template <class Signature>
struct ToolEntry
{
  // The tool's name, as the message of a missing tool gives it.
  const char *tool;
  std::function<Signature> run;

  bool IsBuilt() const { return static_cast<bool>(run); }
};

// What the value dialog of Transform 2D shows and answers.
struct Transform2DValue
{
  // The caption: string 205 ("Rotate Points") or 206 ("Scale Points").
  int32_t titleId = 0;
  // 0 rotate (degrees), 1 scale (a factor).
  int32_t mode = 0;
  // In: the value last used; out: the value typed.
  float value = 0;
  // In: the document's pin setting; out: the "Use pin" check box.
  bool usePin = false;
};

class IEditingTools
{
public:
  // The parameterless mesh operations (Cut deletes with code 15): a new CISimpleCommand
  // of the code.
  ToolEntry<CICommand *(int32_t code)> simpleCommand{"Simple mesh operations (CISimpleCommand)", {}};
  // Split / Hole: runs the split/hole dialog (one for the program's run) and gives a
  // CISplitHole of its settings; null when cancelled.
  ToolEntry<CICommand *()> splitHole{"Split / Hole (CSplitHoleDlg, CISplitHole)", {}};
  // Gizmo Mapping: runs the mapping dialog over the document, whose preview may change
  // the active level (the document puts the level back afterwards), and gives the
  // CIGizmoMap of the document's frame at OK; null when cancelled.
  ToolEntry<CICommand *(DocumentCore &document)> gizmoMapping{"Gizmo Mapping (CGizmoMapDlg, CIGizmoMap)", {}};
  // The value dialog of Rotate and Scale in the view plane, which may preview through
  // the document; false when cancelled.
  ToolEntry<bool(DocumentCore &document, Transform2DValue &value)> transform2DValue{
      "Transform 2D values (CTransform2D)", {}};
};

// The process-wide entries.
IEditingTools &GetEditingTools();

// What an item whose tool is missing shows.
std::string MissingToolText(const char *tool);
