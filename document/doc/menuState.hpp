#pragma once
// The rules by which the document sets its menu items when a popup opens, and the text
// it keeps in the status bar. Both follow from the document's state alone, so they are
// plain functions; the window side walks the popup and applies what they answer.

#include <cstdint>
#include <string>
#include <vector>

class LODObject;
class ObjectData;

// What the rules read of the document.
struct MenuFacts
{
  int32_t selectedFaces = 0;   // F
  int32_t selectedPoints = 0;  // P
  int32_t levelFaces = 0;
  // 0 hidden, 1 shown, 2 shown for editing.
  int32_t frameMode = 0;
  // The frame shown is the local axis (else the mapping gizmo).
  bool frameIsLocalAxis = true;
  // The clipboard holds data of the model clipboard format.
  bool clipboardHasModel = false;
  // The document's switches that the update handlers show.
  bool usePin = false;
  bool recordingTransform = false;
  bool transformSwitches[2] = {false, false};
};

// The facts of the model's active level (the frame and clipboard facts stay as given).
MenuFacts LevelFacts(const LODObject *model, MenuFacts frame);

struct MenuItemRule
{
  // Whether the rules set the item's enabled state, and to what.
  bool setsEnabled = false;
  bool enabled = true;
  // Whether the rules set its check mark, and to what.
  bool setsCheck = false;
  bool checked = false;
};

MenuItemRule DocumentMenuRule(uint32_t id, const MenuFacts &facts);
// The update handlers of the document's own items (the local axis, Use Pin, the
// recording and the accumulation switches): what they set whenever an item is shown.
MenuItemRule DocumentUpdateRule(uint32_t id, const MenuFacts &facts);

// Delete Active and Change ID of the UV-set popup: enabled while the level's active set
// is not set 0.
MenuItemRule UVSetEditRule(const ObjectData *level);

// One item of the UV-set popup.
struct UVSetMenuItem
{
  uint32_t commandId;  // 33523 + the set's position (past 33623 the command does nothing)
  std::string text;    // string 461 with the set's id
  bool checked;        // the level's active set
};

// The UV-set popup's items for the level: its sets sorted by id (the level keeps that
// order, so the n-th item activates the n-th set), none without a level.
std::vector<UVSetMenuItem> UVSetMenuItems(ObjectData *level);

// The status text: string 240 with the active level's point and face counts, the
// section count ("???" while it is -1), the selected points and faces, and the file
// size in whole KB (rounded to the nearest).
std::string FormatStatusText(const LODObject *model, int32_t sectionCount, int32_t fileSize);
