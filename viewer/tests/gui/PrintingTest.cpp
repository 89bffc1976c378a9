// Printing in the running viewer: the view's printout drawn into a page
// picture (the printer scheme on white inside the margins, the border), the
// print command printing through the dialog host straight to a PostScript
// file of the chosen paper, and the print preview opened on the view's
// printout. Pictures: qap-printed-page.png, qap-print-preview.png.
#include "GuiTestSupport.h"

#include "appshell/tests/gui/PrintToPdf.h"

#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/QapCommands.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/dialogs/PictureOutput.h"
#include "viewer/model/CColorSetup.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"

#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/print.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

using namespace guitest;
using namespace qap;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kPrinterWire = RGB(200, 0, 0);
constexpr COLORREF kScreenWire = RGB(255, 255, 255);

fs::path OutputDir()
{
    const fs::path dir = fs::path(PROGRAM_DIR) / "screenshots";
    fs::create_directories(dir);
    return dir;
}

template <class T>
T* FindPrintTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window))
            return found;
    return nullptr;
}

class PrintFixture : public testing::Test {
protected:
    // Prints the picture shaded as a user does: File > Print, the toolkit's
    // print dialog answered with a PDF file <name>.pdf on paper of the size
    // given; page 1 read back at dpi (kept as printed/<name>-page1.png).
    void PrintShadedThroughTheDialog(const std::string& name, double widthMm, double heightMm, int dpi,
                                     wxImage& page)
    {
        const fs::path dir = OutputDir() / "printed";
        fs::create_directories(dir);
        const fs::path pdf = dir / (name + ".pdf");
        fs::remove(pdf);
        view->m_nDisplayMode = ID_MODE_SHADED;
        DialogHost host = GetDialogHost();
        host.print = ModalDialogHost().print;
        const DialogHost previous = SetDialogHost(host);
        pdftest::CPrintToPdfAnswer answer;
        answer.path = pdf;
        answer.paperWidthMm = widthMm;
        answer.paperHeightMm = heightMm;
        answer.Register();
        SendMenuCommand(brontal::ID_FILE_PRINT);
        answer.Unregister();
        SetDialogHost(previous);
        EXPECT_FALSE(g_bPrinting);
        ASSERT_TRUE(answer.printed);
        ASSERT_TRUE(pdftest::WaitForPdf(pdf));
        page = pdftest::RasterisePage(pdf, 1, dpi, dir / (name + "-page1.png"));
    }

    void SetUp() override
    {
        if (!IsRunning())
            return;
        view = ActiveView();
        doc = ActiveDoc();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(doc, nullptr);
        doc->m_pPicked = nullptr;
        doc->m_pSelection->GetMembers().RemoveAll();
        doc->m_pMarked->GetMembers().RemoveAll();
        doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
        doc->m_pRoot->GetMembers().AddTail(
            new CBezSurf(CVertex(-40, -20, 0), CVertex(40, -20, 0), CVertex(-40, 20, 0), CVertex(40, 20, 0), "A"));
        doc->RebuildMarked(true);
        view->m_bStereo = 0;
        view->m_bPerspective = 0;
        view->m_nDisplayMode = ID_MODE_WIREFRAME;
        // A printer scheme whose wires differ from the screen's.
        qap::CColorSetup screen(*view->m_pScreenColors);
        qap::CColorSetup printer(*view->m_pPrinterColors);
        printer.SetAt(ColorItemIndex(COLOR_WIRE_GEOMETRY), kPrinterWire);
        view->SetColorSchemes(screen, printer);
        doc->NotifyChange(CHANGE_GEOMETRY);
        Boxes().Clear();
        Pump();
    }

    void TearDown() override
    {
        if (doc) {
            doc->SetModifiedFlag(false);
            if (wxDocument* document = view->GetDocument())
                document->Modify(false);
        }
    }

    CQapView* view = nullptr;
    CQapDoc* doc = nullptr;
};

} // namespace

