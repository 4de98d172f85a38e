/* Resource ids of the monitor-control page (dialog 102). Plain preprocessor definitions, so that
   the resource script includes this header as the page's code does. */
#ifndef QVRXCPL_MONITOR_PAGE_IDS_H
#define QVRXCPL_MONITOR_PAGE_IDS_H

/* Dialog 102: 250 x 220 dialog units; the template's caption is replaced in the tab by the page
   title. */
#define IDD_MONITOR_PAGE 102
#define IDC_MONITOR_CENTRING_GROUP 1067  /* 540 "Screen Centering" */
#define IDC_MONITOR_PAD 1227             /* owner-drawn push button, 80 x 80 units (pad_ids.h) */
#define IDC_MONITOR_RATE_GROUP 1068      /* 541 "Refresh Rate Override" */
#define IDC_MONITOR_RESOLUTION 1019      /* static: "%s %d x %d" with 608 */
#define IDC_MONITOR_RATES 1011           /* drop-down list, unsorted */
#define IDC_MONITOR_OVERRIDE 1111        /* auto check box, 597 */
#define IDC_MONITOR_HELP 1004            /* push button, 659 "&Help" */

#define QVRX_TEXT_MONITOR_CAPTION "Refresh Rates/Centering"

#endif
