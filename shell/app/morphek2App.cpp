// The editor's application object: start-up, shutdown and the folder history.
// The document's header first: the model's headers must come before the Windows headers.
#include "document/doc/morphek2Doc.hpp"
#include "document/imports/importRoads.hpp"

#include "shell/app/morphek2App.hpp"

#include "shell/app/config.hpp"
#include "shell/app/crashFilter_win.hpp"
#include "shell/app/vxAppFuncts.hpp"
#include "shell/bars/dlgInputFile.hpp"
#include "shell/bars/mergeNearDlg.hpp"
#include "shell/bars/multPinCullDlg.hpp"
#include "shell/bars/dlg3ds.hpp"
#include "shell/bars/dlgSda.hpp"
#include "base/Common/progressBar.hpp"
#include "shell/bars/qzTxtFileDialog.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/view/morphek2View.hpp"

#include "shell/bars/messageWnd.hpp"

#include "classlib/commandLine.hpp"
#include "classlib/controls.hpp"
#include "classlib/dialog.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/resources.hpp"
#include "links/loaders/g3dPlugins.hpp"
#include "links/loaders/g3dRenderer.hpp"
#include "links/loaders/textureConverter.hpp"
#include "links/scc/msSccProject.hpp"
#include "links/scc/sccOption.hpp"
#include "base/Strings/stringRes.hpp"

#include <cstring>

CConfig *GConfig = nullptr;

namespace
{
class CAboutDlg : public CDialog
{
public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

protected:
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    ::SetDlgItemTextA(_hWnd, IDC_ABOUT_TEXT,
                      "Vorlix2, the model editor.\r\n\r\nModels as stacks of levels of detail, edited "
                      "through undoable commands.");
    return TRUE;
  }
};

// The renderer's status boxes: task-modal, since a driver may be holding the screen.
class RendererBoxes final : public IG3dMessages
{
public:
  void ShowStatusBox(const char *text) override { ShowMessageBox(text, MB_OK | MB_ICONERROR | MB_TASKMODAL); }
};
RendererBoxes GRendererBoxes;
} // namespace

VX_MESSAGES(CMorphek2App, CWinApp, Msg::Command(ID_APP_ABOUT, &CMorphek2App::OnAppAbout))

// No explicit name: the class library's default, the program's file title, names the
// registry key of the settings.
CMorphek2App::CMorphek2App() = default;

CMorphek2App::~CMorphek2App()
{
  delete _sccProject;
  if (_buttonBitmap1)
    ::DeleteObject(_buttonBitmap1);
  if (_buttonBitmap2)
    ::DeleteObject(_buttonBitmap2);
}

