// The plane section cut of a Bezier surface (CBezSurf::CutByPlanes).
//
// A copy of the surface is turned so that the planes' normal is its z axis
// and moved so that the current plane is z = 0. Each patch's net of heights
// is halved by de Casteljau until the section crosses a sub-rectangle in one
// simple branch; the crossings on sub-rectangle edges are chained, the chains
// linked across patch edges by exact parameter equality (the walk goes row by
// row, low u to high u, so the left and bottom edges are always done), each
// new segment is refined with Newton projections onto the exact section, and
// the chains of a plane are finally clipped by the trim loops with the edge
// search tree. Parameters are span indices (patch (d, w) spans [d, d + 1] x
// [w, w + 1]) while cutting and are mapped back to the surface's own knots
// when a plane is stored.
#include "CBezSurf.h"

#include "geometry/core/Visibility.h"
#include "geometry/algorithms/CCutSeries.h"
#include "geometry/algorithms/CKantenNode.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// ---- frame, range and tolerance ----
constexpr double CUT_NORMAL_XY_TOL = 1e-12;   // |n.x| + |n.y| at most this: the normal is z already
constexpr double CUT_RANGE_SLACK = 1e-6;      // the planes' top may lie this far below the surface
constexpr double CUT_MIN_HEIGHT_SPAN = 0.001; // least z extent used for the cut tolerance
constexpr double CUT_TOL_FACTOR = 1e-9;       // cut tolerance per unit of z extent

// ---- refinement limits of a patch ----
constexpr double LIMIT_EPS = 1e-9;            // keeps curvatures and lengths off zero
constexpr double LIMIT_STEP = 1000.0;         // largest 3D step per parameter step
constexpr double LIMIT_CURVATURE = 0.8;       // chord height allowance against curvature
constexpr double LIMIT_CHORD = 0.1 * std::numbers::sqrt2;

// ---- segment refinement ----
constexpr double REFINE_MIN_STEP = 0.007813;  // parameter steps below this are fine enough
constexpr double REFINE_MIN_3D = 0.01;        // a segment shorter than this in 3D stays as it is
constexpr double REFINE_PARALLEL = 0.001;     // |dA x dB| at most this: parallel end directions
constexpr double REFINE_PULL = 0.65;          // inner predictor points towards the tangents' meet
constexpr int REFINE_MAX_INSERTIONS = 100;    // per segment
constexpr double REFINE_FLAT_COSINE = 0.99;   // end directions this close to the chord: straight
constexpr double REFINE_FIRST_CHORD = 0.25;   // the first insertion may be dropped above this chord
constexpr double REFINE_COSINE_GUARD = 1.0000000000001;
constexpr double REFINE_NEAR_POINT = 1e-4;    // a new point this close to P adds nothing
constexpr int REFINE_SLOW_PROJECTION = 6;     // iterations from which a projection counts as slow
constexpr double REFINE_PROJECTION_JUMP = 0.5;// a slow projection that moved this far went astray
constexpr CVertex REFINE_NO_MEET_POINT(-1.0, -1.0, 0.0); // parallel tangents: outside the patch

// ---- Newton iterations ----
constexpr int NEWTON_MAX_ITERATIONS = 50;
constexpr double NEWTON_FLAT_SLOPE = 1e-10;   // slope below this: the user hears a beep
constexpr double NEWTON_STEP_TOL = 1e-6;      // |du| + |dv| at most this: converged
constexpr char NO_CONVERGENCE_TEXT[] = "Plcut2: Keine Konvergenz.";

// ---- chaining and subdivision ----
constexpr double PATCH_EDGE_TOL = 1e-6;       // a parameter this close to an integer is a patch edge
constexpr double CHAIN_START_TOL = 1e-6;      // two new edge points closer than this are one
// Halvings of one patch at most: a plane tangent to the surface can keep a
// tiny sub-net two-sided down to rounding; the halving stops there.
constexpr int MAX_HALVINGS = 48;

// ---- trim clipping ----
constexpr double TRIM_NUDGE = 1e-5;           // chain ends and crossings moved along the section
constexpr double TRIM_HIT_TOL = 1e-6;         // a hit this close to an end of the interval is that end
constexpr double TRIM_CROSSING_TOL = 1e-6;    // projection moved the crossing this little: found
constexpr double TRIM_NEXT_POINT = 0.001;     // a crossing this close to the next point replaces it
constexpr int TRIM_MAX_LINES = 200;           // a plane stops collecting lines beyond this
constexpr int TRIM_MAX_CROSSINGS = 1000;      // crossings handled on one segment at most
constexpr int TRIM_OUTSIDE = -1;              // CKantenNode::ClassifyPoint: outside the loops

// 0 counts as the positive side: a height table has no zeros (they are
// stored as -tol), and halving seldom makes one.
bool IsNegative(double h)
{
    return h < 0.0;
}

bool Opposite(double a, double b)
{
    return IsNegative(a) != IsNegative(b);
}

