// Contour editing: deleting, replacing, splitting, merging and straightening
// elements, range replacement, mark numbering and element tags.
#include "geometry/curves/CComposite.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCircle.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Two edges whose kink is below this angle (radians) are one straight line.
constexpr double kCollinearAngle = 1e-6;

// A contour parameter's element index and the fraction within it.
struct ParamSplit {
    int index;
    double fraction;
};

ParamSplit SplitParam(double u, int count)
{
    // Truncation goes towards zero: 2.25 gives element 2 and fraction 0.25. An index equal to
    // count still passes, so the parameter of the contour's end yields fraction 0, on which the
    // callers return without a change.
    const double index = std::trunc(u);
    if (!(std::fabs(index) < double(count) + 1.0))
        AfxThrowInvalidArgException(); // also NaN; keeps the int conversion defined
    return {int(index), u - index};
}

} // namespace

// Deletes the objects as well as their slots, so later elements move down by n and pointers to the
// removed ones become invalid. The range is added in 64 bits, so a large n cannot overflow past
// the check.
void CComposite::DeleteElements(int start, int n)
{
    if (n <= 0)
        return;
    if (start < 0 || std::int64_t(start) + n > Count())
        AfxThrowInvalidArgException();
    for (int i = start; i < start + n; ++i)
        delete GetAt(i);
    RemoveAt(start, n);
}

// Runs from the end so that a removal does not shift elements still to be visited. Empty slots
// stay.
void CComposite::RemovePoints()
{
    for (int i = Count() - 1; i >= 0; --i) {
        CGeo* g = GetAt(i);
        if (g && g->IsVertex()) {
            delete g;
            RemoveAt(i);
        }
    }
}

// Takes ownership of the new element and destroys the old one. Tag and marks belong to the place
// in the contour: those of the old element overwrite whatever the new one brought along.
// References to the old element are invalid afterwards.
CGeo* CComposite::ReplaceElement(int i, std::unique_ptr<CGeo> owned)
{
    CGeo* obj = owned.get();
    if (!obj)
        AfxThrowInvalidArgException();
    CGeo* old = GetAt(i);
    // Releasing without deleting is essential here, since the array already owns this very object.
    if (old == obj)
        return owned.release(); // already stored there
    if (old) {
        obj->m_Tag = old->m_Tag;
        obj->SetStartMark(old->GetStartMark());
        obj->SetEndMark(old->GetEndMark());
    }
    SetAt(i, owned.release());
    delete old;
    return obj;
}

// A point element is moved in place; any other kind is replaced and its object destroyed, with tag
// and marks carried over by ReplaceElement.
void CComposite::SetToPoint(int i, const CVertex& p)
{
    CGeo& g = Element(i);
    if (g.IsVertex())
        g.SetStartPoint(p);
    else
        ReplaceElement(i, new CGeoVertex(p));
}

// Turns an element shorter than the tolerance into a point but keeps its slot, so indices held by
// the caller remain valid. A negative index is accepted because callers pass on the result of a
// segment search.
int CComposite::DropDegenerateElement(int i)
{
    if (i < 0)
        return 0;
    const CGeo& g = Element(i);
    if (g.IsVertex() || g.GetLength() >= GEO_TOL)
        return 0;
    ReplaceElement(i, new CGeoVertex(g.GetStartPoint()));
    return 1;
}

// Goes upwards so that in a run of points each one takes its place from a predecessor that has
// already been moved. A point at index 0 has no predecessor and goes to the start of the next
// segment.
void CComposite::SnapPointsToNeighbours()
{
    for (int i = 0; i < Count(); ++i) {
        CGeo& g = Element(i);
        if (!g.IsVertex())
            continue;
        if (i > 0)
            g.SetStartPoint(Element(i - 1).GetEndPoint());
        else
            g.SetStartPoint(Element(NextSegment(0)).GetStartPoint());
    }
}

