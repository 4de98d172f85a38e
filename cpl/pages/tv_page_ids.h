/* Resource ids of the TV-output page (dialog 204) and of its sharpness (209), fine-tuning (210)
   and contrast (211) dialogs. Plain preprocessor definitions, so that the resource script
   includes this header as the page's code does. */
#ifndef QVRXCPL_TV_PAGE_IDS_H
#define QVRXCPL_TV_PAGE_IDS_H

/* Dialog 204: 250 x 220 dialog units, template caption "TV OUT". */
#define IDD_TV_PAGE 204
#define IDC_TV_CENTRING_GROUP 1178       /* 645 "TV Centering" */
#define IDC_TV_PAD 1219                  /* owner-drawn push button, 80 x 80 units (pad_ids.h) */
#define IDC_TV_ENABLE_GROUP 1171         /* 647 "TV Enable" */
#define IDC_TV_ON 1172                   /* auto radio button, 9 "On" */
#define IDC_TV_OFF 1173                  /* auto radio button, 10 "Off" */
#define IDC_TV_TUNING_GROUP 1152         /* 637 "Display Tuning" */
#define IDC_TV_SHARPNESS 1154            /* push button, 642 "&Sharpness" */
#define IDC_TV_FINE_TUNING 1156          /* push button, 643 "&Fine Tuning" */
#define IDC_TV_CONTRAST 1155             /* push button, 644 "&Contrast" */
#define IDC_TV_SETUP_GROUP 1137          /* 626 "TV Setup" */
#define IDC_TV_STANDARD_LABEL 1222       /* 627 */
#define IDC_TV_STANDARD 1223             /* 665 "PAL.", 666 "NTSC." or 618 "Not present." */
#define IDC_TV_OUTPUT_LABEL 1224         /* 633 */
#define IDC_TV_OUTPUT 1225               /* 662 "Composite.", 663 "S-Video." or 618 */
#define IDC_TV_MODE_LABEL 1177           /* 646 */
#define IDC_TV_MODE 1176                 /* the mode text */
#define IDC_TV_HELP 1004                 /* push button, 659 "&Help" */

#define QVRX_TEXT_TV_CAPTION "TV OUT"

/* The three adjustment dialogs: 200 x 138 dialog units; each has the static text below, a
   picture (pure red 0x0000FF transparent), OK, Cancel (1004) and Default. */
#define QVRX_TEXT_TV_OBSERVE "Please observe your TV while making adjustments."
#define IDC_TV_DIALOG_CANCEL 1004        /* 669 "&Cancel" */

/* Dialog 209: caption 653 "Sharpness ". */
#define IDD_TV_SHARPNESS 209
#define IDC_SHARPNESS_PICTURE 1215       /* bitmap 225 */
#define IDC_SHARPNESS_EDGE_GROUP 1185    /* 670 "Edge Sharpness Boost" */
#define IDC_SHARPNESS_LOW 1189           /* auto radio button, 650 "Low" */
#define IDC_SHARPNESS_HIGH 1190          /* auto radio button, 651 "High" */
#define IDC_SHARPNESS_TEXT_GROUP 1186    /* 654 "Enhanced Text" */
#define IDC_SHARPNESS_TEXT_ON 1191       /* auto radio button, 9 "On" */
#define IDC_SHARPNESS_TEXT_OFF 1192      /* auto radio button, 10 "Off" */
#define IDC_SHARPNESS_OK 1180            /* 668 "&OK" */
#define IDC_SHARPNESS_DEFAULT 1248       /* 675 "&Default" */
#define IDB_SHARPNESS_PICTURE 225

/* Dialog 210: caption 655 "Fine Tuning"; a trackbar between the labels "Low" and "High". */
#define IDD_TV_FINE_TUNING 210
#define IDC_FINE_TUNING_PICTURE 1214     /* bitmap 224 */
#define IDC_FINE_TUNING_TRACKBAR 1206
#define IDC_FINE_TUNING_OK 1181          /* 668 "&OK" */
#define IDC_FINE_TUNING_DEFAULT 1249     /* 675 "&Default" */
#define IDB_FINE_TUNING_PICTURE 224

/* Dialog 211: caption 547 "Contrast"; a trackbar between the labels "Low" and "High". */
#define IDD_TV_CONTRAST 211
#define IDC_CONTRAST_PICTURE 1213        /* bitmap 223 */
#define IDC_CONTRAST_TRACKBAR 1245
#define IDC_CONTRAST_OK 1182             /* 668 "&OK" */
#define IDC_CONTRAST_DEFAULT 1250        /* 675 "&Default" */
#define IDB_CONTRAST_PICTURE 223

#define QVRX_TEXT_TRACKBAR_LOW "Low"
#define QVRX_TEXT_TRACKBAR_HIGH "High"

#endif
