// The texts that the pass views and the template views draw, on the screen
// and on paper, stand apart: no text covers another, and none covers the
// outline it labels, and none leaves its window, its page or its cell on
// a drawing sheet. Checked on the README's first design (read from its
// file), on a new design generated as it comes, and on both with two round
// positions added to the finished product (longer rows, deeper grooves
// and more dimensions on the sheets), with the English
// language pack (its shape labels and stock label), through the boxes that
// the recording device gives each drawn text.
#include "designapp/views/CMainView.h"

#include "designapp/views/CMainViewModes.h"
#include "designapp/views/CPrintLayout.h"
#include "designapp/views/CTemplateView.h"
#include "designapp/views/tests/FakeViewPlatform.h"

#include "designapp/DrawingFont.h"
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "platform/CRecordingDC.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzposition.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/templates/CSchablone.h"
#include "rolldesign/templates/CSchablonenbau.h"
#include "platform/GdiObjects.h"

#include <functional>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brontal {
namespace {

const char* const kFirstDesign = PACKS_SOURCE_DIR "/../designapp/document/tests/data/first-design.prj";

// A drawn text as the four corners of its box on the device (rotated text
// gives a turned box), by the recording device's measuring rule.
struct STextBox {
    std::string text;
    std::array<std::array<double, 2>, 4> corner{};
};

STextBox BoxOf(const CDrawRecord& t)
{
    const double h = t.font.lfHeight != 0 ? std::fabs(double(t.font.lfHeight)) : 16.0;
    const double cw = t.font.lfWidth != 0 ? std::fabs(double(t.font.lfWidth)) : std::round(0.6 * h);
    int chars = 0;
    for (const char c : std::string(t.text.GetString()))
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    const double w = cw * chars;
    const double a = t.font.lfEscapement / 10.0 * M_PI / 180.0;
    const double ux = std::cos(a), uy = -std::sin(a); // along the text
    const double vx = std::sin(a), vy = std::cos(a);  // down across it
    const double x = t.points[0].x, y = t.points[0].y;
    STextBox b;
    b.text = t.text.GetString();
    b.corner = {{{x, y}, {x + w * ux, y + w * uy}, {x + w * ux + h * vx, y + w * uy + h * vy}, {x + h * vx, y + h * vy}}};
    return b;
}

// Separating axes of two convex quadrilaterals, shrunk by a pixel of
// rounding: true when their insides meet.
bool QuadsMeet(const std::array<std::array<double, 2>, 4>& p, const std::array<std::array<double, 2>, 4>& q)
{
    constexpr double kRoundingPx = 1.0;
    for (const auto* poly : {&p, &q})
        for (int i = 0; i < 4; ++i) {
            const auto& a = (*poly)[size_t(i)];
            const auto& b = (*poly)[size_t((i + 1) % 4)];
            double nx = b[1] - a[1], ny = a[0] - b[0];
            const double len = std::hypot(nx, ny);
            if (len == 0.0)
                continue;
            nx /= len;
            ny /= len;
            double pmin = 1e300, pmax = -1e300, qmin = 1e300, qmax = -1e300;
            for (const auto& c : p) {
                pmin = std::min(pmin, c[0] * nx + c[1] * ny);
                pmax = std::max(pmax, c[0] * nx + c[1] * ny);
            }
            for (const auto& c : q) {
                qmin = std::min(qmin, c[0] * nx + c[1] * ny);
                qmax = std::max(qmax, c[0] * nx + c[1] * ny);
            }
            if (pmax - kRoundingPx <= qmin || qmax - kRoundingPx <= pmin)
                return false;
        }
    return true;
}

bool SegmentMeetsBox(POINT a, POINT b, const STextBox& box)
{
    const std::array<std::array<double, 2>, 4> seg{
        {{double(a.x), double(a.y)}, {double(b.x), double(b.y)}, {double(b.x), double(b.y)}, {double(a.x), double(a.y)}}};
    // A segment is a degenerate quadrilateral; its own normal is its
    // perpendicular, the box's normals the rest.
    constexpr double kRoundingPx = 1.0;
    std::vector<std::array<double, 2>> axes;
    for (int i = 0; i < 2; ++i) {
        const auto& c0 = box.corner[size_t(i)];
        const auto& c1 = box.corner[size_t(i + 1)];
        axes.push_back({c1[1] - c0[1], c0[0] - c1[0]});
    }
    axes.push_back({double(b.y - a.y), double(a.x - b.x)});
    for (auto ax : axes) {
        const double len = std::hypot(ax[0], ax[1]);
        if (len == 0.0)
            continue;
        ax[0] /= len;
        ax[1] /= len;
        double pmin = 1e300, pmax = -1e300, qmin = 1e300, qmax = -1e300;
        for (const auto& c : box.corner) {
            pmin = std::min(pmin, c[0] * ax[0] + c[1] * ax[1]);
            pmax = std::max(pmax, c[0] * ax[0] + c[1] * ax[1]);
        }
        for (const auto& c : seg) {
            qmin = std::min(qmin, c[0] * ax[0] + c[1] * ax[1]);
            qmax = std::max(qmax, c[0] * ax[0] + c[1] * ax[1]);
        }
        if (pmax - kRoundingPx <= qmin || qmax <= pmin + kRoundingPx)
            return false;
    }
    return true;
}

// What overlaps on a device: pairs of texts, and texts over the segments
// that the outline filter picks.
std::vector<std::string> Overlaps(const CRecordingDC& dc, const std::function<bool(const CDrawRecord&)>& outline)
{
    std::vector<STextBox> boxes;
    for (const CDrawRecord& r : dc.GetRecords())
        if (r.kind == CDrawRecord::Kind::Text && !r.text.IsEmpty())
            boxes.push_back(BoxOf(r));
    std::vector<std::string> found;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (QuadsMeet(boxes[i].corner, boxes[j].corner))
                found.push_back("\"" + boxes[i].text + "\" over \"" + boxes[j].text + "\"");
    for (const CDrawRecord& r : dc.GetRecords()) {
        if (!outline(r))
            continue;
        std::vector<std::pair<POINT, POINT>> segments;
        if (r.kind == CDrawRecord::Kind::Line || r.kind == CDrawRecord::Kind::Polyline ||
            r.kind == CDrawRecord::Kind::Polygon)
            for (size_t k = 0; k + 1 < r.points.size(); ++k)
                segments.emplace_back(r.points[k], r.points[k + 1]);
        for (const STextBox& b : boxes)
            for (const auto& [p, q] : segments)
                if (SegmentMeetsBox(p, q, b)) {
                    found.push_back("\"" + b.text + "\" over the line " + r.ToString().substr(0, 60));
                    break;
                }
    }
    return found;
}

bool AnyLine(const CDrawRecord& r)
{
    return r.kind == CDrawRecord::Kind::Line || r.kind == CDrawRecord::Kind::Polyline;
}

CDeviceCaps A4Printer()
{
    CDeviceCaps printer;
    printer.technology = DT_RASPRINTER;
    printer.logPixelsX = printer.logPixelsY = 300;
    printer.horzRes = 2480;
    printer.vertRes = 3508;
    return printer;
}

std::vector<CDrawRecord> DrawnTexts(const CRecordingDC& dc)
{
    std::vector<CDrawRecord> out;
    for (const CDrawRecord& r : dc.GetRecords())
        if (r.kind == CDrawRecord::Kind::Text)
            out.push_back(r);
    return out;
}

constexpr int kScreenDpi = 96;

struct LabelOverlap : ::testing::TestWithParam<const char*> {
    // The program's start: its language pack and its drawing font (Arial
    // of height 24 in a fresh profile).
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(PACKS_SOURCE_DIR "/English30"));
        s_font = g_DrawingFont;
        g_DrawingFont = LOGFONT{};
        g_DrawingFont.lfHeight = kProgramFontHeight;
        std::snprintf(g_DrawingFont.lfFaceName, sizeof(g_DrawingFont.lfFaceName), "Arial");
    }
    static void TearDownTestSuite()
    {
        AfxGetLanguageStringTable().Clear();
        g_DrawingFont = s_font;
    }
    static CFakePlatform WindowOf(int cx, int cy)
    {
        CFakePlatform window;
        window.client = CSize(cx, cy);
        return window;
    }
    static constexpr int kProgramFontHeight = 24;
    static inline LOGFONT s_font{};

    void SetUp() override
    {
        const std::string param = GetParam();
        if (param == "first design") {
            ASSERT_TRUE(fixture.doc.OnOpenDocument(kFirstDesign));
        } else if (param == "rounds added" || param == "first design, rounds added") {
            if (param == "first design, rounds added") {
                ASSERT_TRUE(fixture.doc.OnOpenDocument(kFirstDesign));
            }
            // A new design whose finished product gets two round positions
            // of half and 0.42 of the stock's area: its last pass rows are
            // the longest.
            CKaliberplan& plan = *fixture.doc.GetKaliberplan();
            const double stockArea = plan.GetStartingStock()->GetArea(STOCK_SIZE_HOT);
            for (double f : {0.5, 0.42}) {
                const CKreis round(f * stockArea);
                plan.GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
            }
            plan.GetFinishedProduct()->LinkToPlan(&plan);
            // The segments as wide as the README's walk-through makes them
            // (250 mm for every stand): the new design's 100 mm are too
            // narrow for these grooves, and Generate would refuse.
            for (int stand = 0; stand < ROLL_STAND_COUNT; ++stand)
                plan.GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + stand)] = 250.0;
            ASSERT_EQ(plan.BuildPassTable(), 1);
        } else {
            fixture.doc.OnGenerate();
            ASSERT_TRUE(fixture.doc.GetKaliberplan()->HasPlan());
        }
        view.OnInitialUpdate();
    }
    // Every design but the new one has templates after Generate. The new
    // one's rows hold the stock's two ends alone: their roll segments have
    // no length, so there is no segment to cut a mid-section template from
    // and no template set is built.
    bool ExpectTemplates(const CSchablonenbau& templates)
    {
        if (std::string(GetParam()) == "new design") {
            EXPECT_FALSE(templates.Built);
            EXPECT_EQ(templates.GetTemplateCount(), 0);
            return false;
        }
        EXPECT_TRUE(templates.Built);
        return templates.Built != 0;
    }
    void Select(UINT mode)
    {
        std::optional<SEmptyViewNotice> notice;
        view.SelectMode(mode, notice);
    }

    doctest::CDocumentFixture fixture;
    CFakePlatform platform = WindowOf(1000, 640);
    CMainView view{platform, fixture.doc};
};