BOOL CMorphek2App::InitInstance()
{
  // 1. The service objects first: every report from here on reaches the log file.
  GAppFrameFunctions = &GVxAppFuncts;
  SetMessageBox(this);
  CFileDialogEx::_history = this;
  GStringRes.SetModule(GetResourceHandle());
  // 2, 3. The editor's crash filter, writing its lines to the log, and the minidump
  // writer it uses.
  InstallAppCrashFilter(GVxAppFuncts.GetLogPath().c_str());
  FindMiniDumpWriter();
  // 4. The source-control provider; without one the editor works without source control,
  // and says so in its log only when a provider is named but cannot be used.
  if (int32_t code = GSccProvider.Load(); code != 0 && code != MsSccProvider::NoProvider)
    DiagLog("(SS) The source-control provider %s is not used (%d)", GSccProvider.GetPath(), int(code));
  SetSccWalkHost(this);
  // 5. The splash window, painted at once; a missing picture only leaves it out.
  _splash.Create();
  // 6. The options.
  GConfig = new CConfig;
  GOptions = GConfig;
  // 7, 8. The settings' key, the recent files and the options.
  SetRegistryKey("Velmora");
  CRichEditCtrl::InitRichEdit();
  _profileAccess.SetStore(&_profile);
  _folderHistory.SetProfile(&_profileAccess);
  LoadStdProfileSettings(10);
  GConfig->Load();
  // 9. The image loader plug-ins of the DLL folder join the raster library's readers; a
  // renderer started later reports their statuses in the editor's boxes.
  LoadImagePlugins(GConfig->GetString(OptDllFolder));
  GG3dRenderer.SetMessages(&GRendererBoxes);
  // 10. The pictures of the options list and the bars.
  GBarImages.DeleteImageList();
  GBarImages.CreateFromBitmap(IDB_OPTION_IMAGES, 16, RGB(255, 0, 255));
  // 11. The document template and the shell's file type; the documents reach the editor
  // through this object.
  SetDocumentHost(this);
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, CMorphek2Doc::ThisClass(), CMainFrame::ThisClass(),
                                        CMorphek2View::ThisClass()));
  EnableShellOpen();
  RegisterShellFileTypes(true);
  // 12. Every argument is a file name; the first is opened.
  CCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  // 13. The general plug-ins of the DLL folder; the frame asks them for a material editor.
  _plugins.LoadGeneralPlugins(GConfig->GetString(OptDllFolder));
  // 14. The main frame and view, and the file or a new document.
  if (!ProcessShellCommand(commandLine))
    return FALSE;
  // 15.
  if (!_mainWnd)
  {
    DiagWarning("CMorphek2App::InitInstance() - No main window created");
    return FALSE;
  }
  // 16.
  _mainWnd->ShowWindow(SW_SHOWNORMAL);
  _mainWnd->UpdateWindow();
  // 17. The busy watchdog runs until shutdown.
  _watchdog.Start(_mainWnd->_hWnd, &_uiActivity, &GVxProgress);
  // 18, 19.
  _mainWnd->DragAcceptFiles(TRUE);
  _modelClipboardFormat = ::RegisterClipboardFormatA("KORV Morphek 3D object");
  _modelClipboardFormat2 = ::RegisterClipboardFormatA("TANIX Morphek2 3D object");
  // 20. The texture converter of the DLL folder; the document's imports convert through it.
  static ConverterTextureConversion converterConversion;
  LoadTextureConverter(GConfig->GetString(OptDllFolder));
  if (GDocument && IsTextureConverterLoaded())
    GDocument->_services.textureConversion = &converterConversion;
  // 21. The source-control project of the options.
  OpenSccProject(false);
  // 22. The read-only guard belongs to the main window.
  _roCheck._icon = ::LoadIconA(GetResourceHandle(), MAKEINTRESOURCEA(IDI_READ_ONLY));
  _roCheck._module = GetResourceHandle();
  _roCheck._window = _mainWnd->_hWnd;
  if (GDocument)
    GDocument->UpdateSccState();
  return TRUE;
}

namespace
{
// The window of the provider's dialogs: the active one, or -3 when there is none.
void *SccDialogWindow()
{
  HWND active = ::GetActiveWindow();
  return active ? static_cast<void *>(active) : reinterpret_cast<void *>(intptr_t(-3));
}
} // namespace

void CMorphek2App::OpenSccProject(bool select)
{
  if (!GSccProvider.IsLoaded())
    return;
  MsSccProvider::SetTextOutput(&SccTextOutput);
  auto *project = new MsSccProject(GSccProvider, nullptr);
  project->SetWindowCallback(&SccDialogWindow);
  CloseSccProject();
  _sccProject = project;
  if (!OpenSccProjectFromOption(_sccProject, GConfig ? GConfig->GetString(1003) : "", select))
    CloseSccProject();
  _roCheck._project = _sccProject;
}

void CMorphek2App::CloseSccProject()
{
  delete _sccProject;
  _sccProject = nullptr;
  _roCheck._project = nullptr;
}

bool CMorphek2App::HasMainWindow() { return _mainWnd && ::IsWindow(_mainWnd->_hWnd); }

void CMorphek2App::PumpMessages()
{
  BumpUiActivity();
  if (HasMainWindow())
    ::SendMessageA(_mainWnd->_hWnd, CMainFrame::MsgPumpMessages, 0, 0);
}

void CMorphek2App::ShowError(const char *text) { ShowMessageBox(text, MB_OK | MB_ICONERROR); }

// The line goes to the log and, while the frame has it, to the script console.
void CMorphek2App::ConsoleWrite(const char *text)
{
  DiagLog("%s", text);
  if (text && GMainFrame && GMainFrame->_console._hWnd)
    GMainFrame->_console.WriteOutput(text, std::strlen(text));
}

