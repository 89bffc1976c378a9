// The main view printed as a user prints it: File > Print through the
// toolkit's print dialog to a PDF file, and File > Print Preview, in every
// view mode of a generated design. The printed pages are read back as
// pictures (pdftoppm) and as words with their boxes (pdftotext); the
// preview's pages are painted as its window paints them. The first page of
// every mode and of every preview is kept as a picture under
// <build>/designapp/screenshots/printed/<test>/.
#include "GuiTestSupport.h"
#include "appshell/tests/gui/PrintToPdf.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalDocManager.h"
#include "designapp/CBrontalView.h"
#include "designapp/CDesignDialogs.h"
#include "designapp/CMainFrame.h"
#include "appshell/CommandIds.h"
#include "designapp/views/CPrintLayout.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/paper.h>
#include <wx/print.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace brontal;
using namespace guitest;
using pdftest::CPrintToPdfAnswer;
using pdftest::HasPopplerTools;
using pdftest::InkIn;
using pdftest::PdfPages;
using pdftest::PdfWords;
using pdftest::RasterisePage;
using pdftest::SPdfPages;
using pdftest::SPdfWord;
using pdftest::SPixelBox;
using pdftest::WaitForPdf;

namespace {

constexpr double kPrintedSegmentWidth = 1000.0;
constexpr UINT kModePassSections = 16005;
constexpr UINT kModePassRows = 16006;
constexpr UINT kModeProducts3D = 16007;
constexpr UINT kModeSegments3D = 16008;
constexpr UINT kModeChart = 16009;
constexpr UINT kModeSheets = 16010;
constexpr UINT kModeTables = 16011;
// The drawing layout's paper codes (the paper table of the layout).
constexpr BYTE kLayoutPaperA3 = 2;
// Papers in millimetres, upright.
constexpr double kA4W = 210.0, kA4H = 297.0;
constexpr double kA5W = 148.0, kA5H = 210.0;
constexpr double kA3Long = 420.0, kA3Short = 297.0;
// Portrait margins from the paper edge (mm): left, top, right, bottom.
constexpr double kLeftMm = 25.0, kTopMm = 20.0, kRightMm = 15.0, kBottomMm = 15.0;
// Pictures of the pages: dots per inch.
constexpr int kPageDpi = 50;
constexpr double kPrintedPaperToleranceMm = 1.0;
// Word boxes: a word's box may reach half a point past where it was put.
constexpr double kWordTolerancePt = 1.0;
// The header is centred on the page rectangle within this.
constexpr double kCentreToleranceMm = 3.0;

class CQuietPrintDialogs : public CDesignDialogs {
public:
    void EmptyViewNotice(UINT, UINT, UINT) override {}
};

void RunMenuCommand(UINT id)
{
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
    Pump();
}

// A folder per test: the tests run side by side, and several print the same
// view mode to a file named after it.
std::filesystem::path PrintedDir()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        std::filesystem::path(PROGRAM_DIR) / "screenshots" / "printed" / (test ? test->name() : "outside-a-test");
    std::filesystem::create_directories(dir);
    return dir;
}

// The page rectangle inside the portrait margins, in points from the top
// left corner of a paper of w x h millimetres.
struct SBoxPt {
    double left, top, right, bottom;
};
SBoxPt ContentPt(double wMm, double hMm)
{
    return {kLeftMm * pdftest::kPointsPerMm, kTopMm * pdftest::kPointsPerMm, (wMm - kRightMm) * pdftest::kPointsPerMm,
            (hMm - kBottomMm) * pdftest::kPointsPerMm};
}
SPixelBox ToPixels(const SBoxPt& box, double pixelsPerPt)
{
    return {int(box.left * pixelsPerPt), int(box.top * pixelsPerPt), int(box.right * pixelsPerPt),
            int(box.bottom * pixelsPerPt)};
}

