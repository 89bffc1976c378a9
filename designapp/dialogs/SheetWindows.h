// The window side of the design program's property sheets: a sheet is a
// dialog with a tab per page and a row of buttons below; each page is a
// panel whose layout IDD_<number> comes from the language pack (an XRC
// wxPanel) and whose rules live in a page logic (IPageLogic) that reaches
// the controls through CWxDialogControls.
//
// Pages are initialised when first shown; a page that is never shown
// neither reads nor writes its record. Leaving a page (another tab, OK)
// asks its logic first, which may keep the page up. OK ends the sheet with
// IDOK after the active page was left and every shown page had its OK;
// Cancel, Escape and closing the window end it with IDCANCEL.
#pragma once

#include "designapp/dialogs/ButtonRow.h"
#include "designapp/dialogs/DialogControls.h"

#include "appshell/CFloatEdit.h"
#include "appshell/WxDialogControls.h"

#include <wx/dialog.h>
#include <wx/propgrid/manager.h>
#include <wx/panel.h>

#include <map>
#include <memory>
#include <vector>

class wxButton;
class wxNotebook;
class wxBookCtrlEvent;
class wxItemContainer;

namespace brontal {

// A text of the language pack for the toolkit.
wxString PackText(UINT id);
// The size that a control put in a layout placeholder's place gets: the
// placeholder's size, at least its minimum size and a usable grid size.
wxSize PlaceholderSize(wxWindow* placeholder);
// The height of a property grid's description area, in pixels.
inline constexpr int GRID_DESCRIPTION_HEIGHT = 56;
// A property grid manager with a description area and a header, sized
// before its description area is laid out (a manager made with the area
// lays it out before its first size event, with a negative width, and the
// toolkit complains).
wxPropertyGridManager* NewDescribedGridManager(wxWindow* parent, const wxPoint& position, const wxSize& size);

// The controls of a window, found by number among its children. A radio
// button is only ever set on (the toolkit sets the others of its group
// off), the caption goes to the window's top-level parent, and an edit is
// a number edit.
class CWxDialogControls : public CWxDialogControlsBase {
public:
    explicit CWxDialogControls(wxWindow& window) : CWxDialogControlsBase(window) {}

    void SetCheck(int id, bool on) override;
    void SetCaption(const CString& text) override;
    void SetSelection(int id, int row) override;
    bool IsEnabled(int id) const override;
    IEditControl* Edit(int id) override;
};

class CSheetPage : public wxPanel {
public:
    CSheetPage(wxWindow* book, UINT templateId);
    ~CSheetPage() override;

    bool IsLoaded() const { return m_bLoaded; }
    UINT GetTemplateId() const { return m_nTemplateId; }
    // The caption of the page's tab: the layout's hidden text "tabcaption".
    wxString TabCaption() const;
    IDialogControls& Controls() { return m_controls; }

    void SetLogic(std::unique_ptr<IPageLogic> logic) { m_logic = std::move(logic); }
    IPageLogic& Logic() { return *m_logic; }
    template <class L> L& LogicAs() { return static_cast<L&>(*m_logic); }

    bool IsInitialised() const { return m_bInitialised; }
    // Initialises the page the first time; then shows the record.
    void Activate();
    // Leaves the page: false keeps it up.
    bool Deactivate();

private:
    void OnCommand(wxCommandEvent& event, EControlEvent kind);
    void BindKillFocus(wxWindow& parent);

    UINT m_nTemplateId;
    bool m_bLoaded = false;
    bool m_bInitialised = false;
    CWxDialogControls m_controls;
    std::unique_ptr<IPageLogic> m_logic;
};

class CPackSheet : public wxDialog {
public:
    // The caption is a text of the language pack.
    CPackSheet(wxWindow* parent, UINT captionId);
    ~CPackSheet() override;

    // Adds a page with that layout; the sheet gives it its logic.
    CSheetPage& AddPage(UINT templateId, UINT captionId);

    // Builds the button row and shows the first page (once).
    void Prepare();
    // Prepare, then the sheet modally; answers IDOK or IDCANCEL.
    int DoModal();

    int GetPageCount() const { return int(m_pages.size()); }
    CSheetPage& GetPage(int index) { return *m_pages[size_t(index)]; }
    int GetActiveIndex() const;
    CSheetPage* GetActivePage();
    // Changes the tab as a click on it does; false when the page that was
    // up refused to be left.
    bool SetActivePage(int index);

    // What the OK and Cancel buttons do.
    void PressOK();
    void PressCancel();

    wxNotebook& Book() { return *m_book; }

protected:
    // The sheet's own buttons and their places; the default puts OK,
    // Cancel and Apply at the right end of the row.
    virtual void OnInitSheet();
    // Runs after every shown page had its OK, before the sheet ends.
    virtual void OnSheetOK() {}

    // A push button of the row with a pack text, the size and font of
    // Cancel.
    wxWindow* CreateRowButton(int id, UINT textId);
    // Puts the buttons of the five places of the row (7900, Help, Apply,
    // OK, Cancel) at their x; a missing button leaves its place empty.
    void PlaceRow(const SButtonRow& row);
    void PlaceAt(wxWindow* window, int x);
    wxSize ButtonSize() const;
    int RowTop() const { return m_nRowTop; }
    // Widens the sheet's client area to at least that width.
    void WidenTo(int width);

private:
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    wxNotebook* m_book;
    std::vector<CSheetPage*> m_pages; // owned by the notebook
    bool m_bPrepared = false;
    int m_nRowTop = 0;
    int m_nActive = -1;
};

} // namespace brontal
