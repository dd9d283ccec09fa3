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
