// The design document's dialogs opened by their commands in the running
// program: the command shows its dialog modally over the main window, the
// test finds it, drives it and ends it, and the document takes (or does not
// take) what the dialog changed.
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CCommandRule.h"
#include "designapp/CMainFrame.h"
#include "appshell/CommandIds.h"
#include "designapp/dialogs/CDlgSettingsSheets.h"

#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>

using namespace brontal;
using namespace guitest;

namespace {

constexpr UINT kTitleBlockCommand = 16814;
constexpr int kDialogWaitMs = 300;

template <class T> T* FindTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
            return found;
    return nullptr;
}

CBrontalDoc* NewDesignDocument()
{
    wxCommandEvent newDoc(wxEVT_MENU, WxId(57600));
    Frame().ProcessWindowEvent(newDoc);
    Pump();
    return CBrontalDoc::GetActive();
}

// Sends the command to the main window; `drive` gets the dialog of type T
// once it is up and must end it. Answers whether the dialog was found.
template <class T> bool RunCommandWithDialog(UINT command, const std::function<void(T&)>& drive)
{
    bool found = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&found, &drive](wxTimerEvent&) {
        T* dialog = FindTopLevel<T>();
        if (!dialog)
            return;
        found = true;
        drive(*dialog);
    });
    timer.StartOnce(kDialogWaitMs);
    wxCommandEvent event(wxEVT_MENU, WxId(command));
    Frame().ProcessWindowEvent(event);
    timer.Stop();
    Pump();
    return found;
}

} // namespace

TEST(DesignDialogs, TitleBlockCommandCancelKeepsAndOkTakesTheChangedPage)
{
    REQUIRE_RUNNING_PROGRAM();
    CBrontalDoc* doc = NewDesignDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(CCommandRule::HasHandler(int(kTitleBlockCommand)));
    CDesignDocument& design = doc->Model();
    ASSERT_NE(design.GetSchablonenbau(), nullptr);
    const CTitleBlock before = design.GetSchablonenbau()->TitleBlock;
    const bool modifiedBefore = design.IsModified();

    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {{"cancel", false}, {"ok", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString typed = c.ok ? "31.12.2026" : "01.01.2000";
        const bool found = RunCommandWithDialog<CDlgTitleblock>(kTitleBlockCommand, [&](CDlgTitleblock& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(CDlgTitleblock::PAGE_MAIN));
            auto* date = dynamic_cast<wxTextCtrl*>(sheet.GetPage(CDlgTitleblock::PAGE_MAIN).FindWindow(IDC_DATE));
            if (date) {
                date->ChangeValue(ToWx(typed));
                date->MarkDirty();
            }
            if (c.ok) {
                Snapshot(sheet, "design-dialogs-titleblock.png");
                sheet.PressOK();
            } else {
                sheet.PressCancel();
            }
        });
        ASSERT_TRUE(found);
        const CTitleBlock& now = design.GetSchablonenbau()->TitleBlock;
        if (c.ok) {
            EXPECT_EQ(now.Texts[CTitleBlock::Date], typed);
            EXPECT_TRUE(design.IsModified());
            // The pages that were not changed keep the document's values.
            EXPECT_EQ(now.Language, before.Language);
            EXPECT_EQ(now.Texts[CTitleBlock::Usage], before.Texts[CTitleBlock::Usage]);
        } else {
            EXPECT_EQ(now.Texts[CTitleBlock::Date], before.Texts[CTitleBlock::Date]);
            EXPECT_EQ(design.IsModified(), modifiedBefore);
        }
    }
    doc->Modify(false);
    Frame().GetDocumentManager()->CloseDocuments(true);
    Pump();
}