TEST_F(PrintFixture, PagePictureShowsThePrinterSchemeOnWhiteWithTheBorder)
{
    REQUIRE_RUNNING_PROGRAM();
    // A portrait A5 page at 4 pixels a millimetre, printable to the edge.
    const int w = 592, h = 840;
    wxBitmap bitmap(w, h, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 1));
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    ASSERT_NE(printout, nullptr);
    auto* tiled = dynamic_cast<CTiledPrintout*>(printout.get());
    ASSERT_NE(tiled, nullptr);
    printout->SetDC(&dc);
    printout->SetPageSizePixels(w, h);
    printout->SetPageSizeMM(148, 210);
    printout->SetPaperRectPixels(wxRect(0, 0, w, h));
    ASSERT_TRUE(printout->OnPrintPage(1));
    EXPECT_FALSE(g_bPrinting) << "cleared after the page";
    dc.SelectObject(wxNullBitmap);
    const PixelRect expected{100, 80, 532, 780}; // portrait: 25, 20, 15, 15 mm
    EXPECT_EQ(tiled->LastTarget(), expected);

    const wxImage page = bitmap.ConvertToImage();
    page.SaveFile((OutputDir() / "qap-printed-page.png").string(), wxBITMAP_TYPE_PNG);
    auto colour = [&](int x, int y) { return RGB(page.GetRed(x, y), page.GetGreen(x, y), page.GetBlue(x, y)); };
    EXPECT_EQ(colour(50, 400), RGB(255, 255, 255)) << "white outside the margins";
    EXPECT_EQ(colour(expected.left, 400), RGB(0, 0, 0)) << "the border";
    EXPECT_EQ(colour(300, expected.bottom - 1), RGB(0, 0, 0));
    int white = 0, printerWire = 0, screenWire = 0, other = 0;
    for (int y = expected.top + 2; y < expected.bottom - 2; ++y)
        for (int x = expected.left + 2; x < expected.right - 2; ++x) {
            const COLORREF c = colour(x, y);
            white += c == RGB(255, 255, 255);
            printerWire += c == kPrinterWire;
            screenWire += c == kScreenWire;
            other += c != RGB(255, 255, 255) && c != kPrinterWire;
        }
    EXPECT_GT(white, (expected.Width() - 4) * (expected.Height() - 4) * 9 / 10) << "cleared to white";
    EXPECT_GT(printerWire, 200) << "the surface's wires in the printer scheme";
    EXPECT_EQ(other, 0) << "nothing but wires on white";
}

TEST_F(PrintFixture, PrintCommandWritesThePageToAPostScriptFile)
{
    REQUIRE_RUNNING_PROGRAM();
    const fs::path file = OutputDir() / "qap-printed.ps";
    fs::remove(file);
    wxDocManager* manager = view->GetDocumentManager();
    ASSERT_NE(manager, nullptr);
    wxPrintData& data = manager->GetPageSetupDialogData().GetPrintData();
    const wxPrintData saved = data;
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(file.string());
    data.SetPaperId(wxPAPER_A6);
    data.SetOrientation(wxPORTRAIT);
    // Shaded: thin wires vanish at the printer's resolution.
    view->m_nDisplayMode = ID_MODE_SHADED;
    DialogHost host = GetDialogHost();
    host.print = PrintWithoutDialog;
    const DialogHost previous = SetDialogHost(host);
    SendMenuCommand(brontal::ID_FILE_PRINT);
    SetDialogHost(previous);
    data = saved;
    EXPECT_FALSE(g_bPrinting);

    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(text.find("%%Orientation: Portrait"), std::string::npos);
    EXPECT_NE(text.find("%%Page: 1"), std::string::npos);
    EXPECT_EQ(text.find("%%Page: 2"), std::string::npos);
    // The border is the page's last path, in points from the paper's
    // corner: on A6 (105 x 148 mm) 25 mm from the left and 15 mm from the
    // bottom, 105 - 25 - 15 mm wide and 148 - 20 - 15 mm high.
    const size_t border = text.rfind("newpath");
    ASSERT_NE(border, std::string::npos);
    std::istringstream path(text.substr(border + 7));
    double x[4], y[4];
    std::string op;
    for (int i = 0; i < 4; ++i) {
        path >> x[i] >> y[i] >> op;
        EXPECT_EQ(op, i == 0 ? "moveto" : "lineto");
    }
    path >> op;
    EXPECT_EQ(op, "closepath");
    constexpr double kPointsPerMm = 72.0 / 25.4;
    constexpr double kTolerancePt = 1.0; // device pixels rounded
    const auto [left, right] = std::minmax({x[0], x[1], x[2], x[3]});
    const auto [bottom, top] = std::minmax({y[0], y[1], y[2], y[3]});
    EXPECT_NEAR(left, 25 * kPointsPerMm, kTolerancePt);
    EXPECT_NEAR(bottom, 15 * kPointsPerMm, kTolerancePt);
    EXPECT_NEAR(right - left, (105 - 25 - 15) * kPointsPerMm, kTolerancePt);
    EXPECT_NEAR(top - bottom, (148 - 20 - 15) * kPointsPerMm, kTolerancePt);
    EXPECT_NE(text.find("image"), std::string::npos) << "the picture's tiles";
    EXPECT_TRUE(Boxes().GetCalls().empty());
    if (!std::getenv("QAP_KEEP_PRINTED_FILE"))
        fs::remove(file); // tens of megabytes of hexadecimal pixels
}

