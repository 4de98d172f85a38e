/* Resource ids of the card-information page (dialog 101) and of its performance dialog (dialog
   265): dialogs, controls, bitmaps, and the fixed texts of the templates. Plain preprocessor
   definitions, so that the resource script includes this header as the page's code does. */
#ifndef QVRXCPL_CARD_PAGE_IDS_H
#define QVRXCPL_CARD_PAGE_IDS_H

/* Dialog 101: 250 x 220 dialog units, no caption. Labels take their texts from the string table
   when the page starts; values are filled on every paint. */
#define IDD_CARD_PAGE 101
#define IDC_CARD_DRIVER_GROUP 1057          /* 515 "Driver Information" */
#define IDC_CARD_DRIVER_VERSION_LABEL 1053  /* 516 */
#define IDC_CARD_DRIVER_VERSION 1010
#define IDC_CARD_COLORS_LABEL 1054          /* 517 */
#define IDC_CARD_COLORS 1003
#define IDC_CARD_RESOLUTION_LABEL 1019      /* 520 */
#define IDC_CARD_RESOLUTION 1004
#define IDC_CARD_EXTENSION_VERSION_LABEL 1056 /* 518 */
#define IDC_CARD_EXTENSION_VERSION 1009
#define IDC_CARD_LIBRARY_VERSION_LABEL 1252 /* 24 */
#define IDC_CARD_LIBRARY_VERSION 1253
#define IDC_CARD_REFRESH_LABEL 1066         /* 532 */
#define IDC_CARD_REFRESH 1022
#define IDC_CARD_TITLE_GROUP 1023           /* the card title, set by the fill */
#define IDC_CARD_MEMORY_LABEL 1058          /* 525 */
#define IDC_CARD_MEMORY 1016
#define IDC_CARD_BIOS_LABEL 1059            /* 526 */
#define IDC_CARD_BIOS 1017
#define IDC_CARD_MANUFACTURER_LABEL 1060    /* 527 */
#define IDC_CARD_MANUFACTURER 1018
#define IDC_CARD_FEATURES_GROUP 1061        /* 539 "Korvane Features" */
#define IDC_CARD_GAMMA_LABEL 1062           /* 528 */
#define IDC_CARD_GAMMA 1006
#define IDC_CARD_CHROMA_LABEL 1067          /* 562 */
#define IDC_CARD_CHROMA 1020
#define IDC_CARD_TV_GROUP 1126              /* 614 "Korvane TV Features" */
#define IDC_CARD_TV_MONITOR_LABEL 1128      /* 672 */
#define IDC_CARD_TV_MONITOR 1132
#define IDC_CARD_TV_STATE_LABEL 1130        /* 671 */
#define IDC_CARD_TV_STATE 1133
#define IDC_CARD_PICTURE 1001               /* static, 32 x 32 units: bitmap 263 */
#define IDC_CARD_PERFORMANCE 1254           /* push button */
#define IDC_CARD_HELP 1221                  /* push button, 659 "&Help" */
#define IDB_CARD_PICTURE 263                /* light grey 0xC0C0C0 transparent */

#define QVRX_TEXT_PERFORMANCE_BUTTON "Performance"

/* Dialog 265: caption "Performance", 252 x 127 dialog units. */
#define IDD_PERFORMANCE 265
#define IDC_PERFORMANCE_OK 1                /* IDOK */
#define IDC_PERFORMANCE_CANCEL 2            /* IDCANCEL */
#define IDC_PERFORMANCE_DEFAULT 1264
#define IDC_PERFORMANCE_NOTE 1265           /* static text */
#define IDC_PERFORMANCE_PICTURE 1275        /* static: bitmap 267 */
#define IDC_PERFORMANCE_PCI_RETRIES 1260    /* auto check box: "EnableFIFOWaits" */
#define IDC_PERFORMANCE_3D_AT_60 1256       /* auto check box: "FullScreen3DOverride" */
#define IDB_PERFORMANCE_PICTURE 267         /* light grey 0xC0C0C0 transparent */

#define QVRX_TEXT_PERFORMANCE_CAPTION "Performance"
#define QVRX_TEXT_PERFORMANCE_NOTE "These settings here are for experienced users. Altering these settings may lower performance.  Only change these settings if you experience problems."
#define QVRX_TEXT_PCI_RETRIES "Allow PCI Retries."
#define QVRX_TEXT_PCI_RETRIES_NOTE "(May fix sound problems when playing video clips)"
#define QVRX_TEXT_3D_AT_60 "Force all fullscreen 3D modes to 60hz."
#define QVRX_TEXT_3D_AT_60_NOTE "(Can increase framerate and game performance)"

#endif