// The heights of a (sub-)net: nv rows of nu values, rows along u.
struct HeightTable {
    int nu = 0;
    int nv = 0;
    std::vector<double> h;

    HeightTable(int countU, int countV) : nu(countU), nv(countV), h(size_t(countU) * size_t(countV)) {}
    double& At(int column, int row) { return h[size_t(row) * size_t(nu) + size_t(column)]; }
    double At(int column, int row) const { return h[size_t(row) * size_t(nu) + size_t(column)]; }
    std::vector<double> Row(int row) const
    {
        return std::vector<double>(h.begin() + ptrdiff_t(row) * nu, h.begin() + ptrdiff_t(row + 1) * nu);
    }
    std::vector<double> Column(int column) const
    {
        std::vector<double> c(static_cast<size_t>(nv));
        for (int j = 0; j < nv; ++j)
            c[size_t(j)] = At(column, j);
        return c;
    }
    bool AnyRowTwoSided() const
    {
        for (int j = 0; j < nv; ++j)
            if (HasMultipleSignChanges(Row(j).data(), nu - 1))
                return true;
        return false;
    }
    bool AnyColumnTwoSided() const
    {
        for (int i = 0; i < nu; ++i)
            if (HasMultipleSignChanges(Column(i).data(), nv - 1))
                return true;
        return false;
    }
    // The two halves at 0.5 in u (alongU) or in v.
    void Halve(bool alongU, HeightTable& low, HeightTable& high) const
    {
        const int n = alongU ? nu - 1 : nv - 1;
        const int lines = alongU ? nv : nu;
        std::vector<double> buffer(size_t(2 * n + 1));
        for (int l = 0; l < lines; ++l) {
            for (int k = 0; k <= n; ++k)
                buffer[size_t(k)] = alongU ? At(k, l) : At(l, k);
            SubdivideBezier(buffer.data(), n, 0.5);
            for (int k = 0; k <= n; ++k) {
                (alongU ? low.At(k, l) : low.At(l, k)) = buffer[size_t(k)];
                (alongU ? high.At(k, l) : high.At(l, k)) = buffer[size_t(n + k)];
            }
        }
    }
};

// The root of the edge's Bezier function in [a, b]; where the root search
// fails, the root of the line through the end values.
double EdgeRoot(const std::vector<double>& c, double a, double b)
{
    const int n = int(c.size()) - 1;
    if (n < 1)
        return a;
    const double root = Bezsolve(c.data(), n, a, b);
    if (root >= a && root <= b)
        return root;
    const double d = c.front() - c.back();
    return d != 0.0 ? std::clamp(a + (b - a) * c.front() / d, a, b) : a;
}

// What one CutByPlanes call shares among its patches: the non-convergence
// message is shown once per call, not once per point.
struct CutRun {
    bool warned = false;

    void ReportNoConvergence()
    {
        if (warned)
            return;
        warned = true;
        AfxMessageBox(NO_CONVERGENCE_TEXT, MB_OK);
    }
};

// The Newton steps on one patch of a surface whose current plane is z = 0
// (local parameters).
class PatchSection {
public:
    explicit PatchSection(const CPatch& patch) : m_Patch(patch) {}

    // Steps along the steepest descent of z on the surface onto z = 0.
    CVertex ProjectToCut(double u, double v, int& iterations) const
    {
        Newton(u, v, iterations, [](const CVektor (&frame)[3], CVektor& step, CVektor& image) {
            image = CrossProduct(frame[2], CrossProduct(frame[2], VEC_Z));
            step = SolveLinear3(frame[0], frame[1], frame[2], image);
        });
        return CVertex(u, v, 0.0);
    }

    // Newton steps along the fixed parameter direction (a, b); the message
    // when they do not converge.
    CVertex RefineCutPoint(double u, double v, const CVektor& direction, int& iterations, CutRun& run) const
    {
        const bool converged =
            Newton(u, v, iterations, [&](const CVektor (&frame)[3], CVektor& step, CVektor& image) {
                step = direction;
                image = direction.x * frame[0] + direction.y * frame[1];
            });
        if (!converged)
            run.ReportNoConvergence();
        return CVertex(u, v, 0.0);
    }

