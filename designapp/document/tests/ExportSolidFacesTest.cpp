// The 3D export of products and segments with their solid faces, one file
// per pass, for the design of the README (a 100 mm square billet rolled to
// a 50 mm round in five passes on rolls of 460 with a bore of 200 and
// segments 250 wide): in each file the faces of a body meet along their
// whole boundary, every face edge lying on exactly one other face's edge.
#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/document/DesignDocOutput.h"
#include "designapp/document/tests/DesignDocTestSupport.h"

#include "exchange/ExchangeFormats.h"
#include "exchange/iges/tests/IgesTestSupport.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/pass/SectionCodes.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace brontal;
using doctest::CDocumentFixture;
namespace fs = std::filesystem;

namespace {

// The README's design.
constexpr double kStockSide = 100.0;
constexpr double kProductDiameter = 50.0;
constexpr int kPassCount = 5;
constexpr double kRollDiameter = 460.0;
constexpr double kBoreDiameter = 200.0;
constexpr double kSegmentWidth = 250.0;
// In the groove editor: pass 1 of the first distributed position made an
// oval, then its reduction typed, 40 %.
constexpr int kEditedPass = 1;
constexpr int kEditedPosition = 2;
constexpr double kEditedReduction = 0.40;
// The shape code in a section's flags.
constexpr int kShapeBits = 0x0F;

// Neighbouring faces meet this closely along their shared edges.
constexpr double kSharedEdgeTol = 1e-6;
// The tolerance a receiving system sews the written faces with.
constexpr double kSewingTol = 0.001;

// Points taken inside each piece of a face boundary (a Bezier segment of a
// trim curve, a span of a surface side), away from its ends where more
// faces meet; and the samples of a piece that start its nearest-point
// search.
constexpr double kInnerFractions[] = {0.23, 0.5, 0.81};
constexpr int kSearchSamples = 48;
constexpr int kSearchSteps = 80;
// Pieces whose samples lie farther than this from a point are not near it
// (a sample's chord strays far less from its piece).
constexpr double kNearPiece = 0.5;
// A surface side shorter than this is a degenerate edge (a pole).
constexpr double kDegenerateSide = 1e-7;

// Builds the README's design through the document's commands and the
// plan's edits, as its steps 1 to 6 do.
void BuildReadmeDesign(CDocumentFixture& f)
{
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    auto stock = std::make_unique<CAusgangsmaterial>(*plan.GetStartingStock());
    stock->m_nKind = SECTION_SQUARE;
    stock->m_dSize = kStockSide;
    plan.SetStartingMaterial(std::move(stock));

    CFertigprodukt& product = *plan.GetFinishedProduct();
    ASSERT_EQ(product.GetPositionCount(), 2);
    auto round = std::make_unique<CWalzposition>(*product.GetPosition(1));
    round->SetSection(std::make_unique<CKreis>(std::numbers::pi * kProductDiameter * kProductDiameter / 4.0));
    product.AddPosition(std::move(round));

    plan.SetPassCount(plan.GetPlanKind(), kPassCount);

    CWalzenabmessung dims(*plan.GetRollDimensions());
    dims.m_values[ROLL_DIAMETER] = kRollDiameter;
    dims.m_values[ROLL_BORE_DIAMETER] = kBoreDiameter;
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        dims.m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = kSegmentWidth;
    ASSERT_TRUE(plan.SetRollDimensions(dims));

    f.dialogs.result = DIALOG_OK;
    bool edited = false;
    f.dialogs.editGroove = [&](CKaliberplan& working) {
        const double cap = working.GetRollDimensions()->m_values[ROLL_CAP_HEIGHT];
        edited = working.EditValue(kEditedPass, kEditedPosition, CPlanEditId(ID_SHAPE_CODE), cap, SECTION_OVAL) &&
                 working.EditValue(kEditedPass, kEditedPosition, CPlanEditId(ID_REDUCTION), kEditedReduction, 0);
    };
    f.doc.OnCommand(ID_EDIT_GROOVE);
    ASSERT_TRUE(edited) << f.doc.GetKaliberplan()->GetRefusalReason().std();
    // Generate: with these values neither errors nor warnings.
    f.dialogs.warningsResult = DIALOG_OK;
    f.doc.OnCommand(ID_GENERATE);
    ASSERT_TRUE(f.dialogs.shownErrors.empty()) << f.dialogs.shownErrors.front();
    EXPECT_TRUE(f.dialogs.shownWarnings.empty()) << f.dialogs.shownWarnings.front();
    ASSERT_TRUE(f.doc.GetKaliberplan()->Has3D());
    EXPECT_EQ(f.doc.GetKaliberplan()->GetSectionFlags(kEditedPass, kEditedPosition) & kShapeBits, SECTION_OVAL);
}

// Export options of README step 11: products and segments with their
// solid faces, one file per pass.
void SetSolidFacesPerPass(CDocOptions& o)
{
    o.m_nContent = EXPORT_SEGMENTS_AND_PRODUCTS;
    o.m_bSolidFaces = 1;
    o.m_bFilePerPass = 1;
}

// One piece of a face's boundary: points at parameters t0 to t1.
struct SBoundaryPiece {
    std::function<CVertex(double)> at;
    double t0 = 0.0, t1 = 1.0;
    int face = 0;
    int side = 0; // the face's trim loop, or one side of its rectangle
    std::vector<CVertex> samples; // kSearchSamples + 1 points, evenly in t
    CBox3D box;                   // of the samples, widened by kNearPiece
};

struct SFaceBoundaries {
    std::vector<SBoundaryPiece> pieces;
    std::vector<std::string> names;
    std::vector<std::string> problems; // faces whose boundary is not exact
};

void AddSurfaceBoundary(const CBezSurf& s, int face, SFaceBoundaries& out)
{
    // A face trimmed to its whole parameter rectangle is written with the
    // rectangle's sides as its edges, as an untrimmed one.
    if (s.m_pTrimLoops && s.GetTrimKind() != TRIM_RECTANGLE) {
        std::unique_ptr<CCseg> model, param;
        if (!s.GetExactTrimLoop(0, model, param)) {
            out.problems.push_back(out.names[size_t(face)] + ": a trimmed face without an exact loop");
            return;
        }
        std::shared_ptr<CCseg> chain(model.release());
        for (int i = 0; i < chain->m_SegmentCount; ++i) {
            SBoundaryPiece p;
            p.at = [chain](double t) { return chain->GetPointAt(t); };
            p.t0 = chain->m_Knots.GetBreakpoint(i);
            p.t1 = chain->m_Knots.GetBreakpoint(i + 1);
            p.face = face;
            out.pieces.push_back(std::move(p));
        }
        return;
    }
    const double u0 = s.m_KnotsU.GetStartParam(), u1 = s.m_KnotsU.GetEndParam();
    const double v0 = s.m_KnotsV.GetStartParam(), v1 = s.m_KnotsV.GetEndParam();
    int sideIndex = 0;
    auto side = [&](bool alongU, double fixed) {
        ++sideIndex;
        const CKnotenvektor& k = alongU ? s.m_KnotsU : s.m_KnotsV;
        const int spans = alongU ? s.m_nU : s.m_nV;
        for (int i = 0; i < spans; ++i) {
            SBoundaryPiece p;
            p.at = [&s, alongU, fixed](double t) { return alongU ? s.PointAt(t, fixed) : s.PointAt(fixed, t); };
            p.t0 = k.GetBreakpoint(i);
            p.t1 = k.GetBreakpoint(i + 1);
            p.face = face;
            p.side = sideIndex;
            double length = 0.0;
            CVertex prev = p.at(p.t0);
            for (int j = 1; j <= 8; ++j) {
                const CVertex q = p.at(p.t0 + (p.t1 - p.t0) * j / 8.0);
                length += VectorLength(q - prev);
                prev = q;
            }
            if (length > kDegenerateSide)
                out.pieces.push_back(std::move(p));
        }
    };
    side(true, v0);
    side(true, v1);
    side(false, u0);
    side(false, u1);
}

// The boundaries of every face of the group (the surfaces stay owned by
// the group, which must outlive the result).
SFaceBoundaries FaceBoundaries(CGeo& group)
{
    SFaceBoundaries out;
    CBorrowedPtr<CGeoArray> surfaces(group.CollectKindOf(RUNTIME_CLASS(CBezSurf)));
    for (INT_PTR i = 0; surfaces && i < surfaces->GetSize(); ++i) {
        const auto* s = static_cast<const CBezSurf*>(surfaces->GetAt(i));
        out.names.push_back(std::to_string(i) + " " + s->m_Name.std());
        AddSurfaceBoundary(*s, int(out.names.size()) - 1, out);
    }
    for (SBoundaryPiece& p : out.pieces) {
        for (int j = 0; j <= kSearchSamples; ++j)
            p.samples.push_back(p.at(p.t0 + (p.t1 - p.t0) * j / kSearchSamples));
        p.box = CBox3D(p.samples.front(), p.samples.front());
        for (const CVertex& q : p.samples)
            p.box.Extend(q);
        p.box.Inflate(kNearPiece);
    }
    return out;
}

// The distance from q to the piece: the nearest of its samples, refined by
// a golden-section search between the samples next to it.
double DistanceToPiece(const SBoundaryPiece& p, const CVertex& q)
{
    if (!p.box.Contains(q))
        return HUGE_VAL;
    int best = 0;
    double bestD = HUGE_VAL;
    for (int j = 0; j <= kSearchSamples; ++j) {
        const double d = VectorLength(p.samples[size_t(j)] - q);
        if (d < bestD) {
            bestD = d;
            best = j;
        }
    }
    double a = p.t0 + (p.t1 - p.t0) * std::max(0, best - 1) / kSearchSamples;
    double b = p.t0 + (p.t1 - p.t0) * std::min(kSearchSamples, best + 1) / kSearchSamples;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    auto dist = [&](double t) { return VectorLength(p.at(t) - q); };
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = dist(c), fd = dist(d);
    for (int k = 0; k < kSearchSteps; ++k) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = dist(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = dist(d);
        }
    }
    return std::min({bestD, fc, fd});
}

