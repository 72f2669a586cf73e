// The sample as a single-document editor under Wine: new, open, save and close with the
// save question, the question on every road that would drop a changed text, routing to
// the active pane of the split frame, splitting and split-bar dragging, dropped files,
// recent files, the command line, file-type registration, printing, the frame's
// message pane, end of session and placement, and a screenshot of the window.
#include "classlib/standardIds.hpp"
#include "classlib/tests/sampleFixture.hpp"
#include "classlib/tests/sampleResource.h"
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <shlobj.h>
#include <sstream>
#include <string>

namespace
{
// Each test's files in a folder of its own.
std::string TempFolder() { return TestFolder("vxClasslibDoc") + "\\"; }

std::string WriteText(const std::string &name, const std::string &text)
{
  std::string path = TempFolder() + name;
  WriteWholeFile(path, text);
  return path;
}

std::string FullPath(const std::string &path)
{
  char full[MAX_PATH];
  ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return full;
}

class DocumentTest : public ClassLibTest
{
protected:
  SampleDoc &Doc() { return *_app.GetDocument(); }
  // The sample's save question for the document as it is named now.
  std::string Question()
  {
    const char *name = Doc().GetPathName().IsEmpty() ? Doc().GetTitle() : Doc().GetPathName();
    return std::string("The text \"") + name + "\" is not saved. Save now?";
  }
  void AnswerSave(int answer) { _answers.AnswerMessageBox(Question().c_str(), answer); }
  void Open(const std::string &path)
  {
    _answers.AnswerFileDialog(path.c_str());
    _driver.Command(kIdFileOpen);
  }
  CWnd *Pane(int row, int column) { return Frame()._splitter.GetPane(row, column); }
};

TEST_F(DocumentTest, NewOpenSaveAndCloseAskTheSaveQuestionWhenTheTextChanged)
{
  std::string alpha = WriteText("alpha.smp", "alpha");
  EXPECT_STREQ(Doc().GetTitle(), "Untitled");
  EXPECT_FALSE(Doc().IsModified());

  // Unchanged: opening asks nothing.
  Open(alpha);
  EXPECT_EQ(Doc()._text, "alpha");
  EXPECT_STREQ(Doc().GetPathName(), FullPath(alpha).c_str());
  EXPECT_STREQ(Doc().GetTitle(), "alpha.smp");
  char caption[128];
  ::GetWindowTextA(Frame()._hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "alpha.smp - Class library sample");
  EXPECT_TRUE(_answers._asked.empty());

  struct Case
  {
    int answer;
    bool replaced;   // the new document replaced the changed one
    const char *file; // what alpha.smp holds afterwards
  };
  const Case cases[] = {
    {IDCANCEL, false, "alpha"},
    {IDNO, true, "alpha"},
    {IDYES, true, "alpha changed"},
  };
  for (const Case &c : cases)
  {
    if (Doc().GetPathName().IsEmpty())
      Open(alpha);
    Doc().Edit("alpha changed");
    _answers._asked.clear();
    AnswerSave(c.answer);
    _driver.Command(kIdFileNew);
    EXPECT_EQ(_answers._asked.size(), 1u) << "answer " << c.answer;
    EXPECT_EQ(Doc()._text.empty(), c.replaced) << "answer " << c.answer;
    EXPECT_EQ(Doc().IsModified(), !c.replaced) << "answer " << c.answer;
    EXPECT_EQ(ReadFileBytes(alpha), c.file) << "answer " << c.answer;
  }
  EXPECT_STREQ(Doc().GetTitle(), "Untitled");

  // Save As of a new text writes the chosen file and names the document after it.
  Doc().Edit("beta");
  std::string beta = TempFolder() + "beta.smp";
  ::DeleteFileA(beta.c_str());
  _answers.AnswerFileDialog(beta.c_str());
  _driver.Command(kIdFileSave);
  EXPECT_EQ(ReadFileBytes(beta), "beta");
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_STREQ(Doc().GetTitle(), "beta.smp");

  // Closing the window: Cancel keeps it, No lets it go.
  Doc().Edit("beta 2");
  AnswerSave(IDCANCEL);
  Frame().SendMessage(WM_CLOSE);
  _driver.Pump();
  ASSERT_NE(_app.GetFrame(), nullptr);
  EXPECT_EQ(Doc()._text, "beta 2");
  AnswerSave(IDNO);
  Frame().SendMessage(WM_CLOSE);
  _driver.Pump();
  EXPECT_EQ(_app.GetFrame(), nullptr);
  EXPECT_EQ(ReadFileBytes(beta), "beta");
}

TEST_F(DocumentTest, AChangedTextIsNeverDroppedWithoutTheQuestion)
{
  std::string gamma = WriteText("gamma.smp", "gamma");
  _app.AddToRecentFileList(gamma.c_str());
  struct Road
  {
    const char *name;
    std::function<void()> go;
  };
  HWND frame = Frame()._hWnd;
  const Road roads[] = {
    {"new", [&] { _driver.Command(kIdFileNew); }},
    {"open", [&] { Open(gamma); }},
    {"recent file", [&] { _driver.Command(kIdFileMruFirst); }},
    {"close file", [&] { _driver.Command(kIdFileClose); }},
    {"close window", [&] { ::SendMessageA(frame, WM_CLOSE, 0, 0); }},
    {"exit", [&] { _driver.Command(kIdAppExit); }},
    {"end session", [&] { EXPECT_EQ(::SendMessageA(frame, WM_QUERYENDSESSION, 0, 0), 0); }},
  };
  for (const Road &road : roads)
  {
    Doc().Edit("unsaved");
    _answers._asked.clear();
    // No answer is scripted: the unanswered question counts as Cancel.
    road.go();
    _driver.Pump();
    ASSERT_TRUE(::IsWindow(frame)) << road.name;
    EXPECT_EQ(_answers._asked.size(), 1u) << road.name;
    EXPECT_EQ(Doc()._text, "unsaved") << road.name;
    EXPECT_TRUE(Doc().IsModified()) << road.name;
  }
}

TEST_F(DocumentTest, SplittingToTwoByTwoMakesFourViewsThatDrawAndRoutingReachesTheActivePane)
{
  CSplitterWnd &splitter = Frame()._splitter;
  EXPECT_EQ(splitter.GetDlgCtrlID(), int(kIdPaneFirst));
  EXPECT_EQ(Pane(0, 0)->GetDlgCtrlID(), int(kIdPaneFirst));
  EXPECT_EQ(splitter.GetRowCount(), 1);
  EXPECT_EQ(splitter.GetColumnCount(), 1);
  // One scroll bar per row and column and the size box, each through the virtual.
  using Bar = std::pair<DWORD, UINT>;
  EXPECT_EQ(GSample.scrollBars, (std::vector<Bar>{{SBS_VERT, 59904}, {SBS_HORZ, 59920}, {SBS_SIZEBOX | WS_DISABLED, 59936}}));

  RECT client;
  splitter.GetClientRect(&client);
  EXPECT_FALSE(splitter.SplitRow(5)) << "a pane smaller than the minimum";
  EXPECT_FALSE(splitter.SplitColumn(client.right - 5));
  GSample.drawn.clear();
  _driver.Command(ID_VIEW_FOUR);
  ::UpdateWindow(Frame()._hWnd);
  _driver.Pump();
  ASSERT_EQ(splitter.GetRowCount(), 2);
  ASSERT_EQ(splitter.GetColumnCount(), 2);
  EXPECT_FALSE(splitter.SplitRow(client.bottom / 3)) << "at most two rows";
  EXPECT_EQ(GSample.liveViews, 4);
  EXPECT_EQ(Doc().GetViews().size(), 4u);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
    {
      CWnd *pane = Pane(row, column);
      ASSERT_NE(dynamic_cast<SampleView *>(pane), nullptr) << "a view of the template's class";
      EXPECT_EQ(pane->GetDlgCtrlID(), int(kIdPaneFirst + 16 * row + column));
      EXPECT_NE(std::find(GSample.drawn.begin(), GSample.drawn.end(), pane->_hWnd), GSample.drawn.end())
        << "pane " << row << "," << column << " drew";
    }
  EXPECT_EQ(GSample.scrollBars.size(), 5u);

  // A click makes a pane the active view; commands reach it first.
  for (auto [row, column] : {std::pair{1, 1}, std::pair{0, 1}, std::pair{1, 0}})
  {
    CWnd *pane = Pane(row, column);
    pane->SendMessage(WM_MOUSEACTIVATE, WPARAM(Frame()._hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(static_cast<CWnd *>(Frame().GetActiveView()), pane);
    GSample.route.clear();
    _driver.Command(ID_ROUTE_ALL);
    ASSERT_FALSE(GSample.routedViews.empty());
    EXPECT_EQ(GSample.routedViews.back(), pane->_hWnd);
    _driver.Command(ID_ROUTE_DOC);
    EXPECT_EQ(GSample.route, (std::vector<std::string>{"view", "document"})) << "the pane's document comes next";
  }

  // Typing in one pane updates the others through the document.
  Pane(1, 0)->SendMessage(WM_CHAR, 'x', 1);
  EXPECT_EQ(Doc()._text, "x");
  GSample.drawn.clear();
  ::UpdateWindow(splitter._hWnd);
  _driver.Pump();
  EXPECT_GE(GSample.drawn.size(), 3u) << "the other panes repaint";

  // Dragging the row bar moves it; dragging it to the edge removes the row.
  RECT pane;
  Pane(0, 0)->GetClientRect(&pane);
  int barY = 0;
  {
    RECT window;
    Pane(0, 0)->GetWindowRect(&window);
    POINT bottom = {window.left, window.bottom};
    ::ScreenToClient(splitter._hWnd, &bottom);
    barY = bottom.y + CSplitterWnd::kBarSize / 2;
  }
  splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, barY));
  splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 60));
  splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 60));
  RECT moved;
  Pane(0, 0)->GetWindowRect(&moved);
  EXPECT_EQ(moved.bottom - moved.top, 60);
  // A frame made larger gives each row and column its share of the new room; made as
  // small as before, the panes are as they were.
  {
    RECT frameRect, inside, before01;
    Frame().GetWindowRect(&frameRect);
    splitter.GetClientRect(&inside);
    Pane(0, 1)->GetWindowRect(&before01);
    int width = frameRect.right - frameRect.left, height = frameRect.bottom - frameRect.top;
    ::SetWindowPos(Frame()._hWnd, nullptr, 0, 0, width + 300, height + 200, SWP_NOMOVE | SWP_NOZORDER);
    _driver.Pump();
    RECT larger, largerInside;
    Pane(0, 0)->GetWindowRect(&larger);
    splitter.GetClientRect(&largerInside);
    double share = 60.0 / double(inside.bottom - ::GetSystemMetrics(SM_CYHSCROLL));
    double largerShare =
        double(larger.bottom - larger.top) / double(largerInside.bottom - ::GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_NEAR(largerShare, share, 0.01) << "row 0 keeps its share of a taller splitter";
    RECT wider;
    Pane(0, 1)->GetWindowRect(&wider);
    EXPECT_GT(wider.right - wider.left, before01.right - before01.left) << "column 1 grows too";
    ::SetWindowPos(Frame()._hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    _driver.Pump();
    RECT back, back01;
    Pane(0, 0)->GetWindowRect(&back);
    Pane(0, 1)->GetWindowRect(&back01);
    EXPECT_EQ(back.bottom - back.top, 60);
    EXPECT_EQ(back01.right - back01.left, before01.right - before01.left);
  }
  splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 60 + CSplitterWnd::kBarSize / 2));
  splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 3));
  splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 3));
  EXPECT_EQ(splitter.GetRowCount(), 1);
  EXPECT_EQ(GSample.liveViews, 2);
  EXPECT_NE(Frame().GetActiveView(), nullptr);
  // The split box at the top of the vertical scroll-bar strip splits where it is let go.
  splitter.GetClientRect(&client);
  int strip = client.right - ::GetSystemMetrics(SM_CXVSCROLL) / 2;
  splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(strip, 2));
  splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(strip, 120));
  EXPECT_EQ(splitter.GetRowCount(), 2);
  EXPECT_EQ(GSample.liveViews, 4);
}

