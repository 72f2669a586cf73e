// Resource ids of the tools' value dialogs: move, rotate and scale, Transform 2D, the time
// range of locked phases, the proxy level, animation normalization and match direction.
#pragma once

// Move, Rotate, Scale (template 160).
#define IDD_TRANSFORM 160
#define IDC_TRANSFORM_ALL_ANIMATIONS 1190
#define IDC_TRANSFORM_ALL_LODS 1191
#define IDC_TRANSFORM_RELATIVE_PIN 1192
#define IDC_TRANSFORM_SELECTED_ONLY 1193
#define IDC_TRANSFORM_X 1194
#define IDC_TRANSFORM_Y 1195
#define IDC_TRANSFORM_Z 1196
#define IDC_TRANSFORM_GIZMO 1197
#define IDC_TRANSFORM_PREVIEW 1198

// Transform 2D's value (template 195).
#define IDD_TRANSFORM_2D 195
#define IDC_TRANSFORM_2D_VALUE 1200
#define IDC_TRANSFORM_2D_USE_PIN 1201
#define IDC_TRANSFORM_2D_PREVIEW 1202

// The time range of locked phases (template 206).
#define IDD_TIME_RANGE 206
#define IDC_TIME_RANGE_VALUE 1203
#define IDC_TIME_RANGE_LOOP 1204
#define IDC_TIME_RANGE_INTERPOLATE 1205

// The proxy level (template 450, modeless).
#define IDD_PROXY_LEVEL 450
#define IDC_PROXY_LEVEL_SLIDER 1206

// Normalize Animation (template 252).
#define IDD_NORM_ANIM 252
#define IDC_NORM_ANIM_LODS 1207
#define IDC_NORM_ANIM_SELECTIONS 1208
#define IDC_NORM_ANIM_SELECTED_ONLY 1209

// Match Direction (template 203): the selection names and the wanted direction are
// stored under these ids in the profile section "MATCHDIRCFG".
#define IDD_MATCH_DIRECTION 203
#define IDC_MATCHDIR_SOURCE 1178
#define IDC_MATCHDIR_Y_ROTATION 1179
#define IDC_MATCHDIR_X_ROTATION 1180
#define IDC_MATCHDIR_Y_CENTER 1183
#define IDC_MATCHDIR_X_CENTER 1184
#define IDC_MATCHDIR_DIR_X 1185
#define IDC_MATCHDIR_DIR_Y 1186
#define IDC_MATCHDIR_DIR_Z 1187
#define IDC_MATCHDIR_REF_PROXY 1188
#define IDC_MATCHDIR_BROWSE 1189
#define IDC_MATCHDIR_PROXY_X 1210
#define IDC_MATCHDIR_PROXY_Y 1211
#define IDC_MATCHDIR_PROXY_Z 1212
#define IDC_MATCHDIR_BACKUP 1213
#define IDC_MATCHDIR_PREVIEW_ONLY 1214
