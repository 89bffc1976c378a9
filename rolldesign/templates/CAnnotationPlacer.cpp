// Placement of template texts clear of each other and of the outline.

#include "CAnnotationPlacer.h"
#include "CSchablone.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/display/CBem.h"
#include "platform/CDC.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A character of the drawn font is taken this wide (text heights), a
// little wider than the dimensions' own estimate so that the real font
// stays inside the box.
constexpr double PLACER_CHAR_WIDTH = 0.6;
// Below and above the baseline, in text heights.
constexpr double PLACER_DESCENT = 0.2;
constexpr double PLACER_ASCENT = 0.8;
// The layout constants of the annotations' drawing, in text heights.
constexpr double PLACER_DIM_TEXT_LIFT = 0.25;
constexpr double PLACER_DIM_TEXT_ROOM = 1.0;
constexpr double PLACER_OUTSIDE_EXTRA = 0.25;
constexpr double PLACER_OUTSIDE_GAP = 1.0;
constexpr double PLACER_RADIUS_ROOM = 1.25;
constexpr double PLACER_GUIDE_DROP = 0.35;
// Polylines of the outline.
constexpr double PLACER_POLYLINE_TOLERANCE = 0.05;
constexpr double PLACER_POLYLINE_STEP = 1000.0;
// A text box keeps this much room (text heights) on every side, for the
// rounding of the device.
constexpr double PLACER_MARGIN = 0.2;
// A text may reach this far (text heights) past the bounds: the margin of
// its box and the extents' narrower estimate of a character.
constexpr double PLACER_BOUNDS_SLACK = PLACER_MARGIN + 0.1;
// A text over another or over the outline counts as this many texts
// leaving the bounds.
constexpr int PLACER_COVER_WEIGHT = 2;
// How far the tries reach: steps along an arc (either way), steps of a
// leader's length or a dimension line's offset, each step this many text
// heights.
constexpr int PLACER_ARC_STEPS = 30;
constexpr int PLACER_LEADER_STEPS = 16;
constexpr int PLACER_OFFSET_STEPS = 24;
constexpr int PLACER_TEXT_STEPS = 8;
constexpr double PLACER_STEP = 0.6;
// A try on the far side of a radius's arrow counts as this many steps.
constexpr int PLACER_FAR_SIDE_COST = 2;
constexpr double PLACER_DEGENERATE = 1e-12;

// The bits of a TA_ code that hold its horizontal and its vertical
// alignment (platform/CDC.h).
constexpr UINT ALIGN_HORIZONTAL = TA_CENTER;
constexpr UINT ALIGN_VERTICAL = TA_BASELINE;

using Quad = CAnnotationPlacer::Quad;

// The box of a text of n characters of height s at an anchor, running
// along the angle, aligned by the TA_ code.
Quad BoxAt(double ax, double ay, double angle, int align, int n, double s)
{
    const double w = PLACER_CHAR_WIDTH * n * s + 2.0 * PLACER_MARGIN * s;
    double u0 = -PLACER_MARGIN * s;
    if ((align & ALIGN_HORIZONTAL) == TA_CENTER)
        u0 = -w / 2.0;
    else if ((align & ALIGN_HORIZONTAL) == TA_RIGHT)
        u0 = PLACER_MARGIN * s - w;
    double v0 = -s; // top alignment: the text hangs below the anchor
    if ((align & ALIGN_VERTICAL) == TA_BASELINE)
        v0 = -PLACER_DESCENT * s;
    else if ((align & ALIGN_VERTICAL) == TA_BOTTOM)
        v0 = 0.0;
    const double v1 = (align & ALIGN_VERTICAL) == TA_BASELINE ? PLACER_ASCENT * s : v0 + s;
    v0 -= PLACER_MARGIN * s;
    const double v1m = v1 + PLACER_MARGIN * s;
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double vx = -uy, vy = ux;
    auto at = [&](double u, double v) { return CPoint2D(ax + u * ux + v * vx, ay + u * uy + v * vy); };
    return {at(u0, v0), at(u0 + w, v0), at(u0 + w, v1m), at(u0, v1m)};
}

double PolarOf(double x, double y)
{
    const double a = std::atan2(y, x);
    return a < 0.0 ? a + 2.0 * M_PI : a;
}

bool UnitOf(double x, double y, double& ux, double& uy)
{
    const double l = std::hypot(x, y);
    if (l < PLACER_DEGENERATE)
        return false;
    ux = x / l;
    uy = y / l;
    return true;
}

