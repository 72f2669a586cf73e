// The macro file: a round trip of every field, the validity rules of a load (a failing
// file keeps the macro held before), the file written through a temporary one, and the
// keys a stopped playback still holds; and the commands of the repeated playback.
#include "base/tests/support/testFiles.hpp"
#include "shell/app/macroFile.hpp"
#include "shell/frame/macroLevelCommands.hpp"

#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The target description is filled in only when change is set, because ExpectSame compares it only
// then. Without it the event stands for one that goes to the same target as the event before.
MacroEvent MouseEvent(int32_t x, int32_t y, int32_t buttons, int32_t message, bool change)
{
  MacroEvent e;
  e.kind = MacroEvent::Mouse;
  e.x = x, e.y = y, e.buttons = buttons, e.message = message, e.hwndChange = change;
  if (change)
  {
    e.path = "T,3,1";
    // The title holds double quotes, which also delimit strings in the macro text, so the writer
    // has to escape them and the reader has to undo it.
    e.topName = "Transform \"Move\"";
    e.topClass = "#32770";
    e.isMainFrame = false;
    e.hasFocus = true;
    e.capture = true;
    e.control = 1001;
    e.winSize[0] = 80, e.winSize[1] = 24;
    // The negative coordinate checks that a sign survives the text form.
    e.screenPoint[0] = 410, e.screenPoint[1] = -12;
  }
  return e;
}

// A key event reuses the mouse fields: x holds the virtual key and y the key flags. The cast keeps
// the bits, so flags with the top bit set, such as 0xC02A0001, are stored as a negative y.
MacroEvent KeyEvent(int32_t key, uint32_t flags)
{
  MacroEvent e;
  e.kind = MacroEvent::Keyboard;
  e.x = key, e.y = int32_t(flags);
  return e;
}

// Uses EXPECT throughout, so one run reports every field that differs. Fields that an event's kind
// or its hwndChange leaves without meaning are skipped, since the text does not have to carry
// them.
void ExpectSame(const MacroEvent &a, const MacroEvent &b)
{
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.hwndChange, b.hwndChange);
  if (a.kind == MacroEvent::Mouse)
  {
    EXPECT_EQ(a.buttons, b.buttons);
    EXPECT_EQ(a.message, b.message);
  }
  if (!a.hwndChange)
    return;
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.topName, b.topName);
  EXPECT_EQ(a.topClass, b.topClass);
  EXPECT_EQ(a.isMainFrame, b.isMainFrame);
  EXPECT_EQ(a.hasFocus, b.hasFocus);
  EXPECT_EQ(a.capture, b.capture);
  EXPECT_EQ(a.control, b.control);
  EXPECT_EQ(a.winSize[0], b.winSize[0]);
  EXPECT_EQ(a.winSize[1], b.winSize[1]);
  EXPECT_EQ(a.screenPoint[0], b.screenPoint[0]);
  EXPECT_EQ(a.screenPoint[1], b.screenPoint[1]);
}

// One event class in the file's text, inside the macro class.
std::string MacroText(const std::string &events)
{
  // Adds only the outer class, so the argument may hold several event classes, numbered by the
  // caller from _000000.
  return "class Morphek2Macro\r\n{\r\n" + events + "};\r\n";
}

const char *const ValidMouse = "class _000000 { type=\"Ms\"; point[]={3,4}; buttons=1; message=513; hwndchange=0; };";
} // namespace

TEST(MacroFile, RoundTripKeepsEveryField)
{
  // The four events cover a mouse event with a target, one without, a key press and a key release.
  // In 0xC02A0001 the two top bits mark the release, 0x2A is the scan code and the low 1 is the
  // repeat count.
  std::vector<MacroEvent> events = {MouseEvent(12, 34, 1, 0x201, true), MouseEvent(13, 35, 0, 0x200, false),
                                    KeyEvent(0x41, 0x001E0001u), KeyEvent(0x10, 0xC02A0001u)};
  // MouseEvent leaves this flag false; setting it here makes all three flags of the event true.
  events[0].isMainFrame = true;
  std::string text = MacroToText(events);
  // Numbers start at zero with six digits, so the last of four events is _000003.
  EXPECT_NE(text.find("class _000003"), std::string::npos) << text;
  EXPECT_NE(text.find("keyflags=\"c02a0001\""), std::string::npos) << "lower-case hexadecimal: " << text;
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  std::vector<MacroEvent> back;
  ASSERT_TRUE(MacroFromText(text.data(), text.size(), back)) << text;
  // The sizes must match before the loop below indexes both lists.
  ASSERT_EQ(back.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i)
  {
    SCOPED_TRACE(i);
    ExpectSame(events[i], back[i]);
  }

  std::string path = TempFileName("round.mvx");
  ASSERT_TRUE(SaveMacroFile(path.c_str(), events));
  // The file holds exactly the bytes of MacroToText, line ends included.
  EXPECT_EQ(ReadFileBytes(path), text);
  std::vector<MacroEvent> loaded;
  ASSERT_TRUE(LoadMacroFile(path.c_str(), loaded));
  EXPECT_EQ(loaded.size(), events.size());
}