int CMorphek2App::ExitInstance()
{
  // The document goes first, before the options and the watchdog it may reach. Its model
  // and the interpreter's history of it are left to the end of the process: they must
  // not be freed after the string banks and face records they use (globals destroyed
  // before the application object and the interpreter), and under Wine freeing them
  // here meets a damaged system heap after some dialogs (not yet explained).
  if (GDocument)
    GDocument->LeaveModelAtExit();
  // 1. The splash of a start-up that ended before the first tick.
  CloseSplash();
  if (GMessageWnd._hWnd)
    GMessageWnd.DestroyWindow();
  AddDocTemplate(nullptr);
  SetDocumentHost(nullptr);
  SetMessageBox(nullptr);
  // The options are not saved here: the dialog and the setters saved what changed.
  GOptions = nullptr;
  delete GConfig;
  GConfig = nullptr;
  // A start-up that failed before step 17 has no watchdog to wait for.
  if (_watchdog.IsStarted())
    _watchdog.Stop();
  // 4. The source-control project closes.
  CloseSccProject();
  // The general plug-ins are released and freed; the frame that held their commands is gone.
  _plugins.Unload();
  // A started renderer stops and its driver goes; the image loader plug-ins leave the
  // readers' chain and are freed.
  GG3dRenderer.UnloadG3dDriver(0);
  GG3dRenderer.SetMessages(nullptr);
  GG3dPlugins.ShutdownPlugins();
  GG3dPlugins.FreePending();
  SetSccWalkHost(nullptr);
  _roCheck._window = nullptr;
  return CWinApp::ExitInstance();
}

BOOL CMorphek2App::PreTranslateMessage(MSG *msg)
{
  BumpUiActivity();
  return CWinApp::PreTranslateMessage(msg);
}

void CMorphek2App::AddFolder(const char *folder) { _folderHistory.AddFolder(folder); }

const char *CMorphek2App::GetFolder(int index) { return _folderHistory.GetFolder(index); }

HBITMAP CMorphek2App::GetButtonBitmap1()
{
  if (!_buttonBitmap1)
    _buttonBitmap1 = LoadBitmapResource(IDB_FOLDER_BUTTON);
  return _buttonBitmap1;
}

HBITMAP CMorphek2App::GetButtonBitmap2()
{
  if (!_buttonBitmap2)
    _buttonBitmap2 = LoadBitmapResource(IDB_FOLDER_MARK);
  return _buttonBitmap2;
}

const char *CMorphek2App::GetOption(int32_t id) { return GConfig ? GConfig->GetString(id) : ""; }

void CMorphek2App::SetOption(int32_t id, const char *text)
{
  if (GConfig)
    GConfig->SetString(text, id, true);
}

namespace
{
bool RunFileDialog(bool open, DWORD flags, const char *defaultExtension, const char *filter, const char *initialFile,
                   const char *folder, std::string &chosen)
{
  CFileDialogEx dialog(open, defaultExtension, initialFile, flags, filter);
  if (folder && *folder)
    dialog._ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK)
    return false;
  chosen = static_cast<const char *>(dialog.GetPathName());
  return !chosen.empty();
}
} // namespace

bool CMorphek2App::ChooseFile(bool open, const char *defaultExtension, const char *filter, const char *initialFile,
                              const char *folder, std::string &chosen)
{
  DWORD flags = open ? OFN_HIDEREADONLY | OFN_CREATEPROMPT | OFN_LONGNAMES
                     : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_LONGNAMES;
  return RunFileDialog(open, flags, defaultExtension, filter, initialFile, folder, chosen);
}

bool CMorphek2App::ChooseExistingFile(const char *defaultExtension, const char *filter, const char *initialFile,
                                      const char *folder, std::string &chosen)
{
  return RunFileDialog(true, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, defaultExtension, filter, initialFile, folder,
                       chosen);
}

// The export's mode lives in the profile; an unknown one checks no button and writes
// the bare "sharp" header, which the reader refuses, as the user chose.
bool CMorphek2App::ChooseUniversalTextFile(bool exportDialog, std::string &chosen, int32_t &mode, bool &sortFaces)
{
  const DWORD flags = exportDialog ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING
                                   : OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
  CExportQzTXTFileDialog dialog(!exportDialog, exportDialog ? "txt" : nullptr, nullptr, flags);
  if (exportDialog)
    dialog._mode = int32_t(GetProfileInt("Settings", "QzTXTExportMode", 2));
  if (dialog.DoModal() != IDOK)
    return false;
  chosen = static_cast<const char *>(dialog.GetPathName());
  if (exportDialog)
    WriteProfileInt("Settings", "QzTXTExportMode", dialog._mode);
  mode = dialog._mode;
  sortFaces = dialog.GetSortFaces();
  return !chosen.empty();
}