    // The level line's direction N x z, in the tangent vectors, unit in the
    // parameter plane.
    CVektor CutDirectionAt(double u, double v) const
    {
        CVektor frame[3];
        m_Patch.TangentFrame(u, v, frame);
        const CVektor level = CrossProduct(frame[2], VEC_Z);
        const CVektor d = SolveLinear3(frame[0], frame[1], frame[2], level);
        return Normalize(CVektor(d.x, d.y, 0.0));
    }

private:
    // Newton steps on z along a parameter direction: search(frame, step,
    // image) gives the direction (du, dv) and its 3D image; each step moves
    // by -z / image.z times the direction, clamped to the patch. True when
    // a step became small enough within the iteration bound.
    template <class SEARCH>
    bool Newton(double& u, double& v, int& iterations, SEARCH search) const
    {
        iterations = 0;
        while (iterations < NEWTON_MAX_ITERATIONS) {
            ++iterations;
            CVektor frame[3];
            m_Patch.TangentFrame(u, v, frame);
            const CVertex s = m_Patch.PointAt(u, v);
            CVektor step;
            CVektor image;
            search(frame, step, image);
            if (std::fabs(image.z) < NEWTON_FLAT_SLOPE) {
                MessageBeep(MB_ICONWARNING);
                if (image.z == 0.0)
                    return false; // a level direction: no step exists
            }
            const double f = -s.z / image.z;
            const double du = f * step.x;
            const double dv = f * step.y;
            u = std::clamp(u + du, 0.0, 1.0);
            v = std::clamp(v + dv, 0.0, 1.0);
            if (std::fabs(du) + std::fabs(dv) <= NEWTON_STEP_TOL)
                return true;
        }
        return false;
    }

    const CPatch& m_Patch;
};

// The refinement limits of a patch.
struct RefineLimits {
    double duMax = 0.0;
    double dvMax = 0.0;
    double cu = 0.0;
    double cv = 0.0;
    double lengthU = 0.0;
    double lengthV = 0.0;
};

// One point of a cubic Bezier curve and its tangent.
CVertex CubicPoint(const CVertex (&c)[4], double t)
{
    CVertex p[4] = {c[0], c[1], c[2], c[3]};
    return DeCasteljau(p, 3, t);
}

CVektor CubicTangent(const CVertex (&c)[4], double t)
{
    CVertex d[3] = {CVertex(c[1] - c[0]), CVertex(c[2] - c[1]), CVertex(c[3] - c[2])};
    return 3.0 * CVektor(DeCasteljau(d, 2, t));
}

// Cuts one patch of the moved copy with the plane z = 0 and adds the
// crossings to the plane's chain stack.
class PatchCutter {
public:
    PatchCutter(const CPatch& patch, double su, double sv, double patchU, double patchV, CCutListStack& stack,
                CutRun& run)
        : m_Patch(patch), m_Section(patch), m_su(su), m_sv(sv), m_PatchU(patchU), m_PatchV(patchV),
          m_Stack(stack), m_Run(run)
    {
    }

    void BeginCut(double ua, double ub, double va, double vb, double tol)
    {
        const int nu = m_Patch.GetCountU();
        const int nv = m_Patch.GetCountV();
        if (nu < 2 || nv < 2)
            return;
        HeightTable heights(nu, nv);
        double top = -DBL_MAX;
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                double h = m_Patch.GetControlPoint(i, j).z;
                if (std::fabs(h) < tol)
                    h = -tol; // no control point lies on the plane
                heights.At(i, j) = h;
                top = std::max(top, h);
            }
        if (top <= 0.0)
            return;

        CVektor d[5];
        m_Patch.SecondDerivatives(0.5, 0.5, d);
        const double pu = VectorLength(d[0]);
        const double pv = VectorLength(d[1]);
        const double ku = VectorLength(CrossProduct(d[0], d[2])) / (pu * pu * pu + LIMIT_EPS) + LIMIT_EPS;
        const double kv = VectorLength(CrossProduct(d[1], d[4])) / (pv * pv * pv + LIMIT_EPS) + LIMIT_EPS;
        const CVertex p00 = m_Patch.GetControlPoint(0, 0);
        const CVertex p10 = m_Patch.GetControlPoint(nu - 1, 0);
        const CVertex p01 = m_Patch.GetControlPoint(0, nv - 1);
        const CVertex p11 = m_Patch.GetControlPoint(nu - 1, nv - 1);
        m_Limits.lengthU = (PointDistance(p00, p10) + PointDistance(p01, p11)) / 2.0 + LIMIT_EPS;
        m_Limits.lengthV = (PointDistance(p10, p11) + PointDistance(p00, p01)) / 2.0 + LIMIT_EPS;
        m_Limits.duMax = std::min(LIMIT_STEP / (pu + LIMIT_EPS), std::sqrt(LIMIT_CURVATURE / ku) / m_Limits.lengthU);
        m_Limits.dvMax = std::min(LIMIT_STEP / (pv + LIMIT_EPS), std::sqrt(LIMIT_CURVATURE / kv) / m_Limits.lengthV);
        m_Limits.cu = LIMIT_CHORD / m_Limits.lengthV;
        m_Limits.cv = LIMIT_CHORD / m_Limits.lengthU;

        CutByPlane(heights, ua, ub, va, vb, 0);
    }