// Separating axes of two convex polygons (a segment counts as one), with
// the touch allowance: true when their insides meet.
template <class A, class B> bool ConvexMeet(const A& p, const B& q, double touch)
{
    // Boxes apart on an axis: apart (the common case, tested first).
    const auto spanOf = [](const auto& poly, double& x0, double& x1, double& y0, double& y1) {
        x0 = y0 = HUGE_VAL;
        x1 = y1 = -HUGE_VAL;
        for (const CPoint2D& c : poly) {
            x0 = std::min(x0, c.x);
            x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y);
            y1 = std::max(y1, c.y);
        }
    };
    double px0, px1, py0, py1, qx0, qx1, qy0, qy1;
    spanOf(p, px0, px1, py0, py1);
    spanOf(q, qx0, qx1, qy0, qy1);
    if (px1 - touch <= qx0 || qx1 - touch <= px0 || py1 - touch <= qy0 || qy1 - touch <= py0)
        return false;
    auto axesOf = [](const auto& poly, std::vector<CPoint2D>& axes) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const CPoint2D& a = poly[i];
            const CPoint2D& b = poly[(i + 1) % n];
            double nx = 0, ny = 0;
            if (UnitOf(b.y - a.y, a.x - b.x, nx, ny))
                axes.push_back(CPoint2D(nx, ny));
        }
    };
    std::vector<CPoint2D> axes;
    axesOf(p, axes);
    axesOf(q, axes);
    for (const CPoint2D& ax : axes) {
        double pmin = HUGE_VAL, pmax = -HUGE_VAL, qmin = HUGE_VAL, qmax = -HUGE_VAL;
        for (const CPoint2D& c : p) {
            pmin = std::min(pmin, c.x * ax.x + c.y * ax.y);
            pmax = std::max(pmax, c.x * ax.x + c.y * ax.y);
        }
        for (const CPoint2D& c : q) {
            qmin = std::min(qmin, c.x * ax.x + c.y * ax.y);
            qmax = std::max(qmax, c.x * ax.x + c.y * ax.y);
        }
        if (pmax - touch <= qmin || qmax - touch <= pmin)
            return false;
    }
    return true;
}

// One try: up to three step counts whose meaning the annotation's kind
// gives, and how far it moves the text (the tries run nearest first).
struct SPlacerMove {
    int a = 0;
    int b = 0;
    int c = 0;
    int cost = 0;
};

// The tries of an annotation, nearest first (none for a kind that cannot
// move its text).
std::vector<SPlacerMove> MovesOf(const CBem& bem)
{
    std::vector<SPlacerMove> moves;
    if (dynamic_cast<const CBemGuideText*>(&bem)) {
        // Further out along the leader.
        for (int j = 1; j <= PLACER_OFFSET_STEPS; ++j)
            moves.push_back({j, 0, 0, j});
    } else if (dynamic_cast<const CBemWinkel*>(&bem)) {
        // Along the arc either way, and the arc further out.
        for (int t = -PLACER_ARC_STEPS; t <= PLACER_ARC_STEPS; ++t)
            for (int j = 0; j <= PLACER_LEADER_STEPS; ++j)
                moves.push_back({t, j, 0, std::abs(t) + j});
    } else if (dynamic_cast<const CBemRadius*>(&bem)) {
        // The arrow's point along the arc either way, the leader longer,
        // on the arrow's side or through to the other.
        for (int t = -PLACER_ARC_STEPS; t <= PLACER_ARC_STEPS; ++t)
            for (int j = 0; j <= PLACER_LEADER_STEPS; ++j)
                for (int far = 0; far <= 1; ++far)
                    moves.push_back({t, j, far, std::abs(t) + j + far * PLACER_FAR_SIDE_COST});
    } else if (dynamic_cast<const CBemHorz*>(&bem) || dynamic_cast<const CBemVert*>(&bem)) {
        // The dimension line further out or in, its text at either end.
        for (int k = -PLACER_OFFSET_STEPS; k <= PLACER_OFFSET_STEPS; ++k)
            for (int end = 0; end <= 1; ++end)
                moves.push_back({k, end, 0, std::abs(k) + end});
    } else if (dynamic_cast<const CBemText*>(&bem)) {
        for (int x = -PLACER_TEXT_STEPS; x <= PLACER_TEXT_STEPS; ++x)
            for (int y = -PLACER_TEXT_STEPS; y <= PLACER_TEXT_STEPS; ++y)
                moves.push_back({x, y, 0, std::abs(x) + std::abs(y)});
    }
    // The stored place is no try of its own.
    moves.erase(std::remove_if(moves.begin(), moves.end(), [](const SPlacerMove& m) { return m.cost == 0; }),
                moves.end());
    std::stable_sort(moves.begin(), moves.end(),
                     [](const SPlacerMove& l, const SPlacerMove& r) { return l.cost < r.cost; });
    return moves;
}

