// Graphics declarations: presentation spaces in the pixels of a window, origin at its
// lower-left corner, y upwards, drawing with the colours of the default colour table.
#pragma once

#include "pmwin.h"

// Default colour table indices
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

// GpiBox
#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3

#define GPI_ERROR 0
#define GPI_OK 1

typedef struct _FONTMETRICS {
    LONG lMaxAscender;    // pixels above the baseline
    LONG lMaxDescender;   // pixels below the baseline
    LONG lMaxBaselineExt; // line height
    LONG lAveCharWidth;
} FONTMETRICS;
typedef FONTMETRICS* PFONTMETRICS;

BOOL GpiSetColor(HPS hps, LONG color);
LONG GpiQueryColor(HPS hps);
BOOL GpiMove(HPS hps, PPOINTL point);
LONG GpiBox(HPS hps, LONG control, PPOINTL corner, LONG hround, LONG vround);
LONG GpiPolyLine(HPS hps, LONG count, PPOINTL points);
LONG GpiLine(HPS hps, PPOINTL point);
// Text in code page 850 with its baseline at the point; the current position moves to its end.
LONG GpiCharStringAt(HPS hps, PPOINTL point, LONG count, PCSZ text);
// Width in pixels of the text as GpiCharStringAt would draw it.
LONG GpiQueryTextWidth(HPS hps, LONG count, PCSZ text);
BOOL GpiQueryFontMetrics(HPS hps, LONG size, PFONTMETRICS metrics);