// The names of the texts on a device that overlap one another or a line
// of the drawing, and those whose box leaves the area.
std::vector<std::string> Faults(const CRecordingDC& dc, const RECT& area,
                                const std::function<bool(const CDrawRecord&)>& lines = AnyLine)
{
    std::vector<std::string> found = Overlaps(dc, lines);
    for (const CDrawRecord& r : dc.GetRecords()) {
        if (r.kind != CDrawRecord::Kind::Text)
            continue;
        for (const auto& c : BoxOf(r).corner)
            if (c[0] < area.left || c[0] > area.right || c[1] < area.top || c[1] > area.bottom) {
                found.push_back("\"" + std::string(r.text.GetString()) + "\" leaves the area");
                break;
            }
    }
    return found;
}

// The finished product and the pass rows, on the screen (twice, as a
// repaint draws it) and on an A4 page inside its margins: every text
// stands apart from the others and from the lines of the products, and
// inside the window or the page (the printed position numbers fell below
// the page's frame).
TEST_P(LabelOverlap, PassViewsDrawTheirTextsApart)
{
    const RECT page{295, 236, 2303, 3331}; // A4 at 300 dpi, margins 25, 20 and 15 mm
    for (UINT mode : {UINT(ID_MODE_FINISHED_PRODUCT), UINT(ID_MODE_PASS_ROWS)}) {
        SCOPED_TRACE(mode);
        Select(mode == ID_MODE_FINISHED_PRODUCT ? ID_MODE_PASS_ROWS : ID_MODE_FINISHED_PRODUCT);
        Select(mode);
        CRecordingDC screen;
        view.DrawView(&screen, platform.client, true);
        ASSERT_FALSE(DrawnTexts(screen).empty());
        EXPECT_EQ(Faults(screen, RECT{0, 0, platform.client.cx, platform.client.cy}), std::vector<std::string>{});
        CRecordingDC repaint;
        view.DrawView(&repaint, platform.client, true);
        EXPECT_EQ(repaint.Lines(), screen.Lines()) << "a repaint draws the same";

        CRecordingDC paper(A4Printer(), TRUE);
        if (mode == ID_MODE_FINISHED_PRODUCT)
            view.PrintPassSections(&paper, page, kScreenDpi);
        else
            view.PrintPassRows(&paper, page, kScreenDpi);
        ASSERT_FALSE(DrawnTexts(paper).empty());
        EXPECT_EQ(Faults(paper, page), std::vector<std::string>{});
    }
    // Every position number of the finished product is on its page.
    Select(ID_MODE_FINISHED_PRODUCT);
    CRecordingDC paper(A4Printer(), TRUE);
    view.PrintPassSections(&paper, page, kScreenDpi);
    std::vector<std::string> texts;
    for (const CDrawRecord& t : DrawnTexts(paper))
        texts.emplace_back(t.text.GetString());
    for (int i = 1; i <= fixture.doc.GetKaliberplan()->GetFinishedProduct()->GetPositionCount(); ++i)
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(i)), texts.end()) << i;
}