// An HDROP holding one file, as the shell hands it over.
HGLOBAL MakeDrop(const std::string &path)
{
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + path.size() + 2);
  auto *drop = static_cast<DROPFILES *>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char *>(drop) + sizeof(DROPFILES), path.c_str(), path.size());
  ::GlobalUnlock(memory);
  return memory;
}

TEST_F(DocumentTest, ADroppedFileOpensAndRecentFilesAreKeptAndReopened)
{
  std::string one = WriteText("one.smp", "one"), two = WriteText("two.smp", "two");
  Frame().PostMessage(WM_DROPFILES, WPARAM(MakeDrop(one)));
  _driver.Pump();
  EXPECT_EQ(Doc()._text, "one");
  Open(two);
  EXPECT_EQ(Doc()._text, "two");

  // Newest first, in the registry under the application's key.
  ASSERT_GE(_app._recentFiles->GetCount(), 2);
  EXPECT_STREQ((*_app._recentFiles)[0], FullPath(two).c_str());
  EXPECT_STREQ((*_app._recentFiles)[1], FullPath(one).c_str());
  _app.SaveStdProfileSettings();
  EXPECT_STREQ(_app.GetProfileString("Recent File List", "File1"), FullPath(two).c_str());
  EXPECT_STREQ(_app.GetProfileString("Recent File List", "File2"), FullPath(one).c_str());

  // The file menu lists them; the second item reopens the older file.
  HMENU file = Popup(0);
  Frame().SendMessage(WM_INITMENUPOPUP, WPARAM(file), 0);
  char text[MAX_PATH + 8];
  ::GetMenuStringA(file, kIdFileMruFirst + 1, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text), "&2 " + FullPath(one));
  EXPECT_FALSE(::GetMenuState(file, kIdFileMruFirst + 1, MF_BYCOMMAND) & MF_GRAYED);
  _driver.Command(kIdFileMruFirst + 1);
  EXPECT_EQ(Doc()._text, "one");
  EXPECT_STREQ((*_app._recentFiles)[0], FullPath(one).c_str());

  // A recent file that is gone leaves the list after the failed open; the text stays.
  ::DeleteFileA(two.c_str());
  int count = _app._recentFiles->GetCount();
  _answers.AnswerMessageBox(IDS_SAMPLE_LOAD_FAILED, IDOK);
  _driver.Command(kIdFileMruFirst + 1);
  EXPECT_EQ(Doc()._text, "one");
  EXPECT_EQ(_app._recentFiles->GetCount(), count - 1);
}