private:
    // The chain end (and the chain) found on an edge, or null.
    struct ChainEnd {
        CCutList* chain = nullptr;
        bool atHead = false;
    };

    void CutByPlane(const HeightTable& h, double ua, double ub, double va, double vb, int depth)
    {
        if (depth < MAX_HALVINGS) {
            const bool rowSplit = h.AnyRowTwoSided();
            if (rowSplit || h.AnyColumnTwoSided()) {
                HeightTable low(h.nu, h.nv);
                HeightTable high(h.nu, h.nv);
                h.Halve(rowSplit, low, high);
                if (rowSplit) {
                    const double um = (ua + ub) / 2.0;
                    CutByPlane(low, ua, um, va, vb, depth + 1);
                    CutByPlane(high, um, ub, va, vb, depth + 1);
                } else {
                    const double vm = (va + vb) / 2.0;
                    CutByPlane(low, ua, ub, va, vm, depth + 1);
                    CutByPlane(high, ua, ub, vm, vb, depth + 1);
                }
                return;
            }
        }
        const double c00 = h.At(0, 0);
        const double c01 = h.At(0, h.nv - 1);
        const double c10 = h.At(h.nu - 1, 0);
        const double c11 = h.At(h.nu - 1, h.nv - 1);
        if ((c00 >= 0.0 && c01 >= 0.0 && c10 >= 0.0 && c11 >= 0.0) ||
            (c00 <= 0.0 && c01 <= 0.0 && c10 <= 0.0 && c11 <= 0.0))
            return;
        if (depth < MAX_HALVINGS && Opposite(c00, c01) && !Opposite(c11, c00) && !Opposite(c10, c01)) {
            // A saddle: two branches; quarter the rectangle.
            HeightTable left(h.nu, h.nv);
            HeightTable right(h.nu, h.nv);
            h.Halve(true, left, right);
            const double um = (ua + ub) / 2.0;
            const double vm = (va + vb) / 2.0;
            HeightTable lowerLeft(h.nu, h.nv), upperLeft(h.nu, h.nv);
            HeightTable lowerRight(h.nu, h.nv), upperRight(h.nu, h.nv);
            left.Halve(false, lowerLeft, upperLeft);
            right.Halve(false, lowerRight, upperRight);
            CutByPlane(lowerLeft, ua, um, va, vm, depth + 1);
            CutByPlane(lowerRight, um, ub, va, vm, depth + 1);
            CutByPlane(upperLeft, ua, um, vm, vb, depth + 1);
            CutByPlane(upperRight, um, ub, vm, vb, depth + 1);
            return;
        }
        CutOneBranch(h, ua, ub, va, vb, c00, c01, c10, c11);
    }

    void CutOneBranch(const HeightTable& h, double ua, double ub, double va, double vb, double c00, double c01,
                      double c10, double c11)
    {
        ChainEnd left;
        ChainEnd bottom;
        if (Opposite(c00, c01))
            left = EdgeChain(true, ua, va, vb, h.Column(0));
        if (Opposite(c00, c10))
            bottom = EdgeChain(false, va, ua, ub, h.Row(0));

        if (left.chain && bottom.chain) {
            if (left.chain == bottom.chain) {
                // The section closes a loop.
                CCutList& chain = *left.chain;
                CCutPoint closing = chain.front();
                chain.push_back(closing);
                RefineCutSegment(chain, chain.size() - 2);
                return;
            }
            CCutList* first = c00 >= 0.0 ? left.chain : bottom.chain;
            CCutList* second = c00 >= 0.0 ? bottom.chain : left.chain;
            const size_t node = first->size() - 1;
            first->insert(first->end(), second->begin(), second->end());
            RemoveChain(second);
            RefineCutSegment(*first, node);
            return;
        }

        CCutPoint exit;
        if (left.chain || bottom.chain) {
            const ChainEnd& entry = left.chain ? left : bottom;
            CCutList& chain = *entry.chain;
            // Chains run with the positive side on their right. On the top
            // edge that puts the exit behind the tail when c11 >= 0, on the
            // right edge when c11 < 0; a chain of several points simply
            // grows at the end where the section entered.
            bool atTail;
            if (Opposite(c01, c11)) {
                exit.point = CVertex(EdgeRoot(h.Row(h.nv - 1), ua, ub), vb, 0.0);
                atTail = c11 >= 0.0;
            } else if (Opposite(c10, c11)) {
                exit.point = CVertex(ub, EdgeRoot(h.Column(h.nu - 1), va, vb), 0.0);
                atTail = c11 < 0.0;
            } else {
                return;
            }
            if (chain.size() > 1)
                atTail = !entry.atHead;
            if (atTail) {
                chain.push_back(exit);
                RefineCutSegment(chain, chain.size() - 2);
            } else {
                chain.push_front(exit);
                RefineCutSegment(chain, 0);
            }
            return;
        }

        CCutPoint a;
        CCutPoint b;
        a.point = CVertex(EdgeRoot(h.Row(h.nv - 1), ua, ub), vb, 0.0);
        b.point = CVertex(ub, EdgeRoot(h.Column(h.nu - 1), va, vb), 0.0);
        if (PointDistance(a.point, b.point) <= CHAIN_START_TOL)
            return;
        auto chain = std::make_unique<CCutList>();
        chain->push_back(a);
        if (c11 < 0.0)
            chain->push_back(b);
        else
            chain->push_front(b);
        m_Stack.push_back(std::move(chain));
        RefineCutSegment(*m_Stack.back(), 0);
    }

    // The chain that carries the section across the left edge (u = fixed,
    // v in [lo, hi]) or the bottom edge (v = fixed, u in [lo, hi]). Inside
    // the surface it is the chain that ends there; on the surface's boundary,
    // and where no chain ends on an inner edge (the neighbour was skipped), a
    // new chain starts at the edge's root.
    ChainEnd EdgeChain(bool leftEdge, double fixed, double lo, double hi, const std::vector<double>& heights)
    {
        const double start = leftEdge ? m_su : m_sv;
        if (start < fixed) {
            ChainEnd end = FindChainEnd(leftEdge, fixed, lo, hi);
            if (end.chain) {
                if (std::fabs(fixed - std::round(fixed)) < PATCH_EDGE_TOL) {
                    CCutPoint& p = end.atHead ? end.chain->front() : end.chain->back();
                    p.directionValid = 0; // its direction belongs to the neighbouring patch
                }
                return end;
            }
        }
        const double root = EdgeRoot(heights, lo, hi);
        CCutPoint p;
        p.point = leftEdge ? CVertex(fixed, root, 0.0) : CVertex(root, fixed, 0.0);
        auto chain = std::make_unique<CCutList>();
        chain->push_back(p);
        m_Stack.push_back(std::move(chain));
        return ChainEnd{m_Stack.back().get(), true};
    }

    ChainEnd FindChainEnd(bool leftEdge, double fixed, double lo, double hi) const
    {
        auto onEdge = [&](const CCutPoint& p) {
            const double along = leftEdge ? p.point.y : p.point.x;
            const double across = leftEdge ? p.point.x : p.point.y;
            return across == fixed && along >= lo && along <= hi;
        };
        for (const auto& chain : m_Stack) {
            if (chain->empty())
                continue;
            if (onEdge(chain->front()))
                return ChainEnd{chain.get(), true};
            if (onEdge(chain->back()))
                return ChainEnd{chain.get(), false};
        }
        return ChainEnd{};
    }

    void RemoveChain(const CCutList* chain)
    {
        auto it = std::find_if(m_Stack.begin(), m_Stack.end(), [&](const auto& c) { return c.get() == chain; });
        if (it != m_Stack.end())
            m_Stack.erase(it);
    }

    CVertex Local(const CVertex& p) const { return CVertex(p.x - m_PatchU, p.y - m_PatchV, 0.0); }
    CVertex Global(const CVertex& p) const { return CVertex(p.x + m_PatchU, p.y + m_PatchV, 0.0); }

    void EnsureDirection(CCutPoint& p) const
    {
        if (p.directionValid)
            return;
        const CVertex q = Local(p.point);
        p.vector = m_Section.CutDirectionAt(q.x, q.y);
        p.directionValid = 1;
    }

    // Inserts points between chain[node] and chain[node + 1] until the
    // polyline follows the section closely.
    void RefineCutSegment(CCutList& chain, size_t node)
    {
        if (node + 1 >= chain.size())
            return;
        EnsureDirection(chain[node]);
        EnsureDirection(chain[node + 1]);
        const CVertex a = Local(chain[node].point);
        const CVertex b = Local(chain[node + 1].point);
        const CVektor span = b - a;
        const double chord = VectorLength(span);
        if (chord < REFINE_MIN_STEP ||
            std::fabs(span.x) * m_Limits.lengthU + std::fabs(span.y) * m_Limits.lengthV < REFINE_MIN_3D)
            return;

        // The predictor: a cubic from a to b along the end directions.
        const CVektor da = chain[node].vector;
        const CVektor db = chain[node + 1].vector;
        CVertex meet = REFINE_NO_MEET_POINT;
        const double cross = Cross2D(da, db);
        if (std::fabs(cross) > REFINE_PARALLEL)
            meet = a + (Cross2D(b - a, db) / cross) * da;
        CVertex control[4] = {a, a, b, b};
        if (DotProduct(a - meet, b - meet) < 0.0) {
            control[1] = a + REFINE_PULL * (meet - a);
            control[2] = b + REFINE_PULL * (meet - b);
        } else {
            control[1] = a + (chord / 3.0) * da;
            control[2] = b - (chord / 3.0) * db;
        }
        chain[node].param = 0.0;
        chain[node + 1].param = 1.0;

        size_t p = node;
        size_t end = node + 1;
        int insertions = 0;
        bool first = true;
        while (p < end) {
            const CCutPoint& pp = chain[p];
            const CCutPoint& qq = chain[p + 1];
            const CVektor delta = qq.point - pp.point;
            const double adu = std::fabs(delta.x);
            const double adv = std::fabs(delta.y);
            if (insertions >= REFINE_MAX_INSERTIONS || qq.param - pp.param < REFINE_MIN_STEP ||
                adu + adv < REFINE_MIN_STEP) {
                ++p;
                continue;
            }
            const double r = adu / m_Limits.duMax + adv / m_Limits.dvMax;
            CVektor e;
            if (r < 1.0) {
                const double length = VectorLength(delta);
                e = delta / length;
                const double cp = DotProduct(e, pp.vector);
                const double cq = DotProduct(e, qq.vector);
                if (std::min(cp, cq) < 0.0) {
                    if (length < REFINE_MIN_STEP) {
                        ++p;
                        continue;
                    }
                } else {
                    const double c = (cp + cq) / 2.0;
                    const double k = c < 1.0 ? std::sqrt((1.0 + c) / (1.0 - c)) : DBL_MAX;
                    if (c > REFINE_FLAT_COSINE || (k * m_Limits.cu > adu && k * m_Limits.cv > adv)) {
                        ++p;
                        continue;
                    }
                }
            }

            // A new point between P and Q on the exact section.
            const double t = (pp.param + qq.param) / 2.0;
            const CVertex predicted = CubicPoint(control, t);
            int iterations = 0;
            CVertex q = m_Section.ProjectToCut(predicted.x, predicted.y, iterations);
            if (iterations >= REFINE_SLOW_PROJECTION && PointDistance(q, predicted) > REFINE_PROJECTION_JUMP) {
                const CVektor tangent = CubicTangent(control, t);
                q = m_Section.RefineCutPoint(predicted.x, predicted.y, CVektor(-tangent.y, tangent.x, 0.0),
                                             iterations, m_Run);
            }
            const CVektor dq = m_Section.CutDirectionAt(q.x, q.y);
            const CVektor step = q - Local(pp.point);
            const double su = std::fabs(step.x);
            const double sv = std::fabs(step.y);
            bool drop;
            if (first && chord > REFINE_FIRST_CHORD && r < 1.0) {
                const double c = DotProduct(e, Normalize(step));
                const double k = std::sqrt((1.0 + c) / (REFINE_COSINE_GUARD - c));
                drop = k * m_Limits.cu > adu && k * m_Limits.cv > adv;
            } else {
                const double rq = su / m_Limits.duMax + sv / m_Limits.dvMax;
                drop = su + sv < REFINE_NEAR_POINT ||
                       (rq < 1.0 && su + sv < REFINE_MIN_STEP &&
                        (DotProduct(pp.vector, step) < 0.0 || DotProduct(dq, step) < 0.0));
            }
            first = false;
            if (drop) {
                ++p;
                continue;
            }
            CCutPoint inserted;
            inserted.point = Global(q);
            inserted.vector = dq;
            inserted.param = t;
            inserted.directionValid = 1;
            chain.insert(chain.begin() + ptrdiff_t(p + 1), inserted);
            ++end;
            ++insertions;
        }
    }

    const CPatch& m_Patch;
    PatchSection m_Section;
    double m_su;
    double m_sv;
    double m_PatchU;
    double m_PatchV;
    CCutListStack& m_Stack;
    CutRun& m_Run;
    RefineLimits m_Limits;
};

