/*
 * Moves values between a page's controls and the record fields bound to them. Init prepares the
 * edits, SetActive copies the fields into the controls, and KillActive copies them back once all
 * edits have been read successfully. The bindings hold raw pointers, so the fields must stay alive
 * as long as the page is shown or left.
 */
#include "designapp/dialogs/BoundPageLogic.h"

#include "geometry/core/NumericHelpers.h"

namespace brontal {

void CBoundPageLogic::SetRanges()
{
    for (const SEditBinding& b : m_edits) {
        CFloatEditLogic& edit = m_c.FloatEdit(b.id);
        edit.SetFormat(b.format);
        edit.SetRange(b.minimum, b.maximum);
    }
}

void CBoundPageLogic::Init()
{
    for (const SEditBinding& b : m_edits) {
        m_c.FloatEdit(b.id);
        m_c.SetTextLimit(b.id, SHEET_EDIT_LIMIT);
    }
    SetRanges();
    if (m_bFocusFirst && !m_edits.empty())
        m_c.FocusAndSelect(m_edits.front().id);
}

void CBoundPageLogic::ShowEdits()
{
    for (const SEditBinding& b : m_edits)
        m_c.FloatEdit(b.id).SetValue(b.degrees ? RadToDeg(*b.field) : *b.field);
}

void CBoundPageLogic::SetActive()
{
    if (m_bRangesOnShow)
        SetRanges();
    ShowEdits();
    for (const SCheckBinding& b : m_checks)
        m_c.SetCheck(b.id, *b.field != 0);
    for (const SRadioPairBinding& b : m_radios)
        CheckRadio(m_c, {b.first, b.second}, *b.field == 0 ? b.first : b.second);
}

bool CBoundPageLogic::ReadEdits()
{
    for (const SEditBinding& b : m_edits)
        if (!m_c.FloatEdit(b.id).ReadValue(true))
            return false;
    return true;
}

// Converting radians to degrees and back can alter the last bit, which the exact comparison in
// KillActive would take for an edit by the user.
double CBoundPageLogic::FieldValue(const SEditBinding& b)
{
    const double shown = m_c.FloatEdit(b.id).GetValue();
    if (!b.degrees)
        return shown;
    // The same angle shown again, or typed as the same number of degrees,
    // keeps the stored radians.
    if (shown == RadToDeg(*b.field) || DegToRad(shown) == *b.field)
        return *b.field;
    return DegToRad(shown);
}

bool CBoundPageLogic::KillActive()
{
    // All edits are read before the first store, so a refused value leaves every bound field as it
    // was.
    if (!ReadEdits())
        return false;
    for (const SEditBinding& b : m_edits) {
        const double value = FieldValue(b);
        if (value != *b.field) {
            *b.field = value;
            m_bChanged = true;
        }
    }
    for (const SCheckBinding& b : m_checks) {
        // The value is normalised: a field holding 2 is shown checked, reads back as 1 and so
        // counts as a change.
        const BYTE value = m_c.GetCheck(b.id) ? 1 : 0;
        if (value != *b.field) {
            *b.field = value;
            m_bChanged = true;
        }
    }
    for (const SRadioPairBinding& b : m_radios) {
        const BYTE value = m_c.GetCheck(b.second) ? 1 : 0;
        if (value != *b.field) {
            *b.field = value;
            m_bChanged = true;
        }
    }
    if (m_bChanged)
        m_sheetChanged = true;
    return true;
}

} // namespace brontal