TEST_F(DocumentTest, PrintingGoesThroughOnDrawIntoTheChosenOutputAndPreviewShowsAWindow)
{
  Doc().Edit("printed text");
  for (UINT command : {kIdFilePrint, kIdFilePrintDirect})
  {
    std::string output = TempFolder() + "print" + std::to_string(command) + ".emf";
    ::DeleteFileA(output.c_str());
    GSample.printed.clear();
    _answers.AnswerPrintDialog(output.c_str());
    _driver.Command(command);
    EXPECT_GT(ReadFileBytes(output).size(), 100u) << command;
    ASSERT_EQ(GSample.printed.size(), 1u) << command;
    EXPECT_EQ(GSample.printed[0], Frame().GetActiveView()->_hWnd);
  }
  // Cancelled: nothing printed.
  GSample.printed.clear();
  _answers.AnswerPrintDialog("");
  _driver.Command(kIdFilePrint);
  EXPECT_TRUE(GSample.printed.empty());
  EXPECT_EQ(_answers.GetPendingCount(), 0u);

  _driver.Command(kIdFilePrintPreview);
  HWND preview = ::FindWindowA(nullptr, "Print preview");
  ASSERT_NE(preview, nullptr);
  GSample.drawn.clear();
  ::RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(GSample.drawn.empty()) << "the preview draws the page";
  ::SendMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(::IsWindow(preview));
}

