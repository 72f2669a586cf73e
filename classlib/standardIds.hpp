#pragma once
// The command, window and string ids the layer itself answers or makes. Programs use the
// same numbers in their menus, accelerators and string tables, and stored short-cut
// tables and macros name them, so they never change.

#include "classlib/windowsHeader.hpp"

// File commands.
constexpr UINT kIdFileNew = 57600;
constexpr UINT kIdFileOpen = 57601;
constexpr UINT kIdFileClose = 57602;
constexpr UINT kIdFileSave = 57603;
constexpr UINT kIdFileSaveAs = 57604;
constexpr UINT kIdFilePrint = 57607;
constexpr UINT kIdFilePrintDirect = 57608;
constexpr UINT kIdFilePrintPreview = 57609;
// The recent-file items: the first is the place holder in the menu.
constexpr UINT kIdFileMruFirst = 57616;
constexpr UINT kIdFileMruLast = 57631;
constexpr UINT kIdAppExit = 57665;

// Child windows of a frame.
constexpr UINT kIdToolBar = 59392;
constexpr UINT kIdStatusBar = 59393;
constexpr UINT kIdPaneFirst = 59648;   // the client: the view, or a splitter whose panes follow
constexpr UINT kIdPaneLast = 59903;
constexpr UINT kIdVScrollFirst = 59904;
constexpr UINT kIdHScrollFirst = 59920;
constexpr UINT kIdSizeBox = 59936;

// Status-bar indicators: the message pane, then the keyboard lock states. The indicator
// texts are the strings of these ids ("CAP", "NUM" and "SCRL" when the table has none).
constexpr UINT kIdSeparator = 0;
constexpr UINT kIdIndicatorCaps = 59137;
constexpr UINT kIdIndicatorNum = 59138;
constexpr UINT kIdIndicatorScroll = 59139;

// Strings.
constexpr UINT kIdsIdleMessage = 57345;  // the message pane's text while nothing runs

// The id of the pane at a row and column of a splitter.
constexpr UINT PaneId(int row, int column) { return kIdPaneFirst + UINT(row) * 16 + UINT(column); }
