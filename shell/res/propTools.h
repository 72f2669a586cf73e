// Resource ids of the property and weight tools' dialogs and commands. Stored short-cut
// tables and action files name the command numbers.
#pragma once

// The commands.
#define ID_FACE_PROPERTIES 32890
#define ID_POINT_PROPERTIES 32891
#define ID_WEIGHTS_POPUP_WEIGHTS 33066

// Face properties (template 178).
#define IDD_FACE_PROPERTIES 178
#define IDC_FACEPROP_LIST 1317
#define IDC_FACEPROP_COUNT 1115
#define IDC_FACEPROP_UV0 1320
// u and v of vertex k are IDC_FACEPROP_UV0 + 2k and + 2k + 1.
#define IDC_FACEPROP_LIGHT0 1330
// The five lighting buttons are IDC_FACEPROP_LIGHT0 + 0 .. 4, the Z bias ones ZBIAS0 + 0 .. 3.
#define IDC_FACEPROP_ZBIAS0 1336
#define IDC_FACEPROP_SHADOW 1340
#define IDC_FACEPROP_MERGING 1341
#define IDC_FACEPROP_TEXTURE 1342
#define IDC_FACEPROP_MATERIAL 1343
#define IDC_FACEPROP_USER 1344
#define IDC_FACEPROP_TEX_BROWSE 1178
#define IDC_FACEPROP_MAT_BROWSE 1179
#define IDC_FACEPROP_TEX_LIBRARY 1180
#define IDC_FACEPROP_TEX_LIST 1181
#define IDC_FACEPROP_MAT_LIBRARY 1182
#define IDC_FACEPROP_COLOUR 1183
#define IDC_FACEPROP_SELECT_ALL 1345
#define IDC_FACEPROP_FILTER 1346
#define IDC_FACEPROP_MAKE_SELECTION 1347
#define IDC_FACEPROP_APPLY 1348

// The panel below the colour dialog (template 471).
#define IDD_TEXTURE_COLOR_PANEL 471
#define IDC_TEXCOLOR_TYPE 1350

// Vertex properties (template 175).
#define IDD_VERTEX_PROPERTIES 175
#define IDC_VERTPROP_LIST 1008
#define IDC_VERTPROP_COUNT 1115
#define IDC_VERTPROP_X 1010
#define IDC_VERTPROP_Y 1011
#define IDC_VERTPROP_Z 1012
#define IDC_VERTPROP_USER 1013
#define IDC_VERTPROP_HIDDEN 1014
// The buttons of group g start at IDC_VERTPROP_GROUP0 + 10 g.
#define IDC_VERTPROP_GROUP0 1400
#define IDC_VERTPROP_SELECT_ALL 1460
#define IDC_VERTPROP_FILTER 1461
#define IDC_VERTPROP_MAKE_SELECTION 1462
#define IDC_VERTPROP_APPLY 1463
