// Texts that more than one window of the design program shows: each number
// is named here once.
#pragma once

#include "platform/Types.h"

namespace brontal {

enum : UINT {
    IDS_UNTITLED = 12020, // "(untitled)": a new mass curve, a design never saved
    IDS_HEAD_FROM = 12245, // column headings of the mass curve editor and the surface marks
    IDS_HEAD_TO = 12246,
    IDS_HEAD_AREA = 12332, // "Area": an input of the finished product, a column of the curve editor
};

} // namespace brontal
