/*
 * Moves the limits between the working table, which holds fractions, and pairs of edits, which
 * show percent. Init sets up the edits and Fill loads them; the two defaults buttons replace the
 * table's contents at once and fill again. OK runs in two passes, so a refused pair leaves the
 * table as it was.
 */
#include "designapp/dialogs/LimitReductionLogic.h"

#include "platform/MessageBox.h"

#include <cmath>

namespace brontal {

void CLimitReductionLogic::Init()
{
    for (size_t i = 0; i < LIMIT_KEYS.size(); ++i) {
        // Minimum and maximum edits differ in their upper bound, 50 and 80 percent.
        for (auto [id, top] : {std::pair{IDC_LIMIT_MIN_FIRST + int(i), LIMIT_MIN_PERCENT_MAX},
                               std::pair{IDC_LIMIT_MAX_FIRST + int(i), LIMIT_MAX_PERCENT_MAX}}) {
            CFloatEditLogic& edit = m_c.FloatEdit(id);
            edit.SetFormat(LIMIT_FORMAT);
            edit.SetRange(0.0, top);
            m_c.SetTextLimit(id, LIMIT_EDIT_LIMIT);
        }
    }
    Fill();
    m_c.FocusAndSelect(IDC_LIMIT_MIN_FIRST);
}

void CLimitReductionLogic::Fill()
{
    for (size_t i = 0; i < LIMIT_KEYS.size(); ++i) {
        double minimum = 0.0, maximum = 0.0;
        m_table.GetLimits(LIMIT_KEYS[i], minimum, maximum);
        // A stored 0.15 appears as 15.0.
        m_c.FloatEdit(IDC_LIMIT_MIN_FIRST + int(i)).SetValue(minimum * LIMIT_PERCENT);
        m_c.FloatEdit(IDC_LIMIT_MAX_FIRST + int(i)).SetValue(maximum * LIMIT_PERCENT);
    }
}

void CLimitReductionLogic::Command(int id, EControlEvent event)
{
    if (event != EControlEvent::Clicked)
        return;
    if (id == IDC_LIMIT_FACTORY_DEFAULTS) {
        m_table = CGrenzabnahme();
        Fill();
    } else if (id == IDC_LIMIT_STORED_DEFAULTS) {
        m_table.LoadDefaults();
        Fill();
    }
}

int CLimitReductionLogic::OK()
{
    std::array<std::pair<double, double>, LIMIT_KEYS.size()> read{};
    for (size_t i = 0; i < LIMIT_KEYS.size(); ++i) {
        CFloatEditLogic& low = m_c.FloatEdit(IDC_LIMIT_MIN_FIRST + int(i));
        CFloatEditLogic& high = m_c.FloatEdit(IDC_LIMIT_MAX_FIRST + int(i));
        if (!low.ReadValue(true) || !high.ReadValue(true))
            return STAY_OPEN;
        // Equal values are refused too: 20.0 and 20.0 keep the dialog open.
        if (high.GetValue() <= low.GetValue()) {
            MessageBox(LIMIT_ORDER_MESSAGE, LIMIT_ORDER_CAPTION, MB_OK | MB_ICONERROR);
            m_c.FocusAndSelect(IDC_LIMIT_MIN_FIRST + int(i));
            return STAY_OPEN;
        }
        read[i] = {low.GetValue() / LIMIT_PERCENT, high.GetValue() / LIMIT_PERCENT};
    }
    bool changed = false;
    for (size_t i = 0; i < LIMIT_KEYS.size(); ++i) {
        double minimum = 0.0, maximum = 0.0;
        m_table.GetLimits(LIMIT_KEYS[i], minimum, maximum);
        // The detour through percent can alter the last bits of a value, so an exact comparison
        // could report changes nobody made.
        if (std::fabs(read[i].first - minimum) > LIMIT_CHANGE_TOLERANCE
            || std::fabs(read[i].second - maximum) > LIMIT_CHANGE_TOLERANCE) {
            m_table.SetLimits(LIMIT_KEYS[i], read[i].first, read[i].second);
            changed = true;
        }
    }
    // Comes after the second pass so that the saved defaults include the values just entered; it
    // also runs when no pair changed.
    if (m_c.GetCheck(IDC_LIMIT_SAVE_DEFAULTS))
        m_table.SaveDefaults();
    return changed ? 1 : 0;
}

} // namespace brontal
