// The IGES output of the drawing sheets, read back record by record and by
// the IGES reader.

#include "PlanFixture.h"
#include "TemplateTestSupport.h"

#include "rolldesign/templates/CMittelschnitt.h"
#include "rolldesign/templates/CSQuerschnitt.h"
#include "rolldesign/templates/CSchablonenbau.h"
#include "rolldesign/templates/SheetExport.h"
#include "rolldesign/templates/SheetLayout.h"

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/tests/IgesTestSupport.h"
#include "geometry/containers/CGroup.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/CGeo.h"
#include "geometry/display/CBem.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/CRecordingDC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace templates_test;

namespace {

// Entity type and form of every directory entry.
std::vector<std::pair<int, int>> DirectoryOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> d;
    std::string line;
    while (std::getline(in, line)) {
        // An IGES record carries its section letter in column 73, which is index 72; shorter lines
        // cannot belong to a section.
        if (line.size() >= 73 && line[72] == 'D')
            d.push_back(line);
    }
    std::vector<std::pair<int, int>> out;
    // Each directory entry takes two records: the type stands in columns 1 to 8 of the first, the
    // form in columns 33 to 40 of the second. The step of 2 keeps the pairs together, and a single
    // record left at the end is ignored.
    for (size_t i = 0; i + 1 < d.size(); i += 2)
        out.emplace_back(std::stoi(d[i].substr(0, 8)), std::stoi(d[i + 1].substr(32, 8)));
    return out;
}

// A negative form counts the type in whatever form it has, so Count(dir, 406) would take forms 16
// and 17 together while Count(dir, 406, 16) takes one of them.
int Count(const std::vector<std::pair<int, int>>& dir, int type, int form = -1)
{
    int n = 0;
    for (const auto& [t, f] : dir)
        n += t == type && (form < 0 || f == form) ? 1 : 0;
    return n;
}

// The process number keeps test runs at the same time from writing to one file. The name is also
// the prefix by which the failure test looks for leftovers in the shared temporary folder.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("sheets_") + name + "_" + std::to_string(::getpid()) + ".igs"))
        .string();
}

// Reads in binary so that line ends such as "\r\n" compare byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One set of `count` hatched cross-section templates 100 x 100 with one
// dimension each, on A3 landscape (3 x 2 per sheet), laid out.
void MakeSheets(CSchablonenbau& set, int count, BYTE hatchAsLines, BYTE drawingMode)
{
    CDrawingSetting& d = set.DrawingSetting;
    d.PaperFormat = PAPER_FORMAT_CUSTOM;
    d.PaperWidth = 420;
    d.PaperHeight = 297;
    // Everything is switched off first, so the sheets hold just the kinds named next and the
    // entity counts in the tests can be exact.
    d.ShowElement.fill(0);
    d.ShowElement[0] = 1;
    d.ShowElement[SHOW_SECTIONS_AT_POSITION] = 1;
    d.ShowElement[SHOW_FRAME] = 1;
    d.Scale.fill(1.0);
    d.Distance.fill(10.0);
    d.FrameFlags.fill(0);
    d.HatchOn.fill(1);
    d.HatchSpacing.fill(20.0);
    // These two bytes are what the tests vary: hatching as lines or as areas, and plain output or
    // one drawing per sheet. Polylines stay off here.
    set.InterfaceSettings.Bytes[IFACE_HATCH_AS_LINES] = hatchAsLines;
    set.InterfaceSettings.Bytes[IFACE_DRAWING_WITH_VIEWS] = drawingMode;
    set.InterfaceSettings.Bytes[IFACE_POLYLINES] = 0;
    set.Clear();
    set.MidSections = std::make_unique<COwnedObArray>();
    set.Sections = std::make_unique<COwnedObArray>();
    // The set gets a mid section too, but its kind is not switched on above; the expected five
    // subfigures for four sections and the frame leave no place for it.
    auto mid = std::make_unique<CMittelschnitt>();
    mid->Kind = TEMPLATE_MID_SECTION;
    mid->AddPart(std::make_unique<CCseg>(CBox2D(0, 50, 0, 50)), STYLE_THICK);
    set.MidSections->Add(std::move(mid));
    for (int k = 0; k < count; ++k) {
        auto t = std::make_unique<CSQuerschnitt>();
        t->Kind = TEMPLATE_AT_POSITION;
        t->Name.Format("T%d", k + 1);
        t->AddPart(std::make_unique<CCseg>(CBox2D(0, 90, 0, 90)), STYLE_HATCHED_OUTLINE);
        t->AddAnnotation(std::make_unique<CBemHorz>(CVertex(0, 0, 0), CVertex(90, 0, 0), CVertex(0, -5, 0)));
        t->Number = k + 1;
        set.Sections->Add(std::move(t));
    }
    set.Built = 1;
    // A fatal assertion leaves only this helper, which has to return void for it, so after a
    // failed layout the export is not prepared but the calling test still goes on.
    ASSERT_EQ(set.LayoutSheets(), 1);
    set.PrepareSheetExport();
}

