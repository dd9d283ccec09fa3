/* Resource and control ids. Plain macros: the Windows resource compiler
 * reads this file too. */
#ifndef ZELCAM_RES_RESOURCE_IDS_H
#define ZELCAM_RES_RESOURCE_IDS_H

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_CONTROL_WINDOW 102
#define IDR_MAINFRAME 128
#define IDI_NOT_CONNECTED 130
#define IDI_CONNECTED 131

#define IDS_ENTER_WHOLE_NUMBER 200
#define IDS_GAIN_TIP 201
#define IDS_EXPOSURE_TIP 202
/* Accessible names of controls that show no text of their own, or the
 * same text as another. */
#define IDS_APPLY_EXPOSURE_NAME 203
#define IDS_APPLY_GAIN_NAME 204
#define IDS_CONNECTED_NAME 205
#define IDS_NOT_CONNECTED_NAME 206
/* Between a group's title and a control's own text in a name. */
#define IDS_GROUP_SEPARATOR 207
/* The acknowledge button of the About box and of every message box. */
#define IDS_OK 208

/* The texts of the dialog templates. */
#define IDS_PANEL_CAPTION 300
#define IDS_SETTINGS_GROUP 301
#define IDS_PORT_GROUP 302
#define IDS_STATUS_GROUP 303
#define IDS_EXPOSURE_GROUP 304
#define IDS_APPLY 305
#define IDS_FRAME_RATE_GROUP 306
#define IDS_WORK_MODE_GROUP 307
#define IDS_MODE_CONTINUOUS 308
#define IDS_MODE_EDGE_TRIGGER 309
#define IDS_GAIN_GROUP 310
#define IDS_CLOSE_CAMERA 311
#define IDS_STORE 312
#define IDS_FACTORY 313
#define IDS_ABOUT_CAPTION 320
#define IDS_ABOUT_VERSION 321
#define IDS_ABOUT_COPYRIGHT 322

/* What the camera control says: the status line without a camera, its
 * message boxes, and the driver-error box around what failed. */
#define IDS_NOT_CONNECTED 400
#define IDS_GAIN_OUT_OF_RANGE 401
#define IDS_RECORD_UNAVAILABLE 402
#define IDS_SET_WORK_MODE_FAILED 403
#define IDS_SET_EXPOSURE_FAILED 404
#define IDS_SET_FRAME_RATE_FAILED 405
#define IDS_SET_GAIN_FAILED 406
#define IDS_RESTORE_FACTORY_FAILED 407
#define IDS_READ_EXPOSURE_RANGE_FAILED 408
#define IDS_DRIVER_ERROR 409

#define IDC_PORT 1000
#define IDC_EXPOSURE 1001
#define IDC_APPLY_EXPOSURE 1002
#define IDC_FRAME_RATE 1003
#define IDC_MODE_CONTINUOUS 1004
#define IDC_MODE_EDGE_TRIGGER 1005
#define IDC_GAIN 1006
#define IDC_APPLY_GAIN 1007
#define IDC_STATUS_ICON 1010
#define IDC_CLOSE_CAMERA 1011
#define IDC_STORE 1012
#define IDC_FACTORY 1013
#define IDC_STATUS_TEXT 1014

/* The dialogs' list items, as a resource of this type beside each dialog:
 * per item the control id, this add-string message, the text's length with
 * its terminator (32 bits) and the text; a zero id ends them. */
#define RT_LIST_DATA 240
#define LIST_DATA_ADD_STRING 0x0403

/* The About item's command in the system menu. */
#define IDM_ABOUTBOX 0x0010

#endif
