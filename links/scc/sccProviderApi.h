/* The entry points of a source-control provider library, as the editor calls them and as
   our stand-in provider (links/stubs/) implements them: one header, so that host and
   stand-in agree on every argument. Windows and contexts are opaque pointers; texts are
   single-byte; codes are 32-bit (0 success, 2 cancelled by the user, negative errors).
   The buffers a provider fills have the sizes named below, terminating zero included.
   Plain C, so that a provider written in C reads it too. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum
{
  SccUserLength = 32,         /* the user name */
  SccProviderNameLength = 32, /* the provider's name */
  SccAuxLabelLength = 32,     /* the label of the auxiliary path */
  SccPathLength = 301         /* project name, local path, auxiliary path */
};

/* Status words of SccQueryInfo and SccDirQueryInfo. */
enum
{
  SccStatusControlled = 0x1,
  SccStatusCheckedOut = 0x2,
  SccStatusOutOther = 0x4,
  SccStatusOutExclusive = 0x8,
  SccStatusDeleted = 0x40,
  SccStatusOutByUser = 0x1000
};

/* Options of SccGet: the names are folders, and their subfolders too. */
enum
{
  SccGetFolder = 1,
  SccGetRecursive = 2
};

/* Message types of the text-output callback. */
enum
{
  SccMessageNote = 1,
  SccMessageWarning = 2,
  SccMessageError = 3,
  SccMessageStatus = 4
};

/* A provider reports texts through this callback, handed to SccOpenProject. */
typedef int32_t (*SccTextOutputFn)(const char *text, uint32_t type);

typedef int32_t SccGetVersionFn(void);
typedef int32_t SccInitializeFn(void **context, void *window, const char *callerName, char *providerName,
                                int32_t *capabilities, char *auxPathLabel, int32_t *checkoutCommentLength,
                                int32_t *commentLength);
typedef int32_t SccUninitializeFn(void *context);
typedef int32_t SccOpenProjectFn(void *context, void *window, char *user, char *projectName, const char *localPath,
                                 char *auxPath, const char *comment, SccTextOutputFn textOutput, int32_t flags);
typedef int32_t SccCloseProjectFn(void *context);
/* Lets the user pick a project; the four texts are presets in and the choice out. */
typedef int32_t SccGetProjPathFn(void *context, void *window, char *user, char *projectName, char *localPath,
                                 char *auxPath, int32_t allowChangePath, int32_t *newProject);
typedef int32_t SccGetFn(void *context, void *window, int32_t count, const char **names, int32_t options,
                         void *optionData);
typedef int32_t SccCheckoutFn(void *context, void *window, int32_t count, const char **names, const char *comment,
                              int32_t options, void *optionData);
typedef int32_t SccUncheckoutFn(void *context, void *window, int32_t count, const char **names, int32_t options,
                                void *optionData);
typedef int32_t SccCheckinFn(void *context, void *window, int32_t count, const char **names, const char *comment,
                             int32_t options, void *optionData);
/* One option word per file. */
typedef int32_t SccAddFn(void *context, void *window, int32_t count, const char **names, const char *comment,
                         int32_t *options, void *optionData);
typedef int32_t SccRemoveFn(void *context, void *window, int32_t count, const char **names, const char *comment,
                            int32_t options, void *optionData);
typedef int32_t SccRenameFn(void *context, void *window, const char *oldName, const char *newName);
typedef int32_t SccDiffFn(void *context, void *window, const char *name, int32_t flags, void *optionData);
typedef int32_t SccHistoryFn(void *context, void *window, int32_t count, const char **names, int32_t options,
                             void *optionData);
typedef int32_t SccPropertiesFn(void *context, void *window, const char *name);
/* One status word per name. */
typedef int32_t SccQueryInfoFn(void *context, int32_t count, const char **names, int32_t *status);
typedef int32_t SccDirQueryInfoFn(void *context, int32_t count, const char **names, int32_t *status);

/* Bound with the others (a provider must have all of them) but never called by the
   editor. */
typedef int32_t SccBeginBatchFn(void);
typedef int32_t SccEndBatchFn(void);
typedef int32_t SccDirDiffFn(void *context, void *window, const char *name, int32_t flags, void *optionData);
typedef int32_t SccPopulateListFn(void *context, int32_t command, int32_t count, const char **names,
                                  void *callback, void *callbackData, int32_t *status, int32_t flags);
typedef int32_t SccGetEventsFn(void *context, char *name, int32_t *status, int32_t *eventsRemaining);
typedef int32_t SccRunSccFn(void *context, void *window, int32_t count, const char **names);
typedef int32_t SccGetCommandOptionsFn(void *context, void *window, int32_t command, void **options);
typedef int32_t SccAddFromSccFn(void *context, void *window, int32_t *count, char ***names);
typedef int32_t SccSetOptionFn(void *context, int32_t option, intptr_t value);
typedef int32_t SccCreateSubProjectFn(void *context, void *window, char *user, const char *parentProject,
                                      const char *subProjectName, char *auxPath, char *subProjectPath);
typedef int32_t SccGetParentProjectPathFn(void *context, void *window, char *user, const char *projectPath,
                                          char *auxPath, char *parentProjectPath);
typedef int32_t SccIsMultiCheckoutEnabledFn(void *context, int32_t *enabled);
typedef int32_t SccWillCreateSccFileFn(void *context, int32_t count, const char **names, int32_t *results);

#ifdef __cplusplus
}
#endif