// Common ground of the export tests. The English pack is loaded because the failure test searches
// for English message text, and message boxes are recorded instead of shown. The recorder is
// declared before the scope that refers to it, so it is destroyed after it. TearDown removes the
// file at path even when an assertion ended the test early; with an empty path it removes nothing.
class SheetExport : public ::testing::Test {
protected:
    void SetUp() override { LoadEnglishPack(); }
    void TearDown() override
    {
        std::remove(path.c_str());
    }
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope{boxes};
    std::string path;
};

} // namespace

TEST_F(SheetExport, HatchingAsLinesOrSectionedAreas)
{
    for (const BYTE lines : {BYTE(1), BYTE(0)}) {
        SCOPED_TRACE(int(lines));
        path = TempPath(lines ? "lines" : "areas");
        CSchablonenbau set;
        MakeSheets(set, 4, lines, 0);
        CIGSFile file;
        ASSERT_EQ(ExportSheets(file, CString(path.c_str()), set), 1);
        // The type numbers are those of the IGES standard: 308 defines a subfigure, 408 places it,
        // 106 form 31 is hatching drawn as lines, 230 a sectioned area and 404 a drawing. Each of
        // the four sections has one hatched outline, hence 4 of one hatching type and 0 of the
        // other.
        const auto dir = DirectoryOf(path);
        // One subfigure and one instance per placed template: 4 sections
        // and the frame.
        EXPECT_EQ(Count(dir, 308), 5);
        EXPECT_EQ(Count(dir, 408), 5);
        EXPECT_EQ(Count(dir, 106, 31), lines ? 4 : 0);
        EXPECT_EQ(Count(dir, 230), lines ? 0 : 4);
        EXPECT_EQ(Count(dir, 404), 0);
        EXPECT_TRUE(boxes.GetCalls().empty());
        // The reader takes the file back.
        CIGSFile reader;
        std::unique_ptr<CGroupList> back(reader.Import(CString(path.c_str())));
        ASSERT_NE(back, nullptr);
        EXPECT_GT(back->GetObjectCount(), 0);
        // Both rounds use their own file name and TearDown knows only the last one, so each round
        // removes its file itself.
        std::remove(path.c_str());
    }
}

