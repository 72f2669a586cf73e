// The named-selection bar's proxy items: the file of a selection moved out, asked for in
// the one-line input dialog (Cancel moves nothing), and the extractions, all through the
// document's interpreter, proxy cache and read-only guard.
// The model's and the document's headers come before the Windows headers, whose macros
// (near, far) they would meet otherwise.
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "tools/proxy/proxyTools.hpp"
#include "tools/proxy/proxyWorkflow.hpp"

#include "shell/tools/toolDialogs.hpp"

#include "shell/bars/dlgInputFile.hpp"

#include "classlib/resources.hpp"

#include <string>

namespace
{
ProxyWorkflow DocumentWorkflow()
{
  ProxyWorkflow flow;
  flow.interp = GComInt;
  flow.cache = GDocument ? &GDocument->_proxyCache : nullptr;
  // Proxy names are read below the data root as it is now, which a change of the options
  // since the last drawing may have moved.
  if (flow.cache) flow.cache->SetRoot(GetDocumentHost()->GetOption(DocumentCore::OptDataRoot));
  flow.guard = GDocument ? GDocument->_services.guard : nullptr;
  flow.confirmOverwrite = [](const char *path) {
    std::string text = std::string("Proxy object \"") + path + "\" already exists, overwrite?";
    return ShowMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
  flow.simpleCommand = GetEditingTools().simpleCommand.run;
  return flow;
}
// The proxy's file asked for, proposed below the document's folder, then the move.
bool MoveSelectionToProxyAskFile(const char *documentPath, LODObject &model, bool allLevels, const char *selection,
                                 const float *pin)
{
  CDlgInputFile dialog;
  dialog._caption = "Enter name of proxy";
  dialog._filter = "Operation Dravenfield (*.p3d)|*.p3d||";
  dialog._text = ProposeProxyPath(documentPath, selection).c_str();
  dialog._saveMode = true;
  // Cancel moves nothing, which is no failure to report.
  if (dialog.DoModal() != IDOK) return true;
  Vector3P centre = pin ? Vector3P(pin[0], pin[1], pin[2]) : Vector3P();
  return DocumentWorkflow().MoveSelectionToProxy(model, allLevels, selection, dialog._text, pin ? &centre : nullptr);
}
} // namespace

void InstallProxyWorkflows()
{
  IEditingTools &tools = GetEditingTools();
  tools.moveSelectionToProxy.run = MoveSelectionToProxyAskFile;
  tools.extractProxy.run = [](const char *selection, ObjectData &, float resolution) {
    return GDocument && DocumentWorkflow().ExtractProxy(selection, *GDocument->GetModel(), resolution);
  };
  tools.extractProxyAllLevels.run = [](const char *selection, LODObject &model) {
    return DocumentWorkflow().ExtractProxyAllLods(selection, model);
  };
}