// Equal indices ask for a merge around that element: for a point its two neighbouring segments are
// tried, for an edge first the joint before it and, if that fails, the joint behind it. Returns 1
// after a merge and 0 if nothing changed, also when a neighbour is missing.
int CComposite::MergeJoint(int a, int b)
{
    if (a < 0 || b < 0)
        return 0;
    if (a == b) {
        const CGeo& g = Element(a);
        if (g.IsVertex())
            return MergeJoint(PrevSegment(a), NextSegment(a));
        if (g.IsEdge())
            return MergeJoint(PrevSegment(a), a) ? 1 : MergeJoint(a, NextSegment(a));
        return 0;
    }
    if (!Element(a).IsEdge() || !Element(b).IsEdge())
        return 0;
    return MergeEdges(a, b);
}

// A kink below 1e-6 leaves one edge, a kink below DEG_0_01 is rounded by an arc in place of one
// edge, and a larger one returns 0. Elements turn into points but are not removed, so the count
// and all indices stay the same.
int CComposite::MergeEdges(int a, int b)
{
    const CGeo& ea = Element(a);
    const CGeo& eb = Element(b);
    const double la = ea.GetLength();
    const double lb = eb.GetLength();
    // An edge of almost no length has no usable direction, so it counts as straight and is
    // absorbed.
    const double kink = (la < GEO_TOL || lb < GEO_TOL) ? 0.0 : CornerAngle(a, b);
    // Elements that vanish in a merge become point elements without marks.
    auto vanish = [&](int k, const CVertex& p) {
        SetToPoint(k, p);
        Element(k).SetStartMark(-1);
        Element(k).SetEndMark(-1);
    };
    if (kink < kCollinearAngle) {
        // Marks are read before anything changes, since vanish destroys the element behind ea or
        // eb. The outer marks win and the inner ones step in: (-1, 5) and (7, 9) give 7 and 9, and
        // the second edge is the one kept.
        const int startMark = ea.GetStartMark() >= 0 ? ea.GetStartMark() : eb.GetStartMark();
        const int endMark = eb.GetEndMark() >= 0 ? eb.GetEndMark() : ea.GetEndMark();
        int kept = a;
        if (ea.GetStartMark() >= 0 || eb.GetEndMark() < 0) {
            const CVertex end = eb.GetEndPoint();
            Element(a).SetEndPoint(end);
            for (int k = a + 1; k <= b; ++k)
                vanish(k, end);
        } else {
            const CVertex start = ea.GetStartPoint();
            Element(b).SetStartPoint(start);
            for (int k = a; k < b; ++k)
                vanish(k, start);
            kept = b;
        }
        Element(kept).SetStartMark(startMark);
        Element(kept).SetEndMark(endMark);
        return 1;
    }
    if (kink < DEG_0_01) {
        CVertex joint;
        // The longer edge survives and is trimmed to the arc, which takes the place of the shorter
        // one. The joint is read from the arc before ownership moves into the contour.
        if (lb > la) {
            auto arc = std::make_unique<CCircle>(ea.GetStartPoint(), ea.GetStartDirection(), eb);
            joint = arc->GetEndPoint();
            ReplaceElement(a, std::move(arc));
            Element(b).SetStartPoint(joint);
        } else {
            auto arc = std::make_unique<CCircle>(ea, eb.GetEndPoint(), eb.GetEndDirection());
            joint = arc->GetStartPoint();
            ReplaceElement(b, std::move(arc));
            Element(a).SetEndPoint(joint);
        }
        for (int k = a + 1; k < b; ++k)
            SetToPoint(k, joint);
        return 1;
    }
    return 0;
}

