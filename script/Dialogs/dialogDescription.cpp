// Reading a script dialog description: the layout of rows, blocks and subframes, the
// item styles, the group bits and the event items.
#include "script/Dialogs/dialogDescription.hpp"

#include "script/Dialogs/dialogBinding.hpp"
#include "script/Evaluator/gameState.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Group bits for the buttons. WsGroup alone starts a new group, and GroupBits adds the tab stop
// bit (0x10000) to it.
constexpr uint32_t WsGroup = 0x20000;
constexpr uint32_t GroupBits = 0x30000;
// Ids handed out by TakeId start above 1 and 2, which the OK and Cancel buttons use, and stop
// below 0xFFFF, which is written for a control without an id.
constexpr int32_t FirstControlId = 1000;
constexpr int32_t MaxControlId = 0xFFFE;
constexpr int32_t MaxItems = 0xFFFF;

// The layout limits of one nesting level. The cursor is not part of it, so restoring a saved block
// changes the margins but does not move the cursor.
struct DialogLayoutBlock
{
  int64_t _left = 5;
  int64_t _right = 0;
  int64_t _returnX = -1;
  int64_t _returnY = -1;
  int64_t _rowHeight = 0;
};

// Walks the description once, keeping a layout cursor. Read writes the header, ReadItem turns each
// entry into a control, a layout change or an event, and WriteDialogItem places controls left to
// right with wrapping. Order matters: padding, blocks and group state affect only the items that
// follow, and an event belongs to the last control that took an id. An instance serves one
// description, since nothing resets its cursor or its id counter.
class DescriptionReader
{
  GameState *_state;
  ScriptDialogTemplate &_template;
  ScriptDialogState &_dialog;
  // The cursor and margins are 64-bit, so adding item sizes to a cursor that a script moved far
  // away does not overflow. Values are narrowed only when an item is written.
  int64_t _x = 5;
  int64_t _y = 5;
  int64_t _mx = 1;
  int64_t _my = 1;
  DialogLayoutBlock _block;
  AutoArray<DialogLayoutBlock> _saved;
  int32_t _nextId = FirstControlId;
  // The item count right after the last button-like control; -1 for none.
  int32_t _groupMarker = -1;
  uint32_t _style = ScriptDialogTemplate::DialogStyle;

public:
  DescriptionReader(GameState *state, ScriptDialogTemplate &dialogTemplate, ScriptDialogState &dialog)
      : _state(state), _template(dialogTemplate), _dialog(dialog)
  {
  }

  bool Read(const GameArrayType &description);

private:
  bool Fail(const char *message)
  {
    _state->SetError(EvalForeign, message);
    return false;
  }
  // One item; false after an error.
  bool ReadItem(const GameArrayType &item);
  bool ReadEvent(const RString &kind, const GameArrayType &item);
  // Writes a control at the cursor and advances it. The id is 0xFFFF for none, or
  // TakeId for the next id, which then gets a record bound to the name.
  static constexpr int32_t TakeId = -2;
  bool WriteDialogItem(const GameArrayType &item, uint32_t style, uint16_t classAtom, const char *className,
                    const char *text, int32_t id, const RString &name, bool comboHeight = false);
  // Group bits for a button-like control, and the marker after it.
  uint32_t GroupStyle() const { return _groupMarker == _template.GetItemCount() ? 0 : GroupBits; }
  // Must run right after the button is written. With three items written the marker is 3, so a
  // button that follows at once sees a count of 3 and gets no group bits, joining the group. A
  // label in between makes the count 4, and the next button starts a new group.
  void ButtonWritten() { _groupMarker = _template.GetItemCount(); }
  void PopBlock(bool keepRowHeight);
};

const char *TextOf(const GameValue &value)
{
  return value.GetType() == GameString ? value.GetString().Data() : "";
}

// Static styles of a label by its align number's low three bits.
constexpr uint32_t AlignStyles[8] = {0x200, 0, 1, 2, 0x200, 0x201, 3, 0};

// The low two bits pick the alignment and the next three each add an edit style. Flags 6, for
// example, give Align[2] = 1 plus 0x800, so 0x801: centred and read-only.
uint32_t EditFlags(int32_t flags)
{
  static constexpr uint32_t Align[4] = {0, 0, 1, 2};
  uint32_t style = Align[flags & 3];
  if (flags & 4) style |= 0x800;
  if (flags & 8) style |= 0x20;
  if (flags & 16) style |= 0x2000;
  return style;
}

