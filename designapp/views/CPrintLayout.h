// The printed page of the main view, window-free: the sheet mapping chosen
// by the sheet size, the page rectangle inside margins measured from the
// physical paper edge, the header title, and the program-wide printing and
// sheet state.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

class CDC;

namespace brontal {

// 1 while a main view prints (from begin to end of the job).
extern int g_ViewPrinting;
// The sheet mapping mode and scale are the template drawing's
// g_SheetMapMode and g_SheetUnitsPerMm (rolldesign/templates/CSchablone.h).

struct SSheetMapping {
    int mapMode;
    double unitsPerMm;
};

// Sizes below which a sheet still fits 32768 units of the finer mode.
inline constexpr double kSheetHiMetricLimitMm = 327.68;
inline constexpr double kSheetHiEnglishLimitMm = 832.3072;

// The mapping for a sheet whose larger side is d millimetres.
SSheetMapping ChooseSheetMapping(double d);

// What the printer reports about the page (device pixels unless said).
struct SPrintPage {
    int offsetX = 0;        // printing offset: printable area from the paper edge
    int offsetY = 0;
    int physicalWidth = 0;  // the whole paper
    int physicalHeight = 0;
    int sizeMmX = 0;        // HORZSIZE, VERTSIZE
    int sizeMmY = 0;
    int resX = 0;           // HORZRES, VERTRES
    int resY = 0;
    int width = 0;          // the framework's drawing rectangle
    int height = 0;
};

// The page line of the printed text tables: a format with the page number.
inline constexpr UINT IDS_PRINT_PAGE_LINE = 12366;

// Margins in millimetres from the paper edge.
inline constexpr int kMarginLongMm = 25;  // left in portrait, top in landscape
inline constexpr int kMarginShortMm = 20; // top in portrait, left in landscape
inline constexpr int kMarginEndMm = 15;   // right and bottom

// The page rectangle in device coordinates; sheets (mode 16010) take the
// whole physical page.
RECT PrintPageRect(const SPrintPage& page, bool wholePaper);

// The header's title: the file name (12020 without a path) and, outside
// the text tables, " - " and the view's title.
CString PrintHeaderTitle(const CString& documentPath, const CString& viewTitle, bool textTables);

} // namespace brontal