// Replaces the run of non-circles around i by one edge at index i, from the start of its first
// edge to the end of its last. With edges at 1 and 3 around a point at 2, the new edge is at 2
// while 1 and 3 become points. A circle at i itself is replaced too. Returns 0 without a change if
// i is no circle and no edge is found on either side.
int CComposite::StraightenRun(int i)
{
    CVertex s = Element(i).GetStartPoint();
    CVertex e = Element(i).GetEndPoint();
    int result = Element(i).IsCircle() ? 1 : 0;
    int first = i;
    for (int k = i - 1; k >= 0 && !Element(k).IsCircle(); --k) {
        if (Element(k).IsEdge()) {
            s = Element(k).GetStartPoint();
            result = 1;
            first = k;
        }
    }
    int last = i;
    for (int k = i + 1; k < Count() && !Element(k).IsCircle(); ++k) {
        if (Element(k).IsEdge()) {
            e = Element(k).GetEndPoint();
            result = 1;
            last = k;
        }
    }
    if (result) {
        ReplaceElement(i, new CEdge(s, e));
        for (int k = first; k < i; ++k)
            SetToPoint(k, s);
        for (int k = i + 1; k <= last; ++k)
            SetToPoint(k, e);
    }
    return result;
}

void CComposite::SplitAt(double u)
{
    const ParamSplit at = SplitParam(u, Count());
    if (std::fabs(at.fraction) <= GEO_TOL)
        return;
    CGeo& g = Element(at.index);
    std::unique_ptr<CGeo> copy(CopyGeo(g));
    if (!copy)
        return; // a kind of element that is not copied cannot be split
    // The split point has to be computed while the element still has its full extent, because the
    // fraction refers to that.
    const CVertex p = g.GetPointAt(at.fraction);
    const int startMark = g.GetStartMark();
    const int endMark = g.GetEndMark();
    g.SetEndPoint(p);
    copy->SetStartPoint(p);
    InsertAt(at.index + 1, std::move(copy));
    RenumberMarks(startMark, endMark);
}

// Puts a complete copy behind the element without trimming either one. The fraction only decides
// whether anything happens: on an element boundary nothing is added.
void CComposite::DuplicateAt(double u)
{
    const ParamSplit at = SplitParam(u, Count());
    if (std::fabs(at.fraction) <= GEO_TOL)
        return;
    const CGeo& g = Element(at.index);
    std::unique_ptr<CGeo> copy(CopyGeo(g));
    if (!copy)
        return;
    InsertAt(at.index + 1, std::move(copy));
    RenumberMarks(g.GetStartMark(), g.GetEndMark());
}

int CComposite::SplitArcsAtYExtremes()
{
    // Every split puts the rest of the arc behind it; the scan runs to the
    // growing end so that no arc is left out (a rest starts at the extreme
    // and is not split again).
    int result = 0;
    for (int i = 0; i < Count(); ++i) {
        CGeo& arc = Element(i);
        if (!arc.IsCircle())
            continue;
        const CVertex c = arc.GetCenterPoint();
        const double ds = arc.GetStartPoint().x - c.x;
        const double de = arc.GetEndPoint().x - c.x;
        // The ends must lie on different sides of the vertical through the centre, each by more
        // than the tolerance, so an arc that merely begins or ends at the extreme is left whole.
        if (!(ds * de < 0.0 && std::fabs(ds) > GEO_TOL && std::fabs(de) > GEO_TOL))
            continue;
        std::unique_ptr<CGeo> copy(CopyGeo(arc));
        if (!copy)
            continue;
        // An arc running from right to left is split at the top, one from left to right at the
        // bottom. Radius 5 around the origin from (3, 4) to (-3, 4) gives differences 3 and -3 and
        // the split point (0, 5).
        const double side = ds - de < 0.0 ? -1.0 : 1.0;
        const CVertex p(c.x, c.y + side * arc.GetRadius(), c.z);
        const int ms = arc.GetStartMark();
        const int me = arc.GetEndMark();
        // A third of the mark range goes to each part and a third stays free between them: for 10
        // to 40 the first part ends at 20 and the second starts at 30.
        const int m = (me - ms) / 3;
        arc.SetEndPoint(p);
        copy->SetStartPoint(p);
        arc.SetEndMark(ms + m);
        copy->SetStartMark(me - m);
        InsertAt(i + 1, std::move(copy));
        result = 1;
    }
    return result;
}

int CComposite::ReplaceRange(int a, int b, const CComposite& other)
{
    // The copy is complete before this contour changes, and its elements are handed over from
    // there, so other keeps its own.
    CComposite copies(other);
    return ReplaceRangeWith(a, b, copies, false);
}

