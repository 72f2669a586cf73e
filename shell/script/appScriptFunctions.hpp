#pragma once
// The editor's own script functions: its options, its menu commands, the material editor,
// a one-line input box, the animation text import, the external viewer's animation
// controllers, the running-script window and the document's current model. They run on
// the script's worker; what must happen on the user-interface thread goes through the
// editor's port.

#include <cstdint>
#include <string>

class GameState;
class LODObject;

class IEditorScriptPort
{
public:
  // WM_COMMAND to the main window, handled before the call returns.
  virtual void MenuCommand(int32_t id) = 0;
  // Opens the material file in the material editor on the user-interface thread; false
  // when there is no material editor.
  virtual bool EditMaterial(const char *file) = 0;
  // The input box: the text edited, or false for Cancel.
  virtual bool InputBox(const std::string &text, bool browse, const std::string &title, const std::string &filter,
                        std::string &result) = 0;
  // The viewer's result code and, for 0, the controller's two numbers.
  virtual int32_t SetViewerAnimController(const char *name, float value, float &first, float &second) = 0;
  // Hides the running-script window.
  virtual void HideRunWindow() = 0;
  // After the options were written: the frame reads its viewer settings again.
  virtual void OptionsSaved() = 0;
  // The document's model, read while the run window keeps the user from editing.
  virtual const LODObject *DocumentModel() = 0;

protected:
  ~IEditorScriptPort() = default;
};

// Null outside the editor: the functions that need it answer nil, false or nothing.
extern IEditorScriptPort *GEditorScriptPort;

// The 9 unary functions (vxGetConfig, vxGetConfigBool, vxGetConfigScalar, vxSetConfig,
// vxMenuCommand, vxEditMaterial, vxInputBox, vxQzAnimImport, vxSetViewerAnimControler),
// then the 3 nular ones (vxNoRunScriptDialog, vxUpdateThisObject, vxSaveConfig).
void RegisterAppScriptFunctions(GameState &state);