// For every point inside every boundary piece: the face sides other than
// its own (another face's edge, or the face's own opposite side along a
// seam) that pass within the tolerance must be exactly one. Answers one
// line for each pair of faces that fails, with its largest gap.
std::vector<std::string> UnsharedEdges(const SFaceBoundaries& b, double* worst = nullptr)
{
    std::vector<std::string> failures = b.problems;
    std::map<std::string, double> pairs;
    double worstGap = 0.0;
    for (const SBoundaryPiece& piece : b.pieces) {
        for (const double f : kInnerFractions) {
            const CVertex q = piece.at(piece.t0 + (piece.t1 - piece.t0) * f);
            std::map<std::pair<int, int>, double> nearest;
            for (const SBoundaryPiece& other : b.pieces) {
                if (other.face == piece.face && other.side == piece.side)
                    continue;
                const auto key = std::make_pair(other.face, other.side);
                const double d = DistanceToPiece(other, q);
                const auto it = nearest.find(key);
                if (it == nearest.end() || d < it->second)
                    nearest[key] = d;
            }
            int sharing = 0;
            std::pair<int, int> closest(-1, -1);
            double gap = HUGE_VAL;
            for (const auto& [key, d] : nearest) {
                sharing += d <= kSharedEdgeTol ? 1 : 0;
                if (d < gap) {
                    gap = d;
                    closest = key;
                }
            }
            worstGap = std::max(worstGap, gap);
            if (sharing != 1) {
                std::string pair = b.names[size_t(piece.face)] + " / " +
                                   (closest.first >= 0 ? b.names[size_t(closest.first)] : std::string("none")) + " (" +
                                   std::to_string(sharing) + " within)";
                pairs[pair] = std::max(pairs[pair], gap);
            }
        }
    }
    for (const auto& [pair, gap] : pairs)
        failures.push_back(pair + ": gap up to " + std::to_string(gap));
    if (worst)
        *worst = worstGap;
    return failures;
}

