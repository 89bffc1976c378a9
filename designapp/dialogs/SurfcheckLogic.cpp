/*
 * Edits the caller's mark array in place for the surface-check grid and notes each change in a
 * modified flag that is never reset. Menu commands become kinds, and grid data is split into a
 * mark index and an item; values that name no mark or kind change nothing.
 */
#include "designapp/dialogs/SurfcheckLogic.h"

#include <algorithm>

namespace brontal {

UINT MarkKindCaption(int kind)
{
    return kind >= 0 && kind < MARK_KIND_COUNT ? MARK_KINDS[size_t(kind)].caption : 0;
}

CMarkitem NewMark(const CMarkArray& marks, int kind)
{
    const SMarkKind& k = MARK_KINDS[size_t(std::clamp(kind, 0, MARK_KIND_COUNT - 1))];
    int count = 0;
    double start = k.start;
    for (INT_PTR i = 0; i < marks.GetSize(); ++i) {
        const CMarkitem& m = marks[i];
        if (m.m_nKind != kind)
            continue;
        ++count;
        // Taking both bounds covers marks entered in reverse. For kind 0 the first mark runs 2 to
        // 6, the next 6 to 10.
        start = std::max({start, m.m_dFrom, m.m_dTo});
    }
    const COLORREF colour = MARK_COLOURS[size_t(std::min(count, int(MARK_COLOURS.size()) - 1))];
    return CMarkitem(colour, kind, start, std::min(start + k.step, k.limit));
}

int CSurfcheckLogic::AddMark(int command)
{
    const int kind = command - ID_MARK_KIND_FIRST;
    if (command == 0 || kind < 0 || kind >= MARK_KIND_COUNT)
        return -1;
    m_marks.Add(NewMark(m_marks, kind));
    m_bModified = true;
    return int(m_marks.GetSize()) - 1;
}

bool CSurfcheckLogic::DeleteMark(int index)
{
    if (!Has(index))
        return false;
    // Later marks move down by one, so their grid data changes too.
    m_marks.RemoveAt(index);
    m_bModified = true;
    return true;
}

void CSurfcheckLogic::ColourChanged(int data, COLORREF colour)
{
    const int index = MarkIndexOf(data);
    if (!Has(index) || MarkItemOf(data) != MARK_ITEM_COLOUR)
        return;
    m_marks[index].m_crColor = colour;
    m_bModified = true;
}

void CSurfcheckLogic::BoundChanged(int data, double value)
{
    // Data 258 is mark 1, item 2: its lower bound.
    const int index = MarkIndexOf(data);
    if (!Has(index))
        return;
    if (MarkItemOf(data) == MARK_ITEM_FROM)
        m_marks[index].m_dFrom = value;
    else if (MarkItemOf(data) == MARK_ITEM_TO)
        m_marks[index].m_dTo = value;
    else
        return;
    m_bModified = true;
}

} // namespace brontal
