// CKaliberplan::CalcFirstContact and its helpers.
#include "rolldesign/pass/FirstContact.h"

#include "exchange/ReaderMessages.h"
#include "exchange/stl/CSTLFile.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/ParameterIds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Geometry selectors of the cached surfaces: the product and the roll
// segment, side A.
constexpr int SELECTOR_PRODUCT_SIDE_A = 5;
constexpr int SELECTOR_SEGMENT_SIDE_A = 6;
// Process modes whose further first-stand passes share a segment.
constexpr int PROCESS_MODE_TWO_PASSES = 2;
constexpr int PROCESS_MODE_THREE_PASSES = 3;
// The sound of the beep at the end.
constexpr UINT BEEP_DEFAULT = 0;

// Turns about an axis through the origin and moves.
void Turn(CTrirep& mesh, const CVektor& axis, double angle)
{
    CTransMatrix m;
    m.ApplyRotation(axis, angle);
    mesh.Transform(m);
}

void Move(CTrirep& mesh, const CVektor& d)
{
    CTransMatrix m;
    m.ApplyTranslation(d);
    mesh.Transform(m);
}

// The cached surface of a row for a selector, built on demand; null when
// the row cannot give one.
CSurface* RowSurface(CWalzprodukt& row, int selector)
{
    CGeo* geo = row.GetGeometry(selector);
    return geo && geo->IsSurface() ? static_cast<CSurface*>(geo) : nullptr;
}

// The surface triangulated for the calculation; its mesh with vertices
// evaluated, or null when it yields no triangles.
CTrirep* TriangulatedMesh(CSurface& surface)
{
    surface.Triangulate(CTriParams(FIRST_CONTACT_MESH_TOL, FIRST_CONTACT_MESH_LENGTH, FIRST_CONTACT_MESH_MIN_STEPS));
    CTrirep* mesh = surface.GetMesh();
    if (!mesh || mesh->GetFacetCount() < 1)
        return nullptr;
    mesh->UpdateBoundingBox();
    return mesh;
}

// Shows nothing: the calculation reads the stock file silently and falls
// back to the computed stock.
class CSilentMessageBoxes : public IMessageBoxService {
public:
    int Show(const char*, const char*, UINT type, UINT) override { return DefaultMessageBoxAnswer(type); }
    void Beep(UINT) override {}
};

// The stock of the record's STL file made ready, or null when the file
// cannot be read, is empty or leaves nothing.
std::unique_ptr<CTrirep> ReadScannedStock(const CString& path, const CTrirep& computed)
{
    CSilentMessageBoxes silent;
    const CMessageBoxServiceScope scope(silent);
    std::unique_ptr<CTrirep> mesh;
    {
        CSTLFile file(path, 0);
        mesh = file.ImportMesh();
    }
    if (!mesh || mesh->GetFacetCount() < 1)
        return nullptr;
    return PrepareScannedStock(std::move(mesh), computed);
}

// Mean distance from the points to their nearest points of the reference.
double MeanNearestDistance(const CVertexArray& points, const CVertexArray& reference)
{
    const std::unique_ptr<CUIntArray> nearest(points.FindNearestIn(reference));
    const std::unique_ptr<CVertexArray> matched(reference.ExtractIndices(*nearest));
    return points.SumOfDistances(*matched) / double(points.GetSize());
}

// One pass of the calculation. Answers false when the user cancelled.
class CPassContact {
public:
    CPassContact(CKaliberplan& plan, double rollRadius, double rc, double maxAngle)
        : m_plan(plan), m_R(rollRadius), m_rc(rc), m_alpha0(maxAngle)
    {
    }

    bool Run(int pass);

private:
    bool Step()
    {
        g_Progress.Command(PROGRESS_STEP);
        return m_plan.PollCancel() == 0;
    }

    CKaliberplan& m_plan;
    double m_R;
    double m_rc;
    double m_alpha0;
};

