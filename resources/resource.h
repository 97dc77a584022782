// Resource ids shared by the resource script and the code.
#pragma once

#define IDS_APP_TITLE 103
#define IDC_PELLUCOR 109
#define IDR_MAINMENU 109
#define IDI_PELLUCOR 107
#define IDI_SMALL 108
#define IDM_DRAWFPS 104
#define IDM_EXIT 105
