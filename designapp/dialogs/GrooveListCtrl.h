// The windows of the groove editor's left half: the cell list CMyListCtrl
// (control 4680) and its tool bar CStandardBar (control 405).
//
// CMyListCtrl shows what its rules (CGrooveCellList) hold: in the picture
// views an own scrolled grid places each cell's picture and caption where
// the rules put it (the toolkit's list control cannot place icons at given
// positions); in the report view a stock report list shows the 17 columns.
// A click selects an item (onSelect); Enter or Space on key release, a
// right click or a double click asks for the shape menu (onMenu, with the
// point in screen coordinates).
//
// CStandardBar has 21 check buttons in two groups: the four view modes
// (16850 to 16853), a separator, and the 17 displayed parameters (16854 to
// 16870); its tool-tips are the texts of the commands, cut to 79
// characters. The toolkit's tool bar has no customise dialog, so its help
// notification never arises.
#pragma once

#include "designapp/dialogs/GrooveCellList.h"

#include <wx/bitmap.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/toolbar.h>

#include <functional>

namespace brontal {

// The text of a tool-bar command's tool-tip: its string, at most 79
// characters.
CString GrooveToolTip(int command);
inline constexpr int GROOVE_TOOLTIP_LIMIT = 79;
// Tool-bar images (bitmap 10360).
inline constexpr int GROOVE_TOOL_WIDTH = 20;
inline constexpr int GROOVE_TOOL_HEIGHT = 19;
inline constexpr int GROOVE_TOOLBAR_WIDTH = 577;
inline constexpr int GROOVE_TOOLBAR_HEIGHT = 31;
// The separator stands before this button.
inline constexpr int GROOVE_TOOL_SEPARATOR_BEFORE = 4;

// The picture of a section code at a picture size (20, 36 or 54 pixels
// wide): its cell of the section picture strips 11010 to 11015.
wxBitmap GrooveSectionPicture(int flags, int size);
// Image i of the tool bar's strip.
wxBitmap GrooveToolImage(int index);

class CMyListCtrl : public wxPanel {
public:
    CMyListCtrl(wxWindow* parent, int id, CGrooveCellList& rules);

    // The rules changed: texts, pictures, arrangement or view.
    void RefreshItems();
    // The width the rules arrange for.
    int ArrangeWidth() const;
    // The item's centre in screen coordinates (the keyboard's menu point).
    wxPoint ItemCentreOnScreen(int item) const;

    wxScrolledCanvas* PictureView() const;
    wxListCtrl* ReportView() const { return m_report; }

    std::function<void(int item)> onSelect;
    std::function<void(int item, const wxPoint& screen)> onMenu;

    // What the user does, for tests and the windows' own handlers.
    void ClickItem(int item);
    void MenuOnItem(int item, const wxPoint& screen);
    void KeyMenu();

private:
    class CPictureGrid;
    void FillReport();

    CGrooveCellList& m_rules;
    CPictureGrid* m_pictures = nullptr;
    wxListCtrl* m_report = nullptr;
    bool m_bFilling = false;
};

class CStandardBar : public wxToolBar {
public:
    CStandardBar(wxWindow* parent, int id);
};

} // namespace brontal