bool CPassContact::Run(int pass)
{
    CWalzprodukt& stockRow = m_plan.GetRow(pass - 1);
    const CErstkontakt settings = *m_plan.GetRow(pass).GetErstkontakt();
    const double front = (stockRow.GetPositionCount() > 1 ? stockRow.GetPosition(1)->GetValue(ID_OFFSET) : 0.0) +
                         stockRow.SumLengths(1);

    // The stock: the previous product, or the scanned stock of the file.
    CSurface* stockSurface = RowSurface(stockRow, SELECTOR_PRODUCT_SIDE_A);
    CTrirep* computed = stockSurface ? TriangulatedMesh(*stockSurface) : nullptr;
    if (!computed)
        return true; // no stock surface: the pass keeps its record
    std::unique_ptr<CTrirep> stock;
    if (settings.m_flags[CONTACT_FLAG_STL_STOCK])
        stock = ReadScannedStock(settings.m_strFile, *computed);
    if (!stock) {
        stock = std::make_unique<CTrirep>(*computed);
        stock->m_pSourceSurface = nullptr; // the copy keeps its own vertices
    }
    if (!Step())
        return false;

    // The stock's z direction becomes the radial direction y; its axis lies
    // at the roll radius less the height offset.
    const double offset = settings.m_values[CONTACT_HEIGHT_OFFSET];
    const double h = std::fabs(offset) <= FIRST_CONTACT_MAX_HEIGHT_OFFSET ? offset : 0.0;
    Turn(*stock, -VEC_X, PI / 2.0);
    Move(*stock, CVektor(0.0, m_R - h, 0.0));

    // The segment without its first span in u and v.
    const int k = FirstContactSegmentRow(pass, m_plan.GetFirstStandPassCount());
    if (k < 1 || k >= m_plan.GetRowCount())
        return true;
    CSurface* segmentSurface = RowSurface(m_plan.GetRow(k), SELECTOR_SEGMENT_SIDE_A);
    if (!segmentSurface)
        return true;
    const std::unique_ptr<CGeo> copy(CopyGeo(*segmentSurface));
    if (!copy || !copy->IsSurface())
        return true;
    CSurface& segment = static_cast<CSurface&>(*copy);
    segment.TrimToRectToEnd(segment.m_KnotsU.GetBreakpoint(1), segment.m_KnotsV.GetBreakpoint(1));
    CTrirep* roll = TriangulatedMesh(segment);
    if (!roll)
        return true;
    if (!Step())
        return false;

    // Bisection on the turning angle; the moves are applied incrementally.
    double lo = 0.0;
    double hi = m_alpha0;
    double a = m_alpha0 / 2.0;
    double d = a * m_rc - front;
    Move(*stock, CVektor(d, 0.0, 0.0));
    Turn(*roll, -VEC_Z, a);
    bool cancelled = false;
    do {
        stock->UpdateBoundingBox();
        roll->UpdateBoundingBox();
        if (stock->Intersects(*roll))
            lo = a;
        else
            hi = a;
        const double next = (lo + hi) / 2.0;
        Turn(*roll, -VEC_Z, next - a);
        Move(*stock, CVektor((next - a) * m_rc, 0.0, 0.0));
        d = next * m_rc - front;
        a = next;
        if (!Step()) {
            cancelled = true;
            break;
        }
    } while (std::fabs(hi - lo) > FIRST_CONTACT_ANGLE_TOL);

    CErstkontakt& result = *m_plan.GetRow(k).GetErstkontakt();
    result.m_values[CONTACT_RESULT_ANGLE] = settings.m_values[CONTACT_BASE_ANGLE] + (lo != 0.0 ? a : 0.0);
    result.m_values[CONTACT_RESULT_SHIFT] = d;
    return !cancelled;
}

} // namespace

double FirstContactMaxAngle(double rollRadius, double stockWidth)
{
    const double alpha0 = std::acos((rollRadius - stockWidth / 2.0) / rollRadius);
    return std::isfinite(alpha0) && alpha0 > 0.0 ? alpha0 : 0.0;
}

double FirstContactStepCount(double maxAngle)
{
    return LogBase(maxAngle / FIRST_CONTACT_ANGLE_TOL, 2.0);
}

int FirstContactSegmentRow(int pass, int processMode)
{
    if (processMode == PROCESS_MODE_TWO_PASSES && pass > 1)
        return pass - 1;
    if (processMode == PROCESS_MODE_THREE_PASSES)
        return pass <= 2 ? 1 : pass - 2;
    return pass;
}

