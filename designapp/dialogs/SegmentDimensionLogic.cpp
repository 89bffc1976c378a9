#include "designapp/dialogs/SegmentDimensionLogic.h"

namespace brontal {

namespace {

constexpr const char* SEGMENT_FORMAT = "%.2f";

} // namespace

std::vector<SSegmentEdit> SegmentPageEdits(UINT templateId)
{
    switch (templateId) {
    case IDD_SEGMENT_COMMON:
        return {{5111, 0, 100, 1200, false}, {5112, 1, 100, 1000, false}, {5113, 2, 0, 100, false},
                {5114, 3, 0.1, 100, false}};
    case IDD_SEGMENT_GRAVUR:
        return {{5121, 4, 1, 50, false}, {5122, 17, 0, 30, true}, {5123, 16, 0, 10, false},
                {5124, 18, 0, 2000, false}};
    case IDD_SEGMENT_BREITE: {
        std::vector<SSegmentEdit> edits;
        for (int i = 0; i < SEGMENT_COUNT; ++i)
            edits.push_back({IDC_SEGMENT_FIRST + i, 6 + i, 1, 1000, false});
        return edits;
    }
    case IDD_SEGMENT_UMFANG: {
        std::vector<SSegmentEdit> edits;
        for (int i = 0; i < SEGMENT_COUNT; ++i)
            edits.push_back({IDC_SEGMENT_FIRST + i, 11 + i, 0, 360, false});
        return edits;
    }
    case IDD_SEGMENT_FRAESEN: return {{5151, 5, 1, 100, false}};
    default: return {};
    }
}

CSegmentPageLogic::CSegmentPageLogic(IDialogControls& controls, UINT templateId, CWalzenabmessung& record,
                                     bool& sheetModified)
    : CBoundPageLogic(controls, sheetModified), m_nTemplateId(templateId), m_record(record)
{
    for (const SSegmentEdit& e : SegmentPageEdits(templateId))
        AddEdit({e.id, &record.m_values[size_t(e.value)], SEGMENT_FORMAT, e.minimum, e.maximum, e.degrees});
    SetRangesOnShow(templateId == IDD_SEGMENT_COMMON);
    if (templateId == IDD_SEGMENT_BREITE || templateId == IDD_SEGMENT_UMFANG)
        m_nFirstValue = SegmentPageEdits(templateId).front().value;
}

void CSegmentPageLogic::Command(int id, EControlEvent event)
{
    if (id == IDC_SEGMENT_FILL && event == EControlEvent::Clicked)
        FillFromFirst();
}

void CSegmentPageLogic::FillFromFirst()
{
    if (m_nFirstValue < 0)
        return;
    CFloatEditLogic& first = m_c.FloatEdit(IDC_SEGMENT_FIRST);
    if (!first.ReadValue(true))
        return;
    MarkChanged();
    const double value = first.GetValue();
    for (int i = 0; i < SEGMENT_COUNT; ++i)
        m_record.m_values[size_t(m_nFirstValue + i)] = value;
    ShowEdits();
}

bool TakeOverRollDimensions(CWalzenabmessung& sheetRecord, const CWalzenabmessung& applied, int result,
                            bool appliedFlag)
{
    if (result == 0 || !appliedFlag || sheetRecord.Equals(applied))
        return false;
    sheetRecord = applied;
    return true;
}

} // namespace brontal
