// A contour: an ordered, head-to-tail chain of plane elements (segments
// CEdge, arcs CCircle, point elements CGeoVertex), the cross-section of a
// groove or a rolled product.
//
// Invariants kept by every operation here:
// - elements are stored in travel order; the end point of each segment
//   element (any element that is not a point) meets the start point of the
//   next segment element within GEO_TOL; point elements sit at the joint
//   between the segment elements around them (a sharp corner that may be
//   rounded later, or the remains of an element that shrank to nothing);
// - left, right, convex and concave are taken in the xy plane with respect
//   to the direction of travel (a positive z of incoming x outgoing is a
//   left turn; an arc with positive radius turns left);
// - there is no closed flag: a contour is closed when its end meets its
//   start, and navigation never wraps around;
// - every element carries a start and an end mark (-1, any negative value,
//   meaning unset) that number the joints in increasing order, and a tag
//   (m_Tag) that the caller gives out;
// - the contour owns its elements; copies are deep (CopyGeo, which keeps
//   marks and tag).
//
// Contour parameter: u = element index + local parameter; the index is u
// truncated toward zero, the local parameter is the element's own
// (GetPointAt: 0 at its start, 1 at its end). A fraction of at most
// GEO_TOL denotes the start of the element.
//
// Indices out of range (including -1 passed on from a search that found
// nothing) and null entries raise CInvalidArgException from the element
// access.
//
// Archive: the serial class "CComposite" (versionable, version 0) in the
// object-array layout of CGeoArray: the element count, then every element
// as a tagged object carrying its own fields.
#pragma once

#include "geometry/containers/CGeoArray.h"

#include <vector>

class CDoubleArray;
class CLine;
class CVertexArray;

class CComposite : public CGeoArray {
    DECLARE_SERIAL(CComposite)
public:
    // ---- construction and copying (CComposite.cpp) ----
    CComposite() = default;
    // Deep copies: every element through CopyGeo with its marks and tag.
    explicit CComposite(const CGeoArray& src);
    CComposite(const CComposite& src);
    // Self-assignment does nothing; a failed copy leaves this contour.
    CComposite& operator=(const CComposite& src);
    // Open polyline: n - 1 edges from point i to point i + 1; tags 0. An
    // empty array raises CInvalidArgException, one point gives no element.
    explicit CComposite(const CVertexArray& points);
    // Polyline whose corners are rounded by tangent arcs of the requested
    // radii (one per point), reduced first so that they fit the sides. A
    // closed polyline (first and last point within GEO_TOL) rounds the
    // corner at its first point too, with that arc appended last. Tags 0.
    CComposite(const CVertexArray& points, const CDoubleArray& radii);
    ~CComposite() override = default;

    void Serialize(CArchive& ar) override;

    // ---- ends and elements ----
    int Count() const { return int(GetSize()); }
    // The element at i; raises CInvalidArgException for an index out of
    // range or a null entry.
    CGeo& Element(int i) const;
    CVertex GetStartPoint() const;
    CVertex GetEndPoint() const;
    // Index of that very object, -1 when absent.
    int IndexOf(const CGeo* element) const;
    int GetElementStartMark(int i) const;
    int GetElementEndMark(int i) const;
    int CountSegments() const;
    // Elements from..to inclusive; a negative to means the last index.
    int CountSegments(int from, int to) const;