TEST_F(DocumentTest, MessagePaneEndOfSessionMinimisedSizeAndPlacement)
{
  EXPECT_STREQ(Frame().GetMessageText(), "Ready");
  Frame().SetMessageText("Loading file: alpha.smp");
  EXPECT_STREQ(Frame().GetMessageText(), "Loading file: alpha.smp");

  // Minimising keeps the panes' layout; restoring lays them out again.
  RECT before, during;
  Pane(0, 0)->GetWindowRect(&before);
  Frame().ShowWindow(SW_MINIMIZE);
  _driver.Pump();
  Pane(0, 0)->GetClientRect(&during);
  EXPECT_GT(during.right, 0);
  Frame().ShowWindow(SW_RESTORE);
  _driver.Pump();

  WINDOWPLACEMENT placement;
  ASSERT_TRUE(Frame().GetWindowPlacement(&placement));
  placement.rcNormalPosition = {100, 80, 700, 500};
  placement.showCmd = SW_SHOWNORMAL;
  ASSERT_TRUE(Frame().SetWindowPlacement(&placement));
  _driver.Pump();
  RECT window;
  Frame().GetWindowRect(&window);
  EXPECT_EQ(window.right - window.left, 600);
  RECT splitter;
  Frame()._splitter.GetWindowRect(&splitter);
  RECT frameClient;
  Frame().GetClientRect(&frameClient);
  // The side bar docked at the right takes its width; the client fills the rest.
  RECT side;
  Frame()._sideBar.GetWindowRect(&side);
  ASSERT_EQ(Frame()._sideBar.GetPlace(), DockSide::Right);
  EXPECT_EQ(splitter.right - splitter.left, frameClient.right - (side.right - side.left))
    << "the client fills the frame's width beside the docked bar";

  // End of session: a changed text is asked about; Yes saves, then the session may end.
  std::string delta = WriteText("delta.smp", "delta");
  Open(delta);
  Doc().Edit("delta saved at the end");
  AnswerSave(IDYES);
  EXPECT_EQ(Frame().SendMessage(WM_QUERYENDSESSION), 1);
  EXPECT_EQ(ReadFileBytes(delta), "delta saved at the end");
  Frame().SendMessage(WM_ENDSESSION, TRUE);
  _driver.Pump();
  EXPECT_EQ(_app.GetFrame(), nullptr);
  EXPECT_STREQ(_app.GetProfileString("Recent File List", "File1"), FullPath(delta).c_str());
}