TEST(MacroFile, KeyFlagsAsHexadecimalTextLoad)
{
  // The type is in lower case here and still accepted. The flags text "8001" is read as
  // hexadecimal, giving 0x8001 and not the decimal number. The unknown flag "other" is ignored,
  // and hasfocus is false simply because the list does not name it.
  std::string text = MacroText("class _000000 { type=\"kbd\"; vKey=65; keyflags=\"8001\"; hwndchange=1; path=\"T\"; "
                               "topname=\"x\"; topclass=\"y\"; flags[]={\"ismainfrm\",\"other\"}; control=0; "
                               "winsize[]={1,2}; scrpt[]={3,4}; };");
  std::vector<MacroEvent> events;
  ASSERT_TRUE(MacroFromText(text.data(), text.size(), events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, MacroEvent::Keyboard);
  EXPECT_EQ(events[0].VirtualKey(), 65);
  EXPECT_EQ(events[0].KeyFlags(), 0x8001u);
  EXPECT_TRUE(events[0].isMainFrame);
  EXPECT_FALSE(events[0].hasFocus);
}

TEST(MacroFile, AnInvalidFileFailsAndKeepsTheMacroHeldBefore)
{
  // Each text departs from a valid macro in one respect, so a failing case names the rule that was
  // not applied.
  const char *const invalid[] = {
    // A point of three values.
    "class _000000 { type=\"Ms\"; point[]={3,4,5}; buttons=1; message=513; hwndchange=0; };",
    // An unknown type.
    "class _000000 { type=\"Pad\"; point[]={3,4}; buttons=1; message=513; hwndchange=0; };",
    // Buttons not an integer, keyflags not hexadecimal, no hwndchange.
    "class _000000 { type=\"Ms\"; point[]={3,4}; buttons=\"1\"; message=513; hwndchange=0; };",
    "class _000000 { type=\"Kbd\"; vKey=65; keyflags=\"80g1\"; hwndchange=0; };",
    "class _000000 { type=\"Kbd\"; vKey=65; keyflags=\"8001\"; };",
    // A changed target without its description.
    "class _000000 { type=\"Ms\"; point[]={3,4}; buttons=1; message=513; hwndchange=1; path=\"T\"; };",
    // A valid first event does not save a file whose second one is bad.
    "class _000000 { type=\"Ms\"; point[]={3,4}; buttons=1; message=513; hwndchange=0; };\r\n"
    "class _000001 { type=\"Ms\"; point[]={3}; buttons=1; message=513; hwndchange=0; };",
  };
  for (const char *events : invalid)
  {
    // The list starts with a key of its own. A loader that cleared it or appended to it before the
    // whole text had passed would show up in the size or the key below.
    std::vector<MacroEvent> held = {KeyEvent(0x51, 0x10001)};
    std::string text = MacroText(events);
    EXPECT_FALSE(MacroFromText(text.data(), text.size(), held)) << events;
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].VirtualKey(), 0x51);
  }
  // Without the macro class, or not configuration text at all.
  std::vector<MacroEvent> held = {KeyEvent(0x51, 0x10001)};
  for (std::string text : {std::string("class Other { class _000000 {}; };"), std::string("class { ;;")})
    EXPECT_FALSE(MacroFromText(text.data(), text.size(), held)) << text;
  EXPECT_FALSE(LoadMacroFile(TempFileName("missing.mvx").c_str(), held));
  // The same list has now been through three failed loads, two from text and one from a missing
  // file.
  EXPECT_EQ(held.size(), 1u);
  // The events end at the first missing number; an empty macro class loads as no events.
  std::string gap = MacroText(std::string(ValidMouse) + "class _000002 { type=\"Bad\"; };");
  ASSERT_TRUE(MacroFromText(gap.data(), gap.size(), held));
  EXPECT_EQ(held.size(), 1u);
  // One event was held before as well, so the size alone proves nothing; the message shows that
  // the loaded mouse event replaced the key.
  EXPECT_EQ(held[0].message, 513);
}

TEST(MacroFile, ASaveThatCannotBeWrittenLeavesTheOldFile)
{
  std::string path = TempFileName("kept.mvx");
  WriteWholeFile(path, "old macro");
  std::string folderAsTarget = TestFolder("MacroFileSave");
  EXPECT_FALSE(SaveMacroFile(folderAsTarget.c_str(), {KeyEvent(0x41, 1)})) << "a folder is not replaced";
  // The path runs through a file as if it were a folder, so nothing can be created there.
  EXPECT_FALSE(SaveMacroFile((path + "/no/such/folder.mvx").c_str(), {KeyEvent(0x41, 1)}));
  EXPECT_EQ(ReadFileBytes(path), "old macro");
}