void ExpectNoUnsharedEdges(const std::vector<std::string>& failures, double worst)
{
    std::string text;
    for (const std::string& line : failures)
        text += "\n  " + line;
    EXPECT_TRUE(failures.empty()) << "faces that do not meet (largest gap " << worst << "):" << text;
}

} // namespace

TEST(ExportSolidFaces, ReadmeDesignFacesShareEveryEdgeInEachPassFile)
{
    CDocumentFixture f;
    BuildReadmeDesign(f);
    if (HasFatalFailure())
        return;
    CDocOptions& options = *f.doc.GetDocOptions();
    SetSolidFacesPerPass(options);
    const int rows = f.doc.GetKaliberplan()->GetRowCount();
    ASSERT_EQ(rows, kPassCount + 1);
    // The whole section, and the halves on either side and the upper half
    // (segments of half width get a centre face).
    for (const int quadrants : {15, 9, 6, 3}) {
        options.m_nQuadrants = BYTE(quadrants);
        for (int pass = 1; pass < rows; ++pass) {
            SCOPED_TRACE("quadrants " + std::to_string(quadrants) + ", pass " + std::to_string(pass));
            const std::unique_ptr<CGroupList> output = f.doc.Build3DOutput(pass);
            // The product after the previous pass and the segment halves;
            // the last pass also the product leaving it.
            const int leaving = pass == rows - 1 ? 1 : 0;
            ASSERT_EQ(output->GetMembers().GetSize(), (quadrants == 3 ? 2 : 3) + leaving);
            double worst = 0.0;
            const std::vector<std::string> failures = UnsharedEdges(FaceBoundaries(*output), &worst);
            ExpectNoUnsharedEdges(failures, worst);
        }
    }
    options.m_nQuadrants = 15;
    // All passes in one file: neighbouring segments of one ring share no
    // side face, and their bodies join into one.
    {
        SCOPED_TRACE("one file");
        options.m_bFilePerPass = 0;
        const std::unique_ptr<CGroupList> all = f.doc.Build3DOutput(-1);
        double worst = 0.0;
        ExpectNoUnsharedEdges(UnsharedEdges(FaceBoundaries(*all), &worst), worst);
        options.m_bFilePerPass = 1;
    }
    {
        // Rolls with a sharp entry edge: segments with a front face and
        // side faces without rounding.
        CKaliberplan& plan = *f.doc.GetKaliberplan();
        CWalzenabmessung dims(*plan.GetRollDimensions());
        dims.m_values[ROLL_ENTRY_EDGE_RADIUS] = 0.0;
        ASSERT_TRUE(plan.SetRollDimensions(dims));
        f.doc.OnCommand(ID_GENERATE);
        ASSERT_TRUE(f.doc.GetKaliberplan()->Has3D());
        for (int pass = 1; pass < rows; ++pass) {
            SCOPED_TRACE("sharp entry edge, pass " + std::to_string(pass));
            const std::unique_ptr<CGroupList> output = f.doc.Build3DOutput(pass);
            double worst = 0.0;
            const SFaceBoundaries faces = FaceBoundaries(*output);
            // The product's front face and the two segments' (and the
            // leaving product's in the last pass).
            EXPECT_EQ(std::count_if(faces.names.begin(), faces.names.end(),
                                    [](const std::string& n) { return n.ends_with(" Front"); }),
                      pass == rows - 1 ? 4 : 3);
            ExpectNoUnsharedEdges(UnsharedEdges(faces, &worst), worst);
        }
    }
}

