// The drawing sheets of a template construction set: the four sheet layers
// (frame, border, cut-and-bend marks, title block), the placement of the
// templates on sheets, and the helpers that the layout, the drawing and the
// IGES output share. All lengths are millimetres on the paper.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

#include <vector>

// Layout failures: message ids.
enum ELayoutError : UINT {
    IDS_LAYOUT_MID_SECTION_TOO_SMALL = 13040,
    IDS_LAYOUT_MID_SECTION_TOO_LARGE = 13041,
    IDS_LAYOUT_MID_SECTION_HITS_TITLE = 13042,
    IDS_LAYOUT_SECTION_TOO_SMALL = 13043,
    IDS_LAYOUT_SECTION_TOO_LARGE = 13044,
    IDS_LAYOUT_SECTION_HITS_TITLE = 13045,
};

// Templates smaller than this (mm, either side) cannot be laid out.
inline constexpr double LAYOUT_MIN_TEMPLATE_SIZE = 5.0;
// Sets from this index on have no switch of their own: always laid out.
inline constexpr int LAYOUT_SWITCHED_SETS = 5;

// Zone counts of the frame: 4 for an extent up to 210, 6 up to 297, 8 up to
// 594, 12 up to 840, 16 above.
int ZoneCount(double extent);

// The x positions of the vertical folds of the cut-and-bend layer for the
// inflated frame from xmin to xmax.
std::vector<double> VerticalFolds(double xmin, double xmax);

// The group of a template kind in the IGES view numbering: 1-3 -> 3, 4 -> 4,
// 5-8 -> 1, 10-12 -> 5, 15-16 -> 6, 17-22 -> 7, 0, 13, 14 -> 2, any other 0.
int TemplateKindGroup(int kind);

// The label of the title block for a language: the German id's text in
// German (0) and English (1, and any language but 2 and 3) from the
// program's own table, French and Chinese from the language pack at the id
// plus two and three; the id 12010 is read from the pack in every
// language.
CString TitleBlockLabel(UINT germanId, int language);
