/* The command ids of the document's command map and the string ids of its texts. Plain
   definitions, so that the editor's resource script can include them beside its own ids;
   stored short-cut tables and macros name these numbers, so they never change. */
#pragma once

/* File commands (the class library's standard numbers). */
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_FILE_SAVE_AS 57604
#define ID_EDIT_UNDO 57643
#define ID_EDIT_REDO 57644

/* Refresh and the viewer. */
#define ID_DOC_VIEWS_CHANGED 101
#define ID_DOC_CHANGE_NOTICE 102
#define ID_VIEW_REFRESH 32850
#define ID_DOC_NOTHING_1 32814
#define ID_DOC_NOTHING_2 32912
#define ID_VIEWER_UPDATE_NOW 33103

/* Items the popup walk sets from the active level (see menuState.hpp). */
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_UVSET_ADD 33519
#define ID_UVSET_DELETE_ACTIVE 33520
#define ID_UVSET_CHANGE_ID 33521
#define ID_UVSET_ACTIVATE_FIRST 33523
#define ID_UVSET_ACTIVATE_LAST 33623

/* Source control: the commands, the check-in dialog (its comment, the two check boxes)
   and the self-closing question that starts "Get Latest Version". */
#define ID_SCC_GET_LATEST 33391
#define ID_SCC_SAVE_CHECK_IN 33392
#define ID_SCC_UNDO_CHECK_OUT 33393
#define ID_SCC_CHECK_OUT 33394
#define ID_SCC_SHOW_HISTORY 33401
#define ID_SCC_OPEN 33402
#define ID_SCC_REDO_CHECK_OUT 33416
#define IDD_SCC_CHECK_IN_OUT 422
#define IDD_SCC_GET_LATEST 453
#define IDC_SCC_COMMENTS 1460
#define IDC_SCC_KEEP_CHECKED_OUT 1461
#define IDC_SCC_WITH_DEPENDENCIES 1462
#define IDC_SCC_QUESTION 1463
/* The editing commands of the document's menus (see docCore.hpp). */
#define ID_EDIT_MERGE 33115
#define ID_EDIT_MERGE_AS_SELECTION 33237
#define ID_EDIT_MERGE_NEAR 33130
#define ID_EDIT_SPLIT_HOLE 33131
#define ID_RETOPO_CARVE 33249
#define ID_RETOPO_REMOVE_POINTS 33267
#define ID_RETOPO_MAKE_CONVEX 33269
#define ID_RETOPO_FIND_NON_CONVEX 33271
#define ID_RETOPO_CONVEXITY_FINE_TUNE 33426
#define ID_FACES_MOVE_TOP 33141
#define ID_FACES_MOVE_BOTTOM 33142
#define ID_FACES_MOVE_NEXT_ALPHA 33143
#define ID_FACES_MOVE_PREV_ALPHA 33144
#define ID_FRAME_USE_PIN 33065
#define ID_FRAME_SHOW_GIZMO 33198
#define ID_FRAME_EDIT_GIZMO 33199
#define ID_FRAME_RESET_GIZMO 33200
#define ID_FRAME_UNDO_GIZMO 33201
#define ID_FRAME_GIZMO_MAPPING 33203
#define ID_FRAME_SHOW_LOCAL_AXIS 33499
#define ID_FRAME_EDIT_LOCAL_AXIS 33501
#define ID_FRAME_LOCAL_AXIS_POPUP 33502
#define ID_FRAME_SELECTION_WITH_AXIS 33510
#define ID_FRAME_DIRECTION_FROM_FACES 33511
#define ID_FRAME_FROM_PROXY 33513
#define ID_CREATE_PROXY 33185
#define ID_NORMALIZE_ANIMATION 33191
#define ID_ADAPT_ANIMATION 33214
#define ID_PROXY_LEVEL 33498
#define ID_TRANSFORM_MOVE 32903
#define ID_TRANSFORM_ROTATE 32904
#define ID_TRANSFORM_SCALE 32905
#define ID_TRANSFORM2D_ROTATE 33089
#define ID_TRANSFORM2D_SCALE 33090
#define ID_TRANSFORM2D_MIRROR_X 33091
#define ID_TRANSFORM2D_MIRROR_Y 33092
#define ID_TRANSFORM_SWITCH_FIRST 33231
#define ID_TRANSFORM_SWITCH_LAST 33234
#define ID_RECORD_TRANSFORM 33843
#define ID_USE_RECORDED_TRANSFORM 33844
#define ID_SAVE_RECORDED_TRANSFORM 33845
#define ID_LOAD_RECORDED_TRANSFORM 33846
/* The simple mesh operations (code = id - 32918) and the selection handlers. */
#define ID_MESH_SIMPLE_FIRST 32919
#define ID_MESH_SIMPLE_LAST 32954
#define ID_SELECT_ONE_SIDE 33126
#define ID_FIND_MANY_WEIGHTS 33208
#define ID_MULTIPLE_PIN_CULL 33163
#define ID_SQUARIZE_ALL_LODS 33228
#define ID_TEXEL_STATISTICS 33235
#define ID_WEIGHT_AUTOMATION 33212
#define ID_UNSELECT_TRIANGLES 33265
#define ID_FIND_FLAGS 33430
#define ID_SELECTION_STORE_FIRST 33830
#define ID_SELECTION_STORE_LAST 33835
/* The shape tools' commands of the document. */
#define ID_SHAPE_EXTRUDE 33085
#define ID_SHAPE_SHAPE 33097
#define ID_SHAPE_FLATTEN_POINTS 33189
#define ID_SHAPE_UNWRAP 33244
/* The File menu's imports and exports. */
#define ID_FILE_IMPORT_3DS 33192
#define ID_FILE_IMPORT_OBJ 33240
#define ID_FILE_IMPORT_ASF_AMC 33217
#define ID_FILE_IMPORT_BVH 33218
#define ID_FILE_IMPORT_ANIMATION 33239
#define ID_FILE_IMPORT_WEIGHT_MAPS 33238
#define ID_FILE_IMPORT_TEXT_MODEL 33275
#define ID_FILE_EXPORT_3DS 33120
#define ID_FILE_EXPORT_MDA 33205
#define ID_FILE_EXPORT_TEXT_MODEL 33441
#define ID_FILE_EXPORT_OLD_VERSION 33215
#define ID_FILE_SAVE_TO_PRESET 33187
/* The import options dialog of the animation text and OBJ imports. */
#define IDD_QZANM_IMPORT 278
#define IDC_QZANM_SCALE 1209
#define IDC_QZANM_INVERT_X 1357
#define IDC_QZANM_INVERT_Y 1358
#define IDC_QZANM_INVERT_Z 1359
#define IDC_QZANM_ANGLE 1407
/* The bones of the motion-capture import. */
#define IDD_ASF_IMPORT 124
#define IDC_ASF_BONES 1000
#define IDC_ASF_SCALE 1209
/* The joints of the BVH import. */
#define IDD_BVH_IMPORT 272
#define IDC_BVH_JOINTS 1000
#define IDC_BVH_SCALE 1209
#define IDC_BVH_SCALE_LABEL 1210
#define IDC_BVH_EXCLUDE_TERMINATORS 1263
#define IDC_BVH_Z_TOP 1318
#define IDC_BVH_INVERT_X 1357
#define IDC_BVH_INVERT_Y 1358
#define IDC_BVH_INVERT_Z 1359
/* The local axis popup: the first popup of this menu resource. */
#define IDR_LOCAL_AXIS_POPUP 451

/* Texts. */
#define IDS_DOC_DEFAULT_EXT 144
#define IDS_DOC_OPEN_FILTER 145
#define IDS_DOC_NOT_SAVED 146
#define IDS_DOC_LOAD_ERROR 148
#define IDS_DOC_SAVE_ERROR 149
#define IDS_DOC_SAVE_FILTER 150
#define IDS_DOC_STATUS 240
#define IDS_DOC_LOADING 262
#define IDS_DOC_EXPORT_BACK 268
#define IDS_SCC_ERROR 423
#define IDS_SCC_REDO_OLDER 425
#define IDS_SCC_RELOAD_NEWER 426
#define IDS_SCC_UNDO_CHECK_OUT 427
#define IDS_DOC_CHECK_IN 428
#define IDS_PROXY_BROWSE 448
#define IDS_PROXY_NOT_FOUND 456
#define IDS_UVSET_ACTIVATE 461
#define IDS_DOC_BINARIZED 1455

/* The proxy name dialog: its template, the name's combo box, the proxy id's edit and the
   Browse button. */
#define IDD_PROXY_NAME 197
#define IDC_PROXY_NAME 1251
#define IDC_PROXY_BROWSE 1263
#define IDC_PROXY_ID 1429
