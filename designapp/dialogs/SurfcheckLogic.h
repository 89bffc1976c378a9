// The rules of the surface-check dialog (CDlgSurfcheck) without its window:
// the range and colour a new mark of a kind gets, what the grid's item data
// of a mark and its three items are, and the modified flag that Cancel
// answers.
#pragma once

#include "designapp/dialogs/SharedTextIds.h"

#include "rolldesign/pass/CMarkArray.h"

#include "platform/Types.h"

#include <array>

namespace brontal {

enum : UINT { IDD_SURFCHECK = 4901 };
enum : int {
    IDC_SURFCHECK_GRID = 18007,
    IDC_SURFCHECK_ADD = 4905,    // the menu button
    IDC_SURFCHECK_DELETE = 3106,
    ID_MARK_KIND_FIRST = 33009,  // menu command of kind k: 33009 + k
};
// Texts of the grid items.
enum : UINT { IDS_MARK_COLOUR = 19948 };

inline constexpr int MARK_KIND_COUNT = 11;
// Grid data: mark i's group is i * 256, its items i * 256 + 1, 2, 3.
inline constexpr int MARK_GRID_STEP = 256;
inline constexpr int MARK_ITEM_MASK = 16;
enum EMarkItem : int { MARK_ITEM_GROUP = 0, MARK_ITEM_COLOUR = 1, MARK_ITEM_FROM = 2, MARK_ITEM_TO = 3 };
// The bounds' items.
inline constexpr double MARK_BOUND_MIN = -1000.0;
inline constexpr double MARK_BOUND_MAX = 1000.0;
inline constexpr double MARK_BOUND_STEP = 0.1;
inline constexpr int MARK_BOUND_DECIMALS = 2;

struct SMarkKind {
    UINT caption;  // string number
    double start;  // a new range starts here at the earliest
    double step;   // its width
    double limit;  // its upper bound at most
};
inline constexpr std::array<SMarkKind, MARK_KIND_COUNT> MARK_KINDS = {{
    {12481, 2, 4, 180},    {12483, 2, 4, 180},    {12485, 2, 4, 180},    {12482, -100, 5, 100},
    {12484, -100, 5, 100}, {12486, -100, 5, 100}, {4902, -100, 5, 100},  {4903, -100, 5, 100},
    {12487, -100, 5, 100}, {12489, -100, 5, 100}, {12488, -100, 5, 100},
}};

// The colours of new marks by the number of marks of their kind (the last
// for 7 and more).
inline constexpr std::array<COLORREF, 8> MARK_COLOURS = {
    RGB(0, 255, 0), RGB(0, 0, 255),  RGB(255, 0, 128), RGB(255, 0, 0),
    RGB(0, 255, 255), RGB(0, 0, 128), RGB(0, 128, 0),  RGB(50, 50, 50),
};

// The caption string of a kind; 0 for a kind outside 0 to 10.
UINT MarkKindCaption(int kind);
// A new mark of a kind: it starts where the marks of its kind end.
CMarkitem NewMark(const CMarkArray& marks, int kind);

inline int MarkGridData(int index, int item)
{
    return index * MARK_GRID_STEP + item;
}
inline int MarkIndexOf(int data)
{
    return data / MARK_GRID_STEP;
}
inline int MarkItemOf(int data)
{
    return data % MARK_ITEM_MASK;
}

class CSurfcheckLogic {
public:
    explicit CSurfcheckLogic(CMarkArray& marks) : m_marks(marks) {}

    // A menu command 33009 + kind: appends a new mark; answers its index,
    // -1 for no kind.
    int AddMark(int command);
    // Removes mark index; false when there is none.
    bool DeleteMark(int index);
    // An item of the grid changed: its data and its new colour or value.
    void ColourChanged(int data, COLORREF colour);
    void BoundChanged(int data, double value);

    bool CanDelete() const { return m_marks.GetSize() > 0; }
    bool IsModified() const { return m_bModified; }
    // What Cancel answers: the modified flag.
    int CancelResult() const { return m_bModified ? 1 : 0; }
    CMarkArray& Marks() { return m_marks; }

private:
    bool Has(int index) const { return index >= 0 && index < int(m_marks.GetSize()); }
    CMarkArray& m_marks;
    bool m_bModified = false;
};

} // namespace brontal
