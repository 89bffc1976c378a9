/*
 * Keeps the cells row by row in one flat vector beside separate vectors of column widths and row
 * heights, and measures and draws them through a device context passed by the caller. Sizes start
 * at 0, so a caller sets them or fits them to the texts before drawing; the fitting calls write
 * the same vectors from which the drawing pass derives each cell's position. Fonts are borrowed
 * pointers, and a measuring or drawing pass puts the previously selected font back when it ends. A
 * free function breaks a text into lines by the same kind of measurement.
 */
#include "geometry/display/StringGrid.h"

#include <algorithm>

#include "geometry/core/CommonHelpers.h"
#include "platform/CDC.h"
#include "platform/Exceptions.h"

// The vectors are sized from the clamped members, which works because the header declares m_Rows
// and m_Columns ahead of them and members are initialised in declaration order.
StringGrid::StringGrid(int rows, int columns)
    : m_Rows(std::max(rows, 0)),
      m_Columns(std::max(columns, 0)),
      m_ColumnWidths(size_t(m_Columns), 0),
      m_RowHeights(size_t(m_Rows), 0),
      m_Cells(size_t(m_Rows) * size_t(m_Columns))
{
}

// Row-major position: row 2, column 1 of a grid with 4 columns is 2 * 4 + 1 = 9. Both indices are
// checked because column 4 of row 0 would otherwise land on the first cell of row 1.
size_t StringGrid::Index(int row, int column) const
{
    if (row < 0 || row >= m_Rows || column < 0 || column >= m_Columns)
        AfxThrowInvalidArgException();
    return size_t(row) * size_t(m_Columns) + size_t(column);
}

StringGrid::Cell& StringGrid::GetCell(int row, int column)
{
    return m_Cells[Index(row, column)];
}

const StringGrid::Cell& StringGrid::GetCell(int row, int column) const
{
    return m_Cells[Index(row, column)];
}

// Overwrites fonts given to single cells, so those have to be set after this call. The pointer is
// kept, and the font must live as long as the grid measures or draws with it.
void StringGrid::SetFont(CFont* font)
{
    m_pFont = font;
    for (Cell& cell : m_Cells)
        cell.m_pFont = font;
}

// The code is stored unchecked; DrawCell decides what an unknown one does.
void StringGrid::SetColumnAttribute(int column, BYTE code)
{
    for (int r = 0; r < m_Rows; ++r)
        GetCell(r, column).m_HAlign = code;
}

namespace {

// Vector is deduced as const or non-const, so the setters get a writable reference and the const
// getters a read-only one from the same range check.
template <class Vector>
auto& At(Vector& v, int i)
{
    if (i < 0 || size_t(i) >= v.size())
        AfxThrowInvalidArgException();
    return v[size_t(i)];
}

} // namespace

void StringGrid::SetColumnWidth(int i, int w)
{
    At(m_ColumnWidths, i) = w;
}

void StringGrid::SetRowHeight(int i, int h)
{
    At(m_RowHeights, i) = h;
}

void StringGrid::SetAllColumnWidths(int w)
{
    std::fill(m_ColumnWidths.begin(), m_ColumnWidths.end(), w);
}

void StringGrid::SetAllRowHeights(int h)
{
    std::fill(m_RowHeights.begin(), m_RowHeights.end(), h);
}

int StringGrid::GetColumnWidth(int i) const
{
    return At(m_ColumnWidths, i);
}

int StringGrid::GetRowHeight(int i) const
{
    return At(m_RowHeights, i);
}

// The increment is rounded, not the resulting width: 50 with f = 0.1 adds 5 and gives 55. Repeated
// calls compound, since each starts from the width the last one left.
int StringGrid::WidenColumn(int i, double f)
{
    int& w = At(m_ColumnWidths, i);
    const int add = RoundToInt(w * f);
    w += add;
    return add;
}