int CComposite::ReplaceRange(int a, int b, const CGeo& element)
{
    CComposite copies;
    std::unique_ptr<CGeo> copy(CopyGeo(element));
    if (!copy)
        AfxThrowInvalidArgException();
    copies.Add(std::move(copy));
    return ReplaceRangeWith(a, b, copies, true);
}

// Keeps the segment at or before a and the one at or after b, trims them to the ends of the new
// elements and puts those between them. The elements move from copies into this contour.
int CComposite::ReplaceRangeWith(int a, int b, CGeoArray& copies, bool fillMarks)
{
    const int k = int(copies.GetSize());
    if (k == 0)
        AfxThrowInvalidArgException();
    for (int j = 0; j < k; ++j) {
        if (!copies[j])
            AfxThrowInvalidArgException(); // an element of a kind that is not copied
    }
    // Everything that can fail on the arguments is asked before the first
    // change.
    const CVertex start = copies[0]->GetStartPoint();
    const CVertex end = copies[k - 1]->GetEndPoint();
    // The arguments are shifted by one so that a segment at a or b itself is found. Without a
    // segment before, c is -1 and the new elements go to index 0.
    const int c = PrevSegment(a + 1);
    int d = NextSegment(b - 1);
    if (fillMarks) {
        CGeo& e = *copies[0];
        if (e.GetStartMark() < 0 && c >= 0)
            e.SetStartMark(Element(c).GetEndMark());
        if (e.GetEndMark() < 0 && d >= 0)
            e.SetEndMark(Element(d).GetStartMark());
    }
    if (c >= 0 && c == d) {
        // Both bounds inside one element: its two halves are trimmed apart.
        std::unique_ptr<CGeo> half(CopyGeo(Element(c)));
        if (!half)
            AfxThrowInvalidArgException();
        InsertAt(d, std::move(half));
        // The two halves are now neighbours, so the deletion below finds nothing between them.
        ++d;
    }
    if (c >= 0) {
        Element(c).SetEndPoint(start);
        DropDegenerateElement(c);
    }
    if (d >= 0) {
        Element(d).SetStartPoint(end);
        DropDegenerateElement(d);
    }
    if (d - c - 1 > 0)
        DeleteElements(c + 1, d - c - 1);
    for (int j = 0; j < k; ++j) {
        // The slot in copies is emptied as soon as the contour holds the element, so that each
        // element has a single owner.
        InsertAt(c + 1 + j, copies[j]);
        copies[j] = nullptr;
    }
    copies.RemoveAll();
    // Merging turns elements into points without removing any, so the index behind the inserted
    // elements still holds after the first merge. The result is 1 for a merge around the front
    // joint, 2 for the rear one and 3 for both.
    const int h = MergeJoint(c, c);
    const int after = c + 1 + k;
    const int l = after < Count() ? MergeJoint(after, after) : 0;
    SnapPointsToNeighbours();
    return h + 2 * l;
}

void CComposite::InsertElementWithMarks(int i, std::unique_ptr<CGeo> obj)
{
    if (!obj)
        AfxThrowInvalidArgException();
    const int p = PrevSegmentOrFirst(i);
    const int n = NextSegmentOrLast(p);
    int m1 = Element(p).GetEndMark();
    int m2 = Element(n).GetStartMark();
    // If the marks facing the gap leave no room, the outer marks of both neighbours are used: (10,
    // 20) and (20, 30) give the range 10 to 30. With room, as in (10, 20) and (50, 60), an element
    // without marks gets 30 and 40.
    if (m1 >= m2) {
        m1 = Element(p).GetStartMark();
        m2 = Element(n).GetEndMark();
    }
    InsertAt(i, std::move(obj));
    RenumberMarks(m1, m2);
}

