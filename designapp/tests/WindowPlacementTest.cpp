// Message-box styles and the place of the print preview.
#include "designapp/CBrontalDocManager.h"
#include "appshell/CWxMessageBoxService.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

using brontal::CBrontalDocManager;
using brontal::CWxMessageBoxService;

// MB_RETRYCANCEL becomes wxOK | wxCANCEL. With no icon bits set, yes/no boxes get the question
// icon and the others the information icon. A second default button means No where there is a No
// button, and otherwise Cancel.
TEST(MessageBoxStyle, EveryBoxHasAnIconAndItsButtons)
{
    struct Case {
        const char* name;
        UINT type;
        long style;
    };
    const Case cases[] = {
        {"plain OK", MB_OK, wxOK | wxICON_INFORMATION},
        {"error", MB_OK | MB_ICONERROR, wxOK | wxICON_ERROR},
        {"warning", MB_OKCANCEL | MB_ICONWARNING, wxOK | wxCANCEL | wxICON_WARNING},
        {"information", MB_OK | MB_ICONINFORMATION, wxOK | wxICON_INFORMATION},
        {"yes/no without icon", MB_YESNO, wxYES_NO | wxICON_QUESTION},
        {"yes/no/cancel, second default", MB_YESNOCANCEL | MB_DEFBUTTON2,
         wxYES_NO | wxCANCEL | wxICON_QUESTION | wxNO_DEFAULT},
        {"OK/cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, wxOK | wxCANCEL | wxICON_INFORMATION | wxCANCEL_DEFAULT},
        {"retry/cancel", MB_RETRYCANCEL | MB_ICONQUESTION, wxOK | wxCANCEL | wxICON_QUESTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CWxMessageBoxService::DialogStyle(c.type), c.style);
    }
}

// The expected height is 90% of the screen's and the width four fifths of that, but at most 90% of
// the screen's width: 1000 gives 900 by 720, while a screen 500 wide caps the width at 450. The
// frame is centred on the main window and then pushed back into the screen: for the parent at
// 1200, x would be 1200 + (400 - 720) / 2 = 1040 and becomes 1600 - 720 = 880.
TEST(PrintPreviewPlace, InsideTheScreenCentredOnTheMainWindow)
{
    struct Case {
        const char* name;
        wxRect area;
        wxRect parent;
        wxRect preview;
    };
    const Case cases[] = {
        {"maximised on 1600 x 1000", {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, {440, 50, 720, 900}},
        {"small main window at the top left", {0, 0, 1600, 1000}, {0, 0, 800, 600}, {40, 0, 720, 900}},
        {"main window at the bottom right", {0, 0, 1600, 1000}, {1200, 800, 400, 200}, {880, 100, 720, 900}},
        {"second screen, panel on top", {1600, 30, 1024, 738}, {1600, 30, 1024, 738}, {1846, 67, 531, 664}},
        {"wide and low screen", {0, 0, 500, 1000}, {0, 0, 500, 1000}, {25, 50, 450, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxRect rect = CBrontalDocManager::PreviewFrameRect(c.area, c.parent);
        EXPECT_EQ(rect, c.preview);
        // Checks the table too: an expected rectangle reaching outside its screen fails here.
        EXPECT_TRUE(c.area.Contains(rect));
    }
}