// The scene is read before the dialog opens, so that a file that cannot be read shows
// its reason and no dialog; the scale, the mesh options and the texture settings stay for
// the run. With "Convert textures" the conversion runs after the import dialog's OK;
// leaving it with Cancel goes back to the import dialog.
bool CMorphek2App::Import3dsFile(const char *path, LODObject &model)
{
  static Import3dsOptions kept;
  static Import3dsTextureOptions keptTextures;
  C3dsScene scene;
  std::string error;
  bool loaded;
  {
    ImportProgress progress;
    loaded = scene.LoadFile(path, error);
  }
  if (!loaded)
  {
    if (scene.Stopped())
      ShowMessageBox(C3dsScene::TextStopped, MB_OK | MB_ICONINFORMATION);
    else if (!error.empty())
      ShowMessageBox(error.c_str(), MB_OK | MB_ICONWARNING);
    return false;
  }
  for (C3dsNode &node : scene.Nodes()) node.createSelection = true;
  Import3dsOptions options = kept;
  options.firstFrame = scene.SegmentFirst();
  options.lastFrame = scene.SegmentLast();
  Import3dsTextureOptions textures = keptTextures;
  textures.root = GetOption(DocumentCore::OptDataRoot);
  C3dsTextureConversion conversion;
  for (;;)
  {
    CImport3DSDlg dialog(scene, options, textures, GMainFrame);
    if (dialog.DoModal() != IDOK)
      return false;
    if (!textures.convert || !scene.MeshData())
      break;
    const std::string folder = textures.AbsoluteFolder();
    conversion.Build(*scene.MeshData(), path, textures.prefix.c_str(), folder.c_str(), textures.nameFromMaterial);
    CImport3dsTexConvDlg converting(conversion, GDocument ? GDocument->_services.textureConversion : nullptr,
                                    GMainFrame);
    if (converting.DoModal() == IDOK)
      break;
  }
  std::vector<std::string> messages;
  bool imported;
  {
    ImportProgress progress;
    imported = scene.Import(model, options, textures.convert ? &conversion : nullptr, messages);
  }
  for (const std::string &message : messages) ShowMessageBox(message.c_str(), MB_OK | MB_ICONWARNING);
  if (scene.Stopped()) ShowMessageBox(C3dsScene::TextStopped, MB_OK | MB_ICONINFORMATION);
  if (imported)
  {
    kept = options;
    keptTextures = textures;
  }
  return imported;
}

ISdaImporter *CMorphek2App::GetSdaImporter()
{
  static CImportSDADlg dialog;
  return &dialog;
}

void CMorphek2App::Export3dsLevel(const ObjectData &level)
{
  static C3dsExportDlg dialog;
  CFileDialogEx files(false, "3ds", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, "3DS|*.3ds||",
                      GMainFrame);
  const CString last = GetProfileString("Export3ds", "LastPath", "");
  if (!last.IsEmpty())
    files._ofn.lpstrInitialDir = last;
  if (files.DoModal() != IDOK)
    return;
  const std::string path = static_cast<const char *>(files.GetPathName());
  const size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  WriteProfileString("Export3ds", "LastPath", folder.c_str());
  dialog._options.textureFolder = folder;
  if (dialog.DoModal() != IDOK)
    return;
  Export3dsOptions options = dialog._options;
  if (options.texturePlace == 0)
    options.textureFolder = folder;
  std::vector<std::string> messages;
  // The pictures come through the converter's texture data; without the converter they
  // are written empty, and the user is told why.
  ConverterTextureSource textures;
  C3dsExport writer;
  {
    ProgressBar<int> progress(1);
    progress.AdvanceNext(1);
    (void)writer.Export(level, path.c_str(), GetOption(DocumentCore::OptDataRoot), options, &textures, messages);
  }
  if (textures.converterMissing)
    messages.insert(messages.begin(), C3dsTextureConversion::ConverterMissing);
  for (const std::string &message : messages) ShowMessageBox(message.c_str(), MB_OK | MB_ICONWARNING);
}

