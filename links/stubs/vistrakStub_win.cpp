// A viewer program of our own for the tests: it speaks the external viewer link's side
// (a main window of class "Operation Dravenfield" titled "Vistrak" that answers the link's
// posted messages) and reads each update's model with the model reader. Its window lists
// what it received; every message is appended to a log file, and it writes a picture of
// its window on request.
//
// The command line steers it (each switch a word of its own):
//   -log=PATH         the log file (one line per message; "update levels=... faces=...")
//   -shot=PATH        a BMP of the window is written after every update
//   -noping           the ping (WM_APP+18) is not answered
//   -slowidle=MS      the program sleeps before its first message loop
//   -noack            updates and redraws are not acknowledged
//   -refuse           named data is refused (wParam 0)
//   -diehold          at the first update it exits holding the section mutex
//   -losewindow       at the first update its window is destroyed and a new one made
//   -keepatom         atoms are read but not deleted
//   -slowread=MS      the section mutex is held this long while reading an update
//   -holdupdate=NAME  an update is held, with no message handled meanwhile (so a window
//                     call of the link that waits for this program waits too), until the
//                     named event is set (60 s at most)
//   -env=o,f,t,s      the environment it starts with (overcast, fog, third, seconds)
#include "links/viewer/viewerConfig.hpp"
#include "links/viewer/viewerSection.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <windows.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Viewer;

namespace
{
// Filled once by ReadSwitches before the window exists and only read afterwards. The two DWORDs
// are milliseconds.
struct Switches
{
  std::string log, shot, holdEvent;
  bool noPing = false, noAck = false, refuse = false, dieHold = false, loseWindow = false, keepAtom = false;
  DWORD slowIdle = 0, slowRead = 0;
} G;

EnvironmentValues GEnv;
float GPair[2] = {0, 0};
std::vector<std::string> GLines;
HWND GWindow = nullptr;
// Counts every update message, including those whose lock or model fails. The ping's answer
// carries it, and -losewindow uses it to act on the first update alone.
int GUpdates = 0;

// A line is cut at 2047 characters. The file is closed after each one, so what was logged just
// before ExitProcess is not lost.
void Log(const char *format, ...)
{
  char line[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (G.log.empty()) return;
  if (FILE *f = std::fopen(G.log.c_str(), "ab"))
  {
    std::fprintf(f, "%s\r\n", line);
    std::fclose(f);
  }
}

void Show(const std::string &line)
{
  GLines.push_back(line);
  // Twenty-four lines are what the window has room for: Paint starts them at 22 and steps by 14,
  // so they end at 358, and the window is 420 high.
  if (GLines.size() > 24) GLines.erase(GLines.begin());
  if (GWindow) InvalidateRect(GWindow, nullptr, TRUE);
}

// Handles carry 32 significant bits even in 64-bit Windows, so they can pass between programs of
// either width. The low half is sign-extended: 0x80001234 becomes 0xFFFFFFFF80001234 in a 64-bit
// build.
HANDLE HandleOf(uint64_t bits) { return reinterpret_cast<HANDLE>(intptr_t(int32_t(uint32_t(bits)))); }
HWND WindowOf(uint64_t bits) { return static_cast<HWND>(HandleOf(bits)); }

void WriteShot()
{
  if (G.shot.empty() || !GWindow) return;
  RECT r;
  GetClientRect(GWindow, &r);
  int w = r.right, h = r.bottom;
  HDC window = GetDC(GWindow);
  HDC memory = CreateCompatibleDC(window);
  BITMAPINFO info{};
  // A positive height makes the bitmap bottom-up, the row order of a BMP file, so its bits can be
  // written out unchanged.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Has WndProc draw into the memory bitmap right away, so the picture does not depend on the
  // window being visible or uncovered.
  SendMessageA(GWindow, WM_PRINTCLIENT, WPARAM(memory), PRF_CLIENT | PRF_ERASEBKGND);
  // GDI may batch its drawing; the bits must not be read directly before the batch is done.
  GdiFlush();
  // BMP rows are padded to multiples of four bytes: a width of 745 needs 2235 bytes and gets 2236.
  int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + stride * h), 0, 0,
                        DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
  if (FILE *f = std::fopen(G.shot.c_str(), "wb"))
  {
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
    std::fwrite(bits, 1, size_t(stride) * h, f);
    std::fclose(f);
  }
  // A bitmap can't be deleted while it is selected into a device context, so the old object goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(GWindow, window);
}

// Serves both WM_PAINT and WM_PRINTCLIENT, so the saved picture matches the screen.
void Paint(HDC dc, HWND window)
{
  RECT r;
  GetClientRect(window, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ font = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  SetBkMode(dc, TRANSPARENT);
  int y = 4;
  // The 26 is the length of the text and must change with it.
  TextOutA(dc, 4, y, "Vistrak stand-in: received", 26);
  y += 18;
  for (const std::string &line : GLines)
  {
    TextOutA(dc, 4, y, line.c_str(), int(line.size()));
    y += 14;
  }
  SelectObject(dc, font);
}

// What an update carried, in one line per level.
void DescribeModel(const SectionContent &content)
{
  std::string bytes(reinterpret_cast<const char *>(content.model), content.modelBytes);
  std::istringstream in(bytes);
  LODObject model;
  // The result is only logged, as read=; the loop over the levels runs whatever it is.
  int32_t r = LODObject::LoadData(in, model);
  char line[512];
  std::snprintf(line, sizeof line, "update #%d levels=%d bytes=%u read=%d bias=%g phase=%g text=\"%s\"", GUpdates,
                model.NLevels(), content.modelBytes, r, content.lodBias, content.phaseTime, content.text.c_str());
  Log("%s", line);
  Show(line);
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    const ObjectData &level = *model.Level(i);
    // Sets drop repeats and sort the names, so the log does not depend on the order of the faces:
    // b, a, b is written as "a,b".
    std::set<std::string> textures, materials, selections;
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      if (!level.Face(f).texture.IsEmpty()) textures.insert(level.Face(f).texture.Data());
      if (!level.Face(f).material.IsEmpty()) materials.insert(level.Face(f).material.Data());
    }
    for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
      if (const NamedSelection *named = level.GetNamedSelConst(s)) selections.insert(named->Name());
    auto join = [](const std::set<std::string> &names) {
      std::string text;
      for (const std::string &n : names) text += (text.empty() ? "" : ",") + n;
      return text;
    };
    std::snprintf(line, sizeof line, "level %d res=%g points=%d faces=%d phases=%d textures=%s materials=%s selections=%s",
                  i, model.Resolution(i), level.NPoints(), level.NFaces(), level.NAnimations(), join(textures).c_str(),
                  join(materials).c_str(), join(selections).c_str());
    Log("%s", line);
    Show(line);
  }
}