// Applies f to every control point of every patch (the height shift of
// each plane, exact however small).
template <class F>
void ForEachControlPoint(CBezSurf& surface, F f)
{
    for (int i = 0; i < surface.m_PatchCount; ++i) {
        CPatch* patch = surface.GetPatch(i);
        for (int row = 0; row < patch->GetCountV(); ++row)
            for (int column = 0; column < patch->GetCountU(); ++column)
                f(*patch->ControlPointPtr(column, row));
    }
}

// Clips the chains of one plane by the trim loops into lines.
class TrimClipper {
public:
    TrimClipper(const CBezSurf& surface, const CKantenNode& tree, const CVertex& corner, CCutPlane& plane)
        : m_Surface(surface), m_Tree(tree), m_Corner(corner), m_Plane(plane)
    {
    }

    void Clip(const CCutList& chain)
    {
        if (chain.size() < 2)
            return;
        m_FirstLine = -1;
        m_Line = std::make_unique<CCutLine>();
        const CCutPoint& head = chain.front();
        CVertex prev = head.point + TRIM_NUDGE * head.vector;
        bool inside = m_Tree.ClassifyPoint(prev, m_Corner) != TRIM_OUTSIDE;
        if (inside)
            m_Line->Add(CCutMDI{head.point, head.vector});
        for (size_t i = 1; i < chain.size(); ++i) {
            const CCutPoint& c = chain[i];
            const bool tail = i + 1 == chain.size();
            const CVertex target = tail ? c.point - TRIM_NUDGE * c.vector : c.point;
            if (!Walk(prev, target, c, inside))
                continue;
            if (inside)
                m_Line->Add(CCutMDI{c.point, c.vector});
            prev = c.point;
        }
        Finish();
    }

private:
    // Walks prev -> target across the trim edges; false when c is not to be
    // appended.
    bool Walk(CVertex& prev, const CVertex& target, const CCutPoint& c, bool& inside)
    {
        for (int crossings = 0; crossings < TRIM_MAX_CROSSINGS; ++crossings) {
            if (!m_Tree.Crosses(prev, target))
                return true;
            CVertex x;
            if (!FindCrossing(prev, target, x)) {
                // The projected crossing lies on no crossing side: it stands
                // in for c.
                if (inside)
                    m_Line->Add(CCutMDI{x, m_Surface.CutDirectionAt(x)});
                prev = x;
                return false;
            }
            inside = !inside;
            const CVektor dx = m_Surface.CutDirectionAt(x);
            m_Line->Add(CCutMDI{x, dx});
            prev = x + TRIM_NUDGE * dx;
            if (!inside) {
                StoreLine();
                if (m_Plane.GetSize() > TRIM_MAX_LINES)
                    return false;
            }
            if (PointDistance(x, c.point) < TRIM_NEXT_POINT)
                return false;
        }
        return false;
    }

