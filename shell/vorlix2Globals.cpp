// The globals unit of Vorlix2: the process-wide objects of every library the editor
// links, built before WinMain in the order of their start-up steps and destroyed after
// it in the reverse order (see base/Common/startupStep.hpp). A step whose object is plain
// data, or belongs to an object made later (a view, a bar), is named where it belongs
// with the place its object has.
// The headers of the libraries' step files first: the Windows headers define names
// they use as macros.
#include "config/ParamArchive/paramArchive.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "config/ParamFile/paramFileCtx.hpp"
#include "config/PreprocC/preproc.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/texdraw/textureImage.hpp"
#include "document/handlers/editingCommands.hpp"
#include "document/selection/selectionCommands.hpp"
#include "document/transforms/transformCommands.hpp"
#include "model/faceT.hpp"
#include "tools/toolCommands.hpp"
#include "shell/script/editorScriptPort_win.hpp"
#include "shell/tools/shapeTools.hpp"
#include "shell/tools/weightTexelTools.hpp"

#include "document/doc/morphek2Doc.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/progress.hpp"
#include "shell/bars/messageWnd.hpp"
#include "shell/tools/mappingTools.hpp"
#include "shell/tools/retopoTools.hpp"
#include "shell/tools/propCommands.hpp"
#include "shell/app/vxAppFuncts.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/tools/toolDialogs.hpp"
#include "shell/tools/spaceWarpDlg.hpp"
#include "shell/tools/weightAutoDlg.hpp"
#include "shell/view/morphek2View.hpp"
#include "shell/script/scriptSccPrompts.hpp"
#include "script/Host/scriptErrorTexts.hpp"

#include "base/Common/startupSteps01to04.inl"
// 5, 6: the default application service object and the release-on-demand registry are
// plain data of the base library. 7 (the script engine's not-found variable) is made on
// first use. 8: the 16 pens of the selection weights are constant descriptions
// (DrawPens::GetWeightPen); the drawing canvas makes each system pen when it first draws with
// it. 9, 10: plain data of the base library.
#include "config/PreprocC/startupStep11.inl"
// 12: the transient message window, a dialog object with an empty text.
CMessageWnd GMessageWnd;
static StartupStep GStartupStep12(12);
// 13: the pens of the per-object random colours belong to each document's colour-group
// palette (document/drawing/colourGroups.hpp), seeded when the document is made; the
// canvas makes the system pens on first use, as for step 8.

// 14: the application object, with no explicit name.
CMorphek2App theApp;
static StartupStep GStartupStep14(14);
// 15: the pictures of the options list and the bars, made by start-up.
CImageList GBarImages;
static StartupStep GStartupStep15(15);
// 16: the source-control provider record: no path, no library until start-up loads it.
MsSccProvider GSccProvider;
static StartupStep GStartupStep16(16);
// 17: the string resource cache is plain data of the base library.
// 18: the log service object; the log file is rewritten here.
VxAppFuncts GVxAppFuncts;
static StartupStep GStartupStep18(18);
// 19: the lock of the progress display is the progress object's own (step 20).
// 20: the progress object; the busy watchdog installs it.
VxProgressBarFunctions GVxProgress;
static StartupStep GStartupStep20(20);
// 21: the one command interpreter, whose journal "actions.log" opens beside the program.
static CComInt GTheComInt;
// The editor's own tools in the document's entries: the background images' loader, the
// texture mappings, the shape tools, the UV editor, the retopology tools, the weights
// dialog, the transform, proxy and animation dialogs with the proxy workflows, the weight
// automation and texel dialogs, and the simple mesh operations, whose Pin Cull reads the
// active document's pin.
void InstallEditorTools()
{
  InstallTextureImageLoader();
  InstallMappingTools();
  InstallShapeTools();
  InstallUVEditor();
  InstallRetopoTools();
  InstallPropertyTools();
  InstallToolDialogs();
  InstallWeightTexelTools();
  InstallScriptSccPrompts();
  InstallEditorScriptPort();
  GetEditingTools().simpleCommand.run = [](int32_t code) -> CICommand * { return new CISimpleCommand(code); };
  CISimpleCommand::SetPinSource([] {
    return GDocument ? Vector3P(GDocument->_pin[0], GDocument->_pin[1], GDocument->_pin[2]) : Vector3P(0, 0, 0);
  });
}
// The script interpreter's error keys read as the string table's texts.
static constinit ScriptErrorTexts GScriptErrorTexts;
static LocalizeStringFunctions *GScriptTextsBefore = nullptr;
// With the interpreter, the factory learns the editing commands built so far, so action
// files that hold them replay, and the document's entries get the editor's tools; scripts
// tell their errors in the string table's words.
static StartupStep GStartupStep21(21,
                                  [] {
                                    GScriptTextsBefore = GScriptLocalizeStringFunctions;
                                    GScriptLocalizeStringFunctions = &GScriptErrorTexts;
                                    GComInt = &GTheComInt;
                                    RegisterSelectionCommands();
                                    RegisterTransformCommands();
                                    RegisterEditingCommands();
                                    RegisterToolCommands();
                                    InstallEditorTools();
                                  },
                                  [] {
                                    GComInt = nullptr;
                                    if (GScriptTextsBefore) GScriptLocalizeStringFunctions = GScriptTextsBefore;
                                  });
// 22: the document is made, used and destroyed on the user-interface thread only, so its
// destruction takes no lock. 23 to 35: the pens and the brush of the model drawing are
// constant descriptions (DrawPens in document/drawing/modelDrawing.hpp), made into system
// pens on first use. 36: the edge table of the drawing belongs to each view's drawing
// (ModelDrawing::_drawnEdges), made with the view.
// 37: the space-warp dialog, kept for the program's run so that it shows its last values.
CSpaceWarpDlg GSpaceWarpDlg;
static StartupStep GStartupStep37(37);
// 38 to 42: the views' texts, pens and brush are members and constant descriptions of
// each view, made with it.
// 43: the folder the view's texture-name picker offers, empty until its first use.
std::string GTexturePickerFolder;
static StartupStep GStartupStep43(43);
#include "base/Common/startupStep44.inl"
// 45: plain data of the base library. 46: the texture library's text is a member of its
// bar, made with the main frame.
// 47 to 49: the texts the weight-automation dialog keeps for the program's run.
CWeightAutoDlg::Remembered CWeightAutoDlg::GRemembered;
static StartupStep GStartupStep47(47);
// 50, 51: plain data of the base library.
#include "base/Common/startupStep52.inl"
#include "base/Common/startupSteps54to56.inl"
// 57 to 66: the script engine's tables are registered on each run's state; plain data.
#include "config/ParamFile/startupSteps67to72.inl"
// 73 to 76: plain data of the base library.
#include "config/PreprocC/startupStep77.inl"
// 78 to 80: the bank list and its decoders are built on first use; plain data.
#include "base/Common/startupStep81.inl"
// 82 to 87: the string banks and the shared-string lock are plain data.
#include "model/startupStep88.inl"
// 89 to 91: the script engine's objects are made on first use.
#include "script/Services/startupStep92.inl"
#include "script/Services/startupSteps93to94.inl"