namespace {

// Distance of p from the straight piece a-b.
double DistanceFromPiece(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    // f is the foot of the perpendicular as a fraction of the piece. A piece of length zero would
    // divide by zero, so it counts as its point a.
    double f = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0.0;
    // Beyond an end the distance is taken to that end: for the piece (0, 0, 0) to (10, 0, 0) and p
    // = (13, 4, 0), f = 1.3 becomes 1 and the distance is 5, not 4.
    f = std::clamp(f, 0.0, 1.0);
    return PointDistance(p, CVertex(a.x + f * dx, a.y + f * dy, a.z + f * dz));
}

// The largest distance between the written pieces and the curves, both
// ways: every point of a piece from the nearest curve, every point of a
// curve from the nearest piece, at dense samples of either.
double LargestDistance(const std::vector<std::pair<CVertex, CVertex>>& pieces, const std::vector<const CCseg*>& curves)
{
    constexpr int kCurveSamples = 40; // per Bezier segment
    constexpr int kPieceSamples = 24;
    std::vector<std::vector<CVertex>> fine;
    for (const CCseg* c : curves) {
        std::vector<CVertex> pts;
        for (int i = 0; i < c->m_SegmentCount; ++i) {
            const double a = c->m_Knots.GetBreakpoint(i), b = c->m_Knots.GetBreakpoint(i + 1);
            // k stops short of the segment's end because the next segment starts with that point;
            // the end of the last segment is added after the loop.
            for (int k = 0; k < kCurveSamples; ++k)
                pts.push_back(c->GetPointAt(a + (b - a) * k / kCurveSamples));
        }
        pts.push_back(c->GetEndPoint());
        fine.push_back(std::move(pts));
    }
    double largest = 0.0;
    for (const auto& pts : fine) {
        for (const CVertex& p : pts) {
            // With no pieces at all this stays HUGE_VAL, so an empty output fails the tolerance
            // instead of passing with distance 0.
            double nearest = HUGE_VAL;
            for (const auto& [a, b] : pieces)
                nearest = std::min(nearest, DistanceFromPiece(p, a, b));
            largest = std::max(largest, nearest);
        }
    }
    for (const auto& [a, b] : pieces) {
        // Includes k = 0 and k = kPieceSamples, so both ends of the piece are measured and its
        // inside in steps of 1/24.
        for (int k = 0; k <= kPieceSamples; ++k) {
            const double f = double(k) / kPieceSamples;
            const CVertex p(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z));
            double nearest = HUGE_VAL;
            // Measures to the chords between neighbouring samples, not to the samples themselves;
            // otherwise half the sample spacing would show up as a distance. j starts at 1 because
            // each chord needs the point before it.
            for (const auto& pts : fine)
                for (size_t j = 1; j < pts.size(); ++j)
                    nearest = std::min(nearest, DistanceFromPiece(p, pts[j - 1], pts[j]));
            largest = std::max(largest, nearest);
        }
    }
    return largest;
}

} // namespace