    // ---- navigation: an index or -1; point elements are skipped ----
    // The forward searches start after i (i = -1: at the first element),
    // the backward ones before i (i = Count(): at the last).
    int NextSegment(int i) const;
    int PrevSegment(int i) const;
    // Count() - 1 instead of -1.
    int NextSegmentOrLast(int i) const;
    // 0 instead of -1 (or of any index <= 0).
    int PrevSegmentOrFirst(int i) const;
    // The same searches from an element given by pointer; -1 when it is not
    // in the contour.
    int NextSegmentOf(const CGeo* element) const;
    int PrevSegmentOf(const CGeo* element) const;
    int NextSegmentOrLastOf(const CGeo* element) const;
    int PrevSegmentOrFirstOf(const CGeo* element) const;
    // NextSegment n times from i (i < 0 taken as -1), PrevSegment n times
    // from i (i < 0 taken as Count()); once nothing is found the answer
    // stays -1 (the search does not start over at the other end).
    int SkipSegmentsForward(int i, int n) const;
    int SkipSegmentsBack(int i, int n) const;
    int ArcAfter(int i) const;
    int ArcBefore(int i) const;
    int EdgeAfter(int i) const;
    int EdgeBefore(int i) const;
    // Arcs turning left (radius > 0) and right (radius < 0).
    int LeftArcAfter(int i) const;
    int LeftArcBefore(int i) const;
    int RightArcAfter(int i) const;
    int RightArcBefore(int i) const;
    // Edges running in +x (within DEG_0_1).
    int AxialEdgeAfter(int i) const;
    int AxialEdgeBefore(int i) const;
    int IsAxialEdge(int i) const;

    // ---- evaluation and lookup ----
    // The point at contour parameter u; a fraction outside [0, 1]
    // extrapolates the element.
    CVertex PointAt(double u) const;
    // Contour parameter of the hit nearest the line's point along its
    // direction (hits behind the point are ignored; on equal distances the
    // earlier element wins); -1.0 for none.
    double IntersectLineNearest(const CLine& line) const;
    // First element whose x range [lo, hi) holds x (the first element also
    // just below its range, the last just above, within GEO_TOL); -1 none.
    int ElementAtX(double x) const;
    // The point of that element at abscissa x ((x, 0, 0) on a point
    // element); raises CInvalidArgException when no element covers x.
    CVertex PointAtX(double x) const;
    // Among the edges within the x interval [min(a, b), max(a, b)] the one
    // whose mid x is nearest (a + b) / 2 (the first on ties); -1 none.
    int FindEdgeInXRange(double a, double b) const;

    // ---- measurement: sums over the elements ----
    // Signed area between the contour and the x axis.
    double GetArea() const;
    double GetAreaBetween(double x0, double x1) const;
    // Signed volume swept about the x axis.
    double GetRevolvedVolume() const;
    double GetRevolvedVolumeBetween(double x0, double x1) const;
    // Over the elements a..b inclusive: -DBL_MAX / +DBL_MAX when a > b.
    double GetMaxY(int a, int b) const;
    double GetMinY(int a, int b) const;
    // The first element with that value; a when a > b.
    int IndexOfMaxY(int a, int b) const;
    int IndexOfMinY(int a, int b) const;

    // ---- corner geometry ----
    // Angle (0..pi) between the end direction of element a and the start
    // direction of element b. With a = b: the angle an arc turns through;
    // the joint after an edge; the corner a point element stands for.
    double CornerAngle(int a, int b) const;
    // +1, -1 or 0: an arc by its radius; a point element by the joint it
    // stands for; an edge 0; a joint (a != b) between the last segment at or
    // before a and the first at or after b, 0 when tangent within DEG_0_01.
    double TurnSign(int a, int b) const;
    // 1 when the contour is not empty, every segment element is at least
    // GEO_TOL long, every arc has |radius| >= GEO_TOL, every joint is closed
    // within GEO_TOL and, with requireTangent, tangent within DEG_0_01.
    int IsValid(int requireTangent) const;
    // 0 when some arc passes its highest or lowest point.
    int ArcsMonotoneInY() const;
    // Corners: every arc, and every edge that follows an edge at a kink
    // larger than DEG_0_1. The count is 2 plus the corners; the points are
    // the start, the corner points (an arc's tangent corner, a kink's edge
    // start), the end; the radii 0, |radius| or 0 per corner, 0. The inverse
    // of the polyline-with-radii constructor. New arrays, owned by the
    // caller.
    int CountCorners() const;
    CVertexArray* GetCornerPoints() const;
    CDoubleArray* GetCornerRadii() const;