CVertex TurnedAbout(const CVertex& p, const CVertex& c, double turn)
{
    const double ct = std::cos(turn), st = std::sin(turn);
    const double dx = p.x - c.x, dy = p.y - c.y;
    return CVertex(c.x + ct * dx - st * dy, c.y + st * dx + ct * dy, p.z);
}

// A copy of the annotation with the try applied, step being a step in
// model units (null when the try does not apply).
std::unique_ptr<CBem> MovedCopy(const CBem& bem, const SPlacerMove& m, double step)
{
    std::unique_ptr<CBem> copy(bem.Clone());
    if (!copy)
        return nullptr;
    if (auto* guide = dynamic_cast<CBemGuideText*>(copy.get())) {
        guide->m_dOffset += m.a * PLACER_STEP;
    } else if (auto* angle = dynamic_cast<CBemWinkel*>(copy.get())) {
        // The text's direction point turns about the legs' vertex (taken
        // at the origin, where the templates put it).
        const double r = std::hypot(angle->m_pt[4].x, angle->m_pt[4].y);
        if (r < PLACER_DEGENERATE)
            return nullptr;
        angle->m_pt[4] = TurnedAbout(angle->m_pt[4], CVertex(), m.a * step / r);
        angle->m_dOffset += m.b * PLACER_STEP;
    } else if (auto* radius = dynamic_cast<CBemRadius*>(copy.get())) {
        double ux = 0, uy = 0;
        if (!UnitOf(radius->m_pt2.x - radius->m_pt1.x, radius->m_pt2.y - radius->m_pt1.y, ux, uy))
            return nullptr;
        const double length = std::hypot(radius->m_pt2.x - radius->m_pt1.x, radius->m_pt2.y - radius->m_pt1.y);
        const double reach = length + m.b * step;
        const double sign = m.c ? -1.0 : 1.0;
        radius->m_pt2 = CVertex(radius->m_pt1.x + sign * reach * ux, radius->m_pt1.y + sign * reach * uy, radius->m_pt2.z);
        if (m.a != 0) {
            const CVertex& c = radius->m_pt3;
            const double r = std::hypot(radius->m_pt1.x - c.x, radius->m_pt1.y - c.y);
            if (r < PLACER_DEGENERATE)
                return nullptr;
            const double turn = m.a * step / r;
            radius->m_pt1 = TurnedAbout(radius->m_pt1, c, turn);
            radius->m_pt2 = TurnedAbout(radius->m_pt2, c, turn);
        }
    } else if (auto* h = dynamic_cast<CBemHorz*>(copy.get())) {
        h->m_dOffset += m.a * PLACER_STEP;
        // A text outside the arrows goes to the end that the third point
        // lies nearer: mirrored across the middle, it goes to the other.
        if (m.b)
            h->m_pt3.x = h->m_pt1.x + h->m_pt2.x - h->m_pt3.x;
    } else if (auto* v = dynamic_cast<CBemVert*>(copy.get())) {
        v->m_dOffset += m.a * PLACER_STEP;
        if (m.b)
            v->m_pt3.y = v->m_pt1.y + v->m_pt2.y - v->m_pt3.y;
    } else if (auto* text = dynamic_cast<CBemText*>(copy.get())) {
        text->m_ptAnchor.x += m.a * step;
        text->m_ptAnchor.y += m.b * step;
    } else {
        return nullptr;
    }
    return copy;
}

} // namespace

CAnnotationPlacer::CAnnotationPlacer(const CSchablone& owner, double drawScale, const CBox2D* bounds)
    : m_dScale(drawScale)
{
    if (bounds)
        m_bounds = *bounds;
    for (int i = 0; i < owner.GetPartCount(); ++i) {
        const WORD style = owner.GetPartStyle(i);
        if (!(style & STYLE_THICK))
            continue;
        std::unique_ptr<CVertexArray> line(
            owner.GetPart(i)->ToPolyline(0, PLACER_POLYLINE_TOLERANCE, PLACER_POLYLINE_STEP));
        if (!line || line->GetSize() < 2)
            continue;
        std::vector<CPoint2D> points;
        for (INT_PTR k = 0; k < line->GetSize(); ++k)
            points.push_back(CPoint2D(line->GetAt(k).x, line->GetAt(k).y));
        for (size_t k = 0; k + 1 < points.size(); ++k)
            m_outline.push_back({points[k], points[k + 1]});
    }
}

