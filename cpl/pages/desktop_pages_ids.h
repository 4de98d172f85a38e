/* Resource ids of the virtual-desktop page (dialog 103), the hardware-acceleration page (dialog
   105), the cursor-colour dialog (dialog 104) and the generic OK dialog, with the fixed texts of
   their templates. Plain preprocessor definitions, so that the resource script includes this
   header as the pages' code does. */
#ifndef QVRXCPL_DESKTOP_PAGES_IDS_H
#define QVRXCPL_DESKTOP_PAGES_IDS_H

/* Dialog 103: 250 x 220 dialog units. */
#define IDD_VIRTUAL_DESKTOP_PAGE 103
#define IDC_VIRTUAL_PICTURE 1001      /* static: bitmap 107, light grey transparent */
#define IDC_VIRTUAL_TRACKBAR 1113
#define IDC_VIRTUAL_TEXT 1114         /* 578 and the resolution at the trackbar */
#define IDC_VIRTUAL_ENABLE 1115       /* auto check box, 577 "Virtual Desktop" */
#define IDC_VIRTUAL_LABEL 1116        /* static, 578 "Virtual Resolution :" */
#define IDC_VIRTUAL_SCREEN 1117       /* static: bitmap 201, red transparent; the preview */
#define IDC_VIRTUAL_DESK 1118         /* static: bitmap 199, opaque */
#define IDC_VIRTUAL_STAND 1119        /* static: bitmap 202, black transparent */
#define IDB_VIRTUAL_PICTURE 107
#define IDB_VIRTUAL_DESKTOP 199       /* the desktop: drawn opaque, and stretched in the preview */
#define IDB_VIRTUAL_SCREEN 201
#define IDB_VIRTUAL_STAND 202

/* Dialog 105: 250 x 220 dialog units; thirteen auto check boxes. */
#define IDD_ACCELERATION_PAGE 105
#define IDC_ACCELERATION_GROUP 1094   /* 576 "Hardware Acceleration" */
#define IDC_ACCELERATION_TEXT1 1095   /* 577 */
#define IDC_ACCELERATION_TEXT2 1096   /* 578 */
#define IDC_DISABLE_BLT_PORT 1082
#define IDC_DISABLE_CD_CD 1083
#define IDC_DISABLE_CM_CD 1084
#define IDC_DISABLE_CD_CM 1085
#define IDC_DISABLE_CD_1M 1086
#define IDC_DISABLE_1M_CD 1087
#define IDC_DISABLE_POLY_LINE 1088
#define IDC_DISABLE_SCAN_FILL 1089
#define IDC_DISABLE_SCAN_LINE 1090
#define IDC_DISABLE_INIT_SCAN_LINE 1091
#define IDC_DISABLE_BUILD_STRING 1092
#define IDC_DISABLE_WRITE_COMBINE 1123
#define IDC_DISABLE_BRIMLOW 1124

/* Dialog 104: caption "Cursor Color"; three scroll bars (ids 0, 1, 2) are made when it starts. */
#define IDD_CURSOR_COLOUR 104
#define IDC_CURSOR_PICTURE 1000       /* static: bitmap 106, light grey transparent */
#define IDB_CURSOR_PICTURE 106
#define QVRX_TEXT_CURSOR_CAPTION "Cursor Color"

/* The generic dialog: an OK button; OK and the close button end it with IDOK. */
#define IDD_GENERIC_OK 110
#define QVRX_TEXT_GENERIC_CAPTION "Quillon 95"
#define QVRX_TEXT_GENERIC_NOTE "Korvane Semiconductor"

#define QVRX_TEXT_VIRTUAL_CAPTION "Virtual Desktop"
#define QVRX_TEXT_ACCELERATION_CAPTION "Hardware Acceleration"

#endif