TEST_F(PrintFixture, PrintPreviewOpensOnTheViewsPrintout)
{
    REQUIRE_RUNNING_PROGRAM();
    SendMenuCommand(brontal::ID_FILE_PRINT_PREVIEW);
    Pump();
    auto* preview = FindPrintTopLevel<wxPreviewFrame>();
    ASSERT_NE(preview, nullptr);
    wxPreviewControlBar* bar = nullptr;
    for (wxWindow* child : preview->GetChildren())
        if (!bar)
            bar = dynamic_cast<wxPreviewControlBar*>(child);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetPrintPreview(), nullptr);
    EXPECT_NE(dynamic_cast<CTiledPrintout*>(bar->GetPrintPreview()->GetPrintout()), nullptr);
    EXPECT_NE(dynamic_cast<CTiledPrintout*>(bar->GetPrintPreview()->GetPrintoutForPrinting()), nullptr);
    Snapshot(*preview, "qap-print-preview.png");
    preview->Close(true);
    Pump();
    EXPECT_FALSE(g_bPrinting);
}

// The print command as a user runs it: the toolkit's print dialog, answered
// with a PDF file on A6; the page read back as a picture shows the border
// around the picture area, 25 mm from the left, 20 mm from the top and
// 15 mm from the right and the bottom. Picture: printed/qap-dialog-page1.png.
TEST_F(PrintFixture, PrintDialogPageHasTheBorder)
{
    REQUIRE_RUNNING_PROGRAM();
    if (!pdftest::HasPopplerTools())
        GTEST_FAIL() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) is not installed";
    constexpr double kA6W = 105.0, kA6H = 148.0;
    wxImage page;
    ASSERT_NO_FATAL_FAILURE(PrintShadedThroughTheDialog("qap-dialog", kA6W, kA6H, 100, page));
    ASSERT_TRUE(page.IsOk());
    const double perMm = page.GetWidth() / kA6W;
    const int left = int(25 * perMm), right = int((kA6W - 15) * perMm);
    const int top = int(20 * perMm), bottom = int((kA6H - 15) * perMm);
    const int slack = 2;
    // Each edge a line of ink along its whole length; nothing outside.
    EXPECT_GT(pdftest::InkIn(page, {left - slack, top, left + slack + 1, bottom}), (bottom - top) * 9 / 10) << "left";
    EXPECT_GT(pdftest::InkIn(page, {right - slack, top, right + slack + 1, bottom}), (bottom - top) * 9 / 10) << "right";
    EXPECT_GT(pdftest::InkIn(page, {left, top - slack, right, top + slack + 1}), (right - left) * 9 / 10) << "top";
    EXPECT_GT(pdftest::InkIn(page, {left, bottom - slack, right, bottom + slack + 1}), (right - left) * 9 / 10)
        << "bottom";
    EXPECT_EQ(pdftest::InkIn(page, {0, bottom + slack + 1, page.GetWidth(), page.GetHeight()}), 0);
    EXPECT_EQ(pdftest::InkIn(page, {right + slack + 1, 0, page.GetWidth(), page.GetHeight()}), 0);
}