    // The crossing of the section with a trim edge on [from, to]; false when
    // a projected point has crossings on neither side.
    bool FindCrossing(const CVertex& from, const CVertex& to, CVertex& x) const
    {
        CVertex lo = from;
        CVertex hi = to;
        x = to;
        for (int it = 0; it < NEWTON_MAX_ITERATIONS; ++it) {
            const double h = m_Tree.FirstHit(lo, hi);
            if (h > 1.0) {
                x = hi;
                return true;
            }
            const CVertex y = lo + h * (hi - lo);
            if (h < TRIM_HIT_TOL || std::fabs(h - 1.0) < TRIM_HIT_TOL) {
                x = y;
                return true;
            }
            x = m_Surface.ProjectToCut(y);
            if (PointDistance(y, x) <= TRIM_CROSSING_TOL)
                return true;
            if (m_Tree.Crosses(lo, x))
                hi = x;
            else if (m_Tree.Crosses(x, hi))
                lo = x;
            else
                return false;
        }
        return true;
    }

    void StoreLine()
    {
        if (m_FirstLine < 0)
            m_FirstLine = int(m_Plane.GetSize());
        m_Plane.Add(std::move(m_Line));
        m_Line = std::make_unique<CCutLine>();
    }

    // The last part of the chain joins the first line of the chain where
    // they meet (a closed section that started inside and left the region).
    void Finish()
    {
        const INT_PTR n = m_Line->GetSize();
        if (n == 0)
            return;
        if (m_FirstLine >= 0) {
            CCutLine& firstLine = *m_Plane.GetAt(m_FirstLine);
            if (firstLine.GetSize() > 0 &&
                PointDistance(firstLine.GetAt(0).point, m_Line->GetAt(n - 1).point) < CUT_JOIN_TOL) {
                m_Line->RemoveAt(n - 1);
                firstLine.InsertAt(0, m_Line.get());
                return;
            }
        }
        StoreLine();
    }

