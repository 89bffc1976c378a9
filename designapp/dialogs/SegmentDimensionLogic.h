// The rules of the roll-segment dimension sheet (CDlgSegmentDimension):
// the five pages' edits over the values of the roll dimensions, the button
// 5136 that gives all five segments the first one's value, and taking over
// a stored record.
#pragma once

#include "designapp/dialogs/BoundPageLogic.h"

#include "rolldesign/pass/CWalzenabmessung.h"

namespace brontal {

enum : UINT {
    IDS_SEGMENT_CAPTION = 12420,
    IDD_SEGMENT_COMMON = 5110,
    IDD_SEGMENT_GRAVUR = 5120,
    IDD_SEGMENT_BREITE = 5130,
    IDD_SEGMENT_UMFANG = 5140,
    IDD_SEGMENT_FRAESEN = 5150,
};
enum : int { IDC_SEGMENT_FILL = 5136, IDC_SEGMENT_FIRST = 5131, SEGMENT_COUNT = 5 };

// The pages: which value each edit shows, and its range.
struct SSegmentEdit {
    int id;
    int value;      // index among the record's values
    double minimum;
    double maximum;
    bool degrees;
};
std::vector<SSegmentEdit> SegmentPageEdits(UINT templateId);

class CSegmentPageLogic : public CBoundPageLogic {
public:
    // The page of that layout over the record; sheetModified is the sheet's
    // flag.
    CSegmentPageLogic(IDialogControls& controls, UINT templateId, CWalzenabmessung& record, bool& sheetModified);

    void Command(int id, EControlEvent event) override;
    // Button 5136 (width and angle pages): all five values take the first
    // edit's value.
    void FillFromFirst();

private:
    UINT m_nTemplateId;
    CWalzenabmessung& m_record;
    int m_nFirstValue = -1;
};

// Takes over the record that the profile dialog handed back: only when the
// dialog ended with a non-zero result, applied a record, and that record's
// values differ from the sheet's. Answers whether it was taken (the sheet
// is then modified).
bool TakeOverRollDimensions(CWalzenabmessung& sheetRecord, const CWalzenabmessung& applied, int result,
                            bool appliedFlag);

} // namespace brontal