TEST(ExportSolidFaces, ReadmeDesignPassFilesSewIntoClosedValidShells)
{
    if (igestest::FindDraw().empty())
        GTEST_SKIP() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
    CDocumentFixture f;
    BuildReadmeDesign(f);
    if (HasFatalFailure())
        return;
    SetSolidFacesPerPass(*f.doc.GetDocOptions());
    ScratchFolder scratch("readme-solid-faces");
    f.dialogs.exportChosen = true;
    f.dialogs.exportType = FILETYPE_IGES;
    f.dialogs.exportPath = CString(scratch.Path("plan.igs").c_str());
    f.doc.OnCommand(ID_EXPORT_3D);
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch.Folder()))
        if (e.path().extension() == ".igs")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(int(files.size()), kPassCount);
    // And all passes in one file.
    f.doc.GetDocOptions()->m_bFilePerPass = 0;
    f.dialogs.exportPath = CString(scratch.Path("all.igs").c_str());
    f.doc.OnCommand(ID_EXPORT_3D);
    files.push_back(scratch.Path("all.igs"));
    igestest::TempFolder draw;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const igestest::DrawSewing sewn = igestest::SewWithDraw(file, kSewingTol, draw);
        std::printf("%s: free edges %d, shells %d, closed %d, valid %d\n", fs::path(file).filename().c_str(),
                    sewn.freeEdges, sewn.shells, sewn.closedShells, sewn.validShells);
        EXPECT_EQ(sewn.freeEdges, 0);
        // A pass file: the product and the two segment halves; the last
        // pass's also the product leaving it.
        if (file != files.back()) {
            EXPECT_EQ(sewn.shells, file == files[size_t(kPassCount - 1)] ? 4 : 3);
        }
        EXPECT_GT(sewn.shells, 0);
        EXPECT_EQ(sewn.closedShells, sewn.shells);
        EXPECT_EQ(sewn.validShells, sewn.shells) << sewn.output;
    }
}
