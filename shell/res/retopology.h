// Resource ids of the retopology tools' dialog: Split / Hole face (template 228).
#pragma once

#define IDD_SPLIT_HOLE 228
#define IDC_SPLIT_HOLE_HOLE 1216
#define IDC_SPLIT_HOLE_SPLIT 1217
#define IDC_SPLIT_HOLE_DIRECTION1 1218
#define IDC_SPLIT_HOLE_DIRECTION2 1219
#define IDC_SPLIT_HOLE_DIRECTION3 1220
#define IDC_SPLIT_HOLE_POINTS 1223
#define IDC_SPLIT_HOLE_SPIN 1224