    // ---- editing (CCompositeEdit.cpp) ----
    // Deletes elements start .. start + n - 1 (nothing for n <= 0); a range
    // outside the contour raises CInvalidArgException and deletes nothing.
    void DeleteElements(int start, int n);
    void RemovePoints();
    // obj takes element i's tag and marks, the old element is deleted and
    // the contour owns obj (also when the call fails); returns obj.
    CGeo* ReplaceElement(int i, std::unique_ptr<CGeo> obj);
    CGeo* ReplaceElement(int i, CGeo* obj) { return ReplaceElement(i, std::unique_ptr<CGeo>(obj)); }
    // Moves a point element to p, replaces any other element by a point
    // element at p.
    void SetToPoint(int i, const CVertex& p);
    // Replaces a segment element shorter than GEO_TOL by a point element at
    // its start; 1 when it did.
    int DropDegenerateElement(int i);
    // Moves every point element to the end of the element before it (one at
    // index 0 to the start of the first segment element).
    void SnapPointsToNeighbours();
    // Merges two collinear edges (or an edge and a vanishing one) into one,
    // or makes a joint with a kink below DEG_0_01 tangent by turning the
    // shorter edge into an arc; 1 when it did. a = b names the joint(s) at
    // a point element or an edge.
    int MergeJoint(int a, int b);
    // Replaces the straight run around element i (the edges up to the next
    // arcs, point elements passed over) by one edge; an arc alone becomes
    // its chord. 1 when it did.
    int StraightenRun(int i);
    // Splits the element at contour parameter u in two at that point.
    void SplitAt(double u);
    // Inserts an untrimmed copy of element trunc(u) after it.
    void DuplicateAt(double u);
    // Splits every arc that passes its highest or lowest point there; 1 when
    // any arc was split.
    int SplitArcsAtYExtremes();
    // Replaces what lies strictly between elements a and b by copies of the
    // other contour's elements (or of one element, which takes unset marks
    // from its neighbours); bit 0 of the result: the joint before the
    // inserted part was merged, bit 1: the joint after it.
    int ReplaceRange(int a, int b, const CComposite& other);
    int ReplaceRange(int a, int b, const CGeo& element);
    // Inserts obj (owned by the contour from now on, deleted when the call
    // fails) at i and fills the unset marks around it.
    void InsertElementWithMarks(int i, std::unique_ptr<CGeo> obj);
    void InsertElementWithMarks(int i, CGeo* obj) { InsertElementWithMarks(i, std::unique_ptr<CGeo>(obj)); }
    // Inserts copies of the other contour's elements from i on with marks
    // spread between the neighbours; a copy takes the place of a point
    // element it lands on.
    void InsertContourWithMarks(int i, const CComposite& other);
    // Start and end marks spread evenly from first to last.
    void NumberElements(int first, int last);
    // NumberElements from the first element's start mark to the last
    // element's end mark.
    void RenumberAll();
    // In the mark sequence (start, end of element 0, start, end of element
    // 1, ...) fills the runs of unset marks between the first mark equal to
    // a and the mark equal to b evenly from the set marks around them. An
    // unset a changes nothing.
    void RenumberMarks(int a, int b);
    void SetElementTags(int value);
    void SetTagsInRange(int a, int b, int value);
    // Translates the elements a..b inclusive.
    void TranslateRange(int a, int b, const CVektor& v);

