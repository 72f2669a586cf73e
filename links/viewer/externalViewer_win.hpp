#pragma once

// The link to the external viewer program (Windows): starts it or attaches to a running
// one, talks to its main window by posted messages, hands the prepared model over through
// an inheritable shared section and reads the answers through a hidden notifier window
// that a working thread of its own runs. Every outcome is a result code (viewerConfig.hpp).
#include "links/viewer/viewerAnswer.hpp"
#include "links/viewer/viewerConfig.hpp"
#include "links/viewer/viewerSection.hpp"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

class LODObject;
class ObjectData;

namespace Viewer
{
// The link's operations in slot order (the document sees the link through its own smaller
// interface, which the frame adapts).
class IExternalViewer
{
public:
  virtual int32_t Start() = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t Restart() = 0;
  virtual int32_t Attach() = 0;
  virtual int32_t Detach() = 0;
  virtual int32_t FinalDetach() = 0;
  virtual int32_t Update(const LODObject &model, const char *text, uint32_t timeoutMs) = 0;
  virtual int32_t SendAtomString(const char *path) = 0;
  virtual int32_t CheckBusy() = 0;
  virtual int32_t BringToFront() = 0;
  virtual int32_t IsForeground() = 0;
  virtual int32_t PostFloatPair(float a, float b) = 0;
  virtual int32_t QueryFloatPair(float &a, float &b) = 0;
  virtual int32_t Redraw() = 0;
  virtual int32_t QueryValue(int32_t value, int32_t *result) = 0;
  virtual int32_t QueryInfo(int32_t &a, int32_t &b) = 0;
  virtual int32_t SendNamedData(const char *name, const void *data, uint32_t length) = 0;
  virtual int32_t SetAnimationFile(const char *path) = 0;
  virtual int32_t SetEnvironment(const Viewer::EnvironmentValues &values) = 0;
  virtual int32_t GetEnvironment(Viewer::EnvironmentValues &values) = 0;
  virtual int32_t SetEnvironmentInt(int32_t item, int32_t value) = 0;
  virtual int32_t SetEnvironmentFloat(int32_t item, float value) = 0;
  virtual int32_t SetAnimController(const char *name, float value, float *first, float *second) = 0;

protected:
  ~IExternalViewer() = default;
};
} // namespace Viewer

class ExternalViewer : public Viewer::IExternalViewer
{
public:
  ExternalViewer();
  virtual ~ExternalViewer();
  ExternalViewer(const ExternalViewer &) = delete;
  ExternalViewer &operator=(const ExternalViewer &) = delete;

  void SetConfig(ExternalViewerConfig *config) { _config = config; }
  ExternalViewerConfig *GetConfig() const { return _config; }

  int32_t Start() override;
  int32_t Stop() override;
  int32_t Restart() override;
  int32_t Attach() override;
  int32_t Detach() override;
  int32_t FinalDetach() override;
  int32_t Update(const LODObject &model, const char *text, uint32_t timeoutMs) override;
  int32_t SendAtomString(const char *path) override;
  int32_t CheckBusy() override;
  int32_t BringToFront() override;
  int32_t IsForeground() override;
  int32_t PostFloatPair(float a, float b) override;
  int32_t QueryFloatPair(float &a, float &b) override;
  int32_t Redraw() override;
  int32_t QueryValue(int32_t value, int32_t *result) override;
  int32_t QueryInfo(int32_t &a, int32_t &b) override;
  int32_t SendNamedData(const char *name, const void *data, uint32_t length) override;
  int32_t SetAnimationFile(const char *path) override;
  int32_t SetEnvironment(const Viewer::EnvironmentValues &values) override;
  int32_t GetEnvironment(Viewer::EnvironmentValues &values) override;
  int32_t SetEnvironmentInt(int32_t item, int32_t value) override;
  int32_t SetEnvironmentFloat(int32_t item, float value) override;
  int32_t SetAnimController(const char *name, float value, float *first, float *second) override;
  // Called on the thread that asked for the update, between preparing and writing it.
  virtual bool BeforeUpdate(const ObjectData *source, ObjectData *prepared);

  // The viewer's main window that answers a ping, found from the command line (the
  // processes whose module path is a prefix of it), else the window of the viewer's class
  // and title when it answers too; null when none.
  static HWND FindViewerWindow(const char *commandLine);
  // True when the window answered the ping within 1000 ms.
  static bool PingWindow(HWND candidate);

  HWND ViewerWindow() const { return _viewerWindow; }
  HWND NotifierWindow() const;
  uint32_t SectionSize() const;
  uint32_t ModelBytes() const;
  // The section of the present connection (null before the first update).
  HANDLE SectionHandle() const;
  // The working thread of the present connection, null when none runs.
  HANDLE ThreadHandle() const { return _thread; }

private:
  // What the working thread uses, owned by the link and by the thread together: the last
  // to let go closes the handles. A thread that outlives the bounded wait for its end (a
  // slow viewer can hold an update longer) keeps everything it touches, and the link goes
  // on with a fresh one.
  struct Shared;

  static LRESULT CALLBACK ExternalViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static DWORD WINAPI StaticWorkingThread(void *shared);
  static void WorkingThread(Shared &shared);
  int32_t FinishInit();
  int32_t RunWorkingThread();
  int32_t Reconnect();
  void Cleanup();
  // Asks the working thread to end and waits for it, 10 s at most. A thread still running
  // then is left its shared part (logged) and the link takes a fresh one: false.
  bool EndWorkingThread();
  // 0 when the viewer window is there; 3 without one; a lost window reconnects: its
  // non-zero result, or -1 when the operation is to run again.
  int32_t CheckWindow();
  // Posts to the viewer and waits for the answer of the same id.
  int32_t Ask(UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs, Viewer::Answer *answer);
  static int32_t WaitForAnswer(Shared &shared, uint32_t timeoutMs, UINT message, Viewer::Answer *answer);
  int32_t WaitAtomTaken(ATOM atom);
  int32_t ExchangeEnvironment(uint8_t *record, uint32_t direction);
  struct PreparedUpdate;
  // The copy prepared from the caller's model, the update hook told (caller's thread).
  std::unique_ptr<PreparedUpdate> Prepare(const LODObject &source, const char *text);
  // Runs on the working thread: 0 the viewer window is gone, 0x100 + Busy when the last
  // update still runs; otherwise it takes the update, replies 1 and writes it, touching
  // only the shared part and the update from then on: the caller may end the link meanwhile.
  static LRESULT DoUpdate(Shared &shared, PreparedUpdate *update);
  // Flag 0x80: writes the model as it is on the caller's thread, the section waited for
  // within the caller's time-out (2 when it passes); a result code.
  int32_t UpdateHere(const LODObject &source, const char *text, uint32_t timeoutMs);
  // The section mutex taken within the time-out and the section ready: 0, onTimeout, or 8.
  static int32_t LockSection(Shared &shared, uint32_t timeoutMs, int32_t onTimeout);
  static int32_t WriteSharedSection(Shared &shared, const ExternalViewerConfig &config, const LODObject &copy,
                                    const char *text);
  static void Progress(const ExternalViewerConfig *config, WPARAM state, bool send);
  HANDLE DuplicateToViewer(HANDLE handle, bool inherit);
  // Closes in the viewer process a handle copied there (null: nothing).
  void CloseInViewer(HANDLE viewerHandle);

  Shared *_shared;
  HANDLE _thread = nullptr;
  HWND _viewerWindow = nullptr;
  ExternalViewerConfig *_config = nullptr;
};
