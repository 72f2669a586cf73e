// The harmless defaults of the source-control interface.
#include "links/scc/sccFunctions.hpp"

// Supplies the do-nothing behaviour behind every slot of the interface, so an object of the plain
// class can stand in where no source control is in use. Actions report 0 without touching their
// arguments, status queries report -1 for unknown, and the project texts are null. Nothing is
// stored, so calls may come in any order and do not affect each other. A derived class replaces
// the methods it supports, and those it leaves alone keep these answers.
SccFunctions::~SccFunctions() = default;
int32_t SccFunctions::OpenEx(const char *, const char *, const char *, const char *, int32_t) { return 0; }
int32_t SccFunctions::Open(const char *projectName, const char *localPath, const char *auxPath, const char *user)
{
  // Forwarded through the virtual call, so a class that overrides only OpenEx is reached by Open
  // too.
  return OpenEx(projectName, localPath, auxPath, user, 0);
}
int32_t SccFunctions::Close() { return 0; }
bool SccFunctions::IsOpen() { return false; }
// False is the success answer of this method, in line with the 0 of the two selections below.
bool SccFunctions::SelectProject(const char *, const char *, const char *, const char *) { return false; }
int32_t SccFunctions::SelectProjectDefault() { return 0; }
int32_t SccFunctions::SelectProjectEx(const char *, const char *, const char *, const char *) { return 0; }
int32_t SccFunctions::GetFiles(const char *const *, int32_t) { return 0; }
int32_t SccFunctions::GetFile(const char *) { return 0; }
int32_t SccFunctions::GetFolder(const char *, bool) { return 0; }
int32_t SccFunctions::CheckOutFiles(const char *const *, int32_t, const char *) { return 0; }
int32_t SccFunctions::CheckOut(const char *, const char *) { return 0; }
int32_t SccFunctions::CheckInFiles(const char *const *, int32_t, const char *) { return 0; }
int32_t SccFunctions::CheckIn(const char *, const char *) { return 0; }
int32_t SccFunctions::UndoCheckOutFiles(const char *const *, int32_t) { return 0; }
int32_t SccFunctions::UndoCheckOut(const char *) { return 0; }
int32_t SccFunctions::AddFiles(const char *const *, int32_t, const char *) { return 0; }
int32_t SccFunctions::Add(const char *, const char *) { return 0; }
int32_t SccFunctions::RemoveFiles(const char *const *, int32_t, const char *) { return 0; }
int32_t SccFunctions::Remove(const char *, const char *) { return 0; }
int32_t SccFunctions::Diff(const char *) { return 0; }
int32_t SccFunctions::HistoryFiles(const char *const *, int32_t) { return 0; }
int32_t SccFunctions::History(const char *) { return 0; }
int32_t SccFunctions::Properties(const char *) { return 0; }
// The status array is not written, so a caller must not read it after -1.
int32_t SccFunctions::QueryInfoFiles(const char *const *, int32_t, int32_t *) { return -1; }
int32_t SccFunctions::GetStatus(const char *) { return -1; }
bool SccFunctions::IsControlled(const char *) { return false; }
bool SccFunctions::IsCheckedOut(const char *) { return false; }
bool SccFunctions::IsDeleted(const char *) { return false; }
// Null, not an empty text, in all four: test before use.
const char *SccFunctions::GetUserName() { return nullptr; }
const char *SccFunctions::GetProjectName() { return nullptr; }
const char *SccFunctions::GetLocalPath() { return nullptr; }
const char *SccFunctions::GetAuxPath() { return nullptr; }
SccFunctions *SccFunctions::Clone() { return nullptr; }
// The only yes-or-no method here that answers true; MsSccProject answers false when it cannot ask
// its provider.
bool SccFunctions::IsFolderControlled(const char *) { return true; }
bool SccFunctions::Rename(const char *, const char *) { return false; }
