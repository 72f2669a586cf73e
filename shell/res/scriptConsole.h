// Resource ids of the script console bar (template 434) and of its commands.
#pragma once

#define IDD_SCRIPT_CONSOLE 434
#define IDC_SCRIPT_CONSOLE_EDIT 1427
#define ID_SCRIPT_EDIT 33436
#define ID_SCRIPT_CONSOLE_FONT 33443
