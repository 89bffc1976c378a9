// The design document's 3D export (command 16001): the bodies of the pass
// plan that the export options select, placed along the export axis, and
// their files, one for all passes or one per pass.
#include "designapp/document/CDesignDocument.h"
#include "designapp/document/DesignDocOutput.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/core/CProgressReporter.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brontal {

namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2.0;
// The low four bits of the quadrant option; none set means all quadrants.
constexpr int kQuadrantBits = 0x0F;
// The position whose length and offset place a turned product.
constexpr int kTurnedProductPosition = 1;

const CVektor kAxisX(1.0, 0.0, 0.0);
const CVektor kAxisY(0.0, 1.0, 0.0);
const CVektor kAxisMinusZ(0.0, 0.0, -1.0);

// Masks whose adjacent segment bodies share side faces.
bool SharesSideFaces(int q)
{
    return q == OUTPUT_QUADRANTS_ALL || q == OUTPUT_QUADRANTS_UPPER || q == OUTPUT_QUADRANTS_LOWER;
}

// Side faces of neighbouring segments lie on one ring when their bore, outer
// radius, entry edge and turn agree this closely (mm, radians).
constexpr double kSameSideFaceTolerance = 1e-9;

// True when the side faces where the segments of rows a and b meet are
// sectors of one ring that start at the same angle: the same bore, outer
// radius, entry edge and turn, though perhaps not the same segment angle.
// Then the two segments form one closed body without them, the longer one
// keeping the part of its face beyond the shorter one's angle. Where they
// differ otherwise, each segment keeps its side faces.
bool SideFacesShareRing(const CKaliberplan& plan, int a, int b, bool firstContactTurn)
{
    const CWalzprodukt& ra = plan.GetRow(a);
    const CWalzprodukt& rb = plan.GetRow(b);
    auto same = [](double x, double y) { return std::fabs(x - y) <= kSameSideFaceTolerance; };
    auto turn = [&](const CWalzprodukt& row) {
        return firstContactTurn ? row.GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE] : 0.0;
    };
    if (!(same(ra.m_dBoreDiameter, rb.m_dBoreDiameter) && same(ra.m_dRollDiameter, rb.m_dRollDiameter) &&
          same(ra.m_dRollGap, rb.m_dRollGap) && same(ra.m_dEntryEdgeRadius, rb.m_dEntryEdgeRadius) &&
          same(turn(ra), turn(rb))))
        return false;
    // The longer one's rest must be a face of its own (not reach into the
    // rounded corner).
    const double angleA = ra.GetSegmentAngle(), angleB = rb.GetSegmentAngle();
    if (same(angleA, angleB))
        return true;
    CWalzprodukt& longer = plan.GetRow(angleA > angleB ? a : b);
    const std::unique_ptr<CGroupArray> rest = longer.BuildSegmentSideRest(std::min(angleA, angleB), false);
    return !rest->GetMembers().IsEmpty();
}

// The angle from which row's side face towards the neighbour stays: the
// neighbour's angle when it is the shorter one, else 0 (nothing stays).
double SideRestFrom(const CKaliberplan& plan, int row, int neighbour)
{
    const double own = plan.GetRow(row).GetSegmentAngle();
    const double other = plan.GetRow(neighbour).GetSegmentAngle();
    return own - other > kSameSideFaceTolerance ? other : 0.0;
}

// The width of the stock's first section (measure 13).
double StockWidth(const CKaliberplan& plan)
{
    CWalzposition* first = plan.GetRow(0).GetPosition(0);
    if (!first)
        AfxThrowInvalidArgException();
    return SectionMeasure(first->GetSection(), MEASURE_HEIGHT);
}

} // namespace

int TurnQuadrants(int mask)
{
    // Each quadrant moves to its neighbour: bit 2 to bit 1, 1 to 8, 8 to 4,
    // 4 to 2.
    mask &= kQuadrantBits;
    return (mask >> 1) | ((mask & QUADRANT_UPPER_LEFT) << 3);
}