void TakeUpdate(WPARAM wParam, LPARAM lParam)
{
  ++GUpdates;
  if (!G.holdEvent.empty())
  {
    Log("holding the update");
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, G.holdEvent.c_str());
    // If no event of that name exists, the update goes on at once.
    if (event)
    {
      WaitForSingleObject(event, 60000);
      CloseHandle(event);
    }
    Log("update released");
  }
  // Both handles belong to this process, which has to close them when it is done with them.
  HANDLE mutex = HandleOf(wParam), section = HandleOf(lParam);
  DWORD got = WaitForSingleObject(mutex, 10000);
  // An abandoned mutex counts as obtained: its owner ended without releasing it, and Windows has
  // passed the ownership on.
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED)
  {
    Log("update lock failed %lu", got);
    return;
  }
  if (G.dieHold)
  {
    Log("exiting while holding the section mutex");
    // Ending without ReleaseMutex leaves the mutex abandoned, the state a test of the other side
    // wants to see.
    ExitProcess(3);
  }
  MEMORY_BASIC_INFORMATION info{};
  const uint8_t *view = static_cast<const uint8_t *>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
  HWND notifier = nullptr;
  if (view)
  {
    // A mapping of length 0 covers the whole section, and the region's size is then the limit for
    // ReadSection. It is rounded up to whole pages, so a section of 5000 bytes is reported as
    // 8192.
    VirtualQuery(view, &info, sizeof info);
    SectionContent content;
    if (ReadSection(view, info.RegionSize, content))
    {
      notifier = WindowOf(content.notifier);
      Log("section size=%lu", DWORD(info.RegionSize));
      DescribeModel(content);
    }
    else
      Log("update refused: model length passes the section");
    UnmapViewOfFile(view);
  }
  // Sleeps before the release, so that whoever wants the section next has to wait.
  if (G.slowRead) Sleep(G.slowRead);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  CloseHandle(section);
  if (G.loseWindow && GUpdates == 1)
  {
    Log("losing window");
    HWND old = GWindow;
    // DestroyWindow sends WM_DESTROY before it returns. The handler recognises a deliberate loss
    // by this null and makes the new window; with the old handle still here it would quit the
    // program.
    GWindow = nullptr;
    DestroyWindow(old);
    return;
  }
  // The notifier stays null when the section could not be read, and then nothing is answered. The
  // switch -noack holds back only the first of the two messages.
  if (notifier && !G.noAck) PostMessageA(notifier, MsgUpdate, 0, 0);
  if (notifier) PostMessageA(notifier, MsgObjectUpdated, 0, 0);
  WriteShot();
}

