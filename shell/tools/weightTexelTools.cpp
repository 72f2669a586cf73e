// The weight automation and texel statistics dialogs as the document's items reach them.
// The model's and the document's headers come before the Windows headers, whose macros
// (near, far) they would meet otherwise.
#include "document/doc/docCore.hpp"
#include "document/doc/docServices.hpp"
#include "document/doc/editingTools.hpp"
#include "model/lodObject.hpp"
#include "tools/pictures/pictureFiles.hpp"

#include "shell/tools/texelMeasureDlg.hpp"
#include "shell/tools/weightAutoDlg.hpp"
#include "shell/tools/weightTexelTools.hpp"

#include "shell/frame/mainFrame.hpp"

namespace
{
bool RunTexelDialog(ObjectData &level, Selection &left)
{
  const char *root = GetDocumentHost()->GetOption(DocumentCore::OptDataRoot);
  CDlgTexelMeasure dialog(level, TextureSizesUnder(root ? root : "", ReadPictureSize), GMainFrame);
  dialog.DoModal();
  if (!dialog.LeftSelection()) return false;
  left = *dialog.LeftSelection();
  return true;
}

bool RunWeightAutomationDialog(LODObject &model)
{
  CWeightAutoDlg dialog(model, GMainFrame);
  if (dialog.DoModal() != IDOK) return false;
  dialog.Run();
  return true;
}
} // namespace

void InstallWeightTexelTools()
{
  IEditingTools &tools = GetEditingTools();
  tools.texelStatistics.run = RunTexelDialog;
  tools.weightAutomation.run = RunWeightAutomationDialog;
}
