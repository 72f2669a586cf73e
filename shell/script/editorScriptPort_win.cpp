// The editor's side of its script functions.
// Before the Windows headers, whose macros clash with names of the maths library.
#include "document/doc/morphek2Doc.hpp"

#include "shell/script/editorScriptPort_win.hpp"

#include "shell/bars/dlgInputFile.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/script/appScriptFunctions.hpp"
#include "shell/script/dlgRunScript.hpp"

namespace
{
// Carries out script requests on the editor's main frame, its viewer link and the open document,
// behind the IEditorScriptPort interface. It keeps no state: each call reads GMainFrame or
// GDocument afresh, and without them a request does nothing or returns a failure value or null.
// InputBox needs neither and runs its own modal dialog.
class FramePort final : public IEditorScriptPort
{
public:
  void MenuCommand(int32_t id) override
  {
    // SendMessageA returns after the frame has handled the command, so the script goes on with its
    // effect in place.
    if (GMainFrame) ::SendMessageA(GMainFrame->_hWnd, WM_COMMAND, WPARAM(UINT(id)), 0);
  }

  bool EditMaterial(const char *file) override
  {
    return GMainFrame && GMainFrame->EditMaterialFromScript(file);
  }

  bool InputBox(const std::string &text, bool browse, const std::string &title, const std::string &filter,
                std::string &result) override
  {
    CDlgInputFile dialog(nullptr);
    dialog._text = text.c_str();
    dialog._caption = title.c_str();
    dialog._filter = filter.c_str();
    dialog._browseEnabled = browse;
    // On cancel, result keeps what the caller put in it.
    if (dialog.DoModal() != IDOK) return false;
    result = static_cast<const char *>(dialog._text);
    return true;
  }

  int32_t SetViewerAnimController(const char *name, float value, float &first, float &second) override
  {
    // Without a frame the code is 2, and first and second stay unwritten.
    if (!GMainFrame) return 2;
    return GMainFrame->_viewerControl._viewer.SetAnimController(name, value, &first, &second);
  }

  void HideRunWindow() override
  {
    if (!GMainFrame) return;
    DWORD thread = ::GetWindowThreadProcessId(GMainFrame->_hWnd, nullptr);
    ::EnumThreadWindows(thread, &HideIfRunWindow, 0);
  }

  void OptionsSaved() override
  {
    if (GMainFrame) GMainFrame->_viewerControl.LoadViewerSettings();
  }

  const LODObject *DocumentModel() override { return GDocument ? GDocument->GetModel() : nullptr; }

private:
  static BOOL CALLBACK HideIfRunWindow(HWND window, LPARAM)
  {
    // The run window is recognised by its unlock button's id; FALSE below ends the enumeration at
    // the first match.
    if (!::GetDlgItem(window, DlgRunScript::UnlockConsoleId)) return TRUE;
    ::ShowWindow(window, SW_HIDE);
    return FALSE;
  }
};

// Static, because GEditorScriptPort keeps a plain pointer to it.
FramePort GFramePort;
} // namespace

void InstallEditorScriptPort()
{
  GEditorScriptPort = &GFramePort;
}
