// The statistics dialog: without lines it ends at once with 0, an empty
// array gives an empty list, lines show in order. Picture:
// statistics-dialog.png.
#include "ControlTestSupport.h"

#include "appshell/CDlgStatistik.h"

#include <wx/listbox.h>

using namespace brontal;
using namespace controltest;

namespace {

struct ShownStatistik : CDlgStatistik {
    using CDlgStatistik::CDlgStatistik;
    // m_pLines has to be set before this call. The dialog is given a pointer, so the array is
    // declared ahead of the dialogs and outlives them.
    void Prepare()
    {
        OnInitDialog();
        Fit();
        ShowModeless(*this);
    }
    wxListBox& List() const { return *GetItem<wxListBox>(IDC_LIST); }
};

} // namespace

TEST(SharedControls, StatisticsDialog)
{
    REQUIRE_RUNNING_PROGRAM();
    {
        CDlgStatistik none(MainWindow());
        ASSERT_TRUE(none.IsLoaded());
        // The result 0 differs from wxID_OK, so a caller can tell this end from an accepted
        // dialog. If the dialog did open here, the test would wait for an answer.
        EXPECT_EQ(none.DoModal(), 0) << "no lines: ends at once";
        EXPECT_FALSE(none.IsShown());
    }
    // An array without lines is a different case from no array: the dialog opens and its list is
    // empty.
    CStringArray lines;
    {
        ShownStatistik empty(MainWindow());
        empty.m_pLines = &lines;
        empty.Prepare();
        EXPECT_EQ(empty.List().GetCount(), 0u);
    }
    lines.Add("Entities read: 1284");
    lines.Add("Surfaces: 312");
    lines.Add("Curves: 958");
    lines.Add("Points: 14");
    lines.Add("Bounding box: -120.5 .. 340.25 mm");
    ShownStatistik dialog(MainWindow());
    dialog.m_pLines = &lines;
    dialog.Prepare();
    ASSERT_EQ(dialog.List().GetCount(), 5u);
    EXPECT_EQ(dialog.List().GetString(0), "Entities read: 1284");
    EXPECT_EQ(dialog.List().GetString(4), "Bounding box: -120.5 .. 340.25 mm");
    Snapshot(dialog, "statistics-dialog.png");
    // Sent straight to the dialog, with no button as its source; the id alone selects the OK
    // handling.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog.ProcessWindowEvent(ok);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}