void StringGrid::WidenAllColumns(double f)
{
    for (int i = 0; i < m_Columns; ++i)
        WidenColumn(i, f);
}

int StringGrid::WidenRow(int i, double f)
{
    int& h = At(m_RowHeights, i);
    const int add = RoundToInt(h * f);
    h += add;
    return add;
}

void StringGrid::WidenAllRows(double f)
{
    for (int i = 0; i < m_Rows; ++i)
        WidenRow(i, f);
}

// GetTotalWidth and GetTotalHeight return what this call stored last, so it has to run again after
// a width or height changes.
CSize StringGrid::GetTotalSize()
{
    m_TotalWidth = 0;
    for (int w : m_ColumnWidths)
        m_TotalWidth += w;
    m_TotalHeight = 0;
    for (int h : m_RowHeights)
        m_TotalHeight += h;
    return CSize(m_TotalWidth, m_TotalHeight);
}

// Measures only and puts nothing on the device. The column limits are clamped here, the row limits
// in FitColumnWidth.
void StringGrid::DrawColumns(CDC* dc, const CRect& range)
{
    const int first = std::max<int>(range.left, 0);
    const int end = std::min<int>(range.right, m_Columns);
    for (int c = first; c < end; ++c)
        FitColumnWidth(dc, c, range.top, range.bottom);
}

void StringGrid::DrawRows(CDC* dc, const CRect& range)
{
    const int first = std::max<int>(range.top, 0);
    const int end = std::min<int>(range.bottom, m_Rows);
    for (int r = first; r < end; ++r)
        FitRowHeight(dc, r, range.left, range.right);
}

namespace {

// Selects the fonts of one measuring or drawing pass and puts the font that
// was selected before back at its end. A null font selects nothing.
class FontSwitch {
public:
    explicit FontSwitch(CDC* dc) : m_dc(dc) {}
    ~FontSwitch()
    {
        // m_old is null when the first selection returned no previous font, and then there is
        // nothing to put back.
        if (m_changed && m_old)
            m_dc->SelectObject(m_old);
    }
    void Select(CFont* font)
    {
        if (!font)
            return;
        CFont* previous = m_dc->SelectObject(font);
        // Only the first selection finds the caller's font; later ones replace fonts this pass
        // selected itself.
        if (!m_changed) {
            m_old = previous;
            m_changed = true;
        }
    }

private:
    CDC* m_dc;
    CFont* m_old = nullptr;
    bool m_changed = false;
};

} // namespace

void StringGrid::FitColumnWidth(CDC* dc, int column, int firstRow, int endRow)
{
    if (!dc || column < 0 || column >= m_Columns)
        return;
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, m_Rows);
    FontSwitch fonts(dc);
    fonts.Select(m_pFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    // Taken before any cell font is selected, so the padding depends on the grid font alone.
    // DrawCell uses half of it as the margin of left- and right-aligned texts.
    const int average = tm.tmAveCharWidth;
    int widest = 0;
    for (int r = firstRow; r < endRow; ++r) {
        const Cell& cell = GetCell(r, column);
        fonts.Select(cell.m_pFont);
        widest = std::max<int>(widest, dc->GetTextExtent(cell.m_Text).cx);
    }
    // An empty row range also ends with widest at 0 and keeps the width.
    if (widest > 0)
        m_ColumnWidths[size_t(column)] = widest + average;
}

void StringGrid::FitRowHeight(CDC* dc, int row, int firstColumn, int endColumn)
{
    if (!dc || row < 0 || row >= m_Rows)
        return;
    firstColumn = std::max(firstColumn, 0);
    endColumn = std::min(endColumn, m_Columns);
    FontSwitch fonts(dc);
    fonts.Select(m_pFont);
    int tallest = 0;
    for (int c = firstColumn; c < endColumn; ++c) {
        const Cell& cell = GetCell(row, c);
        fonts.Select(cell.m_pFont);
        tallest = std::max<int>(tallest, dc->GetTextExtent(cell.m_Text).cy);
    }
    if (tallest > 0)
        m_RowHeights[size_t(row)] = tallest;
}

