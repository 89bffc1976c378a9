/*
 * First-fit placement of intervals into a fixed number of rows, plus a mapping from a row number
 * to a signed offset around the line.
 */
#include "geometry/display/LabelRows.h"

#include <algorithm>
#include <utility>

std::vector<int> AssignLabelRows(const std::vector<SLabelSpan>& spans, int rows, int gap)
{
    std::vector<int> result(spans.size(), -1);
    if (rows <= 0)
        return result;
    // The intervals placed in each row so far.
    std::vector<std::vector<std::pair<int, int>>> placed(static_cast<size_t>(rows));
    for (size_t i = 0; i < spans.size(); ++i) {
        const int lo = std::min(spans[i].left, spans[i].right);
        const int hi = std::max(spans[i].left, spans[i].right);
        for (int r = 0; r < rows; ++r) {
            auto& row = placed[static_cast<size_t>(r)];
            const bool clear = std::none_of(row.begin(), row.end(), [&](const std::pair<int, int>& p) {
                // Strict comparisons let spans exactly gap apart share a row: with gap 2 and (0,
                // 10) placed, (12, 20) is clear because 12 < 12 fails.
                return lo < p.second + gap && p.first < hi + gap;
            });
            if (clear) {
                row.emplace_back(lo, hi);
                result[i] = r;
                break;
            }
        }
    }
    return result;
}

int AlternatingRowOffset(int row)
{
    if (row <= 0)
        return 0;
    // Rows 1 and 2 give k = 1, rows 3 and 4 give k = 2.
    const int k = (row + 1) / 2;
    return row % 2 == 1 ? -k : k;
}