bool CAnnotationPlacer::TextBoxOf(const CBem& bem, double drawScale, Quad& box)
{
    const double s = bem.ModelTextHeight(drawScale);
    if (!(s > 0.0))
        return false;
    const CString text = bem.ComposeText();
    if (const auto* t = dynamic_cast<const CBemText*>(&bem)) {
        if (t->m_strText.IsEmpty())
            return false;
        box = BoxAt(t->m_ptAnchor.x, t->m_ptAnchor.y, t->m_dAngle, t->m_nAlign, BemCharCount(t->m_strText), s);
        return true;
    }
    if (const auto* g = dynamic_cast<const CBemGuideText*>(&bem)) {
        if (g->GetPointCount() < 2 || g->m_strText.IsEmpty())
            return false;
        const CVertex a = g->m_pPoints->GetAt(g->GetPointCount() - 2);
        const CVertex b = g->m_pPoints->GetAt(g->GetPointCount() - 1);
        double dx = 0, dy = 0;
        if (!UnitOf(b.x - a.x, b.y - a.y, dx, dy))
            return false;
        const double ex = b.x + g->m_dOffset * s * dx, ey = b.y + g->m_dOffset * s * dy;
        box = BoxAt(ex + PLACER_GUIDE_DROP * s * dy, ey - PLACER_GUIDE_DROP * s * dx, PolarOf(dx, dy),
                    TA_BASELINE | TA_RIGHT, BemCharCount(g->m_strText), s);
        return true;
    }
    if (text.IsEmpty())
        return false;
    const int n = BemCharCount(text);
    const double C = (BEM_CHAR_WIDTH * n + PLACER_DIM_TEXT_ROOM) * s;
    const double C2 = C + PLACER_OUTSIDE_EXTRA * s;
    if (const auto* h = dynamic_cast<const CBemHorz*>(&bem)) {
        const double Y = h->m_pt3.y + h->m_dOffset * s + PLACER_DIM_TEXT_LIFT * s;
        const double mid = (h->m_pt1.x + h->m_pt2.x) / 2.0;
        if (h->m_pt2.x - h->m_pt1.x > C)
            box = BoxAt(mid, Y, 0.0, TA_BASELINE | TA_CENTER, n, s);
        else if (h->m_pt3.x <= mid)
            box = BoxAt(h->m_pt1.x - PLACER_OUTSIDE_GAP * s, Y, 0.0, TA_BASELINE | TA_RIGHT, n, s);
        else
            box = BoxAt(h->m_pt2.x + PLACER_OUTSIDE_GAP * s, Y, 0.0, TA_BASELINE, n, s);
        return true;
    }
    if (const auto* v = dynamic_cast<const CBemVert*>(&bem)) {
        const CVertex& A = v->m_pt2.y > v->m_pt1.y ? v->m_pt1 : v->m_pt2;
        const CVertex& B = v->m_pt2.y > v->m_pt1.y ? v->m_pt2 : v->m_pt1;
        const double X = v->m_pt3.x + v->m_dOffset * s - PLACER_DIM_TEXT_LIFT * s;
        const double mid = (A.y + B.y) / 2.0;
        if (C < B.y - A.y)
            box = BoxAt(X, mid, M_PI / 2.0, TA_BASELINE | TA_CENTER, n, s);
        else if (v->m_pt3.y > mid)
            box = BoxAt(X, B.y + C2, M_PI / 2.0, TA_BASELINE | TA_RIGHT, n, s);
        else
            box = BoxAt(X, A.y - C2, M_PI / 2.0, TA_BASELINE, n, s);
        return true;
    }
    if (const auto* r = dynamic_cast<const CBemRadius*>(&bem)) {
        double dx = 0, dy = 0;
        if (!UnitOf(r->m_pt1.x - r->m_pt2.x, r->m_pt1.y - r->m_pt2.y, dx, dy))
            return false;
        const double a = PolarOf(dx, dy);
        const double L = (BEM_CHAR_WIDTH * n + PLACER_RADIUS_ROOM) * s;
        double qx = r->m_pt2.x, qy = r->m_pt2.y;
        if (std::hypot(r->m_pt1.x - r->m_pt2.x, r->m_pt1.y - r->m_pt2.y) < L) {
            qx = r->m_pt1.x - L * dx;
            qy = r->m_pt1.y - L * dy;
        }
        const double px = -dy * PLACER_DIM_TEXT_LIFT * s, py = dx * PLACER_DIM_TEXT_LIFT * s;
        if (a < M_PI / 2.0 || a > 1.5 * M_PI)
            box = BoxAt(qx + px, qy + py, a, TA_BASELINE, n, s);
        else
            box = BoxAt(qx - px, qy - py, a >= M_PI ? a - M_PI : a + M_PI, TA_BASELINE | TA_RIGHT, n, s);
        return true;
    }
    if (const auto* w = dynamic_cast<const CBemWinkel*>(&bem)) {
        // The vertex where the legs meet (their midpoint when parallel).
        const CVertex& p0 = w->m_pt[0];
        const CVertex& p1 = w->m_pt[1];
        const CVertex& p2 = w->m_pt[2];
        const CVertex& p3 = w->m_pt[3];
        const double d1x = p1.x - p0.x, d1y = p1.y - p0.y, d2x = p3.x - p2.x, d2y = p3.y - p2.y;
        const double den = d1x * d2y - d1y * d2x;
        double cx = (p0.x + p2.x) / 2.0, cy = (p0.y + p2.y) / 2.0;
        if (std::fabs(den) > PLACER_DEGENERATE) {
            const double t = ((p2.x - p0.x) * d2y - (p2.y - p0.y) * d2x) / den;
            cx = p0.x + t * d1x;
            cy = p0.y + t * d1y;
        }
        double ux = 0, uy = 0;
        if (!UnitOf(w->m_pt[4].x - cx, w->m_pt[4].y - cy, ux, uy))
            return false;
        const double R = std::hypot(w->m_pt[4].x - cx, w->m_pt[4].y - cy) + w->m_dOffset * s;
        box = BoxAt(cx + (R + PLACER_DIM_TEXT_LIFT * s) * ux, cy + (R + PLACER_DIM_TEXT_LIFT * s) * uy,
                    PolarOf(uy, -ux), TA_BASELINE | TA_CENTER, n, s);
        return true;
    }
    return false;
}