// A generated design with 3D groups, a mass distribution and its templates;
// the document of the active view.
class PrintedPages : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HasStarted() || !IsRunning())
            return;
        RunMenuCommand(ID_FILE_NEW);
        doc = CBrontalDoc::GetActive();
        view = CBrontalView::GetActive();
        if (!doc || !view)
            return;
        programDialogs = doc->Model().GetDialogs();
        doc->Model().SetDialogs(&dialogs);
        CKaliberplan& plan = *doc->Model().GetKaliberplan();
        const double stockArea = plan.GetStartingStock()->GetArea(STOCK_SIZE_HOT);
        for (double f : {0.5, 0.42}) {
            const CKreis round(f * stockArea);
            plan.GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
        }
        plan.GetFinishedProduct()->LinkToPlan(&plan);
        built = plan.BuildPassTable() == 1;
        for (int s = 0; s < ROLL_STAND_COUNT; ++s)
            plan.GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = kPrintedSegmentWidth;
        built = built && plan.Build3DGroups() == 1;
        // A mass distribution of two curves for the chart.
        if (CMassenverteilung* mass = doc->Model().GetMassenverteilung()) {
            for (int k = 0; k < 2; ++k) {
                CMasListItem item(CString(k ? "second" : "first"), k ? RGB(200, 0, 0) : RGB(0, 0, 200),
                                  MASS_KIND_TEXT_FILE);
                item.m_pCurve = std::make_unique<CPoint2DArray>();
                for (int i = 0; i <= 10; ++i)
                    item.m_pCurve->Add(CPoint2D(20.0 * i, 1000.0 + 300.0 * k + 40.0 * i * (k ? -1 : 1)));
                item.Recompute();
                mass->GetItems().Add(item);
            }
        }
        templates = doc->Model().GetSchablonenbau();
        built = built && templates && templates->BuildTemplates(plan) == 1;
        doc->Model().UpdateAllViews();
        Pump();
    }
    void TearDown() override
    {
        if (!doc || !IsRunning())
            return;
        doc->Model().SetDialogs(programDialogs);
        doc->Modify(false);
        RunMenuCommand(ID_FILE_CLOSE);
    }

    // File > Print in the mode, answered with a PDF file on the paper (0:
    // the paper the dialog starts with); the file's path.
    std::filesystem::path PrintMode(UINT mode, double paperW, double paperH, CPrintToPdfAnswer& answer)
    {
        RunMenuCommand(mode);
        EXPECT_EQ(view->GetViewMode(), mode);
        const std::filesystem::path pdf = PrintedDir() / ("mode-" + std::to_string(mode) + ".pdf");
        std::filesystem::remove(pdf);
        answer.path = pdf;
        answer.paperWidthMm = paperW;
        answer.paperHeightMm = paperH;
        answer.Register();
        RunMenuCommand(ID_FILE_PRINT);
        answer.Unregister();
        EXPECT_TRUE(answer.seen) << "Print showed no print dialog";
        EXPECT_TRUE(answer.printed);
        EXPECT_TRUE(WaitForPdf(pdf)) << "no complete PDF file";
        EXPECT_EQ(g_ViewPrinting, 0) << "the job ended";
        return pdf;
    }

    CBrontalDoc* doc = nullptr;
    CBrontalView* view = nullptr;
    CSchablonenbau* templates = nullptr;
    CQuietPrintDialogs dialogs;
    IDesignDialogs* programDialogs = nullptr;
    bool built = false;
};

#define REQUIRE_DESIGN()                                                                  \
    do {                                                                                  \
        REQUIRE_RUNNING_PROGRAM();                                                        \
        ASSERT_NE(view, nullptr);                                                         \
        ASSERT_TRUE(built) << "the generated design has no 3D groups or templates";       \
        if (!HasPopplerTools())                                                           \
            GTEST_FAIL() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) is not installed"; \
    } while (false)

// The open preview frame (the last one opened).
wxPreviewFrame* FindPreviewFrame()
{
    wxPreviewFrame* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(w); frame && !frame->IsBeingDeleted())
            found = frame;
    return found;
}

