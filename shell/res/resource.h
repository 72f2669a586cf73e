// Resource ids of the editor: menus, accelerators, dialogs, controls, pictures and the
// commands the shell answers. Stored short-cut tables and macros name these numbers.
#pragma once

#define IDR_MAINFRAME 128

#define IDD_ABOUTBOX 100
#define IDD_CONFIG 171
#define IDD_IN_PROGRESS 191
#define IDD_INPUT_FILE 387

#define IDC_ABOUT_TEXT 1310
#define IDC_CONFIG_LIST 1000
#define IDC_CONFIG_EDIT 1002
#define IDC_CONFIG_VALUE_LABEL 1085
#define IDC_PROGRESS_MESSAGE 1250
#define IDC_PROGRESS_BAR 1161
#define IDC_PROGRESS_STOP 1263
#define IDC_PROGRESS_REMAINING 1368
#define IDC_INPUT_EDIT 1169
#define IDC_INPUT_BROWSE 1178

#define IDI_BROWSE 198
#define IDB_OPTION_IMAGES 426
#define IDB_FOLDER_BUTTON 467
#define IDB_FOLDER_MARK 468

#define ID_FOLDER_HISTORY 8598
#define ID_TOOLS_OPTIONS 32914
#define ID_APP_ABOUT 57664
#define ID_EDIT_UNDO 57643
#define ID_EDIT_REDO 57644
