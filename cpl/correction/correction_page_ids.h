/* Resource ids of the desktop-gamma page (dialog 175) and the video-chroma page (dialog 180),
   one layout for both, and the fixed texts of their templates. Plain preprocessor definitions,
   so that the resource script includes this header as the pages' code does. The curve editor is
   painted by the page in a box of 129 x 129 pixels at (85, 148) (gamma) or (85, 198) (chroma)
   with small fonts, (145, 198) or (145, 248) with large ones: the templates leave it free. */
#ifndef QVRXCPL_CORRECTION_PAGE_IDS_H
#define QVRXCPL_CORRECTION_PAGE_IDS_H

#define IDD_GAMMA_PAGE 175
#define IDD_CHROMA_PAGE 180
#define IDC_CORRECTION_GROUP 1075      /* group box: 534 or 563, the page's title */
#define IDC_CORRECTION_ON 1076         /* auto radio button, 9 "On" */
#define IDC_CORRECTION_OFF 1077        /* auto radio button, 10 "Off" */
#define IDC_LEVEL_BRIGHTNESS 1048      /* auto radio button */
#define IDC_LEVEL_CONTRAST 1049        /* auto radio button */
#define IDC_CURVE_ON 1078              /* auto radio button */
#define IDC_CURVE_OFF 1079             /* auto radio button */
#define IDC_CHANNEL 1011               /* drop-down list: Red, Green, Blue, RGB */
#define IDC_LEVEL_SCROLL 1026          /* horizontal scroll bar, -64 to 64 */
#define IDC_LEVEL_EDIT 1039            /* edit: the level of the channel */
#define IDC_LEVEL_ZERO 1004            /* push button: the level to 0 */
#define IDC_CURVE_RESET 1006           /* push button: the neutral line */
#define IDC_CURVE_UNDO 1007            /* push button */
#define IDC_CURVE_REDO 1097            /* push button */
#define IDC_PROBE 1008                 /* push button, gamma page only */
#define IDC_PROBE_PROMPT 1050          /* static: 561 while the probe runs */
#define IDC_PROBE_X 1044
#define IDC_PROBE_Y 1045
#define IDC_PROBE_RED 1041
#define IDC_PROBE_GREEN 1042
#define IDC_PROBE_BLUE 1043

#define QVRX_TEXT_GAMMA_CAPTION "Desktop Gamma"
#define QVRX_TEXT_CHROMA_CAPTION "Video Chroma"
#define QVRX_TEXT_LEVEL_MODE "Adjust"
#define QVRX_TEXT_BRIGHTNESS "Brightness"
#define QVRX_TEXT_CONTRAST "Contrast"
#define QVRX_TEXT_CURVE "Curve"
#define QVRX_TEXT_CHANNEL "Channel"
#define QVRX_TEXT_LEVEL "Level"
#define QVRX_TEXT_ZERO "Zero"
#define QVRX_TEXT_RESET "Reset"
#define QVRX_TEXT_UNDO "Undo"
#define QVRX_TEXT_REDO "Redo"
#define QVRX_TEXT_PROBE "Probe"
#define QVRX_TEXT_PROBE_X "X"
#define QVRX_TEXT_PROBE_Y "Y"
#define QVRX_TEXT_PROBE_RGB "R G B"

#endif
