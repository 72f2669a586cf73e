// Resource ids of the UV editor's dialogs: their templates (459 texture lightness, 463 the
// export's extra controls, 465 the manual transform) and their controls.
#pragma once

#define IDD_UV_TEXTURE_PROP 459
#define IDD_UV_EXPORT 463
#define IDD_UV_MANUAL_TRANSFORM 465

#define IDC_UVMT_ANGLE 1019
#define IDC_UVMT_CENTRE 1020
#define IDC_UVMT_CENTRE_U 1179
#define IDC_UVMT_CENTRE_V 1180
#define IDC_UVMT_PIXELS 1445
#define IDC_UVMT_OFFSET 1446
#define IDC_UVMT_ROTATION 1447
#define IDC_UVMT_SCALE 1448
#define IDC_UVMT_U 1449
#define IDC_UVMT_V 1450
#define IDC_UVMT_UV_UNITS 1451
#define IDC_UVMT_PREVIEW 4
#define IDC_UVMT_APPLY 1111

#define IDC_UVTP_BRIGHTNESS 1286
#define IDC_UVTP_CONTRAST 1287
#define IDC_UVTP_RESET 1263
#define IDC_UVTP_BLACK_ON_WHITE 1438

#define IDC_UVEX_KEEP_ASPECT 1253
#define IDC_UVEX_OUTLINE 1440
#define IDC_UVEX_DIMENSIONS 1441
#define IDC_UVEX_WIDTH 1169
#define IDC_UVEX_HEIGHT 1170
