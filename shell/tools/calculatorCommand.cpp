// The calculator command of the main frame.
// The model's and the view's headers come before the Windows headers, whose macros (near,
// far) they would meet otherwise.
#include "tools/calc/calcUse.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "shell/view/morphek2View.hpp"

#include "shell/tools/calculatorCommand.hpp"
#include "shell/tools/calculatorDlg.hpp"

#include "base/Strings/stringRes.hpp"

namespace
{
constexpr int UseCalculatorId = 10077;
}

void RunCalculatorCommand(CWnd *owner)
{
  // The check boxes as the user left them, for the program's run.
  static CCalculatorDlg::Choices choices;
  CCalculatorDlg dialog(owner);
  dialog._choices = choices;
  if (dialog.DoModal() != IDOK) return;
  choices = dialog._choices;
  G3dMatrix transform;
  g3dMatrixIdentity(transform);
  if (choices.toCamera == BST_CHECKED)
    if (CMorphek2View *view = CMorphek2View::GetActiveView())
    {
      view->UpdateMatrices();
      transform = view->_matrices.combined;
    }
  if (!GDocument || !GComInt || GComInt->BeginAction(GStringRes.Get(UseCalculatorId)) != 0) return;
  Vector3P pin(GDocument->_pin[0], GDocument->_pin[1], GDocument->_pin[2]);
  GComInt->Execute(new CICalcUse(pin, dialog._path, choices.selectedOnly == BST_CHECKED, choices.allLods == BST_CHECKED,
                                 choices.allAnimations == BST_CHECKED, transform));
  GDocument->RefreshViews();
}
