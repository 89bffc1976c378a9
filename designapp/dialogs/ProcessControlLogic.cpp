/*
 * Shows the coupled-pass count and the optional fixed pass count as radio buttons and reads them
 * back. Init sets the checks and Command keeps the count buttons in step with the box. OK gathers
 * everything in a local structure first, so a refusal leaves the caller's values untouched, and
 * judges changes against the copy taken at construction.
 */
#include "designapp/dialogs/ProcessControlLogic.h"

#include "platform/MessageBox.h"

namespace brontal {

namespace {

constexpr std::initializer_list<int> kCoupledGroup = {IDC_COUPLED_NONE, IDC_COUPLED_TWO, IDC_COUPLED_THREE};
constexpr std::initializer_list<int> kPassCountGroup = {IDC_PASS_COUNT_FIRST, IDC_PASS_COUNT_FIRST + 1,
                                                        IDC_PASS_COUNT_FIRST + 2, IDC_PASS_COUNT_FIRST + 3,
                                                        IDC_PASS_COUNT_FIRST + 4};

} // namespace

void CProcessControlLogic::Init()
{
    int coupled = 0; // a count outside the list checks none
    for (size_t i = 0; i < COUPLED_PASS_COUNTS.size(); ++i)
        if (COUPLED_PASS_COUNTS[i] == m_values.coupledPasses)
            coupled = IDC_COUPLED_NONE + int(i);
    CheckRadio(m_c, kCoupledGroup, coupled);
    const bool countInRange = m_values.passCount >= 1 && m_values.passCount <= PROCESS_MAX_PASS_COUNT;
    // A count of 3 checks button 4308; a count outside 1 to 5 passes 0, which is none of the
    // buttons.
    CheckRadio(m_c, kPassCountGroup, countInRange ? IDC_PASS_COUNT_FIRST + m_values.passCount - 1 : 0);
    m_c.SetCheck(IDC_FIXED_PASS_COUNT, m_values.fixedPassCount != 0);
    EnablePassCounts();
}

void CProcessControlLogic::Command(int id, EControlEvent event)
{
    if (id == IDC_FIXED_PASS_COUNT && event == EControlEvent::Clicked)
        EnablePassCounts();
}

void CProcessControlLogic::EnablePassCounts()
{
    const bool on = m_c.GetCheck(IDC_FIXED_PASS_COUNT);
    for (int id : kPassCountGroup)
        m_c.Enable(id, on);
}

int CProcessControlLogic::OK()
{
    SProcessControlValues read;
    // With no button checked this reads 0, so a stored count of 1 comes back as 0 and counts as a
    // change.
    read.coupledPasses = m_c.GetCheck(IDC_COUPLED_THREE) ? 3 : m_c.GetCheck(IDC_COUPLED_TWO) ? 2 : 0;
    read.fixedPassCount = m_c.GetCheck(IDC_FIXED_PASS_COUNT) ? 1 : 0;
    read.passCount = 0;
    // The count is read even while the box is clear, so a checked but disabled button keeps its
    // number; with none checked it stays 0.
    for (int n = 1; n <= PROCESS_MAX_PASS_COUNT; ++n)
        if (m_c.GetCheck(IDC_PASS_COUNT_FIRST + n - 1))
            read.passCount = n;
    if (read.coupledPasses > 0 && read.fixedPassCount && read.passCount == 1) {
        AfxMessageBox(IDS_PROCESS_COUPLED_SINGLE_PASS, MB_OK);
        return STAY_OPEN;
    }
    if (read.fixedPassCount)
        AfxMessageBox(IDS_PROCESS_FIXED_COUNT, MB_OK);
    m_values = read;
    const bool changed = read.coupledPasses != m_initial.coupledPasses
                         || read.fixedPassCount != m_initial.fixedPassCount || read.passCount != m_initial.passCount;
    return changed ? 1 : 0;
}

} // namespace brontal