TEST_F(DocumentTest, FileTypeRegistrationIsVisibleToRegQuery)
{
  auto query = [](const char *key) {
    std::string command = std::string("reg query \"") + key + "\" 2>&1";
    std::string output;
    if (FILE *pipe = _popen(command.c_str(), "r"))
    {
      char line[512];
      while (std::fgets(line, sizeof line, pipe))
        output += line;
      _pclose(pipe);
    }
    return output;
  };
  EXPECT_NE(query("HKCU\\Software\\Classes\\.smp").find("VxSample.Document"), std::string::npos);
  EXPECT_NE(query("HKCU\\Software\\Classes\\VxSample.Document").find("Vx Sample Text"), std::string::npos);
  char program[MAX_PATH];
  ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string open = query("HKCU\\Software\\Classes\\VxSample.Document\\shell\\open\\command");
  EXPECT_NE(open.find(std::string("\"") + program + "\" \"%1\""), std::string::npos) << open;
  EXPECT_NE(query("HKCU\\Software\\Classes\\VxSample.Document\\DefaultIcon").find(std::string(program) + ",0"),
            std::string::npos);
}

bool SaveWindowShot(HWND window, const char *path)
{
  RECT rect;
  ::GetWindowRect(window, &rect);
  return SaveScreenShot(rect, path);
}

TEST_F(DocumentTest, ScreenshotOfTheSampleWindowIsKept)
{
  // A text, four panes and a message: what a person sees after a few steps. The file is
  // kept beside the test program for looking at; it is not compared.
  Open(WriteText("shot.smp", "A small text typed in the sample editor.\r\nEvery pane shows the same document."));
  _driver.Command(ID_VIEW_FOUR);
  Frame().SetMessageText("Four views of one document");
  Frame().SetForegroundWindow();
  ::RedrawWindow(Frame()._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  _driver.Pump();
  ::Sleep(200);
  _driver.Pump();
  EXPECT_TRUE(SaveWindowShot(Frame()._hWnd, "classlib_sample_window.bmp"));
}

TEST(ClassLibCommandLine, EveryArgumentIsAPlainParameterAndTheFirstNamesTheFile)
{
  struct Case
  {
    const char *line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
    {"", {}},
    {"a.smp", {"a.smp"}},
    {"  -x.smp   /y.smp ", {"-x.smp", "/y.smp"}},
    {"\"C:\\my models\\a b.smp\" second", {"C:\\my models\\a b.smp", "second"}},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
    CCommandLineInfo info;
    for (size_t i = 0; i < c.args.size(); ++i)
      info.ParseParam(c.args[i].c_str(), false, i + 1 == c.args.size());
    EXPECT_EQ(info._shellCommand, c.args.empty() ? CCommandLineInfo::FileNew : CCommandLineInfo::FileOpen);
    EXPECT_STREQ(info._fileName, c.args.empty() ? "" : c.args[0].c_str());
  }
}

TEST(ClassLibCommandLine, TheShellCommandOpensTheFileOrFailsTheStart)
{
  std::string path = WriteText("-dash.smp", "from the command line");
  {
    GSample = SampleRecord();
    SampleApp app;
    TestDriver driver(app);
    app._cmdLine = ("\"" + path + "\" ignored.smp").c_str();
    app._cmdShow = SW_HIDE;
    ASSERT_TRUE(driver.Start());
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_EQ(app.GetDocument()->_text, "from the command line");
    EXPECT_EQ(GSample.opened, std::vector<std::string>{path});
    driver.Stop();
  }
  EXPECT_EQ(GSample.liveDocuments, 0);
  {
    ScriptedAnswers answers;
    GScriptedAnswers = &answers;
    SampleApp app;
    TestDriver driver(app);
    app._cmdLine = (TempFolder() + "missing.smp").c_str();
    answers.AnswerMessageBox(IDS_SAMPLE_LOAD_FAILED, IDOK);
    EXPECT_FALSE(driver.Start()) << "a file that cannot be opened ends the start";
    EXPECT_EQ(app._mainWnd, nullptr);
    GScriptedAnswers = nullptr;
  }
  EXPECT_EQ(GSample.liveFrames, 0);
  EXPECT_EQ(GSample.liveViews, 0);
  EXPECT_EQ(GSample.liveDocuments, 0);
  EXPECT_EQ(CWnd::GetMappedCount(), 0u);
}
} // namespace
