// The numbers and texts of the setup wizard that need no window: the free space a folder
// needs, the free-space line and its format check, the DirectX version text.
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>
#include <string_view>

// The bytes the folder page asks to be free: total x 1.1 + 10 MiB, in double precision,
// truncated (1,073,741,824 gives 1,191,601,766).
int64_t RequiredInstallBytes(int64_t totalBytes);
// The two numbers of the free-space line, in gigabytes (2^30 bytes), each computed in
// single precision: the bytes available, and the required bytes as above.
float AvailableGigabytes(uint64_t availableBytes);
float RequiredGigabytes(int64_t totalBytes);

// The format used when the table's is missing conversions it may not have.
extern const char SetupSpaceFallbackFormat[];
// The free-space line: the table's format (UTF-8) with its first conversion the available
// and its second the required gigabytes. Only "%f", "%.Nf" (N of one or two digits) and
// "%%" may appear, at most two conversions; any other '%' makes the fallback format the
// one used, so that a table's text never reads arguments it was not given.
WString FormatSpaceText(std::string_view format, double availableGb, double requiredGb);

// The DirectX page's version text: the not-found text for version and revision 0, "9.0"
// for a version whose high word is 4 ("%d.%d" of its low word and the revision's high
// word), "a.b.c.d" for a later version (the high and low words of both), "3" for any
// other value.
WString DirectXVersionText(uint32_t version, uint32_t revision, const WString &notFound);

// Why a folder typed on the folder page cannot be an install folder, empty when it can: a
// colon anywhere but after a drive letter at its start ("C:\Program Files\GameC:\Games"),
// a drive not followed by a backslash ("C:Games"), a character no Windows path holds
// (< > " | ? * and control characters), or a folder that is not a full path: only "C:"
// (which Next makes "C:\"), a drive with a backslash and "\\server\share" are ("Games\Test"
// and "\Games" would depend on setup's current folder), or a folder name that ends with a
// blank or a full stop (Windows drops them: "C:\Games\Kestrel." would be made as
// "C:\Games\Kestrel"), "." and ".." among them.
WString InstallFolderProblem(WStringView folder);
// The folder page's message for such a folder.
WString InstallFolderMessage(WStringView folder, WStringView problem);

// The copy page's bar from 0 to 100 after a tick that left the state machine in `state`:
// while copying (states 10 and 11) the copied share of the total over its first 95 steps;
// then each post-copy state done (12 to 50) moves it further, up to 100 once the uninstall
// logs are written, so that the tasks after the copy are the bar's last step.
int32_t CopyPageProgress(int32_t state, int64_t bytesDone, int64_t totalBytes);