// The outline of the template in the view's main area: the solid
// polylines of its parts, which come before its first text (its name); the
// dimensions' own lines come after it.
std::function<bool(const CDrawRecord&)> TemplateOutlineOnScreen(const CRecordingDC& dc, const RECT& main)
{
    const std::vector<CDrawRecord>& records = dc.GetRecords();
    std::vector<const CDrawRecord*> outline;
    for (const CDrawRecord& r : records) {
        if (r.kind == CDrawRecord::Kind::Text)
            break;
        if (r.kind != CDrawRecord::Kind::Polyline || r.attrs.pen.lopnStyle != PS_SOLID)
            continue;
        const bool inside = std::all_of(r.points.begin(), r.points.end(), [&](const POINT& p) {
            return p.x >= main.left && p.x < main.right && p.y >= main.top && p.y < main.bottom;
        });
        if (inside)
            outline.push_back(&r);
    }
    return [outline](const CDrawRecord& r) { return std::find(outline.begin(), outline.end(), &r) != outline.end(); };
}

// The outline of the templates on a printed sheet: the lines drawn with
// the pen of the thick outline (its width in printer pixels).
std::function<bool(const CDrawRecord&)> TemplateOutlineOnPaper(const CDrawingSetting& setting, int dpi)
{
    int style = 0;
    double thickMm = 0.0;
    setting.GetLineStyle(STYLE_THICK, style, thickMm);
    const LONG thick = LONG(std::lround(thickMm * dpi / 25.4));
    return [thick](const CDrawRecord& r) {
        return AnyLine(r) && r.attrs.pen.lopnStyle == PS_SOLID && r.attrs.pen.lopnWidth.x == thick;
    };
}