TEST_F(SheetExport, PolylinesAreStraightPiecesWithinTheirToleranceOverTheirLength)
{
    // Four positions with stations up to 0.3 rad, which is about 17 degrees and so within the
    // segment angle of 30 degrees. The last 0 leaves the corner-profile flag off.
    auto plan = MakePlan(3, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CSchablonenbau set;
    ASSERT_EQ(set.BuildTemplates(*plan), 1);
    set.InterfaceSettings.Bytes[IFACE_POLYLINES] = 1;
    ASSERT_GT(set.GetSectionCount(), 0);
    path = TempPath("polyline");
    double largest = 0.0;
    int lines = 0;
    for (int i = 0; i < set.GetSectionCount(); ++i) {
        const CSchablone& t = *set.GetSection(i);
        SCOPED_TRACE(std::string(t.Name.GetString()));
        // The outline parts alone: the annotations write lines of their own.
        CSQuerschnitt bare;
        bare.Kind = t.Kind;
        std::vector<const CCseg*> curves;
        for (int k = 0; k < t.GetPartCount(); ++k) {
            // The check guards the static_cast in the next step, which would not notice a part of
            // another class.
            ASSERT_TRUE(t.GetPart(k)->IsCseg());
            // The curves point to the parts owned by the set, while bare takes copies because it
            // owns what is added to it. The set must therefore live until the distances are
            // measured.
            curves.push_back(static_cast<const CCseg*>(t.GetPart(k)));
            bare.AddPart(std::unique_ptr<CGeo>(CopyGeo(*t.GetPart(k))), t.GetPartStyle(k));
        }
        const auto entities = igestest::WriteEntitiesTo(path, [&](CIGSFile& f) {
            int pending = 0;
            return WriteTemplate(f, bare, CBox2D(0, 100, 0, 100), set, pending) == 1;
        });
        std::vector<std::pair<CVertex, CVertex>> pieces;
        // Type 110 is a straight line whose parameters 1 to 3 are the start and 4 to 6 the end.
        // Types 100 and 126, arc and B-spline curve, would mean that a curve was written as such.
        for (const auto& e : entities) {
            EXPECT_NE(e.type, 100) << "a circular arc among the pieces";
            EXPECT_NE(e.type, 126) << "an exact curve among the pieces";
            if (e.type == 110)
                pieces.emplace_back(CVertex(e.Real(1), e.Real(2), e.Real(3)), CVertex(e.Real(4), e.Real(5), e.Real(6)));
        }
        ASSERT_FALSE(pieces.empty());
        lines += int(pieces.size());
        // Pieces and curves are compared as they stand, so a shift or a change of scale in the
        // writing would count as distance too. The largest value over all sections is kept and
        // tested once at the end.
        largest = std::max(largest, LargestDistance(pieces, curves));
    }
    std::printf("polyline pieces written: %d, largest distance from their curves: %.5f mm\n", lines, largest);
    RecordProperty("largest_distance_mm", std::to_string(largest));
    EXPECT_LE(largest, SHEET_POLYLINE_TOLERANCE);
}

// A text moved clear on the printed sheet is written where it is printed:
// every template carries two notes at one spot, the second of which the
// drawing moves off the first, and a third note 20 mm below them that
// stands free. The places of the notes relative to the first, read back
// from the file's general notes (in each template's subfigure at scale 1),
// equal those of the printed texts on the paper (0.01 mm a logical unit),
// template by template.
TEST_F(SheetExport, MovedTextsAreWrittenWhereTheSheetShowsThem)
{
    path = TempPath("moved");
    CSchablonenbau set;
    MakeSheets(set, 3, 1, 0);
    // N1 and N2 share the spot (20, 60), which forces a move, and N3 stands at (20, 40). All three
    // have the same length and height.
    const std::vector<std::pair<const char*, double>> notes = {{"N1", 60.0}, {"N2", 60.0}, {"N3", 40.0}};
    for (int k = 0; k < set.GetSectionCount(); ++k) {
        CSchablone* t = set.GetSection(k);
        for (const auto& [text, y] : notes) {
            auto note = std::make_unique<CBemText>(CVertex(20, y, 0), 24, 0.0, CString(text));
            note->m_dTextHeight = 5.0;
            t->AddAnnotation(std::move(note));
        }
    }
    // MakeSheets has already laid out the set without the notes, so the layout and the preparation
    // of the export are done again with them.
    ASSERT_EQ(set.LayoutSheets(), 1);
    set.PrepareSheetExport();
    ASSERT_EQ(set.GetSheetCount(), 1);

    // Per template, the places of N2 and N3 from N1 (mm).
    using Offsets = std::vector<std::pair<double, double>>;
    // On paper: the sheet in 0.01 mm logical units, y up.
    const double U = g_SheetUnitsPerMm;
    CRecordingDC dc(CDeviceCaps(), TRUE);
    // The drawing area is the paper in logical units: at 0.01 mm a unit, 297 mm by 420 mm become
    // 29700 by 42000.
    set.DrawSheet(&dc, 0, int(U * set.DrawingSetting.PaperHeight), int(U * set.DrawingSetting.PaperWidth), 0, 1);
    Offsets printed;
    const CDrawRecord* first = nullptr;
    for (const CDrawRecord& r : dc.GetRecords()) {
        if (r.kind != CDrawRecord::Kind::Text)
            continue;
        // Each N1 starts a new template and becomes the reference for the N2 and N3 that follow.
        // Taking differences drops the template's place on the sheet, which the coordinates in the
        // file's subfigures do not contain.
        if (r.text == CString("N1"))
            first = &r;
        else if (first && (r.text == CString("N2") || r.text == CString("N3")))
            printed.emplace_back((r.points[0].x - first->points[0].x) / U, (r.points[0].y - first->points[0].y) / U);
    }
    // Three templates with two offsets each; a note that was not drawn would shift the pairs
    // compared below.
    ASSERT_EQ(printed.size(), 6u);

    CIGSFile file;
    ASSERT_EQ(ExportSheets(file, CString(path.c_str()), set), 1);
    Offsets written;
    const igestest::WrittenEntity* note1 = nullptr;
    // Kept in a variable because note1 points into it while the loop runs.
    const auto entities = igestest::ReadEntities(path);
    for (const auto& e : entities) {
        // Type 212 is a general note. Parameters 10 and 11 are the start of its text, and
        // parameter 13 is the text with its length in front, so "2HN1" is the two letters N1.
        // Notes with other texts, such as those of dimensions, match none of the comparisons.
        if (e.type != 212)
            continue;
        // Strings, then NC, WT, HT, FC, SL, A, M, VH, XS, YS, ZS and the
        // text of the first string.
        if (e.params.at(13) == "2HN1")
            note1 = &e;
        else if (note1 && (e.params.at(13) == "2HN2" || e.params.at(13) == "2HN3"))
            written.emplace_back(e.Real(10) - note1->Real(10), e.Real(11) - note1->Real(11));
    }
    ASSERT_EQ(written.size(), printed.size());
    constexpr double kUnitMm = 0.011; // a logical unit of the paper, and the file's decimals
    // The offsets alternate between N2 and N3 in both lists, so even indices are the moved notes
    // and odd ones those in their place, at 40 - 60 = -20 mm from N1.
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i % 2 == 0 ? "N2, moved" : "N3, in its place");
        EXPECT_NEAR(written[i].first, printed[i].first, kUnitMm);
        EXPECT_NEAR(written[i].second, printed[i].second, kUnitMm);
        if (i % 2 == 0)
            EXPECT_GT(std::hypot(written[i].first, written[i].second), 1.0) << "the second note moved off the first";
        else
            EXPECT_NEAR(written[i].second, -20.0, kUnitMm);
    }
    // Our reader takes the file back.
    CIGSFile reader;
    std::unique_ptr<CGroupList> back(reader.Import(CString(path.c_str())));
    ASSERT_NE(back, nullptr);
}