std::string TakeAtom(LPARAM lParam)
{
  ATOM atom = ATOM(lParam);
  char text[MAX_PATH] = "";
  if (atom) GlobalGetAtomNameA(atom, text, sizeof text);
  // Drops the reference that came with the message, and only after the name has been read, because
  // the atom may vanish with it.
  if (atom && !G.keepAtom) GlobalDeleteAtom(atom);
  return text;
}

void TakeNamedData(WPARAM wParam, LPARAM lParam)
{
  HANDLE mutex = HandleOf(wParam), section = HandleOf(lParam);
  DWORD got = WaitForSingleObject(mutex, 10000);
  NamedData data;
  bool read = false;
  if (const uint8_t *view = static_cast<const uint8_t *>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0)))
  {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(view, &info, sizeof info);
    read = ReadNamedData(view, info.RegionSize, data);
    UnmapViewOfFile(view);
  }
  // Only the owner may release a mutex, so this is skipped when the wait timed out or failed.
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) ReleaseMutex(mutex);
  CloseHandle(mutex);
  CloseHandle(section);
  Log("named %s bytes=%u read=%d", data.name.c_str(), unsigned(data.data.size()), int(read));
  Show("named data " + data.name);
  // The answer's wParam is 1 for accepted and 0 for refused; data that could not be read gets no
  // answer at all.
  if (read && data.notifier) PostMessageA(WindowOf(data.notifier), MsgNamedData, G.refuse ? 0 : 1, 0);
}

void TakeEnvironment(WPARAM wParam, LPARAM lParam)
{
  // From 2 on, wParam names a single item and lParam is its value. Below that, lParam is the
  // handle of a section holding the whole record.
  if (wParam >= 2)
  {
    // Floats travel as their raw bits, so 0x3F000000 arrives as 0.5. The time is a signed step
    // added to the current one, not a new value.
    uint32_t bits = uint32_t(lParam);
    switch (int32_t(wParam))
    {
    case ItemOvercast: GEnv.overcast = std::bit_cast<float>(bits); break;
    case ItemFog: GEnv.fog = std::bit_cast<float>(bits); break;
    case ItemThird: GEnv.third = std::bit_cast<float>(bits); break;
    case ItemTimeChange: GEnv.timeOfDay += int32_t(bits); break;
    default: break;
    }
    Log("environment item %u %08X", unsigned(wParam), bits);
    return;
  }
  HANDLE section = HandleOf(lParam);
  if (uint8_t *view = static_cast<uint8_t *>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, EnvironmentRecordSize)))
  {
    HANDLE event = HandleOf(ModelIo::LoadU32(reinterpret_cast<const char *>(view)));
    // The record itself says which way the values go; wParam only chooses the word in the log.
    if (EnvironmentDirection(view) == 1)
      GEnv = UnpackEnvironment(view);
    else
      PackEnvironment(view, uint32_t(uintptr_t(event)), 0, GEnv);
    UnmapViewOfFile(view);
    Log("environment %s overcast=%g fog=%g third=%g time=%d", wParam ? "set" : "get", GEnv.overcast, GEnv.fog,
        GEnv.third, GEnv.timeOfDay);
    char line[160];
    std::snprintf(line, sizeof line, "environment overcast=%.3f fog=%.3f third=%.3f time=%d", GEnv.overcast, GEnv.fog,
                  GEnv.third, GEnv.timeOfDay);
    Show(line);
    // Signalled only after the record is complete and unmapped, so whoever waits for the event
    // finds finished values.
    SetEvent(event);
    CloseHandle(event);
  }
  CloseHandle(section);
}

void TakeController(LPARAM lParam)
{
  HANDLE section = HandleOf(lParam);
  if (uint8_t *view = static_cast<uint8_t *>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)))
  {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(view, &info, sizeof info);
    std::string name;
    float value = 0;
    HANDLE event = HandleOf(ModelIo::LoadU32(reinterpret_cast<const char *>(view)));
    if (ReadController(view, info.RegionSize, name, value))
    {
      // The results follow from the input by simple sums, so a test can check the round trip: 3
      // gives 6 and 4.
      WriteControllerResults(view, value * 2, value + 1);
      Log("controller %s %g", name.c_str(), value);
    }
    UnmapViewOfFile(view);
    // Set even when the request could not be read, so the other side does not wait for nothing.
    SetEvent(event);
    CloseHandle(event);
  }
  CloseHandle(section);
}