void CComposite::InsertContourWithMarks(int i, const CComposite& other)
{
    const int k = other.Count();
    if (k == 0)
        return;
    const int count = Count();
    const int p = PrevSegmentOrFirst(i);
    int m = Element(p).GetEndMark();
    const int last = Element(NextSegmentOrLast(p)).GetStartMark();
    // Each copy starts with the mark its predecessor ended with, and the last takes the remainder
    // of the division: 10 to 20 over 3 elements is set as 10-13, 13-16 and 16-20.
    const int step = (last - m) / k;
    CComposite copies(other);
    for (int j = 0; j < k; ++j) {
        std::unique_ptr<CGeo> copy(copies[j]);
        copies[j] = nullptr;
        if (!copy)
            continue; // an element of a kind that is not copied
        copy->SetStartMark(m);
        m += step;
        copy->SetEndMark(j == k - 1 ? last : m);
        // A point already standing at the target index gives up its slot instead of being pushed
        // back.
        if (i + j < count && Element(i + j).IsVertex()) {
            ReplaceElement(i + j, std::move(copy));
        } else {
            InsertAt(i + j, std::move(copy));
        }
    }
}

void CComposite::NumberElements(int first, int last)
{
    const int n = Count();
    if (n == 0)
        return;
    // Two steps per element leave a gap between neighbouring elements as well: 0 to 60 over 3
    // elements gives 0-10, 20-30 and 40-60. The last end mark is set to last itself, which absorbs
    // rounding; the difference is taken in 64 bits so it cannot overflow.
    const int step = int((std::int64_t(last) - first) / (2 * std::int64_t(n)));
    int m = first;
    for (int i = 0; i < n; ++i) {
        CGeo& g = Element(i);
        g.SetStartMark(m);
        m = (i == n - 1) ? last : m + step;
        g.SetEndMark(m);
        m += step;
    }
}

void CComposite::RenumberAll()
{
    // The outer marks of the contour stay and everything between is spread anew, including marks
    // already set. The contour must have at least one element.
    NumberElements(Element(0).GetStartMark(), Element(Count() - 1).GetEndMark());
}

// Fills runs of negative marks between the first mark equal to a and the next one equal to b;
// marks already set stay as they are. Nothing happens if a is negative, is not found or equals b.
void CComposite::RenumberMarks(int a, int b)
{
    if (a < 0)
        return;
    // The marks as one sequence: start, end of element 0, start, end of
    // element 1, ...
    const int length = 2 * Count();
    auto get = [&](int k) { return k % 2 == 0 ? Element(k / 2).GetStartMark() : Element(k / 2).GetEndMark(); };
    auto set = [&](int k, int mark) {
        if (k % 2 == 0)
            Element(k / 2).SetStartMark(mark);
        else
            Element(k / 2).SetEndMark(mark);
    };
    int k = 0;
    while (k < length && get(k) != a)
        ++k;
    if (k == length || a == b)
        return;
    int last = a;      // the last set mark
    int firstUnset = -1;
    int unset = 0;
    for (++k; k < length; ++k) {
        const int mark = get(k);
        if (mark < 0) {
            if (unset++ == 0)
                firstUnset = k;
            continue;
        }
        if (unset > 0) {
            // The run is divided evenly between the set marks around it: 10, open, open, 40 has h
            // = 10 and becomes 10, 20, 30, 40. A run with no set mark behind it never gets here
            // and stays open.
            const int h = (mark - last) / (unset + 1);
            for (int j = 1; j <= unset; ++j)
                set(firstUnset + j - 1, last + j * h);
            unset = 0;
        }
        last = mark;
        if (mark == b)
            return;
    }
}

void CComposite::SetElementTags(int value)
{
    ForEachMember([&](CGeo* g) { g->m_Tag = value; });
}

void CComposite::SetTagsInRange(int a, int b, int value)
{
    for (int i = a; i <= b; ++i)
        Element(i).m_Tag = value;
}

// Both bounds are included, and a greater than b moves nothing. Neighbours outside the range are
// not adjusted, so closing the joints at its ends is left to the caller.
void CComposite::TranslateRange(int a, int b, const CVektor& v)
{
    for (int i = a; i <= b; ++i)
        TranslateGeo(&Element(i), v);
}
