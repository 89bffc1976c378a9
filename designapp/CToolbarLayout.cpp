/*
 * Arranges docked tool bars by arithmetic on their stored widths alone; no window is touched and
 * nothing is kept between calls. Fits judges an arrangement as it stands, and Flow makes a new
 * one, taking the bars in the order that ScreenOrder reads from their old rows and positions. Both
 * must be given the same available width for their answers to agree: what Flow returns then passes
 * Fits.
 */
#include "designapp/CToolbarLayout.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace brontal {

namespace {

// Indices of the bars in their order on screen.
std::vector<size_t> ScreenOrder(const std::vector<CToolbarLayout::SBar>& bars)
{
    std::vector<size_t> order(bars.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Indices are sorted, not the bars, so that Flow can still write each result to the bar's own
    // place in the list. The sort is stable: two bars with the same row and position keep the
    // order in which the caller gave them.
    std::stable_sort(order.begin(), order.end(), [&bars](size_t a, size_t b) {
        return bars[a].row != bars[b].row ? bars[a].row < bars[b].row : bars[a].position < bars[b].position;
    });
    return order;
}

} // namespace

// Adds up the count and width of the bars for each row number, then looks for a crowded row. Only
// row counts here, not position, so the bars may come in any order and the row numbers may have
// gaps. An empty list fits.
bool CToolbarLayout::Fits(const std::vector<SBar>& bars, int available)
{
    std::map<int, std::pair<int, int>> rows; // row: bars, width
    for (const SBar& bar : bars) {
        // A row met for the first time is created with both sums at zero.
        auto& [count, width] = rows[bar.row];
        ++count;
        width += bar.width;
    }
    // A lone bar is let through however wide it is, since moving it to another row would gain
    // nothing. With 500 available, one bar of 600 passes, while two bars of 300 in the same row
    // fail.
    for (const auto& [row, use] : rows)
        if (use.first > 1 && use.second > available)
            return false;
    return true;
}

// Fills rows greedily from the left: a bar goes into the current row or opens the next, and
// earlier rows are not tried again, which is what keeps the order. Old row numbers serve only for
// sorting, so gaps between them vanish and bars from different old rows can end up in one row.
std::vector<CToolbarLayout::SBar> CToolbarLayout::Flow(const std::vector<SBar>& bars, int available)
{
    std::vector<SBar> placed = bars;
    int row = 0;
    int position = 0;
    int used = 0;
    for (size_t index : ScreenOrder(bars)) {
        SBar& bar = placed[index];
        // The test on position keeps a bar that is too wide from leaving an empty row before it.
        // With 100 available, widths 60, 40 and 30 give row 0 with the first two, as exactly 100
        // still fits, and row 1 with the third at position 0.
        if (position > 0 && used + bar.width > available) {
            ++row;
            position = 0;
            used = 0;
        }
        bar.row = row;
        bar.position = position++;
        used += bar.width;
    }
    return placed;
}

} // namespace brontal
