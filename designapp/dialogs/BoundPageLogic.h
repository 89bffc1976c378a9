// A page whose controls each show one field of a record: bounded number
// edits (format, range, 40 characters), check boxes and radio pairs. Shown,
// it sets every control from its field; left, it reads every edit with
// reporting (the first bad one keeps the page up), stores each value that
// differs from its field and marks the page changed, and a page marked
// changed (now or earlier) marks the sheet changed.
#pragma once

#include "designapp/dialogs/DialogControls.h"

#include "platform/Types.h"

#include <functional>
#include <vector>

namespace brontal {

struct SEditBinding {
    int id;
    double* field;
    const char* format;
    double minimum;
    double maximum;
    // A field in radians shown in degrees.
    bool degrees = false;
};

struct SCheckBinding {
    int id;
    BYTE* field;
};

// first checked for 0, second for 1; read back as 1 when second is checked.
struct SRadioPairBinding {
    int first;
    int second;
    BYTE* field;
};

class CBoundPageLogic : public IPageLogic {
public:
    CBoundPageLogic(IDialogControls& controls, bool& sheetChanged) : m_c(controls), m_sheetChanged(sheetChanged) {}

    void AddEdit(const SEditBinding& b) { m_edits.push_back(b); }
    void AddCheck(int id, BYTE* field) { m_checks.push_back({id, field}); }
    void AddRadioPair(int first, int second, BYTE* field) { m_radios.push_back({first, second, field}); }
    // Edits' ranges are set again each time the page is shown.
    void SetRangesOnShow(bool on) { m_bRangesOnShow = on; }
    // The first edit gets the focus with its text selected when the page
    // is first shown.
    void SetFocusFirst(bool on) { m_bFocusFirst = on; }

    void Init() override;
    void SetActive() override;
    bool KillActive() override;

    bool IsChanged() const { return m_bChanged; }
    void MarkChanged() { m_bChanged = true; }

protected:
    // Reads every edit with reporting; false at the first that fails.
    bool ReadEdits();
    void ShowEdits();
    void SetRanges();
    // The edit's value in the field's unit.
    double FieldValue(const SEditBinding& b);

    IDialogControls& m_c;
    bool& m_sheetChanged;
    bool m_bChanged = false;
    bool m_bRangesOnShow = false;
    bool m_bFocusFirst = true;
    std::vector<SEditBinding> m_edits;
    std::vector<SCheckBinding> m_checks;
    std::vector<SRadioPairBinding> m_radios;
};

// The edit limit of the sheets' number edits.
inline constexpr int SHEET_EDIT_LIMIT = 40;

} // namespace brontal
