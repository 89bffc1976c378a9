// The main view's own modes (mass chart, templates, text tables) on screen,
// every mode printed to PostScript files through the toolkit's printing,
// and the copy read back from the clipboard.
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CBrontalViewOutput.h"
#include "designapp/CDesignDialogs.h"
#include "designapp/CMainFrame.h"
#include "appshell/CommandIds.h"
#include "designapp/views/CPrintLayout.h"
#include "platform/StringTable.h"

#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dcps.h>
#include <wx/filename.h>
#include <wx/print.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace brontal;
using namespace guitest;

namespace {

// Fills one new design with formed positions, two mass curves and, where 3D groups exist,
// templates, then sends it through three outputs: screen, PostScript file and clipboard. The data
// must be complete before the views are updated, because all later checks read the same design.
// Printing goes through a helper that returns both the file's text and the page count of the
// printout, so that the two can be compared. Checks that depend on 3D products are skipped where
// those could not be built.
constexpr double kViewOutputWideSegment = 1000.0;

class CQuietDialogs : public CDesignDialogs {
public:
    void EmptyViewNotice(UINT, UINT, UINT) override {}
};

void Command(UINT id)
{
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    Frame().ProcessWindowEvent(event);
    Pump();
}

std::filesystem::path OutputDir()
{
    const std::filesystem::path dir = std::filesystem::path(PROGRAM_DIR) / "screenshots";
    // Creates missing parent folders too, and a folder that already exists is no error.
    std::filesystem::create_directories(dir);
    return dir;
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search goes on behind each match, so matches do not overlap: "aa" is found twice in
    // "aaaa". The text looked for must not be empty, or the position would not move on.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Prints the view to a PostScript file; the file's text.
std::string PrintToFile(CBrontalView& view, const std::filesystem::path& path, int& pages)
{
    // A file left by an earlier run must not pass for the output of this one. It is no error if
    // there is none.
    std::filesystem::remove(path);
    wxPrintData data;
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(path.string());
    data.SetPaperId(wxPAPER_A5);
    data.SetQuality(wxPRINT_QUALITY_DRAFT);
    wxPrintDialogData dialogData(data);
    dialogData.SetFromPage(1);
    // This is only the upper end of the range; how many pages come out is asked of the printout
    // after the job.
    dialogData.SetToPage(CMainViewPrintout::kMaxPages);
    wxPostScriptPrinter printer(&dialogData);
    CMainViewPrintout printout(view);
    // The last argument turns off the print dialog, which would otherwise wait for a user.
    EXPECT_TRUE(printer.Print(&Frame(), &printout, false));
    Pump();
    pages = printout.GetPagesPrinted();
    std::ifstream in(path);
    // If the file could not be opened, this gives an empty text, and the caller's search for the
    // PostScript header then fails.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ViewOutput, ChartTemplatesTablesPrintingAndCopy)
{
    REQUIRE_RUNNING_PROGRAM();
    Command(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    CQuietDialogs dialogs;
    IDesignDialogs* programDialogs = doc->Model().GetDialogs();
    doc->Model().SetDialogs(&dialogs);
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);

    // A generated design with a mass distribution of two curves and its
    // templates.
    CKaliberplan& plan = *doc->Model().GetKaliberplan();
    // Two formed positions after the stock's two.
    const double stockArea = plan.GetStartingStock()->GetArea(STOCK_SIZE_HOT);
    // The factors are shares of the stock's hot area and get smaller along the pass order: an area
    // of 1000 gives 500 and then 420.
    for (double f : {0.5, 0.42}) {
        const CKreis round(f * stockArea);
        plan.GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
    }
    // The product is linked after its positions are added and before the pass table is built from
    // the plan.
    plan.GetFinishedProduct()->LinkToPlan(&plan);
    ASSERT_EQ(plan.BuildPassTable(), 1);
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        plan.GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = kViewOutputWideSegment;
    const bool has3D = plan.Build3DGroups() == 1;
    CMassenverteilung* mass = doc->Model().GetMassenverteilung();
    ASSERT_NE(mass, nullptr);
    for (int k = 0; k < 2; ++k) {
        CMasListItem item(CString(k ? "second" : "first"), k ? RGB(200, 0, 0) : RGB(0, 0, 200), MASS_KIND_TEXT_FILE);
        item.m_pCurve = std::make_unique<CPoint2DArray>();
        // Each curve gets 11 points from x = 0 to x = 200. The first rises from 1000 to 1400, the
        // second falls from 1300 to 900, so they cross between i = 3 and i = 4 and can be told
        // apart in the chart.
        for (int i = 0; i <= 10; ++i)
            item.m_pCurve->Add(CPoint2D(20.0 * i, 1000.0 + 300.0 * k + 40.0 * i * (k ? -1 : 1)));
        // Runs once the curve has all its points and before the item goes into the list.
        item.Recompute();
        mass->GetItems().Add(item);
    }
    CSchablonenbau* templates = doc->Model().GetSchablonenbau();
    ASSERT_NE(templates, nullptr);
    if (has3D) {
        EXPECT_EQ(templates->BuildTemplates(plan), 1);
    }
    doc->Model().UpdateAllViews();
    Pump();

    // The three modes on screen.
    for (UINT mode : {16009u, 16010u, 16011u}) {
        SCOPED_TRACE(mode);
        Command(mode);
        ASSERT_EQ(view->GetViewMode(), mode);
        const std::string name = "view-mode-" + std::to_string(mode) + ".png";
        const wxImage shot = Snapshot(Frame(), name.c_str());
        EXPECT_TRUE(shot.IsOk());
        if (mode == 16009) {
            EXPECT_NE(view->GetLogic()->Modes().Chart().GetChart(), nullptr);
        }
        // The scroll bars of the tables and the template steps.
        wxWindow* canvas = view->GetCanvas();
        if (mode == 16010 && has3D) {
            // Steps count from 0 to the maximum, so the range is one larger: a maximum of 4 gives
            // 5 positions.
            EXPECT_EQ(canvas->GetScrollRange(wxHORIZONTAL), view->GetLogic()->Modes().Templates().GetStepMax() + 1);
        }
        if (mode == 16011 && has3D) {
            // A range larger than the visible height means that the tables really need the scroll
            // bar.
            EXPECT_GT(canvas->GetScrollRange(wxVERTICAL), canvas->GetClientSize().y);
        }
    }
    if (has3D) {
        CTextTableView& tables = view->GetLogic()->Modes().Tables();
        EXPECT_TRUE(tables.HasTables());
        // Compares with the loaded string, not with fixed wording, so the check holds when the
        // text in the string table changes.
        EXPECT_EQ(tables.GetTables()[0].grid->GetCell(2, 1).m_Text, CString(AfxLoadString(12020)));
    }

    // Every mode prints to a file; the text tables on several pages.
    for (UINT mode = 16005; mode <= 16012; ++mode) {
        SCOPED_TRACE(mode);
        Command(mode);
        int pages = 0;
        const std::filesystem::path path = OutputDir() / ("printed-mode-" + std::to_string(mode) + ".ps");
        const std::string ps = PrintToFile(*view, path, pages);
        EXPECT_NE(ps.find("%!PS-Adobe"), std::string::npos);
        EXPECT_GE(pages, 1);
        // Each page of a PostScript file starts with a "%%Page:" line. The summary line "%%Pages:"
        // is not counted, because its "s" stands before the colon.
        EXPECT_EQ(CountOf(ps, "%%Page:"), pages);
        if (mode == 16011 && has3D) {
            EXPECT_GT(pages, 1) << "the tables of a generated design fill several A5 pages";
        }
        // Checked after every job, so that a mark left set shows up at the mode that caused it.
        EXPECT_EQ(brontal::g_ViewPrinting, 0) << "the job ended";
    }

    // The copy offers the SVG picture and the bitmap.
    Command(16009);
    Command(ID_EDIT_COPY);
    // wxWidgets hands out clipboard data only between Open and Close, so all the reading below
    // happens in between.
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(SvgClipboardFormat()));
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxCustomDataObject svg(SvgClipboardFormat());
    ASSERT_TRUE(wxTheClipboard->GetData(svg));
    // The length is given because the object holds plain bytes, which need not end with a zero.
    const std::string text(static_cast<const char*>(svg.GetData()), svg.GetSize());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("Brontal"), std::string::npos);
    wxBitmapDataObject bitmap;
    ASSERT_TRUE(wxTheClipboard->GetData(bitmap));
    EXPECT_TRUE(bitmap.GetBitmap().IsOk());
    // Empties the clipboard so that the copy does not stay behind for later tests.
    wxTheClipboard->Clear();
    wxTheClipboard->Close();

    // The replacement dialogs are a local object, so the model must stop pointing at them before
    // the test ends.
    doc->Model().SetDialogs(programDialogs);
    doc->Modify(false);
    Command(ID_FILE_CLOSE);
}
