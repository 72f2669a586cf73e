#pragma once
// The mass renaming dialog (template 279, "All textures and materials"): every texture
// and material name of the model's faces, collected by a thread of its own so that the
// dialog opens at once; names whose file is missing under the texture root show in red.
// "&Rename" renames in every level as one undoable action and stays open; "&Undo" (also
// Ctrl+Z and Ctrl+Backspace) takes the last step back. Every action first stops the
// collector, so it never reads the model while the model changes.
//
// The collector never waits for this thread: it queues the names it finds and posts
// NamesReady, which the dialog answers by listing them. Stopping therefore sets the stop
// flag and joins the thread without carrying out any of its messages, and names of a
// stopped run still queued are dropped.

#include "shell/res/propTools.h"

#include "classlib/dialog.hpp"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CWinThread;
class LODObject;

class CAllRenameDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_MASS_RENAME;
  // Posted by the collector when names wait in its queue.
  static constexpr UINT NamesReady = WM_APP + 0x279;

  CAllRenameDlg(LODObject &model, CWnd *parent = nullptr);
  ~CAllRenameDlg() override;
  VX_DECLARE_MESSAGES();

  void OnSelectionChange();
  void OnUndo();
  void OnDrawItem(int id, DRAWITEMSTRUCT *item);
  void OnMeasureItem(int id, MEASUREITEMSTRUCT *item);
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnNamesReady(WPARAM, LPARAM);

  // Collectors of every dialog started and not yet ended (each dialog joins its own).
  static int RunningCollectors();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  // Empties the list and collects the names again (a running collector stopped first).
  void StartCollector();
  // Sets the stop flag and joins the collector; drops the names it queued.
  void StopCollector();
  static unsigned Collect(void *self);
  // The controls' places at opening, which resizing moves from.
  struct Place
  {
    HWND window;
    int id;
    RECT rect;
  };

  LODObject &_model;
  CWinThread *_thread = nullptr;
  std::atomic<bool> _stop{false};
  std::mutex _queueLock;
  std::vector<std::string> _queue; // names found, not yet listed
  SIZE _openSize = {};
  std::vector<Place> _places;
};

// "&Mass Texture && Material renaming..." (33250) over the document's model, then the
// bars.
void RunMassRenameCommand(CWnd *owner);