// The preview that a preview frame shows (through its control bar).
wxPrintPreviewBase* PreviewOf(wxPreviewFrame& frame)
{
    for (wxWindow* child : frame.GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child))
            return bar->GetPrintPreview();
    return nullptr;
}

// What the preview's window shows of page `page`: the canvas painted as
// the preview paints it, cut to the paper (the white rectangle that the
// preview draws its page picture on).
wxImage PreviewPage(wxPrintPreviewBase& preview, int page)
{
    // As the canvas paints: the page chosen, its picture rendered, painted.
    preview.SetCurrentPage(page);
    preview.UpdatePageRendering();
    wxPreviewCanvas* canvas = preview.GetCanvas();
    if (!canvas)
        return wxImage();
    const wxSize size = canvas->GetVirtualSize();
    wxBitmap shown(std::max(size.x, 1), std::max(size.y, 1), 24);
    const wxColour backdrop(1, 2, 3);
    {
        wxMemoryDC dc(shown);
        dc.SetBackground(wxBrush(backdrop));
        dc.Clear();
        preview.PaintPage(canvas, dc);
    }
    const wxImage image = shown.ConvertToImage();
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left || bottom < top)
        return wxImage();
    return image.GetSubImage(wxRect(wxPoint(left, top), wxPoint(right, bottom)));
}

} // namespace

// The text tables on A5: every word in its row inside the margins, the
// header centred above them, the page line with its own text below the last
// table, one line above the bottom of the paper; the preview pages through
// as many pages as the printout, each with its rows.
TEST_F(PrintedPages, TextTablesPrintInRowsWithThePageLineBelow)
{
    REQUIRE_DESIGN();
    CPrintToPdfAnswer answer;
    const std::filesystem::path pdf = PrintMode(kModeTables, kA5W, kA5H, answer);
    const SPdfPages pages = PdfPages(pdf);
    ASSERT_GT(pages.count, 1) << "the tables of a generated design fill several A5 pages";
    EXPECT_NEAR(pages.widthPt, kA5W * pdftest::kPointsPerMm, kPrintedPaperToleranceMm * pdftest::kPointsPerMm);
    EXPECT_NEAR(pages.heightPt, kA5H * pdftest::kPointsPerMm, kPrintedPaperToleranceMm * pdftest::kPointsPerMm);
    RasterisePage(pdf, 1, kPageDpi, PrintedDir() / "mode-16011-page1.png");

    const SBoxPt content = ContentPt(kA5W, kA5H);
    const double paperBottom = kA5H * pdftest::kPointsPerMm;
    const double centre = (content.left + content.right) / 2;
    for (int page = 1; page <= pages.count; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::vector<SPdfWord> words = PdfWords(pdf, page);
        std::vector<SPdfWord> header, tables, pageLine;
        for (const SPdfWord& w : words)
            (w.yMax <= content.top + kWordTolerancePt       ? header
             : w.yMin >= content.bottom - kWordTolerancePt ? pageLine
                                                           : tables)
                .push_back(w);
        // The tables' words inside the margins, on many distinct rows.
        ASSERT_GE(tables.size(), 10u);
        std::set<long> rows;
        for (const SPdfWord& w : tables) {
            EXPECT_GE(w.xMin, content.left - kWordTolerancePt) << w.text;
            EXPECT_LE(w.yMax, content.bottom + kWordTolerancePt) << w.text;
            rows.insert(std::lround(w.yMin));
        }
        EXPECT_GE(rows.size(), 5u) << "the words lie on distinct rows";
        // The header: the document's name, centred on the page rectangle.
        ASSERT_FALSE(header.empty());
        double left = header.front().xMin, right = header.front().xMax;
        for (const SPdfWord& w : header) {
            left = std::min(left, w.xMin);
            right = std::max(right, w.xMax);
        }
        EXPECT_NEAR((left + right) / 2, centre, kCentreToleranceMm * pdftest::kPointsPerMm) << "the header is centred";
        // The page line: its own text, below every table, inside the paper.
        CString expected;
        expected.Format(UINT(IDS_PRINT_PAGE_LINE), page);
        std::string line;
        for (const SPdfWord& w : pageLine) {
            line += (line.empty() ? "" : " ") + w.text;
            EXPECT_LE(w.yMax, paperBottom + kWordTolerancePt);
        }
        EXPECT_EQ(line, std::string(expected.GetString()));
    }

    // The preview: as many pages as the printout, each page scaled to the
    // preview's picture with its rows of text inside the margins.
    RunMenuCommand(ID_FILE_PRINT_PREVIEW);
    wxPreviewFrame* frame = FindPreviewFrame();
    ASSERT_NE(frame, nullptr);
    wxPrintPreviewBase* preview = PreviewOf(*frame);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetMaxPage(), pages.count);
    for (int page = 1; page <= std::min(preview->GetMaxPage(), 2); ++page) {
        SCOPED_TRACE("preview page " + std::to_string(page));
        const wxImage shown = PreviewPage(*preview, page);
        shown.SaveFile((PrintedDir() / ("preview-16011-page" + std::to_string(page) + ".png")).string(),
                       wxBITMAP_TYPE_PNG);
        const double perPt = shown.GetWidth() / (kA5W * pdftest::kPointsPerMm);
        const SPixelBox box = ToPixels(content, perPt);
        int inkRows = 0;
        for (int y = box.top; y < box.bottom; ++y)
            inkRows += InkIn(shown, {box.left, y, box.right, y + 1}) > 0;
        EXPECT_GE(inkRows, (box.bottom - box.top) / 4) << "rows of text fill the page";
    }
    frame->Close(true);
    Pump();
}