// The printed picture is put together from tiles of at most 1024 pixels; on
// an A5 page at 300 dots per inch the picture is wider and higher than a
// tile. Rasterised at 300 dpi, no column and no row inside the shaded
// surface is brighter than the columns or rows beside it: the tiles meet
// without a seam. Picture: printed/qap-seams-page1.png.
TEST_F(PrintFixture, PrintedTilesMeetWithoutASeam)
{
    REQUIRE_RUNNING_PROGRAM();
    if (!pdftest::HasPopplerTools())
        GTEST_FAIL() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) is not installed";
    constexpr double kA5W = 148.0, kA5H = 210.0;
    wxImage page;
    ASSERT_NO_FATAL_FAILURE(PrintShadedThroughTheDialog("qap-seams", kA5W, kA5H, 300, page));
    ASSERT_TRUE(page.IsOk());
    // The grey of a pixel, 0 black to 1 white.
    auto grey = [&page](int x, int y) {
        return (page.GetRed(x, y) + page.GetGreen(x, y) + page.GetBlue(x, y)) / (3.0 * 255.0);
    };
    // The surface's box: the columns and rows that are mostly ink.
    const int w = page.GetWidth(), h = page.GetHeight();
    std::vector<double> columnInk(size_t(w), 0.0), rowInk(size_t(h), 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (grey(x, y) < 0.8) {
                columnInk[size_t(x)] += 1.0;
                rowInk[size_t(y)] += 1.0;
            }
    // The longest run of inky columns or rows, through gaps of a few (a
    // seam); the border's lines are short runs apart from it.
    auto inkyRange = [](const std::vector<double>& ink, double least, int& first, int& last) {
        constexpr int kGap = 4;
        first = 0;
        last = -1;
        int start = -1, end = -1;
        for (int i = 0; i < int(ink.size()); ++i) {
            if (ink[size_t(i)] <= least)
                continue;
            if (start < 0 || i - end > kGap)
                start = i;
            end = i;
            if (end - start > last - first) {
                first = start;
                last = end;
            }
        }
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    inkyRange(rowInk, w / 2.0, y0, y1);
    inkyRange(columnInk, (y1 - y0) / 2.0, x0, x1);
    ASSERT_GT(y1 - y0, 300) << "the surface is drawn";
    ASSERT_GT(x1 - x0, 1024) << "wider than a tile";
    constexpr int kInset = 8;   // clear of the surface's edges and lines
    constexpr double kBrighter = 0.08;
    // Mean grey of the columns and the rows inside the surface.
    std::vector<double> column(size_t(w), 0.0), row(size_t(h), 0.0);
    for (int y = y0 + kInset; y <= y1 - kInset; ++y)
        for (int x = x0 + kInset; x <= x1 - kInset; ++x) {
            const double g = grey(x, y);
            column[size_t(x)] += g / (y1 - y0 - 2 * kInset + 1);
            row[size_t(y)] += g / (x1 - x0 - 2 * kInset + 1);
        }
    auto brighterThanNeighbours = [kBrighter](const std::vector<double>& mean, int first, int last) {
        std::vector<int> found;
        for (int i = first + 2; i <= last - 2; ++i) {
            const double beside = std::max(mean[size_t(i - 2)], mean[size_t(i + 2)]);
            if (mean[size_t(i)] > beside + kBrighter)
                found.push_back(i);
        }
        return found;
    };
    const std::vector<int> columns = brighterThanNeighbours(column, x0 + kInset, x1 - kInset);
    const std::vector<int> rows = brighterThanNeighbours(row, y0 + kInset, y1 - kInset);
    EXPECT_TRUE(columns.empty()) << "first bright column " << (columns.empty() ? -1 : columns[0]) << ", grey "
                                 << (columns.empty() ? 0.0 : column[size_t(columns[0])]);
    EXPECT_TRUE(rows.empty()) << "first bright row " << (rows.empty() ? -1 : rows[0]);
}