void StringGrid::DrawCell(CDC* dc, int x, int y)
{
    if (!dc)
        return;
    FontSwitch fonts(dc);
    fonts.Select(m_pFont);
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT);
    UINT align = TA_LEFT;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int average = tm.tmAveCharWidth;
    // The metrics just read belong to this font; they are read again only when a cell brings a
    // different one.
    CFont* lastFont = m_pFont;

    // Position and alignment of the cell drawn last; a cell with a code
    // outside the known ones keeps them (the first cell falls back to the
    // new-cell codes, bottom and left).
    int tx = 0;
    int ty = 0;
    bool first = true;
    int top = y;
    for (int r = 0; r < m_Rows; ++r) {
        const int height = m_RowHeights[size_t(r)];
        int left = x;
        for (int c = 0; c < m_Columns; ++c) {
            const int width = m_ColumnWidths[size_t(c)];
            // The loop limits already keep both indices inside the grid, so the checked access is
            // not needed.
            const Cell& cell = m_Cells[size_t(r) * size_t(m_Columns) + size_t(c)];
            if (!cell.m_Text.IsEmpty()) {
                if (cell.m_pFont != lastFont) {
                    fonts.Select(cell.m_pFont);
                    lastFont = cell.m_pFont;
                    dc->GetTextMetrics(&tm);
                }
                BYTE vAlign = cell.m_VAlign;
                BYTE hAlign = cell.m_HAlign;
                if (first) {
                    if (vAlign < AlignTop || vAlign > AlignBottom)
                        vAlign = AlignBottom;
                    if (hAlign > AlignRight)
                        hAlign = AlignLeft;
                    first = false;
                }
                switch (vAlign) {
                case AlignTop: ty = top; break;
                // The text is anchored at its top edge, so half the spare height goes above it:
                // height 30 and tmHeight 20 give top + 5.
                case AlignMiddle: ty = top + (height - tm.tmHeight) / 2; break;
                case AlignBottom: ty = top + height - tm.tmHeight; break;
                default: break;
                }
                UINT want = align;
                switch (hAlign) {
                case AlignLeft: tx = left + average / 2; want = TA_LEFT; break;
                case AlignCenter: tx = left + width / 2; want = TA_CENTER; break;
                case AlignRight: tx = left + width - average / 2; want = TA_RIGHT; break;
                default: break;
                }
                if (want != align) {
                    dc->SetTextAlign(want);
                    align = want;
                }
                dc->TextOut(tx, ty, cell.m_Text);
            }
            // Empty cells advance the position too, which keeps later columns in place.
            left += width;
        }
        top += height;
    }
    dc->SetTextAlign(oldAlign);
}

std::vector<CString> BreakTextIntoLines(CDC* dc, const CString& text, int width)
{
    std::vector<CString> lines;
    std::string line;
    int start = 0;
    // Tokenize skips runs of blanks and reports the end through a negative start, so the loop
    // tests start and not the word.
    for (CString word = text.Tokenize(" ", start); start >= 0; word = text.Tokenize(" ", start)) {
        const std::string candidate = line.empty() ? std::string(word.GetString()) : line + ' ' + word.GetString();
        // An empty line takes its word unmeasured, which is how a word that is too wide gets a
        // line of its own. At 10 units a character and width 50, "aa bb cc" gives "aa bb" (exactly
        // 50 still fits) and "cc".
        if (!line.empty() && dc->GetTextExtent(CString(candidate.c_str())).cx > width) {
            lines.emplace_back(line.c_str());
            line = word.GetString();
        } else {
            line = candidate;
        }
    }
    // A blank text yields one empty line, so the result is never an empty vector.
    if (!line.empty() || lines.empty())
        lines.emplace_back(line.c_str());
    return lines;
}
