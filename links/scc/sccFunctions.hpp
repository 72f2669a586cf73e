#pragma once
// The editor's own interface of source-control operations. A plain instance of this
// class is the "no source control" object: it reports nothing as controlled and answers
// 0 to every action, so callers never test for a missing project. MsSccProject
// implements it over a provider library; the document's commands, the read-only guard,
// the scripts and the plug-ins call it.
//
// The slot order is fixed (plug-ins hold the object through its table). Actions return
// the provider's code unchanged: 0 success, 2 cancelled by the user, negative codes are
// errors; ReportSccError (sccWalk.hpp) shows them. A file list is an array of full paths
// and its count.

#include "links/scc/sccProviderApi.h"

#include <cstdint>

class SccFunctions
{
public:
  virtual ~SccFunctions();
  virtual int32_t OpenEx(const char *projectName, const char *localPath, const char *auxPath, const char *user,
                         int32_t flags);
  virtual int32_t Open(const char *projectName, const char *localPath, const char *auxPath, const char *user);
  // -2 when no project is open.
  virtual int32_t Close();
  virtual bool IsOpen();
  // The provider's project picker with these presets, new projects allowed, then the
  // choice opened. Note the sense of the answer: true when the selection FAILED or was
  // cancelled, false when a project was chosen. SelectProjectEx answers the usual way.
  virtual bool SelectProject(const char *projectName, const char *localPath, const char *auxPath, const char *user);
  // The picker without presets, then the choice opened: the picker's code (0 chosen).
  virtual int32_t SelectProjectDefault();
  // The picker starting from these values, then the choice opened: the picker's code.
  virtual int32_t SelectProjectEx(const char *projectName, const char *localPath, const char *auxPath,
                                  const char *user);
  virtual int32_t GetFiles(const char *const *files, int32_t count);
  virtual int32_t GetFile(const char *path);
  virtual int32_t GetFolder(const char *path, bool recursive);
  virtual int32_t CheckOutFiles(const char *const *files, int32_t count, const char *comment);
  virtual int32_t CheckOut(const char *path, const char *comment);
  virtual int32_t CheckInFiles(const char *const *files, int32_t count, const char *comment);
  virtual int32_t CheckIn(const char *path, const char *comment);
  virtual int32_t UndoCheckOutFiles(const char *const *files, int32_t count);
  virtual int32_t UndoCheckOut(const char *path);
  virtual int32_t AddFiles(const char *const *files, int32_t count, const char *comment);
  virtual int32_t Add(const char *path, const char *comment);
  virtual int32_t RemoveFiles(const char *const *files, int32_t count, const char *comment);
  virtual int32_t Remove(const char *path, const char *comment);
  virtual int32_t Diff(const char *path);
  virtual int32_t HistoryFiles(const char *const *files, int32_t count);
  // 5: the provider asks the caller to reload the file.
  virtual int32_t History(const char *path);
  virtual int32_t Properties(const char *path);
  // One status word per file (bits of sccProviderApi.h); the provider's code, -1 here.
  virtual int32_t QueryInfoFiles(const char *const *files, int32_t count, int32_t *status);
  // The file's status word; -1 when unknown, which reads as "not controlled".
  virtual int32_t GetStatus(const char *path);
  virtual bool IsControlled(const char *path);
  // Checked out by this user.
  virtual bool IsCheckedOut(const char *path);
  virtual bool IsDeleted(const char *path);
  // The open project's texts; null here.
  virtual const char *GetUserName();
  virtual const char *GetProjectName();
  virtual const char *GetLocalPath();
  virtual const char *GetAuxPath();
  // A new project object on the same provider, opened on the same project when this one
  // is open; null when it cannot be made. The caller deletes it.
  virtual SccFunctions *Clone();
  virtual bool IsFolderControlled(const char *path);
  virtual bool Rename(const char *oldPath, const char *newPath);
};

// Reads a status word the way every query does: -1 (unknown) sets no bit.
inline bool SccStatusHas(int32_t status, int32_t bits) { return status != -1 && (status & bits) != 0; }
