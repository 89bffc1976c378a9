// The rules of the mass-list item editor (CDlgMasEdit) and its four
// helpers: the point dialog (CDlgMasItem), the increment (CDlgIncrement),
// the filter list (CDlgMasFilter) and one filter (CDlgFilterItem).
//
// The editor works on its own copy of the item; the caller takes the copy
// when the editor ends with 1 (something changed) and keeps its item on 0.
// The point and filter dialogs are apply dialogs: each OK applies and keeps
// the dialog up; closing answers 1 when anything was applied. They reach
// their parent's list (control 3301 of the parent's controls) through the
// parent's logic. Sub dialogs are hooks that the windows fill and the
// tests answer headless.
#pragma once

#include "designapp/dialogs/DialogControls.h"
#include "designapp/dialogs/SharedTextIds.h"

#include "rolldesign/mass/CMasListItem.h"

#include <array>
#include <functional>
#include <vector>

namespace brontal {

enum : UINT {
    IDD_MASS_EDIT = 3309,
    IDD_MASS_POINT = 3400,
    IDD_MASS_FILTERS = 3500,
    IDD_MASS_FILTER = 3600,
    IDD_MASS_INCREMENT = 3700,
    IDS_MASS_TITLE_CHANGE = 12080,
    IDS_MASS_TITLE_INSERT = 12081,
    IDS_MASS_TITLE_APPEND = 12082,
    IDS_MASS_HEAD_FACTOR = 12241,
    IDS_MASS_HEAD_OFFSET = 12242,
    IDS_MASS_HEAD_X = 12351,
};

enum : int {
    IDC_POINT_LIST = 3301,
    IDC_POINT_HEADING = 3102,
    IDC_EDIT_COLOR = 3302,
    IDC_EDIT_CHANGE = 3103,
    IDC_EDIT_ADD = 3105,
    IDC_EDIT_DELETE = 3106,
    IDC_EDIT_INCREMENT = 3303,
    IDC_EDIT_FILTERS = 3304,
    IDC_EDIT_REVERSE = 3305,
    IDC_EDIT_START_LABEL = 3306,
    IDC_EDIT_START = 3307,
    IDC_EDIT_START_SPIN = 3308,
    IDC_POINT_X = 3401,
    IDC_POINT_Y = 3402,
    IDC_INCREMENT_EDIT = 3701,
    IDC_FILTER_CHANGE = 3103,
    IDC_FILTER_APPEND = 3104,
    IDC_FILTER_INSERT = 3105,
    IDC_FILTER_DELETE = 3106,
    IDC_FILTER_FACTOR = 3601,
    IDC_FILTER_OFFSET = 3602,
    IDC_FILTER_FROM = 3603,
    IDC_FILTER_TO = 3604,
};

// The point dialog's modes.
enum : int { MASS_POINT_ADD = 0, MASS_POINT_CHANGE = 1 };
// The filter dialog's modes.
enum : int { MASS_FILTER_CHANGE = 0, MASS_FILTER_APPEND = 1, MASS_FILTER_INSERT = 2 };

inline constexpr double MASS_START_LIMIT = 1000000.0;
inline constexpr double MASS_START_INCREMENT = 0.1;
inline constexpr double MASS_POINT_X_LIMIT = 10000.0;
inline constexpr double MASS_POINT_Y_MAX = 1000000.0;
inline constexpr double MASS_INCREMENT_MAX = 100.0;
// A filter either scales or offsets: factor and offset may not both leave
// their neutral values by more than this.
inline constexpr double MASS_FILTER_NEUTRAL_TOL = 1e-6;
// Headings: the least column widths of the point and filter lists.
inline constexpr int MASS_POINT_COLUMN_MIN = 10;
inline constexpr int MASS_FILTER_COLUMN_MIN = 9;

// What the apply dialogs' vertical scroll bar shows.
struct SListScroll {
    int maximum = 0; // range 0 .. maximum
    int position = 0;
    bool enabled = false;
};

class CMassEditLogic {
public:
    CMassEditLogic(IDialogControls& controls, const CMasListItem& item, UINT titleId = 0)
        : m_c(controls), m_item(item), m_nTitleId(titleId)
    {
    }

    void Init();
    CString GetTitle() const { return m_item.m_strName; }
    // A button, or a double click in the list (IDC_EDIT_CHANGE).
    void Command(int id);
    // The start edit lost the focus.
    void StartKillFocus();
    // A spin step of delta on the start edit.
    void Spin(int delta);
    // Closing: the colour box's colour; 1 when anything changed, else 0.
    int Close(COLORREF color);

