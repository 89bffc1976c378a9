// The picture output's windows: the clipboard copy read back in the same
// process, a page printed into a picture and through the PostScript
// printer to a file (landscape margins, tiles, border, white around), and
// the save dialog's size button. Pictures: printed-page.png,
// exported-gradient.bmp.
#include "DialogTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/clipbrd.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/generic/printps.h>

#include "appshell/CFileDialogExt.h"
#include "viewer/dialogs/PictureOutput.h"
#include "viewer/dialogs/SettingsDialogLogic.h"

using namespace qap;
using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

// Paints red growing with x and blue with y over the whole window, so that
// a tile drawn at the wrong place shows; counts its tiles.
class CRampRenderer : public ITileRenderer {
public:
    // The whole window is the one whose edges get 0 and 255. It must be the window really drawn,
    // widened to the picture's proportions, or the ramps would end before or after the picture's
    // edges.
    explicit CRampRenderer(const ModelWindow& whole) : m_whole(whole) {}
    bool BeginTiles(int) override { return true; }
    bool RenderTile(const ModelWindow& w, int edge, uint8_t* rgb, size_t stride) override
    {
        ++tiles;
        for (int j = 0; j < edge; ++j) {
            // Sampled at the pixel's centre, with row 0 at the bottom of the window. For a window
            // from -1 to 1 and an edge of 4, row 0 lies at y = -0.75.
            const double y = w.bottom + (j + 0.5) * w.Height() / edge;
            for (int i = 0; i < edge; ++i) {
                const double x = w.left + (i + 0.5) * w.Width() / edge;
                uint8_t* p = rgb + size_t(j) * stride + size_t(i) * 3;
                // A tile can reach past the whole window, and a value outside 0 to 255 must not be
                // converted to a byte, hence the clamp. The middle of the window gives 127.
                p[0] = uint8_t(std::clamp((x - m_whole.left) / m_whole.Width(), 0.0, 1.0) * 255);
                // The constant green tells a painted pixel from both the white paper and the black
                // border.
                p[1] = 40;
                p[2] = uint8_t(std::clamp((y - m_whole.bottom) / m_whole.Height(), 0.0, 1.0) * 255);
            }
        }
        return true;
    }
    void EndTiles() override {}
    ModelWindow m_whole;
    int tiles = 0;
};