// Declared ahead because WndProc makes a replacement window, while MakeWindow needs the class that
// WndProc serves.
HWND MakeWindow();

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_PAINT:
  {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    Paint(dc, window);
    EndPaint(window, &ps);
    return 0;
  }
  case WM_PRINTCLIENT: Paint(HDC(wParam), window); return 0;
  case WM_DESTROY:
    if (window == GWindow || !GWindow)
    {
      // True only inside the deliberate loss in TakeUpdate. Any later end of the new window finds
      // GWindow set and quits the message loop.
      if (G.loseWindow && GUpdates == 1 && !GWindow)
        GWindow = MakeWindow();
      else
        PostQuitMessage(0);
    }
    return 0;
  case MsgClose: Log("close"); DestroyWindow(window); return 0;
  // TakeAtom runs as an argument, so the atom is read and deleted even when no log file is named.
  case MsgRunScript: Log("script %s", TakeAtom(lParam).c_str()); Show("script"); return 0;
  case MsgAnimationFile: Log("rtm %s", lParam ? TakeAtom(lParam).c_str() : "(clear)"); return 0;
  case MsgFloatPair:
    // One value of wParam is reserved as the question, with the asking window in lParam; otherwise
    // the two parameters are the raw bits of the new pair.
    if (uint32_t(wParam) == FloatPairQuery)
      PostMessageA(WindowOf(lParam), MsgFloatPair, std::bit_cast<uint32_t>(GPair[0]), std::bit_cast<uint32_t>(GPair[1]));
    else
    {
      GPair[0] = std::bit_cast<float>(uint32_t(wParam));
      GPair[1] = std::bit_cast<float>(uint32_t(lParam));
      Log("pair %g %g", GPair[0], GPair[1]);
    }
    return 0;
  // Answers twice the number it was sent, so 21 comes back as 42.
  case MsgQueryValue: PostMessageA(WindowOf(lParam), MsgQueryValue, 0, LPARAM(uint32_t(wParam) * 2)); return 0;
  case MsgPing:
    Log("ping");
    if (!G.noPing) PostMessageA(WindowOf(lParam), MsgPing, GetCurrentProcessId(), GUpdates);
    return 0;
  case MsgRedraw:
    InvalidateRect(window, nullptr, TRUE);
    // Paints at once instead of waiting for the queue, so the acknowledgement below follows a
    // finished repaint.
    UpdateWindow(window);
    Log("redraw");
    if (!G.noAck) PostMessageA(WindowOf(lParam), MsgRedraw, 0, 0);
    return 0;
  case MsgUpdate: TakeUpdate(wParam, lParam); return 0;
  case MsgNamedData: TakeNamedData(wParam, lParam); return 0;
  case MsgEnvironment: TakeEnvironment(wParam, lParam); return 0;
  case MsgAnimController: TakeController(lParam); return 0;
  default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND MakeWindow()
{
  HWND window = CreateWindowExA(0, ViewerClass, ViewerTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 760, 420,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  Log("window %08X", unsigned(uintptr_t(window)));
  return window;
}

void ReadSwitches()
{
  // WinMain receives the command line as one string; the C runtime has already split it into words
  // here.
  int argc = __argc;
  char **argv = __argv;
  for (int i = 1; i < argc; ++i)
  {
    std::string a = argv[i];
    // Gives the text behind the prefix, or null when the word starts differently. The pointer
    // leads into the local string, so it is valid for this pass of the loop only.
    auto value = [&](const char *name) -> const char * {
      size_t n = std::strlen(name);
      return a.compare(0, n, name) == 0 ? a.c_str() + n : nullptr;
    };
    if (const char *v = value("-log=")) G.log = v;
    else if (const char *v = value("-shot=")) G.shot = v;
    else if (const char *v = value("-slowidle=")) G.slowIdle = DWORD(std::atoi(v));
    else if (const char *v = value("-slowread=")) G.slowRead = DWORD(std::atoi(v));
    else if (const char *v = value("-holdupdate=")) G.holdEvent = v;
    else if (const char *v = value("-env="))
      std::sscanf(v, "%f,%f,%f,%d", &GEnv.overcast, &GEnv.fog, &GEnv.third, &GEnv.timeOfDay);
    else if (a == "-noping") G.noPing = true;
    else if (a == "-noack") G.noAck = true;
    else if (a == "-refuse") G.refuse = true;
    else if (a == "-diehold") G.dieHold = true;
    else if (a == "-losewindow") G.loseWindow = true;
    else if (a == "-keepatom") G.keepAtom = true;
  }
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
  // Comes first because Log writes nothing until the path of the log file is known.
  ReadSwitches();
  GEnv.ambient[0] = 0.5f;
  GEnv.ambient[1] = 0.4f;
  GEnv.ambient[2] = 0.3f;
  GEnv.diffuse[0] = GEnv.diffuse[1] = GEnv.diffuse[2] = 1.0f;
  WNDCLASSA wc{};
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = ViewerClass;
  RegisterClassA(&wc);
  Log("start pid=%lu", GetCurrentProcessId());
  // The window is made after this sleep, so for that long the process runs without a window to be
  // found.
  if (G.slowIdle) Sleep(G.slowIdle);
  GWindow = MakeWindow();
  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 for an error; either one ends the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0)
  {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  Log("exit");
  return 0;
}
