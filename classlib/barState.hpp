#pragma once
// The saved bar arrangement of a frame, kept in its settings.
#include "classlib/windowsHeader.hpp"
#include "classlib/dockSite.hpp"

#include <cstdint>
#include <vector>

class ProfileStore;

// The saved arrangement: one binary value "BarState" in the named section of the
// profile. Loading checks the whole record before it moves anything; a missing, damaged
// or foreign record leaves the bars as they are and answers false.
bool SaveBarState(const CDockSite &site, const ProfileStore &profile, const char *section);
bool LoadBarState(CDockSite &site, const ProfileStore &profile, const char *section);
// The record's bytes, and their check; exposed for tests of damaged records.
std::vector<uint8_t> EncodeBarState(const std::vector<CDockSite::BarPlace> &places);
bool DecodeBarState(const std::vector<uint8_t> &bytes, std::vector<CDockSite::BarPlace> &places);
