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

/* The settings files from the window: its two menu items and their file
 * dialogs, the yes/no box's buttons, and what the window says of a file
 * and of what the camera took from it. */
#define IDS_SAVE_SETTINGS 500
#define IDS_LOAD_SETTINGS 501
#define IDS_SAVE_SETTINGS_TITLE 502
#define IDS_LOAD_SETTINGS_TITLE 503
#define IDS_SETTINGS_FILES 504
#define IDS_ALL_FILES 505
#define IDS_YES 506
#define IDS_NO 507
#define IDS_SETTINGS_NOT_SAVED 508
#define IDS_FILE_LEFT_AS_IT_WAS 509
#define IDS_FILE_NOT_LOADED 510
#define IDS_OTHER_CAMERA_TYPE 511
#define IDS_LOAD_DONE 512
#define IDS_LOAD_ADJUSTED 513
#define IDS_LOAD_INCOMPLETE 514
#define IDS_SETTING_APPLIED 515
#define IDS_SETTING_CLAMPED 516
#define IDS_SETTING_REFUSED 517
#define IDS_SETTING_UNKNOWN 518
#define IDS_SETTING_NOT_SENT 519
#define IDS_EXPOSURE_NOT_SENT 520
#define IDS_CAMERA_SHOWN 521
#define IDS_READ_BACK_FAILED 522
#define IDS_RATE_INDEX 523
/* What stands in a reason's {where} and {modes}. */
#define IDS_WHERE_FILE 530
#define IDS_WHERE_SECTION 531
#define IDS_MODE_CHOICES 532
/* The reasons, each at its base plus its code (1 and up) in the control's
 * lists: why a file is refused, why its text is no JSON, why the settings
 * were not saved, why the file was not written. */
#define IDS_SETTINGS_PROBLEM 540
#define IDS_JSON_PROBLEM 560
#define IDS_SAVE_PROBLEM 580
#define IDS_FILE_PROBLEM 590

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

/* The About item's command in the system menu, and the settings files'
 * (system commands of the window's own keep the low four bits clear). */
#define IDM_ABOUTBOX 0x0010
#define IDM_SAVE_SETTINGS 0x0020
#define IDM_LOAD_SETTINGS 0x0030

#endif