// The tables on A4 portrait, for a plan that fails its checks: every pass
// row's column is on a page (its name found by pdftotext), no word of the
// tables or of the not-current notice runs past the right margin, and the
// notice reads whole.
TEST_F(PrintedPages, TablesOnA4PortraitHoldEveryPassColumnAndTheNotice)
{
    REQUIRE_DESIGN();
    CKaliberplan& plan = *doc->Model().GetKaliberplan();
    plan.Mark3DStale();
    doc->Model().UpdateAllViews();
    Pump();
    CPrintToPdfAnswer answer;
    const std::filesystem::path pdf = PrintMode(kModeTables, kA4W, kA4H, answer);
    const SPdfPages pages = PdfPages(pdf);
    ASSERT_GE(pages.count, 1);
    RasterisePage(pdf, 1, kPageDpi, PrintedDir() / "mode-16011-a4-page1.png");
    const SBoxPt content = ContentPt(kA4W, kA4H);
    std::set<std::string> words;
    std::string firstPage;
    for (int page = 1; page <= pages.count; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        for (const SPdfWord& w : PdfWords(pdf, page)) {
            EXPECT_LE(w.xMax, content.right + kWordTolerancePt) << w.text;
            EXPECT_GE(w.xMin, content.left - kWordTolerancePt) << w.text;
            words.insert(w.text);
            if (page == 1)
                firstPage += w.text + " ";
        }
    }
    for (int row = 0; row < plan.GetRowCount(); ++row)
        EXPECT_TRUE(words.count(plan.GetRow(row).GetName().GetString()))
            << "pass row " << row << " (" << plan.GetRow(row).GetName().GetString() << ") is on no page";
    EXPECT_NE(firstPage.find(AfxLoadString(13085).GetString()), std::string::npos) << firstPage;
}

