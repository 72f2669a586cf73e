// A whole installation for the installer's tests: the test platform, a file system in
// memory, the fake user interface, Game Explorer and firewall, and a localisation table in
// which each message reads "<its id>: %1" (and $MANUAL reads "Zephra: Manual").
#pragma once

#include "base/QStream/qStream.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/fakeFirewall.hpp"
#include "installer/tests/support/fakeGameExplorer.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/fakeSetupUi.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <string>

// Fills the global string table afresh, so nothing from an earlier test remains. Each id becomes a
// line such as "SETUP_STR_NO_ACCESS,SETUP_STR_NO_ACCESS: %1", which lets a test recognise the
// message by its id in the text shown. An id missing from the list has no text here.
inline void LoadInstallTexts()
{
  ClearStringtables();
  SetStringtableLanguage("English");
  std::string table = "LANGUAGE,English\nMANUAL,Zephra: Manual\n";
  for (const char *id :
       {"SETUP_STR_ERR_FILE_CRC", "SETUP_STR_ERR_FILE_READ", "SETUP_STR_ERR_FILE_WRITE", "SETUP_STR_ERR_CREATE_FILE",
        "SETUP_STR_BIN_FILE_NOT_FOUND", "SETUP_STR_ERR_FILE_NOT_FOUND", "SETUP_STR_UNABLE_CREATE_PATH",
        "SETUP_STR_NO_ACCESS", "SETUP_STR_NOT_ENOUGH_SPACE", "SETUP_STR_RESULT_DIRECTX_ERROR", "SETUP_STR_RESULT_RESTART",
        "SETUP_STR_RESULT_INTERERR", "SETUP_STR_RESULT_CANCELUSER", "SETUP_STR_RESULT_ERROR",
        "SETUP_STR_OPEN_AL_ERROR_PATH", "SETUP_STR_OPEN_AL_ERROR", "SETUP_STR_OPEN_AL_REBOOT",
        "SETUP_STR_OPEN_AL_ACCESS_DENIED"})
    table += std::string(id) + "," + id + ": %1\n";
  QIStrStream in(table.data(), QFileSize(table.size()));
  GetStringtable().Load("global", in, 0, true);
}

// The install script of a game that uses every post-copy task.
inline const char *ZephraScript()
{
  // The source paths lie under C:\Setup, where the fixture puts the files of the F, X and D lines
  // and redist\once.exe. It makes no game.exe, manual.pdf or redist\setup.exe; a test that needs
  // one must add it.
  return "L:1000\r\n"
         "I:N:C:\\Games\\Zephra\r\n"
         "R:Software\\Zephra\r\n"
         "G:Zephra\r\n"
         "U:D:uninst.exe:ZephraGame:Zephra Game\r\n"
         "A:Zephra\r\n"
         "F:data\\a.txt:a.txt\r\n"
         "F:GameuxInstallHelper.dll:GameuxInstallHelper.dll\r\n"
         "X:data\\b.txt:bin\\b.txt\r\n"
         "D:maps:maps\r\n"
         "Q:runapp:redist\\once.exe\r\n"
         "Q:firewall:Zephra:game.exe\r\n"
         "Q:filetype:.sav:Zephra.Save:game.exe:1\r\n"
         "Q:registry:Path:string:hklm:Software\\Zephra\\Paths:%(install_path)\\bin;100%%\r\n"
         "Q:registry:Last:string:hkcu:Software\\Zephra:%(install_path)\r\n"
         "Q:gameexplorer:game.gdf.dll\r\n"
         "Q:geplaytask:Play:game.exe:-window\r\n"
         "Q:gesupporttask:Site:help.url\r\n"
         "Q:directx:silent\r\n"
         "S:$MANUAL:manual.pdf\r\n"
         "SD:Zephra:game.exe\r\n"
         "E:+:A:createdesktop|Desktop icon\r\n"
         "W:-:D:redist\\setup.exe|Install\r\n"
         "O:+:S:readme%L.txt|Read me\r\n";
}

class SetupInstallFixture
{
public:
  // The members, setup among them, are built before this body runs, so the texts, folders and
  // files set here are not there yet while CSetupObject is constructed. They are in place by the
  // first Advance.
  SetupInstallFixture()
  {
    LoadInstallTexts();
    // The text state is global, so it is reset to keep one test's values out of the next.
    SetupTexts() = SetupTextState();
    platform.specialFolders[SpecialFolder::Programs] = u"C:\\Users\\me\\Start Menu\\Programs";
    platform.specialFolders[SpecialFolder::Desktop] = u"C:\\Users\\me\\Desktop";
    platform.directXLibraries.insert(u"C:\\Setup\\DirectX\\dsetup.dll");
    files.AddFolder(u"C:\\Temp");
    files.AddFolder(u"C:\\Users\\me\\Desktop");
    // A test can put its own script here with AddFile before it calls Install, as that replaces
    // the bytes.
    files.AddFile(u"C:\\Setup\\setup.dat", ZephraScript());
    files.AddFile(u"C:\\Setup\\data\\a.txt", "file a");
    files.AddFile(u"C:\\Setup\\data\\b.txt", "file b");
    files.AddFile(u"C:\\Setup\\GameuxInstallHelper.dll", "helper");
    files.AddFile(u"C:\\Setup\\maps\\one.map", "map one");
    files.AddFile(u"C:\\Setup\\maps\\deep\\two.map", "map two");
    files.AddFile(u"C:\\Setup\\redist\\once.exe", "program");
    files.AddFile(u"C:\\Setup\\OpenALwEAX.exe", "openal");
    files.AddFile(u"C:\\Setup\\readme.txt", "readme");
  }

  // The start-up loop: Advance from state 0 until it returns false.
  void Install()
  {
    // The limit ends an installation that never finishes, so the test goes on to its checks
    // instead of hanging.
    for (int32_t steps = 0; setup.Advance(); ++steps)
      if (steps > 100000) break;
  }

  // The texts of the message boxes shown, in order.
  std::vector<WString> Shown() const
  {
    std::vector<WString> texts;
    for (const auto &box : platform.shown) texts.push_back(box.text);
    return texts;
  }

  // The order matters: members are built from the top and destroyed from the bottom. The setup
  // object comes last, so the platform, file system and user interface exist before it and outlive
  // it.
  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files{u"C:\\Setup"};
  FakeSetupUi ui;
  FakeGameExplorer explorer;
  FakeFirewall firewall;
  CSetupObject setup;
};