// The frame owns the autosave timer; before it exists there is nothing to restart.
void CMorphek2App::RestartAutosave()
{
  if (GMainFrame)
    GMainFrame->RestartAutoSaveTimer();
}

int32_t CMorphek2App::GetSelectionTool()
{
  return GMainFrame ? GMainFrame->_mode : IDocumentHost::GetSelectionTool();
}

bool CMorphek2App::MovesAlongNormals() { return GMainFrame && GMainFrame->_moveByNormals; }

void CMorphek2App::ShowMessage(const char *text, Kind kind)
{
  ShowMessageBox(text, kind == Failure       ? MB_OK | MB_ICONERROR
                       : kind == Information ? MB_OK | MB_ICONINFORMATION
                                             : MB_OK);
}

bool CMorphek2App::ChooseMergeNearDistance(ObjectData &level, float &distance)
{
  CMergeNearDlg &dialog = GetMergeNearDialog();
  dialog._level = &level;
  INT_PTR result = dialog.DoModal();
  dialog._level = nullptr;
  if (result != IDOK)
    return false;
  distance = dialog._distance;
  return true;
}

bool CMorphek2App::MakeViewTransform(const ViewTransform &request, G3dMatrix &out)
{
  CMorphek2View *view = CMorphek2View::GetActiveView();
  if (!view)
    return false;
  view->Make2DTransform(request, out);
  return true;
}

bool CMorphek2App::InputText(const char *caption, std::string &text)
{
  CDlgInputFile dialog(GMainFrame);
  dialog._caption = caption;
  dialog._text = text.c_str();
  dialog._browseEnabled = false;
  if (dialog.DoModal() != IDOK)
    return false;
  text = static_cast<const char *>(dialog._text);
  return true;
}

bool CMorphek2App::ChoosePinCullSelection(ObjectData &level, std::string &name)
{
  CMultPinCullDlg dialog(GMainFrame);
  dialog._level = &level;
  if (dialog.DoModal() != IDOK)
    return false;
  name = static_cast<const char *>(dialog._chosen);
  return true;
}

bool CMorphek2App::ActiveViewHasBackgroundImage()
{
  CMorphek2View *view = CMorphek2View::GetActiveView();
  return view && view->_texMapping && !view->_texMapping->_name.empty();
}

void CMorphek2App::MapFromActiveViewBackground()
{
  if (CMorphek2View *view = CMorphek2View::GetActiveView())
    view->OnBackgroundMapping();
}

void CMorphek2App::GetLockWeights(std::vector<float> &weights)
{
  if (GMainFrame)
    GMainFrame->GetLockWeights(weights);
  else
    weights.clear();
}

void CMorphek2App::UpdateBars(int32_t which)
{
  if (GMainFrame)
    GMainFrame->UpdateBars(which);
}

void CMorphek2App::ResetBars()
{
  if (GMainFrame)
    GMainFrame->ResetBars();
}

void CMorphek2App::DocumentSavedAs(const char *path)
{
  if (GMainFrame)
    GMainFrame->_bars._resources.SetRootFolder(path);
}

void CMorphek2App::ShowTransientMessage(const char *text, int32_t) { GMessageWnd.ShowMessage(text); }

void CMorphek2App::ShowConsoleText(const char *title, const char *text)
{
  if (GMainFrame)
    GMainFrame->ShowTextInConsole(title, text);
}

int32_t CMorphek2App::GetExtrudeSegments() { return GMainFrame ? GMainFrame->_bars._extrude.GetSegments() : 1; }

void CMorphek2App::RefreshUVEditor(DocumentCore *document)
{
  if (GUVEditorWindow)
    GUVEditorWindow->Refresh(document);
}

// Until the frame's first tick (start-up not finished, the first-run questions not yet
// asked) a file to open is kept, the last one asked for; that tick opens it.
bool CMorphek2App::DeferLoad(const char *path)
{
  if (GMainFrame && !GMainFrame->IsStartupPending())
    return false;
  _pendingFile = path;
  return true;
}

void CMorphek2App::SetStatusText(const char *text)
{
  if (auto *frame = dynamic_cast<CFrameWnd *>(_mainWnd))
    frame->SetMessageText(text);
}

void CMorphek2App::OnAppAbout()
{
  CAboutDlg about;
  about.DoModal();
}
