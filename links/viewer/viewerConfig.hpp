#pragma once

// What the editor tells the external viewer link: the settings record the main frame fills
// from its profile and options, the display flags, the link's result codes and the window
// messages both sides speak. Nothing here needs a window, so the viewer stand-in and the
// native tests share it with the link.
#include "base/Strings/rString.hpp"

#include <bit>
#include <cstdint>

namespace Viewer
{
// Display flags of ExternalViewerConfig::displayFlags.
enum DisplayFlag : uint32_t
{
  HideTextures = 0x1,
  HideMaterials = 0x2,
  HideProxies = 0x4,
  HideHiddenFaces = 0x8,
  MultipleLods = 0x10,
  DropUnsupported = 0x20,
  NoWorkingThread = 0x80,
  StartNewInstance = 0x100,
  NoReconnect = 0x200,
  ShowShadow = 0x400,
  ShowMarkers = 0x800,
  BringToTop = 0x1000,
  Wireframe = 0x4000,
  NoModelText = 0x8000,
  InvertSelection = 0x10000,
};

// selMode: how the selection shows in the viewer.
enum SelectionMode : int32_t
{
  MaskTexture = 0,
  MaskMaterial = 1,
  Highlight = 2,
  NoMasking = 3,
  CropSelection = 4,
  MaskWireframe = 5,
};

// centerMode.
enum CenterMode : int32_t
{
  CenterAuto = 0,
  CenterPin = 1,
  CenterSelection = 2,
};

// groundPos.
enum GroundPos : int32_t
{
  GroundLandContact = 0,
  GroundOrigin = 1,
  GroundBoxCentre = 2,
  GroundLowest = 3,
  GroundNone = 4,
};

// Results of every operation of the link. 5 and 9 are never produced, but the frame still
// has texts for them.
enum Result : int32_t
{
  Ok = 0,
  CreateFailed = 1,
  Busy = 2,
  NotConnected = 3,
  NotFound = 4,
  NoConfig = 6,
  Timeout = 7,
  Failed = 8,
  InitFailed = 9,
  NoReconnectAllowed = 10,
};

// The string that tells the user a result (the frame's warning): 410 to 418 for the codes
// it knows, 419 ("... unknown error ... (%d)") for 5 and everything else; 0 for success.
int32_t ResultStringId(int32_t code);

// Window messages (offsets from WM_APP, 0x8000).
constexpr uint32_t AppBase = 0x8000;
enum Message : uint32_t
{
  MsgClose = AppBase + 1,
  MsgRunScript = AppBase + 6,
  MsgFloatPair = AppBase + 16,
  MsgQueryValue = AppBase + 17,
  MsgPing = AppBase + 18,
  MsgRedraw = AppBase + 19,
  MsgUpdate = AppBase + 20,
  MsgNamedData = AppBase + 21,
  MsgObjectUpdated = AppBase + 22,
  MsgAnimationFile = AppBase + 23,
  MsgEnvironment = AppBase + 24,
  MsgAnimController = AppBase + 25,
  MsgThreadStart = AppBase + 1000,
  MsgDoUpdate = AppBase + 1222,
};
// wParam of the query form of MsgFloatPair.
constexpr uint32_t FloatPairQuery = 0xFFFFFFFFu;

// The window class and title of the link's notifier window ("Instance:" and the viewer
// window in upper-case hex), and the viewer's own window found as a last resort.
constexpr const char *NotifierClass = "ExternalViewerNotifierClass@Morphek2";
constexpr const char *NotifierTitleFormat = "Instance:%X";
constexpr const char *ViewerClass = "Operation Dravenfield";
constexpr const char *ViewerTitle = "Vistrak";

// The texture every face without texture and material gets, and every face under
// HideTextures.
constexpr const char *GreyTexture = "#(rgb,8,8,3)color(0.5,0.5,0.5,1)";

constexpr float NoCentre = std::bit_cast<float>(0x7FC87F88u);
} // namespace Viewer

// The settings of the link, owned and filled by the main frame; the link only reads them.
// Handles and windows are kept as opaque pointers; only the Windows half uses them.
struct ExternalViewerConfig
{
  RString selectTex;
  RString selectVuz;
  RString wframeTex;
  RString commandLine;
  RString folder;
  float lodBias = 0;
  int32_t phase = -1;
  RString groundObj;
  int32_t groundPos = 0;
  int32_t selMode = Viewer::MaskTexture;
  int32_t centerMode = Viewer::CenterPin;
  float centre[3] = {Viewer::NoCentre, Viewer::NoCentre, Viewer::NoCentre};
  RString markerObj;
  uint32_t displayFlags = 0;
  void *stdInput = nullptr;
  void *stdOutput = nullptr;
  void *stdError = nullptr;
  void *progressWindow = nullptr;
  uint32_t progressMessage = 0;
  uint32_t idleTimeoutMs = 45000;

  bool Has(uint32_t flag) const { return (displayFlags & flag) != 0; }
};