// A plan that failed its checks after its last generation: the 3D views'
// printed pages say that their bodies are not current, inside the page.
TEST_F(PrintedPages, StaleGeometryPagesSayTheyAreNotCurrent)
{
    REQUIRE_DESIGN();
    doc->Model().GetKaliberplan()->Mark3DStale();
    doc->Model().UpdateAllViews();
    Pump();
    const SBoxPt content = ContentPt(kA4W, kA4H);
    for (UINT mode : {kModeProducts3D, kModeSegments3D}) {
        SCOPED_TRACE(mode);
        CPrintToPdfAnswer answer;
        const std::filesystem::path pdf = PrintMode(mode, kA4W, kA4H, answer);
        RasterisePage(pdf, 1, kPageDpi, PrintedDir() / ("mode-" + std::to_string(mode) + "-stale-page1.png"));
        std::string text;
        for (const SPdfWord& w : PdfWords(pdf, 1)) {
            if (w.yMin > content.top) {
                EXPECT_LE(w.xMax, content.right + kWordTolerancePt) << w.text;
                text += w.text + " ";
            }
        }
        EXPECT_NE(text.find(AfxLoadString(13188).GetString()), std::string::npos) << text;
    }
}

// The geometry modes: inside the page's margins, the frame around the
// picture and the shown geometry (not only the axis symbol in the corner),
// on paper and in the preview.
TEST_F(PrintedPages, GeometryModesDrawInsideTheMargins)
{
    REQUIRE_DESIGN();
    for (UINT mode : {kModeProducts3D, kModeSegments3D}) {
        SCOPED_TRACE(mode);
        CPrintToPdfAnswer answer;
        const std::filesystem::path pdf = PrintMode(mode, kA4W, kA4H, answer);
        const wxImage page = RasterisePage(pdf, 1, kPageDpi, PrintedDir() / ("mode-" + std::to_string(mode) + "-page1.png"));
        ASSERT_TRUE(page.IsOk());
        const double perPt = page.GetWidth() / (kA4W * pdftest::kPointsPerMm);
        const SPixelBox box = ToPixels(ContentPt(kA4W, kA4H), perPt);
        const int w = box.right - box.left, h = box.bottom - box.top;
        // The middle of the page rectangle, far from the frame and from the
        // axis symbol in the lower left corner.
        EXPECT_GT(InkIn(page, {box.left + w / 4, box.top + h / 8, box.right - w / 8, box.bottom - h / 4}), 100)
            << "the geometry is drawn";
        EXPECT_EQ(InkIn(page, {box.right + 2, box.top, page.GetWidth(), page.GetHeight()}), 0) << "nothing right of it";
        EXPECT_EQ(InkIn(page, {0, box.bottom + 2, page.GetWidth(), page.GetHeight()}), 0) << "nothing below it";

        RunMenuCommand(ID_FILE_PRINT_PREVIEW);
        wxPreviewFrame* frame = FindPreviewFrame();
        ASSERT_NE(frame, nullptr);
        wxPrintPreviewBase* preview = PreviewOf(*frame);
        ASSERT_NE(preview, nullptr);
        const wxImage shown = PreviewPage(*preview, 1);
        shown.SaveFile((PrintedDir() / ("preview-" + std::to_string(mode) + "-page1.png")).string(), wxBITMAP_TYPE_PNG);
        const SPixelBox small = ToPixels(ContentPt(kA4W, kA4H), shown.GetWidth() / (kA4W * pdftest::kPointsPerMm));
        const int sw = small.right - small.left, sh = small.bottom - small.top;
        EXPECT_GT(InkIn(shown, {small.left + sw / 4, small.top + sh / 8, small.right - sw / 8, small.bottom - sh / 4}), 20)
            << "the preview shows the geometry";
        frame->Close(true);
        Pump();
    }
}