std::vector<SOutputItem> CDesignDocument::Plan3DOutput(int pass) const
{
    if (!m_pKaliberplan)
        AfxThrowInvalidArgException();
    const CKaliberplan& plan = *m_pKaliberplan;
    const CDocOptions& o = *m_pDocOptions;
    const int n = plan.GetRowCount() - 1;
    if (n < 0)
        AfxThrowInvalidArgException();

    const double r = plan.GetRollValue(ID_ROLL_DIAMETER) / 2.0;
    const double a = r - StockWidth(plan) / 2.0;
    const double t = o.m_bRotate90 ? kQuarterTurn : 0.0;
    const int q = (o.m_nQuadrants & kQuadrantBits) ? int(o.m_nQuadrants) : OUTPUT_QUADRANTS_ALL;
    const int s = (o.m_bSegmentParamU ? OUTPUT_SEGMENT_TRIM_U : 0) | (o.m_bSegmentParamV ? OUTPUT_SEGMENT_TRIM_V : 0);
    const bool allRows = pass < 0;
    const int content = o.m_nContent;
    const int last = content != EXPORT_SEGMENTS_AND_PRODUCTS ? n : n + 1;

    std::vector<SOutputItem> items;
    // One pass's output with segments and products holds the product
    // entering the pass; the last pass's holds the one leaving it too, so
    // that every product of the whole output is in one pass's output. It
    // lies where the whole output puts it, one place beyond the pass.
    const bool withLeaving = !allRows && content == EXPORT_SEGMENTS_AND_PRODUCTS && pass == n;
    for (int i = 0; i <= last; ++i) {
        const bool leaving = withLeaving && i == n + 1;
        if (!allRows && i != pass && !leaving)
            continue;
        const double z = allRows ? GetPassOffset(i) : leaving ? GetPassOffset(i) - GetPassOffset(pass) : 0.0;
        int f = 0;
        double leftRest = 0.0, rightRest = 0.0;
        if (!o.m_bFilePerPass && o.m_nArrangement == 0 && SharesSideFaces(q) && i >= 1 && i <= n) {
            const bool turned = o.m_bFirstContactAngle;
            if (i > 1 && SideFacesShareRing(plan, i - 1, i, turned)) {
                f |= OUTPUT_FACES_NO_LEFT;
                leftRest = SideRestFrom(plan, i, i - 1);
            }
            if (i < n && SideFacesShareRing(plan, i, i + 1, turned)) {
                f |= OUTPUT_FACES_NO_RIGHT;
                rightRest = SideRestFrom(plan, i, i + 1);
            }
        }

        // The rolled product.
        if (content == EXPORT_SEGMENTS_AND_PRODUCTS || content == EXPORT_PRODUCTS) {
            const int row = content == EXPORT_SEGMENTS_AND_PRODUCTS ? i - 1 : i;
            if (row < 0)
                continue; // content 0, i = 0: nothing at all
            CVektor T(0.0, 0.0, z);
            int p = q;
            double u = 0.0;
            if (content == EXPORT_SEGMENTS_AND_PRODUCTS) {
                if (!o.m_bOriginAtProductAxis)
                    T.y = r;
                if (o.m_bProductsTurned) {
                    u = kQuarterTurn;
                    p = TurnQuadrants(q);
                }
            }
            if (o.m_bProductsTurned) {
                const CWalzprodukt& product = plan.GetRow(row);
                const double L = product.GetPositionLength(kTurnedProductPosition);
                const double P = plan.GetPositionValue(row, kTurnedProductPosition, ID_OFFSET);
                const double v = plan.GetRow(std::min(row + 1, n)).GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE];
                T.x = v * a - (L + P);
            }
            double g = 1.0;
            if (content == EXPORT_PRODUCTS && !o.m_bUnscaledProducts)
                g = 1.0 / plan.GetPassExpansionFactor(i);
            SOutputItem item;
            item.body = o.m_bSolidFaces ? OUTPUT_PRODUCT_SOLID : OUTPUT_PRODUCT_SURFACES;
            item.row = row;
            item.quadrants = p;
            item.matrix.ApplyRotation(kAxisX, t);
            item.matrix.ApplyTranslation(T);
            item.matrix.ApplyUniformScale(g);
            item.matrix.ApplyRotation(kAxisX, u);
            item.color = OUTPUT_PRODUCT_COLOR;
            items.push_back(std::move(item));
        }

        // The roll segments of the pass.
        if ((content == EXPORT_SEGMENTS_AND_PRODUCTS || content == EXPORT_SEGMENTS) && i >= 1 && i <= n) {
            CVektor T(0.0, 0.0, z);
            if (o.m_bOriginAtProductAxis)
                T.y = -r;
            const int k = o.m_bSegmentVariant ? OUTPUT_SEGMENT_VARIANT : 0;
            const double e = o.m_bFirstContactAngle ? plan.GetRow(i).GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE] : 0.0;
            auto segment = [&](int selector) {
                SOutputItem item;
                item.body = o.m_bSolidFaces ? OUTPUT_SEGMENT_SOLID : OUTPUT_SEGMENT_SURFACE;
                item.row = i;
                item.selector = k + selector;
                item.quadrants = q;
                item.flags = o.m_bSolidFaces ? f : s;
                if (o.m_bSolidFaces) {
                    item.leftRestFrom = leftRest;
                    item.rightRestFrom = rightRest;
                }
                item.color = OUTPUT_SEGMENT_COLOR;
                item.matrix.ApplyRotation(kAxisX, t);
                return item;
            };
            if (q & OUTPUT_QUADRANTS_LOWER) {
                SOutputItem item = segment(OUTPUT_SEGMENT_LOWER);
                item.matrix.ApplyTranslation(T);
                item.matrix.ApplyRotation(kAxisMinusZ, e);
                items.push_back(std::move(item));
            }
            if (q & OUTPUT_QUADRANTS_UPPER) {
                SOutputItem item = segment(OUTPUT_SEGMENT_UPPER);
                item.matrix.ApplyMirror(CPlane(CVertex(0.0, T.y + r, 0.0), kAxisY));
                item.matrix.ApplyTranslation(T);
                item.matrix.ApplyRotation(kAxisMinusZ, e);
                item.reverseU = true;
                items.push_back(std::move(item));
            }
        }
    }

    if (content == EXPORT_FINISHED_PART) {
        SOutputItem item;
        item.body = OUTPUT_FINISHED_PART;
        item.row = n;
        item.quadrants = o.m_nQuadrants;
        item.colored = false;
        item.matrix.ApplyRotation(kAxisX, t);
        if (!o.m_bUnscaledFinishedPart) {
            double expansion = 0.0, shrink = 0.0, loss = 0.0;
            if (const CAusgangsmaterial* stock = plan.GetStartingStock())
                stock->GetParameters(expansion, shrink, loss);
            item.matrix.ApplyUniformScale(1.0 / (expansion + 1.0 - shrink));
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::unique_ptr<CGroupList> CDesignDocument::Build3DOutput(int pass)
{
    auto output = std::make_unique<CGroupList>(CString(OUTPUT_GROUP_NAME));
    for (const SOutputItem& item : Plan3DOutput(pass)) {
        CWalzprodukt& row = m_pKaliberplan->GetRow(item.row);
        std::unique_ptr<CGeo> body;
        switch (item.body) {
        case OUTPUT_PRODUCT_SURFACES:
            body = row.BuildSurfaceGroup(item.quadrants);
            break;
        case OUTPUT_PRODUCT_SOLID:
        case OUTPUT_FINISHED_PART:
            body = row.BuildSolidFaces(item.quadrants);
            break;
        case OUTPUT_SEGMENT_SURFACE:
            body = row.CopyGeometry(item.selector, item.quadrants, item.flags);
            break;
        case OUTPUT_SEGMENT_SOLID: {
            std::unique_ptr<CGroupArray> faces = row.BuildSideFaces(item.selector, item.quadrants, item.flags);
            for (const auto& [from, right] : {std::pair(item.leftRestFrom, false), std::pair(item.rightRestFrom, true)})
                if (from > 0.0 && !faces->GetMembers().IsEmpty())
                    faces->GetMembers().Add(row.BuildSegmentSideRest(from, right));
            body = std::move(faces);
            break;
        }
        }
        if (!body)
            continue; // the row cannot give that body
        body->Transform(item.matrix);
        if (item.reverseU)
            body->ReverseU();
        if (item.colored)
            body->SetColor(item.color);
        output->GetMembers().AddTail(std::move(body));
    }
    return output;
}

namespace {

// The largest absolute coordinate of the group, 0 for an empty one.
double LargestCoordinate(const CGeo& group)
{
    const CBox3D box = group.GetBoundingBox();
    if (box.IsEmpty())
        return 0.0;
    return std::max({std::fabs(box.xmin), std::fabs(box.xmax), std::fabs(box.ymin), std::fabs(box.ymax),
                     std::fabs(box.zmin), std::fabs(box.zmax)});
}

// One file of the export and its bodies.
struct SExportFile {
    CString path;
    std::unique_ptr<CGroupList> group;
};

} // namespace

int CDesignDocument::Export3DFiles(const CString& path, int type)
{
    if (!m_pKaliberplan)
        return 0;
    const CDocOptions options = *m_pDocOptions;
    const bool perPass = options.m_bFilePerPass && options.m_nContent != EXPORT_FINISHED_PART;
    const int last = perPass ? m_pKaliberplan->GetRowCount() - 1 : 0;

    // Every file's bodies first: a number format that cannot hold one of
    // them writes none of the files.
    std::vector<SExportFile> files;
    for (int i = 0; i <= last; ++i) {
        SExportFile file;
        file.path = perPass ? PassFileName(path, m_pKaliberplan->GetPassName(i)) : path;
        file.group = Build3DOutput(perPass ? i : -1);
        if (file.group->GetMembers().IsEmpty())
            continue; // an empty group writes no file
        const double largest = LargestCoordinate(*file.group);
        const double step = ExportRoundingStep(type, options, largest);
        const double allowed = ExportAllowedRounding(type, options);
        if (step > allowed) {
            CString text;
            text.Format(AfxLoadString(IDS_EXPORT_DIGITS_TOO_FEW).GetString(), int(options.m_nNumberFormat),
                        file.path.GetString(), largest, step, allowed, ExportDigitsNeeded(type, options, largest));
            AfxMessageBox(text.GetString(), MB_OK | MB_ICONERROR);
            return 0;
        }
        files.push_back(std::move(file));
    }

    int written = 0;
    for (SExportFile& file : files) {
        // The writers leave a cancel in the reporter.
        g_Progress.Command(PROGRESS_RESET);
        SExportMeshReport mesh;
        if (!WriteExportGroup(*file.group, type, options, file.path, &mesh)) {
            // A failed or cancelled file ends the export; its target keeps
            // what it held. A failure is said, a cancel is not.
            if (!g_Progress.IsCancelled()) {
                CString text;
                text.Format(AfxLoadString(IDS_EXPORT_WRITE_FAILED).GetString(), file.path.GetString());
                AfxMessageBox(text.GetString(), MB_OK | MB_ICONERROR);
            }
            break;
        }
        ++written;
        // Solid faces ask for closed bodies: a mesh that came out open is
        // said with its figures.
        const bool closed = options.m_bSolidFaces || options.m_nContent == EXPORT_FINISHED_PART;
        if (type == FILETYPE_STL && closed && (mesh.openEdges > 0 || mesh.overusedEdges > 0)) {
            CString text;
            text.Format(AfxLoadString(IDS_EXPORT_OPEN_EDGES).GetString(), file.path.GetString(), mesh.facets,
                        mesh.openEdges, mesh.overusedEdges);
            AfxMessageBox(text.GetString(), MB_OK | MB_ICONWARNING);
        }
    }
    return written;
}

void CDesignDocument::OnExport3D()
{
    if (!m_pKaliberplan || !m_pDialogs)
        return;
    CString path;
    int type = 0;
    CDocOptions chosen(*m_pDocOptions);
    if (!m_pDialogs->ChooseCadExportFile(*m_pDocOptions, path, type, chosen))
        return;
    SetDocOptions(chosen);
    Export3DFiles(path, type);
}

} // namespace brontal
