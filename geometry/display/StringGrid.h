// A table of texts in rows and columns, measured and drawn through a device
// context: the design program's text-table view and its printed tables. The
// grid keeps no device context; every measuring or drawing call gets one.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/Types.h"

class CDC;
class CFont;

class StringGrid {
public:
    // Vertical alignment codes of a cell.
    static constexpr BYTE AlignTop = 3;
    static constexpr BYTE AlignMiddle = 4;
    static constexpr BYTE AlignBottom = 5;
    // Horizontal alignment codes of a cell.
    static constexpr BYTE AlignLeft = 0;
    static constexpr BYTE AlignCenter = 1;
    static constexpr BYTE AlignRight = 2;

    struct Cell {
        CString m_Text;
        BYTE m_VAlign = AlignBottom;
        BYTE m_HAlign = AlignLeft;
        CFont* m_pFont = nullptr; // not owned
    };

    // rows x columns empty cells; widths and heights 0. Negative counts
    // count as 0.
    StringGrid(int rows, int columns);

    int GetRowCount() const { return m_Rows; }
    int GetColumnCount() const { return m_Columns; }

    // Cell (row, column); an index outside the grid raises the
    // invalid-argument exception.
    Cell& GetCell(int row, int column);
    const Cell& GetCell(int row, int column) const;

    // The grid font and every cell's font become font (not owned).
    void SetFont(CFont* font);
    CFont* GetFont() const { return m_pFont; }
    // Every cell of the column gets the horizontal alignment code.
    void SetColumnAttribute(int column, BYTE code);

    void SetColumnWidth(int i, int w);
    void SetRowHeight(int i, int h);
    void SetAllColumnWidths(int w);
    void SetAllRowHeights(int h);
    int GetColumnWidth(int i) const;
    int GetRowHeight(int i) const;

    // Adds RoundToInt(width * f) to column i and returns the amount added.
    int WidenColumn(int i, double f);
    void WidenAllColumns(double f);
    int WidenRow(int i, double f);
    void WidenAllRows(double f);

    // Sum of the column widths and of the row heights; both are stored.
    CSize GetTotalSize();
    int GetTotalWidth() const { return m_TotalWidth; }
    int GetTotalHeight() const { return m_TotalHeight; }

    // Fits the widths of columns range.left .. range.right - 1 to the texts
    // of rows range.top .. range.bottom - 1 (range holds cell indices).
    void DrawColumns(CDC* dc, const CRect& range);
    // Column width := widest text of the rows firstRow .. endRow - 1 plus
    // one average character width of the grid font; unchanged when all
    // those texts are empty.
    void FitColumnWidth(CDC* dc, int column, int firstRow, int endRow);
    // Fits the heights of rows range.top .. range.bottom - 1 to the texts of
    // columns range.left .. range.right - 1.
    void DrawRows(CDC* dc, const CRect& range);
    // Row height := tallest text of the columns firstColumn .. endColumn - 1;
    // unchanged when all those texts are empty.
    void FitRowHeight(CDC* dc, int row, int firstColumn, int endColumn);

    // Draws the whole grid with its top-left corner at (x, y).
    void DrawCell(CDC* dc, int x, int y);

private:
    size_t Index(int row, int column) const;

    CFont* m_pFont = nullptr;
    int m_Rows = 0;
    int m_Columns = 0;
    std::vector<int> m_ColumnWidths;
    std::vector<int> m_RowHeights;
    std::vector<Cell> m_Cells;
    int m_TotalWidth = 0;
    int m_TotalHeight = 0;
};

// The lines of text, broken at blanks, each at most width wide on dc with
// its current font; a word wider than width stands alone on its line.
std::vector<CString> BreakTextIntoLines(CDC* dc, const CString& text, int width);