    const CBezSurf& m_Surface;
    const CKantenNode& m_Tree;
    CVertex m_Corner;
    CCutPlane& m_Plane;
    std::unique_ptr<CCutLine> m_Line;
    int m_FirstLine = -1;
};

} // namespace

CVertex CBezSurf::ProjectToCut(const CVertex& uv) const
{
    if (m_PatchCount <= 0 || !m_pPatches)
        return uv;
    const int iu = m_KnotsU.FindSpan(uv.x);
    const int iv = m_KnotsV.FindSpan(uv.y);
    int iterations = 0;
    const CVertex local = PatchSection(*GetPatchAt(iu, iv))
                              .ProjectToCut(m_KnotsU.GetLocalParam(uv.x, iu), m_KnotsV.GetLocalParam(uv.y, iv),
                                            iterations);
    return CVertex(m_KnotsU.GetBreakpoint(iu) + local.x * m_KnotsU.GetSpanLength(iu),
                   m_KnotsV.GetBreakpoint(iv) + local.y * m_KnotsV.GetSpanLength(iv), 0.0);
}

CVektor CBezSurf::CutDirectionAt(const CVertex& uv) const
{
    if (m_PatchCount <= 0 || !m_pPatches)
        return VEC_ZERO;
    const int iu = m_KnotsU.FindSpan(uv.x);
    const int iv = m_KnotsV.FindSpan(uv.y);
    const CVektor local = PatchSection(*GetPatchAt(iu, iv))
                              .CutDirectionAt(m_KnotsU.GetLocalParam(uv.x, iu), m_KnotsV.GetLocalParam(uv.y, iv));
    return Normalize(CVektor(local.x * m_KnotsU.GetSpanLength(iu), local.y * m_KnotsV.GetSpanLength(iv), 0.0));
}

