// Placement of short texts along a line so that they do not overlap: each
// text takes the first row in which it keeps clear of the texts already
// placed there. Used for the shape labels and position numbers of the
// product drawings, which stand at the position ends and pile on each
// other where positions are short.
#pragma once

#include <vector>

// The horizontal extent of one text, in the units of the drawing (left may
// be greater than right on a mirrored mapping).
struct SLabelSpan {
    int left = 0;
    int right = 0;
};

// The row of each span (0 the first choice, up to rows - 1), in the order
// given; -1 for a span that meets a placed one in every row. Spans that
// only touch do not overlap; gap is kept clear between neighbours.
std::vector<int> AssignLabelRows(const std::vector<SLabelSpan>& spans, int rows, int gap);

// The offset of a row from the line in text heights when rows are used on
// both sides of it: 0, -1, +1, -2, +2, ...
int AlternatingRowOffset(int row);