TEST_F(SheetExport, DrawingModeWritesOneDrawingPerSheet)
{
    path = TempPath("drawing");
    CSchablonenbau set;
    MakeSheets(set, 8, 1, 1);
    // Six templates fit on a sheet, so eight need a second one.
    ASSERT_EQ(set.GetSheetCount(), 2);
    for (const auto& e : set.SheetEntries)
        EXPECT_EQ(e->SheetOrigin, CBox2D(0, 420, 0, 297));
    CIGSFile file;
    ASSERT_EQ(ExportSheets(file, CString(path.c_str()), set), 1);
    const auto dir = DirectoryOf(path);
    // Forms 16 and 17 of type 406 are the drawing's size and units. Both sheets have the same
    // paper, and one property of each form is expected for the two drawings together.
    EXPECT_EQ(Count(dir, 404), 2);
    EXPECT_EQ(Count(dir, 406, 16), 1);
    EXPECT_EQ(Count(dir, 406, 17), 1);
    // A view per view number: frame and sections on each of two sheets.
    EXPECT_EQ(Count(dir, 410), 4);
    // Checked after the export, when each placed entry must hold a positive ViewEntity.
    for (const auto& e : set.SheetEntries)
        EXPECT_GT(e->ViewEntity, 0);
}

TEST_F(SheetExport, FailureAndCancelLeaveNoFileAndKeepTheOldOne)
{
    path = TempPath("failure");
    const std::string old = "an older file\r\n";
    // Four rounds: failure and cancel, each with and without a file already at the path.
    for (const bool existing : {false, true}) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(existing ? "existing " : "new ") + (cancel ? "cancel" : "failure"));
            // Clears the path so that a round without an older file really starts without one. The
            // stream written next is a temporary, closed at the end of its statement, so the old
            // text is on disk before the export begins.
            std::remove(path.c_str());
            if (existing)
                std::ofstream(path, std::ios::binary) << old;
            // Messages of the round before would otherwise count as reports of this one.
            boxes.Clear();
            CSchablonenbau set;
            MakeSheets(set, 4, 1, 0);
            int result = -1;
            if (cancel) {
                // The cancel is played through the host hooks: Escape reads as held down and the
                // question that follows is answered with yes. Both must be set up before the
                // export runs.
                CRecordingHostHooks hooks;
                hooks.SetKeyDown(VK_ESCAPE, true);
                CHostHooksScope hooksScope(hooks);
                boxes.QueueAnswer(IDYES);
                CIGSFile file;
                result = ExportSheets(file, CString(path.c_str()), set);
            } else {
                // A coordinate that is not a number cannot be written.
                auto& part = static_cast<CCseg&>(*set.GetSection(2)->GetPart(0));
                // Put in only after MakeSheets has laid out the set, so that layout and
                // preparation work with finite coordinates and the bad value first meets the
                // export.
                part.SetControlPoint(1, CVertex(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
                CIGSFile file;
                result = ExportSheets(file, CString(path.c_str()), set);
            }
            // Failure and cancel give the same result 0; only the message tells them apart.
            EXPECT_EQ(result, 0);
            if (existing) {
                EXPECT_EQ(ReadAll(path), old);
            } else {
                EXPECT_FALSE(std::filesystem::exists(path));
            }
            bool reported = false;
            for (const auto& call : boxes.GetCalls())
                reported = reported || std::string(call.text.GetString()).find("could not be written") != std::string::npos;
            // A failure must be reported, while a cancel, which the user asked for, must not be.
            EXPECT_EQ(reported, !cancel);
            // Nothing else is left in the folder.
            const auto folder = std::filesystem::path(path).parent_path();
            // The temporary folder is shared, so only names that begin with the target's stem are
            // looked at. A partly written file under such a name, with another ending for
            // instance, would fail the comparison with path.
            for (const auto& f : std::filesystem::directory_iterator(folder)) {
                const std::string name = f.path().filename().string();
                if (name.rfind(std::filesystem::path(path).stem().string(), 0) == 0) {
                    EXPECT_EQ(f.path().string(), path);
                }
            }
        }
    }
}

