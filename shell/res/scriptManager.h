// Resource ids of the script menu manager (template 425, "Manage scripts").
#pragma once

#define IDD_MANAGE_SCRIPTS 425
// The frame's tree pictures: 16 x 16 cells, 8 a folder, 20 a script, 21 a separator.
#define IDB_TREE_IMAGES 429
#define IDC_SCRIPTS_RUN_INSIDE 1001
#define IDC_SCRIPTS_BROWSE 1055
#define IDC_SCRIPTS_DELETE 1244
#define IDC_SCRIPTS_NEW_FOLDER 1263
#define IDC_SCRIPTS_SAVE 1265
#define IDC_SCRIPTS_ADD_NEW 1267
#define IDC_SCRIPTS_TREE 1408
#define IDC_SCRIPTS_SAVE_FILE 1409
#define IDC_SCRIPTS_SAVE_MATERIALS 1410
#define IDC_SCRIPTS_FILE 1411
#define IDC_SCRIPTS_EXTERNAL 1413
#define IDC_SCRIPTS_RENAME 1414
#define IDC_SCRIPTS_ADD_FOLDER 1415
#define IDC_SCRIPTS_EDIT_ITEM 1417
#define IDC_SCRIPTS_OPTIONS 1418
#define IDC_SCRIPTS_EDIT_SCRIPT 1419
#define IDC_SCRIPTS_COMMAND_LINE 1420
#define IDC_SCRIPTS_LOG_OUTPUT 1421
#define IDC_SCRIPTS_INPUT_FILE 1422
#define IDC_SCRIPTS_ABOUT 1423

// The frame's commands: Manage Scripts and the script entries of the Automation menu.
#define ID_MANAGE_SCRIPTS 33440
#define ID_SCRIPT_MENU_FIRST 2000
#define ID_SCRIPT_MENU_LAST 3000