int CAnnotationPlacer::CountHits(const Quad& box, double slack, int enough) const
{
    constexpr double touch = 0.0;
    // Leaving the bounds weighs least: the gaps between cells take a
    // little of it, while a covered text or line is always lost.
    int hits = 0;
    if (m_bounds) {
        for (const CPoint2D& c : box)
            if (c.x < m_bounds->xmin - slack || c.x > m_bounds->xmax + slack || c.y < m_bounds->ymin - slack ||
                c.y > m_bounds->ymax + slack) {
                ++hits;
                break;
            }
    }
    for (const Quad& q : m_placed) {
        if (hits >= enough)
            return hits;
        if (ConvexMeet(box, q, touch))
            hits += PLACER_COVER_WEIGHT;
    }
    for (const auto& seg : m_outline) {
        if (hits >= enough)
            return hits;
        if (ConvexMeet(box, seg, touch))
            hits += PLACER_COVER_WEIGHT;
    }
    return hits;
}

std::unique_ptr<CBem> CAnnotationPlacer::Place(const CBem& bem)
{
    m_last.reset();
    Quad box{};
    if (!TextBoxOf(bem, m_dScale, box))
        return nullptr;
    // The bounds come from the annotations' own extents, which leave out
    // the box's margin.
    const double slack = PLACER_BOUNDS_SLACK * bem.ModelTextHeight(m_dScale);
    int fewest = CountHits(box, slack, INT_MAX);
    if (fewest == 0) {
        m_placed.push_back(box);
        m_last = box;
        return nullptr;
    }
    const double step = PLACER_STEP * bem.ModelTextHeight(m_dScale);
    std::unique_ptr<CBem> best;
    Quad bestBox = box;
    for (const SPlacerMove& m : MovesOf(bem)) {
        std::unique_ptr<CBem> moved = MovedCopy(bem, m, step);
        Quad movedBox{};
        if (!moved || !TextBoxOf(*moved, m_dScale, movedBox))
            continue;
        const int hits = CountHits(movedBox, slack, fewest);
        if (hits < fewest) {
            fewest = hits;
            best = std::move(moved);
            bestBox = movedBox;
            if (hits == 0)
                break;
        }
    }
    // No free place: the one that meets the fewest (the stored place when
    // no try does better).
    m_placed.push_back(bestBox);
    m_last = bestBox;
    return best;
}