TEST_F(SheetExport, OpenCascadeReadsTheSheetsWithoutComplaint)
{
    // The check needs an external program, so the test is skipped rather than failed where that is
    // not installed.
    if (igestest::FindDraw().empty())
        GTEST_SKIP() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
    igestest::TempFolder folder;
    // All four combinations of drawing mode and hatching are written, each to its own file: mode
    // times 10 plus lines gives 0, 1, 10 and 11. The files lie in the test's own folder, so the
    // fixture's path stays empty.
    for (const BYTE drawingMode : {BYTE(0), BYTE(1)}) {
        for (const BYTE lines : {BYTE(0), BYTE(1)}) {
            SCOPED_TRACE(int(drawingMode) * 10 + lines);
            const std::string file = folder.Path("sheets" + std::to_string(drawingMode * 10 + lines) + ".igs");
            CSchablonenbau set;
            // Eight templates fill more than one sheet, so the outside reader also sees a file
            // with several sheets.
            MakeSheets(set, 8, lines, drawingMode);
            CIGSFile writer;
            ASSERT_EQ(ExportSheets(writer, CString(file.c_str()), set), 1);
            const std::string out = igestest::RunDraw(igestest::DrawCheckScript(file), folder);
            igestest::ExpectNoDrawComplaints(out);
        }
    }
}