void CBezSurf::CutByPlanes(const CVertexArray& points, const CVektor& normal)
{
    if (!IsShown(*this))
        return;
    FreeCutSeries();
    const double normalLength = VectorLength(normal);
    if (points.GetSize() == 0 || m_PatchCount <= 0 || !m_pPatches || !(normalLength > 0.0))
        return;

    // The working copies: the plane points and the surface, its loops in
    // span parameters on uniform knots.
    CVertexArray planes(points);
    auto copy = std::make_unique<CBezSurf>(*this);
    copy->CropToTrimLoops();
    if (!copy->m_pTrimLoops)
        copy->ResetTrimLoops(); // untrimmed: the whole rectangle is the region
    CKnotenvektor spanU(copy->m_KnotsU);
    CKnotenvektor spanV(copy->m_KnotsV);
    const CKnotenvektor knotsU(copy->m_KnotsU);
    const CKnotenvektor knotsV(copy->m_KnotsV);
    KnotsToSpanIndices(spanU);
    KnotsToSpanIndices(spanV);
    copy->TrimLoopsToSpanParams();
    const CBox2D domain = copy->GetSpanAlignedBounds();
    const CVertex corner(domain.xmax, domain.ymax, 0.0);

    // The frame whose third axis is the normal.
    const CVektor n = normal / normalLength;
    if (std::fabs(n.x) + std::fabs(n.y) > CUT_NORMAL_XY_TOL) {
        const CVektor e1 = Normalize(CVektor(-n.y, n.x, 0.0));
        const CVektor e2 = CrossProduct(n, e1);
        ChangeBasisGeo(copy.get(), e1, e2, n);
        planes.ChangeBasis(e1, e2, n);
    }

    std::vector<double> heights(size_t(planes.GetSize()));
    double pz0 = DBL_MAX;
    double pz1 = -DBL_MAX;
    for (INT_PTR i = 0; i < planes.GetSize(); ++i) {
        heights[size_t(i)] = planes.GetAt(i).z;
        pz0 = std::min(pz0, heights[size_t(i)]);
        pz1 = std::max(pz1, heights[size_t(i)]);
    }
    double sz0 = DBL_MAX;
    double sz1 = -DBL_MAX;
    copy->GetZRange(sz0, sz1);
    if (!(sz1 >= pz0 && pz1 + CUT_RANGE_SLACK > sz0))
        return;
    const double tol = std::max(sz1 - sz0, CUT_MIN_HEIGHT_SPAN) * CUT_TOL_FACTOR;

    const std::unique_ptr<CKantenNode> tree(copy->BuildTrimEdgeTree());
    const double su = spanU.GetStartParam();
    const double sv = spanV.GetStartParam();
    const CBox2D rowsBox(0.0, double(copy->m_nU), 0.0, double(copy->m_nV));
    CutRun run;
    std::unique_ptr<CCutSeries> series;
    double previous = 0.0;
    for (size_t i = 0; i < heights.size(); ++i) {
        const double h = heights[i];
        if (!(sz0 <= h && h < sz1))
            continue;
        const double shift = previous - h;
        ForEachControlPoint(*copy, [&](CVertex& p) { p.z += shift; });
        previous = h;

        CCutListStack stack;
        for (int w = 0; w < copy->m_nV; ++w) {
            const CBox2D row(rowsBox.xmin, rowsBox.xmax, w, w + 1.0);
            if (copy->m_nU >= 2 && !row.Overlaps(domain))
                continue;
            for (int d = 0; d < copy->m_nU; ++d) {
                if (!CBox2D(d, d + 1.0, w, w + 1.0).Overlaps(domain))
                    continue;
                const CPatch& patch = *copy->GetPatchAt(d, w);
                double zmin = 0.0;
                double zmax = 0.0;
                patch.GetZRange(zmin, zmax);
                if (!(zmin <= tol && tol < zmax))
                    continue;
                PatchCutter(patch, su, sv, d, w, stack, run).BeginCut(d, d + 1.0, w, w + 1.0, tol);
            }
        }

        auto plane = std::make_unique<CCutPlane>();
        TrimClipper clipper(*copy, *tree, corner, *plane);
        for (const auto& chain : stack)
            clipper.Clip(*chain);
        if (plane->GetSize() == 0)
            continue;
        for (INT_PTR l = 0; l < plane->GetSize(); ++l) {
            CCutLine& line = *plane->GetAt(l);
            for (INT_PTR k = 0; k < line.GetSize(); ++k) {
                CVertex& p = line.ElementAt(k).point;
                p.x = spanU.MapParamTo(p.x, knotsU);
                p.y = spanV.MapParamTo(p.y, knotsV);
            }
        }
        if (!series)
            series = std::make_unique<CCutSeries>();
        if (series->GetSize() <= INT_PTR(i))
            series->SetSize(INT_PTR(i) + 1);
        series->SetAt(INT_PTR(i), plane.release());
    }
    m_pCutSeries = std::move(series);
}