std::unique_ptr<CTrirep> PrepareScannedStock(std::unique_ptr<CTrirep> mesh, const CTrirep& computed)
{
    // Longest axis along x.
    CBox3D box = mesh->GetBoundingBox();
    const double ex = box.xmax - box.xmin;
    const double ey = box.ymax - box.ymin;
    const double ez = box.zmax - box.zmin;
    if (ey > ex && ey >= ez)
        Turn(*mesh, VEC_Z, PI / 2.0);
    else if (ez > ex && ez > ey)
        Turn(*mesh, VEC_Y, PI / 2.0);
    box = mesh->GetBoundingBox();
    Move(*mesh, CVektor(-box.xmin, 0.0, 0.0));
    const double length = box.xmax - box.xmin;

    mesh->RemoveBoundaryFaces();

    // The quarter with the most triangles, turned into the quarter
    // y >= 0, z <= 0.
    const double x0 = SCANNED_STOCK_END_MARGIN;
    const double x1 = length - SCANNED_STOCK_END_MARGIN;
    const double s = SCANNED_STOCK_PLANE_SLAB;
    const CBox3D quarters[4] = {
        CBox3D(x0, x1, -s, DBL_MAX, -s, DBL_MAX),
        CBox3D(x0, x1, -DBL_MAX, s, -s, DBL_MAX),
        CBox3D(x0, x1, -DBL_MAX, s, -DBL_MAX, s),
        CBox3D(x0, x1, -s, DBL_MAX, -DBL_MAX, s),
    };
    int best = 0;
    int bestCount = -1;
    for (int q = 0; q < 4; ++q) {
        const int count = mesh->DeleteTrianglesInBox(quarters[q]);
        if (count > bestCount) {
            best = q;
            bestCount = count;
        }
    }
    mesh->DeleteTrianglesInBox(quarters[best]);
    mesh->InvertMarks();
    mesh->PurgeDeletedTriangles();
    mesh->RemoveUnusedVertices();
    if (mesh->GetFacetCount() < 1 || !mesh->GetVertices() || mesh->GetVertices()->GetSize() < 1)
        return nullptr;
    Turn(*mesh, VEC_X, (3 - best) * (PI / 2.0));

    // The mirror image across the quarter's diagonal when it lies nearer.
    if (!computed.GetVertices() || computed.GetVertices()->GetSize() < 1)
        return mesh;
    auto mirrored = std::make_unique<CTrirep>(*mesh);
    CTransMatrix mirror;
    mirror.ApplyMirror(CPlane(ORIGIN, CVektor(0.0, 1.0, 1.0)));
    mirrored->Transform(mirror);
    if (MeanNearestDistance(*mirrored->GetVertices(), *computed.GetVertices()) <=
        MeanNearestDistance(*mesh->GetVertices(), *computed.GetVertices()))
        return mirrored;
    return mesh;
}

void CKaliberplan::CalcFirstContact()
{
    // Only with valid 3D results, a pass table with passes, roll dimensions
    // and a stock that fits the roll.
    if (!m_bHas3D || GetRowCount() < 2 || !m_pRollDimensions)
        return;
    const int passes = std::min(int(m_nPassCount), GetRowCount() - 1);
    if (passes < 1)
        return;
    const double R = m_pRollDimensions->m_values[ROLL_DIAMETER] / 2.0;
    const double W = GetRow(0).GetMaxWidth();
    const double alpha0 = FirstContactMaxAngle(R, W);
    if (!(alpha0 > 0.0))
        return;
    const double rc = R - W / 2.0;
    const int steps = int(FirstContactStepCount(alpha0));

    g_Progress.BeginSinglePhase(PROGRESS_KIND_FIRST_CONTACT, IDS_FIRST_CONTACT_STATUS, IDS_PROGRESS_CANCEL);
    g_Progress.Command(PROGRESS_SET_RANGE, (steps + 3) * passes);
    CPassContact contact(*this, R, rc, alpha0);
    for (int p = 1; p <= passes; ++p)
        if (!contact.Run(p))
            break;
    g_Progress.Command(PROGRESS_STOP);
    MessageBeep(BEEP_DEFAULT);
}