// The other modes' first pages, on paper and in the preview: something
// drawn inside the margins and nothing outside the paper's margins but the
// header.
TEST_F(PrintedPages, PassViewsAndChartPrintAndPreviewTheirPage)
{
    REQUIRE_DESIGN();
    for (UINT mode : {kModePassSections, kModePassRows, kModeChart}) {
        SCOPED_TRACE(mode);
        CPrintToPdfAnswer answer;
        const std::filesystem::path pdf = PrintMode(mode, kA4W, kA4H, answer);
        const wxImage page = RasterisePage(pdf, 1, kPageDpi, PrintedDir() / ("mode-" + std::to_string(mode) + "-page1.png"));
        ASSERT_TRUE(page.IsOk());
        const SPixelBox box = ToPixels(ContentPt(kA4W, kA4H), page.GetWidth() / (kA4W * pdftest::kPointsPerMm));
        EXPECT_GT(InkIn(page, {box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}), 100);
        EXPECT_EQ(InkIn(page, {0, box.bottom + 2, page.GetWidth(), page.GetHeight()}), 0) << "nothing below it";

        RunMenuCommand(ID_FILE_PRINT_PREVIEW);
        wxPreviewFrame* frame = FindPreviewFrame();
        ASSERT_NE(frame, nullptr);
        const wxImage shown = PreviewPage(*PreviewOf(*frame), 1);
        shown.SaveFile((PrintedDir() / ("preview-" + std::to_string(mode) + "-page1.png")).string(), wxBITMAP_TYPE_PNG);
        const SPixelBox small = ToPixels(ContentPt(kA4W, kA4H), shown.GetWidth() / (kA4W * pdftest::kPointsPerMm));
        EXPECT_GT(InkIn(shown, {small.left + 2, small.top + 2, small.right - 2, small.bottom - 2}), 20)
            << "the preview shows the page";
        frame->Close(true);
        Pump();
    }
}