// The templates in the template view, at every template and step (twice,
// as a repaint draws it): no text covers another or the template's
// outline, and every text stays inside the view's main area.
TEST_P(LabelOverlap, TemplateViewDrawsItsTextsApart)
{
    // Generate (once more where the set-up generated already), as the
    // README's walk-through does before it opens the templates.
    CSchablonenbau* templates = fixture.doc.GetSchablonenbau();
    fixture.doc.OnGenerate();
    view.OnInitialUpdate();
    if (!ExpectTemplates(*templates))
        return;
    Select(ID_MODE_TEMPLATES);
    CTemplateView& browser = view.Modes().Templates();
    ASSERT_TRUE(browser.IsBuilt());
    const STemplateLayout layout = ComputeTemplateLayout(platform.client.cx, platform.client.cy);
    const RECT mainArea = layout.main;
    for (int t = 0; t < templates->GetTemplateCount(); ++t) {
        for (int step = 0; step <= browser.GetStepMax(); ++step) {
            SCOPED_TRACE("template " + std::to_string(t) + ", step " + std::to_string(step));
            ASSERT_EQ(browser.GetSelected(), t);
            ASSERT_EQ(browser.GetStep(), step);
            CRecordingDC screen;
            view.DrawView(&screen, platform.client, true);
            ASSERT_FALSE(DrawnTexts(screen).empty());
            EXPECT_FALSE(browser.LastFitCollapsed());
            EXPECT_EQ(Faults(screen, mainArea, TemplateOutlineOnScreen(screen, mainArea)), std::vector<std::string>{});
            CRecordingDC repaint;
            view.DrawView(&repaint, platform.client, true);
            EXPECT_EQ(repaint.Lines(), screen.Lines()) << "a repaint draws the same";
            browser.OnKeyDown(VK_RIGHT);
        }
        ASSERT_EQ(browser.GetStep(), 0);
        browser.OnKeyDown(VK_DOWN);
    }
}