    // ---- corner rounding and clean-up (CCompositeRound.cpp) ----
    // Signed radii: r > 0 rounds a left turn, r < 0 a right turn.
    // Rounds the corner at element i (a point element or an arc) with radius
    // r; the index of the arc, -1 for another kind of element, a radius
    // against the turn or a fillet that does not fit.
    int SetCornerRadius(int i, double r);
    // SetCornerRadius where the arc of radius r fits between the segments
    // around element i (across the seam of a closed contour): the arc
    // replaces element i, the segments are trimmed or extended to it; the
    // index i, or -1 (nothing changed) when it does not fit.
    int FitCornerBetweenLegs(int i, double r);
    // SetCornerRadius at every arc and point element; returns 1.
    int SetAllCornerRadii(double r);
    // The arc of radius r tangent to elements i and j (i = j: to the
    // segments around element i), the elements trimmed to it; its index or
    // -1.
    int InsertFillet(int i, int j, double r);
    // Rounds every kink of more than DEG_0_1 that turns with the sign of r.
    void RoundConvexCorners(double r);
    // Replaces arc i by the sharp corner of its end tangents; the index of
    // the corner's point element, -1 when element i is not an arc.
    int ArcToCorner(int i);
    // Removes or enlarges elements of at most kShortElement length, pass
    // after pass until a pass changes nothing (result 0). A contour that
    // does not settle within a bounded number of passes is left as the best
    // pass left it (fewest short elements) and the result is -1.
    int RoundCorners();
    // Makes a joint that bends by between DEG_0_01 and DEG_0_1 tangent; 1
    // when the joint is (now) tangent, 0 when it is left as it is.
    int SmoothNearTangentJoint(int a, int b);
    // Removes arc i shorter than len between two arcs that are re-fitted to
    // touch; 1 when done.
    int MergeShortArc(int i, double len);
    // Replaces a segment no longer than len by a tangent transition between
    // its neighbours; 1 when done.
    int BridgeElement(int i, double len);
    // Makes element i the common tangent line of the elements around it.
    int FitTangentEdge(int i);

    // ---- offset (CCompositeOffset.cpp), stretching (CCompositeStretch.cpp),
    // lead-in and lead-out (CCompositeLead.cpp), moving parts
    // (CCompositeMove.cpp) ----
    // Offsets the contour by d in place (d > 0 to the right of travel); 1 on
    // success, 0 when the attempts ran out (the contour then holds the last
    // attempt).
    int Offset(double d);
    // Lengthens the contour by dx along x at element i (an arc or an edge
    // along +x); the index of the element last worked on, -1 on failure.
    int StretchAlongX(int i, double dx);
    // Stretches at element i until the revolved volume is V within a
    // relative 1e-6; 1 when reached, else 0.
    int StretchToVolume(int i, double V);
    int StretchToVolumeAt(const CGeo* element, double V, int usePrevious);
    // Replaces the start of the contour by a lead-in of two arcs of radius
    // r and a line at angle down to (or up to) y = level; -1 when not
    // possible.
    // The same contour mirrored about x = 0 and run backwards: its end
    // becomes its start, left turns stay left turns, marks keep their
    // joints. Applied twice it gives the contour back.
    void MirrorReversed();
    int AddLeadIn(double r, double angle, double level);
    int AddLeadOut(double r, double angle, double level);
    // Limit of a shift of element i along x on the side of d.
    double GetEdgeShiftLimit(int i, double d) const;
    // Widens the contour by b along x at the highest or lowest point of arc
    // i (by moving its corner while there is room below level, else by
    // opening the contour there).
    int WidenArcTop(int i, double b, double level);
    // Lifts a left-turning arc i and its neighbouring edges by dy; -1 when
    // element i is not such an arc.
    int RaiseArc(int i, double dy);
    // Cuts across the bulge at element i with a straight line of direction
    // angle, depth into it; the index of the new edge or -1.
    int CutStep(int i, double angle, double depth);
    // 1 when the direction at angle lies strictly between the tangents of
    // element i (a left arc or a point element) whose touch point is not
    // above limit.
    int IsCuttable(int i, double angle, double limit) const;
    // Moves edge i sideways by d (to the right for d > 0), limited by
    // GetShiftRoom, reconnecting the contour at both ends; i when |d| is
    // below GEO_TOL, -1 when element i is not an edge.
    int ShiftEdge(int i, double d, double level);
    // The two cases of ShiftEdge: an edge running up rebuilds the contour
    // after it, any other the contour before it. The moved edge runs from
    // where its line (or the level line y = level) meets a tagged element
    // before the nearest right-turning arc behind it to where it meets the
    // contour ahead; both corners are rounded again. -1 when the element
    // ahead carries no tag; without a hit the edge is translated and
    // reconnected (MoveRange).
    int ShiftEdgeUp(int i, double d, double level);
    int ShiftEdgeDown(int i, double d, double level);
    // Signed room for moving element i's line toward the side of d;
    // DBL_MAX when nothing limits.
    double GetShiftRoom(int i, double d) const;
    // Signed distance, at most |d|, that the line can move toward the side
    // of d before it meets the elements before a or after b.
    double GetLineClearance(int a, int b, const CLine& line, double d) const;
    // GetLineClearance for edge i's own line; 0 when it is not an edge.
    double GetEdgeClearance(int i, double d) const;
    // Moves elements a..b by v and reconnects the contour at both ends;
    // the nearest arc at or before the front joint, else the segment
    // before it, else the joint.
    int MoveRange(int a, int b, const CVektor& v, double level);
    // Reconnects the fixed part to the moved range at its front (side -1)
    // or back (+1), rounding the new corner; 1 when done or nothing to do,
    // 0 when no fixed element reaches the moved part.
    int ReconnectEnd(int i, int side, double level);