// The drawing sheets on A3 landscape: the print dialog starts with the
// drawing layout's paper, and the sheet's frame lies whole on the page at
// its place; another mode's print dialog then starts with the last choice,
// which the settings keep.
TEST_F(PrintedPages, SheetsPrintOnTheLayoutsPaperAndTheLastChoiceIsKept)
{
    REQUIRE_DESIGN();
    CDrawingSetting& layout = templates->DrawingSetting;
    layout.PaperFormat = kLayoutPaperA3;
    layout.Landscape = 1;
    layout.UpdatePaperSize();
    for (double& scale : layout.Scale)
        scale = 0.05; // the templates of 900 mm rolls fit the A3 sheet
    ASSERT_NEAR(layout.PaperWidth, kA3Long, kPrintedPaperToleranceMm);
    ASSERT_TRUE(templates->LayoutSheets());
    ASSERT_GE(templates->GetSheetCount(), 1);

    CPrintToPdfAnswer answer;
    const std::filesystem::path pdf = PrintMode(kModeSheets, 0.0, 0.0, answer);
    EXPECT_NEAR(answer.startWidthMm, kA3Long, kPrintedPaperToleranceMm) << "the dialog starts with the layout's paper";
    EXPECT_NEAR(answer.startHeightMm, kA3Short, kPrintedPaperToleranceMm);
    const SPdfPages pages = PdfPages(pdf);
    EXPECT_EQ(pages.count, templates->GetSheetCount()) << "one page a sheet";
    EXPECT_NEAR(pages.widthPt, kA3Long * pdftest::kPointsPerMm, kPrintedPaperToleranceMm * pdftest::kPointsPerMm);
    EXPECT_NEAR(pages.heightPt, kA3Short * pdftest::kPointsPerMm, kPrintedPaperToleranceMm * pdftest::kPointsPerMm);
    const wxImage page = RasterisePage(pdf, 1, kPageDpi, PrintedDir() / "mode-16010-page1.png");
    ASSERT_TRUE(page.IsOk());
    // The frame's four edges: long lines of ink where the frame box lies
    // (paper millimetres, y up).
    const CBox2D frameBox = templates->GetFrameBox();
    const double perMm = page.GetWidth() / kA3Long;
    const int x0 = int(frameBox.xmin * perMm), x1 = int(frameBox.xmax * perMm);
    const int y0 = int((kA3Short - frameBox.ymax) * perMm), y1 = int((kA3Short - frameBox.ymin) * perMm);
    const int slack = 2;
    EXPECT_GT(InkIn(page, {x0 - slack, y0, x0 + slack + 1, y1}), (y1 - y0) * 9 / 10) << "left edge";
    EXPECT_GT(InkIn(page, {x1 - slack, y0, x1 + slack + 1, y1}), (y1 - y0) * 9 / 10) << "right edge";
    EXPECT_GT(InkIn(page, {x0, y0 - slack, x1, y0 + slack + 1}), (x1 - x0) * 9 / 10) << "top edge";
    EXPECT_GT(InkIn(page, {x0, y1 - slack, x1, y1 + slack + 1}), (x1 - x0) * 9 / 10) << "bottom edge";

    // The preview: the same sheet on the same paper, scaled to its picture.
    RunMenuCommand(ID_FILE_PRINT_PREVIEW);
    wxPreviewFrame* frame = FindPreviewFrame();
    ASSERT_NE(frame, nullptr);
    const wxImage shown = PreviewPage(*PreviewOf(*frame), 1);
    shown.SaveFile((PrintedDir() / "preview-16010-page1.png").string(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shown.IsOk());
    EXPECT_NEAR(double(shown.GetWidth()) / shown.GetHeight(), kA3Long / kA3Short, 0.02) << "A3 landscape";
    const double shownPerMm = shown.GetWidth() / kA3Long;
    const int sx0 = int(frameBox.xmin * shownPerMm), sx1 = int(frameBox.xmax * shownPerMm);
    const int sy0 = int((kA3Short - frameBox.ymax) * shownPerMm), sy1 = int((kA3Short - frameBox.ymin) * shownPerMm);
    EXPECT_GT(InkIn(shown, {sx0 - slack, sy0, sx0 + slack + 1, sy1}), (sy1 - sy0) * 9 / 10) << "preview: left edge";
    EXPECT_GT(InkIn(shown, {sx1 - slack, sy0, sx1 + slack + 1, sy1}), (sy1 - sy0) * 9 / 10) << "preview: right edge";
    frame->Close(true);
    Pump();

    // The last choice (A5 in the chart mode) is where the next print starts
    // and is kept in the settings.
    CPrintToPdfAnswer a5;
    PrintMode(kModeChart, kA5W, kA5H, a5);
    CPrintToPdfAnswer again;
    const std::filesystem::path next = PrintMode(kModePassSections, 0.0, 0.0, again);
    EXPECT_NEAR(again.startWidthMm, kA5W, kPrintedPaperToleranceMm) << "the dialog starts with the last choice";
    EXPECT_NEAR(again.startHeightMm, kA5H, kPrintedPaperToleranceMm);
    const SPdfPages nextPages = PdfPages(next);
    EXPECT_NEAR(nextPages.widthPt, kA5W * pdftest::kPointsPerMm, kPrintedPaperToleranceMm * pdftest::kPointsPerMm);
    auto& manager = dynamic_cast<CBrontalDocManager&>(*Frame().GetDocumentManager());
    wxPrintData& kept = manager.GetPageSetupDialogData().GetPrintData();
    const wxPrintData saved = kept;
    kept = wxPrintData();
    manager.LoadPrintChoice();
    const wxSize size = kept.GetPaperId() == wxPAPER_NONE ? kept.GetPaperSize()
                                                          : wxThePrintPaperDatabase->GetSize(kept.GetPaperId()) / 10;
    EXPECT_EQ(size, wxSize(int(kA5W), int(kA5H))) << "read back from the settings";
    // Damaged settings change nothing.
    const struct {
        const char* entry;
        int value;
    } damaged[] = {{"PaperId", 9999}, {"PaperId", -7}, {"Orientation", 5}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.entry + std::string(" = ") + std::to_string(d.value));
        const wxPrintData before = kept;
        const int previous = int(AfxGetProfile().GetProfileInt("Print", d.entry, 0));
        AfxGetProfile().WriteProfileInt("Print", d.entry, d.value);
        manager.LoadPrintChoice();
        EXPECT_EQ(kept.GetPaperId(), before.GetPaperId());
        EXPECT_EQ(kept.GetOrientation(), before.GetOrientation());
        AfxGetProfile().WriteProfileInt("Print", d.entry, previous);
    }
    kept = saved;
}