bool DescriptionReader::Read(const GameArrayType &description)
{
  if (description.Size() < 3) return Fail("Invalid parameter count");
  int32_t width = DialogNumber(description[0]);
  int32_t height = DialogNumber(description[1]);
  // The template header stores both sizes as 16-bit values, so larger ones are refused here
  // instead of being cut by the casts below.
  if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX) return Fail("Invalid dialog dimensions");
  _template.WriteHeader(int16_t(width), int16_t(height), TextOf(description[2]));
  // Rows start at 5 and must end by width - 10. In a dialog 200 wide with margins of 1, a 100 wide
  // item moves the cursor from 5 to 107; a second one would reach 107 + 2 + 100 = 209, which is
  // over 190, so it wraps.
  _block._right = width - 10;
  for (int32_t i = 3; i < description.Size(); ++i)
  {
    const GameValue &item = description[i];
    if (item.GetType() != GameArray || item.IsNil()) return Fail("Invalid dialog item descriptor");
    if (!ReadItem(item.GetArray())) return false;
  }
  // Patched last, because the item count and the minimize bit are known only after every item was
  // read.
  _template.Finish(_style);
  return true;
}

bool DescriptionReader::WriteDialogItem(const GameArrayType &item, uint32_t style, uint16_t classAtom,
                                     const char *className, const char *text, int32_t id, const RString &name,
                                     bool comboHeight)
{
  // Each caller has already required at least three elements, so the size can be read from indices
  // 1 and 2 without another check.
  int64_t width = DialogNumber(item[1]);
  int64_t height = DialogNumber(item[2]);
  if (width < INT16_MIN || width > INT16_MAX || height < INT16_MIN || height > INT16_MAX)
    return Fail("Invalid dialog dimensions");
  if (_template.GetItemCount() >= MaxItems || (id == TakeId && _nextId > MaxControlId))
    return Fail("Too many dialog items");
  // An item at the left edge is not wrapped, since one wider than the row would not fit in the
  // next row either. The row height carries over a wrap; only a break or a new subframe sets it
  // back to 0.
  if (_x != _block._left && _x + 2 * _mx + width > _block._right)
  {
    _x = _block._left;
    _y += _block._rowHeight;
  }
  // The size was checked above, but the cursor was not: a move can take it up to
  // DialogNumberLimit, so positions are clamped to 16 bits.
  auto clamp16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  uint16_t itemId = id == TakeId ? uint16_t(_nextId) : uint16_t(id);
  _template.WriteItem(style, clamp16(_x + _mx), clamp16(_y + _my), int16_t(width), int16_t(height), itemId,
                      classAtom, className, text);
  // A combo box's template height includes its drop-down list, so the row counts only 13 for the
  // closed box, whatever height was given.
  int64_t rowHeight = comboHeight ? 13 : height + 2 * _my;
  _block._rowHeight = std::max(_block._rowHeight, rowHeight);
  _x += width + 2 * _mx;
  // Only controls that take an id get a record. The record keeps the whole item, so elements not
  // used for the template remain available through it.
  if (id == TakeId)
  {
    ScriptDialogControl control;
    control._id = _nextId;
    control._name = name;
    control._descriptor = item;
    _dialog._controls.Insert(control);
    ++_nextId;
  }
  return true;
}

// Returns to the enclosing block. With keepRowHeight the height reached inside carries over, so
// the next break of the outer row steps past it; otherwise the outer row keeps the height it had
// when it was saved.
void DescriptionReader::PopBlock(bool keepRowHeight)
{
  if (_saved.Size() == 0)
  {
    // An end without its begin: the block stays as it is.
    _state->ShowMessage("Array index out of range");
    return;
  }
  int64_t rowHeight = _block._rowHeight;
  _block = _saved[_saved.Size() - 1];
  _saved.Delete(_saved.Size() - 1);
  if (keepRowHeight) _block._rowHeight = rowHeight;
}

// The position of a name in the table is its event code. Index 8 has no script name, hence the
// null entry that the search must skip before comparing.
bool DescriptionReader::ReadEvent(const RString &kind, const GameArrayType &item)
{
  static constexpr const char *Names[] = {"onenter",  "onexit",      "onchange",    "onclick",      "ondblclick",
                                          "onrclick", "onrdblclick", "onexitchanged", nullptr,      "onexitdlg"};
  int32_t code = -1;
  for (int32_t c = 0; c < int32_t(std::size(Names)); ++c)
    if (Names[c] && std::strcmp(kind, Names[c]) == 0) code = c;
  if (code < 0) return Fail("Unknown dialog event");
  // Handlers attach to the control that last took an id. Labels, frames and OK, Cancel or submit
  // buttons take none, so an event written after one of them goes to the control before it.
  int32_t control = code == DialogEventExitDialog ? DialogItself : _nextId - 1;
  if (!_dialog.AddEvent(control, code, item[1])) return Fail("One event defined twice.");
  return true;
}