// Every laid-out drawing sheet as it is printed: no text covers another
// text or a template's outline, and every text stays on the paper.
TEST_P(LabelOverlap, PrintedSheetsDrawTheirTextsApart)
{
    CSchablonenbau* templates = fixture.doc.GetSchablonenbau();
    fixture.doc.OnGenerate();
    if (!ExpectTemplates(*templates))
        return;
    // The sheets as the printout draws them: the whole paper at 300 dpi in
    // the sheet mapping that the paper size chooses.
    ASSERT_TRUE(templates->LayoutSheets());
    ASSERT_GT(templates->GetSheetCount(), 0);
    const CBox2D paper = templates->GetPaperBox();
    const SSheetMapping mapping = ChooseSheetMapping(std::max(paper.xmax - paper.xmin, paper.ymax - paper.ymin));
    const int oldMode = g_SheetMapMode;
    const double oldUnits = g_SheetUnitsPerMm;
    g_SheetMapMode = mapping.mapMode;
    g_SheetUnitsPerMm = mapping.unitsPerMm;
    constexpr int kPrinterDpi = 300;
    CDeviceCaps printer = A4Printer();
    printer.horzRes = int(std::lround(paper.xmax / 25.4 * kPrinterDpi));
    printer.vertRes = int(std::lround(paper.ymax / 25.4 * kPrinterDpi));
    const RECT page{0, 0, printer.horzRes, printer.vertRes};
    for (int sheet = 1; sheet <= templates->GetSheetCount(); ++sheet) {
        SCOPED_TRACE("sheet " + std::to_string(sheet));
        CRecordingDC dc(printer, TRUE);
        DrawSheetPage(dc, *templates, page, sheet);
        ASSERT_FALSE(DrawnTexts(dc).empty());
        EXPECT_EQ(Faults(dc, page, TemplateOutlineOnPaper(templates->DrawingSetting, kPrinterDpi)), std::vector<std::string>{});
    }
    g_SheetMapMode = oldMode;
    g_SheetUnitsPerMm = oldUnits;
}

INSTANTIATE_TEST_SUITE_P(Designs, LabelOverlap, ::testing::Values("first design", "new design", "rounds added", "first design, rounds added"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name == "first design"   ? "FirstDesign"
                                    : name == "new design"   ? "NewDesign"
                                    : name == "rounds added" ? "RoundsAdded"
                                                             : "FirstDesignRoundsAdded";
                         });

} // namespace
} // namespace brontal
