// Resource ids of the texture library bar (template 134) and its controls.
#pragma once

#define IDD_TEXTURE_LIBRARY 134
#define IDC_TEXLIB_PREVIEW 3
#define IDC_TEXLIB_LIST 1003
#define IDC_TEXLIB_PATH 1004
#define IDC_TEXLIB_COMBO 1005
#define IDC_TEXLIB_CUT 1006
#define IDC_TEXLIB_PASTE 1007
#define IDC_TEXLIB_PROGRESS 1161
#define IDB_TEXLIB_UNKNOWN 135
// The pictures of the bar's buttons.
#define IDB_TEXLIB_PATH 490
#define IDB_TEXLIB_CUT 491
#define IDB_TEXLIB_PASTE 492
#define IDB_TEXLIB_PREVIEW 493