// Lenient by design of its checks: an empty item, one without a text kind, an unknown kind or a
// known kind with too few elements is skipped and reading goes on. Only names beginning with "on"
// are reported when unknown.
bool DescriptionReader::ReadItem(const GameArrayType &item)
{
  int32_t n = item.Size();
  if (n == 0 || item[0].GetType() != GameString) return true;
  RString kindText = item[0].GetString();
  const char *kind = kindText;
  // The least count includes the kind itself, so a label's 5 stands for kind, width, height, text
  // and alignment. It also guards the fixed indices read in each branch.
  auto is = [&](const char *name, int32_t least) { return n >= least && std::strcmp(kind, name) == 0; };
  auto variable = [&](int32_t i) { return item[i].GetString(); };
  if (is("label", 5))
  {
    uint32_t style = AlignStyles[DialogNumber(item[4]) & 7] | WsGroup;
    return WriteDialogItem(item, style, DialogClassStatic, nullptr, TextOf(item[3]), 0xFFFF, RString());
  }
  if (is("dynlabel", 5))
  {
    uint32_t style = AlignStyles[DialogNumber(item[4]) & 7] | WsGroup;
    return WriteDialogItem(item, style, DialogClassStatic, nullptr, VariableDisplayText(_state, variable(3)), TakeId,
                        variable(3));
  }
  if (is("padding", 3) || is("margin", 3))
  {
    // The new margins hold for all later items until changed again, and ending a block does not
    // restore them.
    _mx = DialogNumber(item[1]);
    _my = DialogNumber(item[2]);
    return true;
  }
  if (is("break", 1))
  {
    _y += _block._rowHeight;
    _x = _block._left;
    _block._rowHeight = 0;
    return true;
  }
  if (is("begin-block", 1))
  {
    // The cursor's column becomes the left edge, so breaks and wraps inside the block return there
    // and not to the outer margin.
    _saved.Add(_block);
    _block._left = _x;
    _groupMarker = -1;
    return true;
  }
  if (is("end-block", 1))
  {
    PopBlock(true);
    _groupMarker = -1;
    return true;
  }
  if (is("move-to", 3))
  {
    _x = DialogNumber(item[1]);
    _y = DialogNumber(item[2]);
    return true;
  }
  if (is("move-rel", 3))
  {
    // Each step stays within the number limit, so that a run of moves cannot overflow.
    _x = std::clamp<int64_t>(_x + DialogNumber(item[1]), -DialogNumberLimit, DialogNumberLimit);
    _y = std::clamp<int64_t>(_y + DialogNumber(item[2]), -DialogNumberLimit, DialogNumberLimit);
    return true;
  }
  if (is("textline", 5))
    return WriteDialogItem(item, 0x00830180 | EditFlags(DialogNumber(item[4])), DialogClassEdit, nullptr,
                        VariableDisplayText(_state, variable(3)), TakeId,
                        variable(3));
  if (is("textarea", 5))
    return WriteDialogItem(item, 0x00A31144 | EditFlags(DialogNumber(item[4])), DialogClassEdit, nullptr,
                        VariableDisplayText(_state, variable(3)), TakeId,
                        variable(3));
  if (is("button", 4))
  {
    RString caption = item[3].GetString();
    // Without a fifth element the caption doubles as the name, so a button captioned "Go" is bound
    // as "#Go".
    RString name = n >= 5 ? item[4].GetString() : caption;
    uint32_t style = 0x2F00 | GroupStyle();
    if (!WriteDialogItem(item, style, DialogClassButton, nullptr, caption, TakeId, RString("#", name))) return false;
    ButtonWritten();
    return true;
  }
  if (is("ok-button", 3) || is("cancel-button", 3))
  {
    // These use the dialog manager's standard ids 1 and 2 and get no record.
    bool ok = kind[0] == 'o';
    uint32_t style = (ok ? 0x2F01 : 0x2F00) | GroupStyle();
    if (!WriteDialogItem(item, style, DialogClassButton, nullptr, ok ? "OK" : "Cancel", ok ? 1 : 2, RString()))
      return false;
    ButtonWritten();
    return true;
  }
  if (is("submit", 5))
  {
    // The script picks this id itself. It is clamped to what the template's 16-bit field holds,
    // and no record is made for it.
    int32_t id = std::clamp(DialogNumber(item[3]), 0, 0xFFFF);
    uint32_t style = 0x2F01 | GroupStyle();
    if (!WriteDialogItem(item, style, DialogClassButton, nullptr, TextOf(item[4]), id, RString())) return false;
    ButtonWritten();
    return true;
  }
  if (is("browse-button", 4))
  {
    // The style already contains GroupBits, so this button starts a group even right after another
    // button.
    if (!WriteDialogItem(item, 0x32F00, DialogClassButton, nullptr, "Browse", TakeId, RString("#browse"))) return false;
    ButtonWritten();
    return true;
  }
  // Adjacent radio buttons form one group because only the first gets the group bit. Any other
  // control or a group separator between them splits the group.
  if (is("check-box", 5) || is("radio-button", 6))
  {
    uint32_t style = (kind[0] == 'c' ? 0x2D03 : 0x2D09) | GroupStyle();
    if (!WriteDialogItem(item, style, DialogClassButton, nullptr, TextOf(item[3]), TakeId, variable(4))) return false;
    ButtonWritten();
    return true;
  }
  if (is("select", 5))
    return WriteDialogItem(item, 0x00A30403, DialogClassComboBox, nullptr, "", TakeId, variable(3), true);
  if (is("combo-edit", 5))
    return WriteDialogItem(item, 0x00A30442, DialogClassComboBox, nullptr, VariableDisplayText(_state, variable(3)),
                        TakeId, variable(3), true);
  if (is("listbox", 5) || is("multi-listbox", 5) || is("extended-listbox", 5))
  {
    uint32_t style = 0x00B30181 | (kind[0] == 'm' ? 0x8 : kind[0] == 'e' ? 0x800 : 0);
    return WriteDialogItem(item, style, DialogClassListBox, nullptr, "", TakeId, variable(3));
  }
  if (is("begin-subframe", 4))
  {
    int64_t width = DialogNumber(item[1]);
    if (!WriteDialogItem(item, 0x20107, DialogClassButton, nullptr, TextOf(item[3]), 0xFFFF, RString())) return false;
    // Saved after the frame was written, so the outer row already counts the frame's height and
    // the cursor already stands to its right, which is where end-subframe returns.
    _saved.Add(_block);
    _block._returnX = _x;
    _block._returnY = _y;
    // Goes back from the frame's right side to its inside. With the cursor at 5, 5, margins of 1
    // and a width of 100, the frame moves _x to 107; the contents then start at 107 + 1 - 100 = 8
    // and 5 + 1 + 10 = 16, with the right limit at 98.
    _x = _x + _mx - width;
    _y = _y + _my + 10;
    _block._left = _x;
    _block._right = _x + width - 10;
    _block._rowHeight = 0;
    return true;
  }
  if (is("end-subframe", 1))
  {
    // The return position is stored in the inner block, so it must be read before PopBlock
    // replaces that block.
    _x = _block._returnX;
    _y = _block._returnY;
    PopBlock(false);
    _groupMarker = -1;
    return true;
  }
  if (is("vtrackbar", 8) || is("htrackbar", 8))
    return WriteDialogItem(item, kind[0] == 'v' ? 0x2 : WsGroup, 0, "msctls_trackbar32", "", TakeId, variable(3));
  if (is("mclist", 5)) return WriteDialogItem(item, 0x00838009, 0, "SysListView32", "", TakeId, variable(3));
  if (n >= 2 && kind[0] == 'o' && kind[1] == 'n') return ReadEvent(kindText, item);
  if (is("init", 2))
  {
    if (!_dialog.AddEvent(DialogItself, DialogEventInit, item[1])) return Fail("One event defined twice.");
    return true;
  }
  if (is("minimize-button", 1))
  {
    _style |= ScriptDialogTemplate::MinimizeBox;
    _groupMarker = -1;
    return true;
  }
  if (is("progressbar", 4))
  {
    // The fifth element is optional and counts as 0 when absent. Flags 3 give 0x1 | 0x4 = 5, a
    // smooth vertical bar.
    int32_t flags = n >= 5 ? DialogNumber(item[4]) : 0;
    uint32_t style = ((flags & 1) ? 0x1 : 0) | ((flags & 2) ? 0x4 : 0);
    return WriteDialogItem(item, style, 0, "msctls_progress32", "", TakeId, variable(3));
  }
  if (is("group-separator", 1)) _groupMarker = -1;
  return true;
}
} // namespace

int32_t DialogNumber(const GameValue &value)
{
  float number = value.GetScalar();
  // The finite check and both limit checks come before the cast, since converting a float outside
  // the integer's range is undefined. The limit is a power of two, so its float form is exact.
  if (!std::isfinite(number)) return 0;
  float rounded = std::nearbyint(number);
  if (rounded >= float(DialogNumberLimit)) return DialogNumberLimit;
  if (rounded <= -float(DialogNumberLimit)) return -DialogNumberLimit;
  return int32_t(rounded);
}

bool BuildScriptDialog(GameState *state, const GameArrayType &description, ScriptDialogTemplate &dialogTemplate,
                       ScriptDialogState &dialog)
{
  // The reader lasts for this call only. After a false result the template and the records may
  // still hold the items read before the error.
  DescriptionReader reader(state, dialogTemplate, dialog);
  return reader.Read(description);
}