    // ---- comparison and mark transfer (CCompositeCompare.cpp) ----
    // Element lookup by marks; an index or -1.
    int FindByStartMark(int m) const;
    int FindByEndMark(int m) const;
    int FindByMark(int m) const;
    int FindByMarks(int a, int b) const;
    int FindByMarkInterval(int m) const;
    int FindByMarkIntervalBack(int m) const;
    int FindLastByStartMark(int m) const;
    int FindLastByEndMark(int m) const;
    int FindLastByMark(int m) const;
    // 1 when both have as many segments with equal marks pairwise.
    int HasSameMarks(const CComposite& other) const;
    // First differing segment with other shifted along x to the same start
    // (from the end: the same end); -1 for none.
    int FindShiftedDifference(const CComposite& other) const;
    int FindShiftedDifferenceFromEnd(const CComposite& other) const;
    // First segment that differs by kind or end directions; -1 for none.
    int FindDirectionDifference(const CComposite& other) const;
    int FindDirectionDifferenceFromEnd(const CComposite& other) const;
    int CountMatchingLeading(const CComposite& other) const;
    int CountMatchingTrailing(const CComposite& other) const;
    // Pairwise copies of the segments' marks; a missing partner raises
    // CInvalidArgException. CopyMarksFrom returns -1.
    int CopyMarksFrom(const CComposite& other);
    void CopyLeadingMarksFrom(const CComposite& other, int n);
    void CopyTrailingMarksFrom(const CComposite& other, int n);
    // Marks from a similar contour, the differing middle matched by samples.
    void TransferMarks(const CComposite& other);
    // Samples of segments a..b here against c..d of other: out1[i] the
    // sample of other matched to sample i here, out2[j] the reverse (-1
    // unmatched); GetSampleCount + 1 entries each.
    void MatchSamples(const CComposite& other, int a, int b, int c, int d, std::vector<int>& out1,
                      std::vector<int>& out2) const;
    // e * f doubled until both e and f (doubled with it) reach 10, with e
    // and f the segment counts of a..b here and c..d of other.
    int GetSampleCount(const CComposite& other, int a, int b, int c, int d) const;
    // The same for the counts themselves.
    static int SampleCount(int e, int f);

private:
    // Helpers of RoundCorners and SmoothNearTangentJoint.
    void ShortenEdge(int e);
    void LengthenShortArc(int a);
    void ReplaceShortArcRun(int a, int b);
    int SmoothJoint(int a, int b, int depth);
    // Re-fits the arcs p and n to touch (see MergeShortArc); 1 when done.
    int RefitTouchingArcs(int p, int n);
    // AddLeadIn; with halving the lead meets the first element at the first
    // of its points at 1, 1/2, 1/4, ... near its start (the lead-out on the
    // mirrored, reversed contour).
    int BuildLeadIn(double r, double angle, double level, bool halving);
    int Find(int from, int step, bool (*test)(const CGeo&)) const;
    // Contour parameter of the nearest hit of the line on the elements
    // before limit that carry a shift tag; -1 for none.
    double NearestTaggedHitBefore(const CLine& line, int limit) const;
    int MergeEdges(int a, int b);
    int ReplaceRangeWith(int a, int b, CGeoArray& copies, bool fillMarks);
};
