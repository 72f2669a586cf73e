// Installations played over the installer's core with the file system and registry in
// memory: generated machines, install scripts and runs (installs, updates into the same or
// another folder with more or fewer files, cancels and failed writes at any step), and the
// uninstall of what is left by a program written from the game maker's guide. Shared by the
// install tests (a bounded number of cases) and a fuzz target (longer runs).
#pragma once

#include "installer/tests/support/fakeFirewall.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the guide tells an uninstall program to do with a log: its lines from the last to the
// second (the first is the product's id): 'F' deletes the file, 'D' removes the folder when
// empty, 'K' and 'C' delete the key of HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT when it has
// no subkeys, 'U' removes the value of HKEY_CURRENT_USER and its key once it holds nothing
// more, 'G' removes the Game Explorer entry, 'W' the firewall exception; 'P' and 'Q' do
// nothing here.
void UninstallAsTheGuideSays(FakePlatform &platform, MemoryFileSystem &files, const WString &logPath);

// The uninstall of a product: the log beside the program its uninstall entry names (the
// program's extension made ".log"); false when there is no entry.
bool UninstallProduct(FakePlatform &platform, MemoryFileSystem &files, const WString &productId);

// A choice among n (0 <= answer < n).
using SetupPlayPick = std::function<uint32_t(uint32_t)>;

// Plays one case whose every choice the pick makes: empty when every rule held, else what
// broke. The rules: a run that fails or is cancelled leaves the machine (files, folders,
// registry keys and values, firewall exceptions) byte for byte as it was; after the
// uninstall of the last installation the machine is as it was before the first.
std::string PlaySetupCase(const SetupPlayPick &pick);