    // The point list (rows and selection in the controls).
    void FillList(int select);
    int GetSelection() const { return m_c.GetSelection(IDC_POINT_LIST); }
    void Select(int row) { m_c.SetSelection(IDC_POINT_LIST, row); }
    int GetRowCount() const;
    CPoint2DArray& Curve() { return *m_item.m_pCurve; }
    double GetIncrement() const { return m_dIncrement; }
    CString HeadingText() const;
    SListScroll Scroll() const;

    CMasListItem& GetItem() { return m_item; }
    bool IsModified() const { return m_bModified; }
    IDialogControls& Controls() { return m_c; }

    // The point dialog in a mode; 1 when it applied something.
    std::function<int(CMassEditLogic& parent, int mode)> m_runPointDialog;
    // The increment dialog on the increment; IDOK takes it.
    std::function<int(double& increment)> m_runIncrement;
    // The filter list on the item's filters; 1 when it applied something.
    std::function<int(CFilterArray& filters)> m_runFilters;

private:
    void SetStart(double value);
    void SelectAfterRemoval(int row);

    IDialogControls& m_c;
    CMasListItem m_item;
    UINT m_nTitleId;
    bool m_bModified = false;
    double m_dIncrement = 1.0;
    int m_widthX = MASS_POINT_COLUMN_MIN;
    int m_widthY = MASS_POINT_COLUMN_MIN;
};

// Enters (mode 0) or changes (mode 1) a point of the editor's curve.
class CMassPointLogic {
public:
    CMassPointLogic(IDialogControls& controls, CMassEditLogic& parent, int mode)
        : m_c(controls), m_parent(parent), m_mode(mode)
    {
    }

    // False when the dialog ends at once (0).
    bool Init();
    UINT GetTitleId() const;
    // Applies the point; false when an edit does not read.
    bool OK();
    // The scroll bar moved to this position.
    void ScrollTo(int position);
    int Close() const { return m_bApplied ? 1 : 0; }
    int GetMode() const { return m_mode; }

private:
    void ShowSelected();

    IDialogControls& m_c;
    CMassEditLogic& m_parent;
    int m_mode;
    bool m_bApplied = false;
};

class CIncrementLogic {
public:
    CIncrementLogic(IDialogControls& controls, double& increment) : m_c(controls), m_increment(increment) {}
    void Init();
    // IDOK with the value stored; MASS_STAY_OPEN (-1) when it does not read.
    int OK();

private:
    IDialogControls& m_c;
    double& m_increment;
};

class CMassFilterLogic {
public:
    CMassFilterLogic(IDialogControls& controls, CFilterArray& filters) : m_c(controls), m_filters(filters) {}

    void Init();
    // A button, or a double click in the list (IDC_FILTER_CHANGE).
    void Command(int id);
    int Close() const { return m_bApplied ? 1 : 0; }

    void FillList(int select);
    CString HeadingText() const;
    CString RowText(const CFilter& filter) const;
    int GetSelection() const { return m_c.GetSelection(IDC_POINT_LIST); }
    void Select(int row) { m_c.SetSelection(IDC_POINT_LIST, row); }
    SListScroll Scroll() const;
    CFilterArray& Filters() { return m_filters; }
    void SetApplied() { m_bApplied = true; }

    // The filter dialog in a mode; 1 when it applied something.
    std::function<int(CMassFilterLogic& parent, int mode)> m_runFilterDialog;

private:
    IDialogControls& m_c;
    CFilterArray& m_filters;
    bool m_bApplied = false;
    std::array<int, 4> m_widths{MASS_FILTER_COLUMN_MIN, MASS_FILTER_COLUMN_MIN, MASS_FILTER_COLUMN_MIN,
                                MASS_FILTER_COLUMN_MIN};
};

class CFilterItemLogic {
public:
    CFilterItemLogic(IDialogControls& controls, CMassFilterLogic& parent, int mode)
        : m_c(controls), m_parent(parent), m_mode(mode)
    {
    }

    bool Init();
    UINT GetTitleId() const;
    bool OK();
    void ScrollTo(int position);
    int Close() const { return m_bApplied ? 1 : 0; }
    int GetMode() const { return m_mode; }

private:
    void ShowSelected();

    IDialogControls& m_c;
    CMassFilterLogic& m_parent;
    int m_mode;
    bool m_bApplied = false;
};

} // namespace brontal
