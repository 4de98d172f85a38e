/* The centring pad's pictures, 125 x 125 pixels, pure red 0x0000FF transparent: idle, then
   pressed at the top, bottom, left, right and centre. The monitor page and the TV page draw them
   on their pads. Plain preprocessor definitions, for the resource script too. */
#ifndef QVRXCPL_PAD_IDS_H
#define QVRXCPL_PAD_IDS_H

#define IDB_PAD_IDLE 238
#define IDB_PAD_TOP 239
#define IDB_PAD_BOTTOM 240
#define IDB_PAD_LEFT 241
#define IDB_PAD_RIGHT 242
#define IDB_PAD_CENTRE 243

#endif