fs::path OutputDir()
{
    const fs::path dir = fs::path(PROGRAM_DIR) / "screenshots";
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(PictureOutput, ClipboardCopyReadsBackAsABitmap)
{
    CDibImage picture(120, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            picture.SetPixel(x, y, x < 60 ? 0xFF0000 : 0x0000FF);
    ASSERT_TRUE(CopyPictureToClipboard(picture));
    // Holds the clipboard open until the test ends, which reading needs. The operator ! is true
    // when it could not be opened.
    wxClipboardLocker locker;
    ASSERT_FALSE(!locker);
    ASSERT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    const wxImage image = data.GetBitmap().ConvertToImage();
    EXPECT_EQ(image.GetWidth(), 120);
    EXPECT_EQ(image.GetHeight(), 80);
    // x = 10 lies in the red half and x = 100 in the blue one, so swapped colour channels would
    // show.
    EXPECT_EQ(image.GetRed(10, 10), 255);
    EXPECT_EQ(image.GetBlue(100, 70), 255);
    wxTheClipboard->Clear();
}

TEST(PictureOutput, LandscapePageHasItsMarginsTilesAndBorder)
{
    // A landscape page of 297 x 210 mm at 4 pixels a millimetre, printable
    // from the paper's edge.
    const int w = 1188, h = 840;
    wxBitmap bitmap(w, h, 24);
    wxMemoryDC dc(bitmap);
    // A new bitmap has no defined content, and the check for white outside the margins needs a
    // white sheet.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 1));
    const ModelWindow window{-50.0, 50.0, -30.0, 30.0};
    // At 4 pixels a millimetre the left margin of 15 mm is 60 and the top one of 25 mm is 100. On
    // the right 1188 - 80 gives 1108, at the bottom 840 - 60 gives 780.
    const PixelRect expected{60, 100, 1108, 780}; // 15, 25, 20, 15 mm
    // The printout is given the unwidened window, while the ramp needs the one that fills the
    // target. The 100 x 60 units are too flat for 1048 x 680 pixels, so the height grows to about
    // 65.
    CRampRenderer renderer(WidenToPicture(window, expected.Width(), expected.Height()));
    CTiledPrintout printout("page", renderer, window);
    printout.SetDC(&dc);
    printout.SetPageSizePixels(w, h);
    printout.SetPageSizeMM(297, 210);
    printout.SetPaperRectPixels(wxRect(0, 0, w, h));
    int prepared = 0, finished = 0;
    // Both hooks must run once for the page, however many tiles it takes.
    printout.m_prepare = [&] { ++prepared; };
    printout.m_finish = [&] { ++finished; };
    ASSERT_TRUE(printout.OnPrintPage(1));
    // The bitmap has to be released from the device context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(printout.LastTarget(), expected);
    EXPECT_EQ(printout.LastTileEdge(), 1024);
    // 1048 pixels need two tiles across, while 680 fit into one down.
    EXPECT_EQ(renderer.tiles, 2) << "1048 x 680 pixels in tiles of 1024";
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(finished, 1);

    const wxImage page = bitmap.ConvertToImage();
    page.SaveFile((OutputDir() / "printed-page.png").string(), wxBITMAP_TYPE_PNG);
    auto rgb = [&](int x, int y) { return std::array<int, 3>{page.GetRed(x, y), page.GetGreen(x, y), page.GetBlue(x, y)}; };
    EXPECT_EQ(rgb(30, 400), (std::array<int, 3>{255, 255, 255})) << "white outside the margins";
    EXPECT_EQ(rgb(expected.left, 400), (std::array<int, 3>{0, 0, 0})) << "the border";
    EXPECT_EQ(rgb(600, expected.top), (std::array<int, 3>{0, 0, 0}));
    // Inside: red grows to the right across the tile seam at x = 60 + 1024.
    EXPECT_LT(page.GetRed(100, 400), 20);
    // 1040 of 1048 pixels from the left edge give a red of about 253, and the 40 pixels of the
    // check before give about 10.
    EXPECT_GT(page.GetRed(1100, 400), 240);
    // The seam lies at x = 1084. Red grows by about a quarter step a pixel, so the two columns
    // beside it may differ by 1 at most unless a tile is misplaced.
    EXPECT_NEAR(page.GetRed(1083, 400), page.GetRed(1085, 400), 2) << "no jump at the tile seam";
    EXPECT_GT(page.GetBlue(600, 110), 240) << "the top of the window at the top of the page";
}

TEST(PictureOutput, PostScriptPageToAFile)
{
    const fs::path path = OutputDir() / "printed-page.ps";
    // A file left by an earlier run would satisfy the check that the page was written.
    fs::remove(path);
    wxPrintData data;
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(path.string());
    data.SetOrientation(wxLANDSCAPE);
    // A small card keeps the file small at the PostScript resolution.
    data.SetPaperId(wxPAPER_A6);
    data.SetQuality(150);
    wxPrintDialogData dialogData(data);
    // Without the print dialog the range is not taken from the printout.
    dialogData.SetFromPage(1);
    dialogData.SetToPage(1);
    wxPostScriptPrinter printer(&dialogData);
    const ModelWindow window{-1.0, 1.0, -1.0, 1.0};
    CRampRenderer renderer(window);
    CTiledPrintout printout("page", renderer, window);
    // The last argument leaves out the print dialog, which would wait for a user.
    ASSERT_TRUE(printer.Print(Parent(), &printout, false));
    Settle();
    ASSERT_TRUE(fs::exists(path));
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("%!PS-Adobe"), std::string::npos);
    EXPECT_NE(text.find("image"), std::string::npos) << "the tiles";
    // The number of tiles follows from the printer's resolution, so only the fact that something
    // was drawn is checked.
    EXPECT_GT(renderer.tiles, 0);
    const PixelRect target = printout.LastTarget();
    int pageW = 0, pageH = 0;
    printout.GetPageSizePixels(&pageW, &pageH);
    EXPECT_GT(pageW, pageH) << "landscape";
    EXPECT_GT(target.Width(), 0);
    // The target must end before the page does, which leaves room for the right margin.
    EXPECT_LT(target.right, pageW);
    fs::remove(path); // tens of megabytes of hexadecimal pixels
}

TEST(PictureOutput, SaveDialogAndItsSizeButton)
{
    DriveScope drive;
    PixelSize size{800, 600};
    drive.Then([](wxDialog& d) {
        // 400 x 300 has the same 4:3 as the starting 800 x 600, so both typed numbers can stand
        // with the proportions box clicked.
        ClickCheck(d, IDC_KEEP_PROPORTIONS);
        Type(d, IDC_BITMAP_WIDTH, "400");
        Type(d, IDC_BITMAP_HEIGHT, "300");
        Click(d, wxID_OK);
    });
    OnBitmapSizeButton(Parent(), size);
    EXPECT_EQ(size, (PixelSize{400, 300}));
    drive.Then([](wxDialog& d) { Click(d, wxID_CANCEL); });
    OnBitmapSizeButton(Parent(), size);
    EXPECT_EQ(size, (PixelSize{400, 300})) << "Cancel keeps the size";

    CString path;
    // No file has been given to the scope yet, so its file dialog answers as if cancelled.
    EXPECT_FALSE(AskBitmapExport(Parent(), size, path)) << "no file chosen";
    const fs::path target = OutputDir() / "exported-gradient";
    // The name is given without an extension, to see that the dialog adds the one of the chosen
    // filter.
    drive.ChooseFile(target.c_str(), 0);
    ASSERT_TRUE(AskBitmapExport(Parent(), size, path));
    EXPECT_EQ(path, (target.string() + ".bmp").c_str()) << "the filter's extension";

    // A small picture a person can open.
    const ModelWindow window{-1.0, 1.0, -1.0, 1.0};
    // The 2 x 2 window is widened to 400 x 300, the size left by the dialog above, so that the
    // ramps run to the picture's edges.
    CRampRenderer renderer(WidenToPicture(window, 400, 300));
    CString error;
    ASSERT_TRUE(ExportBitmapFile(path, {size, 4096, 4096, window, 3780, 3780}, renderer, error)) << error.GetString();
    wxImage read;
    ASSERT_TRUE(read.LoadFile(wxString::FromUTF8(path.GetString()), wxBITMAP_TYPE_BMP));
    EXPECT_EQ(read.GetWidth(), 400);
    EXPECT_EQ(read.GetHeight(), 300);
    EXPECT_GT(read.GetRed(395, 150), 240);
    // Row 2 is near the top, where blue is about 252. A picture saved upside down would have
    // almost none there.
    EXPECT_GT(read.GetBlue(200, 2), 240) << "rows bottom-up in the file, top-up in the picture";
}

TEST(PictureOutput, ExportToAFolderThatCannotBeWrittenShowsAMessage)
{
    // A "folder" that is a plain file cannot take a file, whoever asks.
    const fs::path notAFolder = OutputDir() / "not-a-folder";
    // The temporary stream closes the file at the end of the statement, so it exists before the
    // export starts.
    std::ofstream(notAFolder) << "x";
    const fs::path target = notAFolder / "picture.bmp";
    DriveScope drive;
    drive.ChooseFile(target.c_str(), 0);
    const ModelWindow window{-1.0, 1.0, -1.0, 1.0};
    CRampRenderer renderer(window);
    EXPECT_FALSE(RunBitmapExport(Parent(), {50, 50}, window, 4096, 4096, renderer));
    // The failure must be told once, as an error and with the full path, so that the user knows
    // which file was meant.
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_NE(std::string(Boxes().GetCalls()[0].text.GetString()).find(target.string()), std::string::npos);
    EXPECT_EQ(Boxes().GetCalls()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FALSE(fs::exists(target));
    fs::remove(notAFolder);

    // Into a writable folder the proposed 50 x 50 becomes 100 x 100.
    const fs::path good = OutputDir() / "export-50.bmp";
    // Replaces the earlier path, which the scope would otherwise hand out again.
    drive.ChooseFile(good.c_str(), 0);
    ASSERT_TRUE(RunBitmapExport(Parent(), {50, 50}, window, 4096, 4096, renderer));
    wxImage read;
    ASSERT_TRUE(read.LoadFile(good.string(), wxBITMAP_TYPE_BMP));
    EXPECT_EQ(read.GetWidth(), 100);
    EXPECT_EQ(read.GetHeight(), 100);
}