TEST(MacroFile, HeldKeysAreThePressesWithoutALaterRelease)
{
  // Each pair in the result is a key and the index of its press. Key 0x41 is pressed at 1 and
  // released at 2, so it drops out; 0x10 from index 0 and 0x11 from index 4 remain. The mouse
  // event is passed over, and 300 is beyond the 256 virtual keys, so it is not reported either.
  std::vector<MacroEvent> events = {KeyEvent(0x10, 0x002A0001u), KeyEvent(0x41, 0x001E0001u),
                                    KeyEvent(0x41, 0xC01E0001u), MouseEvent(1, 2, 1, 0x201, false),
                                    KeyEvent(0x11, 0x001D0001u), KeyEvent(300, 1)};
  // A count of -1 takes the whole list. Other counts take that many events from the start, and one
  // beyond the end, such as 99 below, is cut to the size of the list.
  auto held = HeldKeys(events, -1);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0], std::make_pair(0x10, 0));
  EXPECT_EQ(held[1], std::make_pair(0x11, 4));
  EXPECT_EQ(HeldKeys(events, 2).size(), 2u) << "A is held after the first two events";
  EXPECT_EQ(HeldKeys(events, 3).size(), 1u);
  EXPECT_EQ(HeldKeys(events, 99).size(), 2u);
}

TEST(MacroRepeat, LevelFiltersByResolution)
{
  struct Case
  {
    float r;
    bool resolution, edit, geometry;
  };
  // The values sit at the edges of the ranges: 9999 is a resolution level and 10000 is not, 20000
  // and 29999 are edit levels and 30000 is not. 1e16 counts as a resolution level although 1e15
  // and 2e16 are geometry levels. A negative value fits none of the three filters.
  const Case cases[] = {
    {0, true, false, false},        {9999, true, false, false},     {10000, false, false, false},
    {20000, false, true, false},    {29999, false, true, false},    {30000, false, false, false},
    {1e13f, false, false, false},   {1e15f, false, false, true},    {1e16f, true, false, false},
    {2e16f, false, false, true},    {-1, false, false, false},
  };
  for (const Case &c : cases)
  {
    // EachLod needs no column in the table, since it accepts every value, even -1.
    EXPECT_TRUE(MacroRepeat::PlaysLevel(MacroRepeat::EachLod, c.r));
    EXPECT_EQ(MacroRepeat::PlaysLevel(MacroRepeat::EachResolutionLod, c.r), c.resolution) << c.r;
    EXPECT_EQ(MacroRepeat::PlaysLevel(MacroRepeat::EachEditLod, c.r), c.edit) << c.r;
    EXPECT_EQ(MacroRepeat::PlaysLevel(MacroRepeat::EachGeometryLod, c.r), c.geometry) << c.r;
  }
}

TEST(MacroRepeat, ChangeCommandsSwitchLevelAndPhaseAndAreNotRecordable)
{
  LODObject model;
  ASSERT_GE(model.NLevels(), 1);
  model.AddLevel(ObjectData(), 2.0f);
  model.AddLevel(ObjectData(), 3.0f);
  ASSERT_EQ(model.NLevels(), 3);
  // Level indexes start at zero, so 2 is the last of the three. Execute returns 0 on success; the
  // index 7 further down is refused and leaves level 2 active.
  CIChangeLod lod(2);
  EXPECT_FALSE(lod.IsRecordable());
  EXPECT_EQ(lod.GetMacroTypeId(), -1);
  EXPECT_EQ(lod.Execute(&model), 0);
  EXPECT_EQ(model.ActiveIndex(), 2);
  EXPECT_NE(CIChangeLod(7).Execute(&model), 0);
  EXPECT_EQ(model.ActiveIndex(), 2);

  // The phases go onto the level just made active, because CIChangeAnim acts on the active level.
  ObjectData &level = *model.Active();
  for (float time : {0.0f, 0.5f})
  {
    AnimationPhase phase(&level);
    phase.SetTime(time);
    phase.SetFromPoints();
    ASSERT_TRUE(level.AddAnimation(phase));
  }
  ASSERT_EQ(level.NAnimations(), 2);
  CIChangeAnim anim(1);
  EXPECT_FALSE(anim.IsRecordable());
  EXPECT_EQ(anim.Execute(&model), 0);
  EXPECT_EQ(level.CurrentAnimation(), 1);
  EXPECT_NE(CIChangeAnim(5).Execute(&model), 0);
}
