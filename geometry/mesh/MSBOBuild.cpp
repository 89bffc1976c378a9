// The construction of the solid boundary model. The loops are kept as
// cyclic chains of work nodes while they are sewn; the finished loops are
// copied into the model's node list in loop order.
//
// A node stands for the end of the loop segment that arrives at it from its
// loop predecessor. Two faces share a segment when the segment's ends are
// matched to the ends of a segment of the other face running the opposite
// way; consecutive segments sharing one neighbouring loop form one edge, and
// every other run of segments is a free edge.
#include "geometry/mesh/MSBOBuild.h"
#include "geometry/mesh/CellGrid.h"
#include "geometry/mesh/DisjointSets.h"

#include "geometry/primitives/CGeoVertex.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace msbo {

SplitAt ClassifySplit(double s)
{
    if (s < SPLIT_END_FRACTION)
        return SplitAt::Start;
    if (s > 1.0 - SPLIT_END_FRACTION)
        return SplitAt::End;
    return SplitAt::Inside;
}

COLORREF SharedEdgeColour(int n)
{
    static constexpr COLORREF CYCLE[] = {
        RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(255, 255, 0),
        RGB(255, 0, 127), RGB(0, 255, 255), RGB(0, 0, 0),
    };
    constexpr int count = int(sizeof(CYCLE) / sizeof(CYCLE[0]));
    return CYCLE[((n % count) + count) % count];
}

namespace {

// A step shorter than this has no direction.
constexpr double MIN_STEP_LENGTH = 1e-12;
// A segment of a loop shorter than this share of the tolerance, and than
// TWIN_SHORTEST_LENGTH, is paired by its partners with no segment: it runs
// round a pole of a closed surface (its points one point in space, far
// apart in the parameters) or is too short to have a direction. A pole
// paired with itself joined the seam beside it, and the face was written
// without its pole. Real sides of small parts are longer (pairing no
// segment under a thousandth of a coarse tolerance left bearing.iges at 0.1
// with 98 free edges instead of 38).
constexpr double TWIN_SHORTEST_SHARE = 1e-3;
constexpr double TWIN_SHORTEST_LENGTH = 1e-5;
// Closing the gaps, a point projected onto a segment closer than this share
// of the tolerance to one of its ends is sewn to that end. A piece that
// short left between the new point and the end became an edge collapsed to
// a point, and the edges beside it no longer met: a lead folded back by
// 0.0005, whose corner was projected 0.00009 from a loop point of its bend
// at a tolerance of 0.01, was read back by another system as two faces.
constexpr double SPLIT_END_SNAP_SHARE = 0.02;
// Two segments of different faces are one piece of edge when their
// directions (one reversed) differ by at most 45 degrees.
constexpr double TWIN_DIRECTION_COS = 0.70710678118654752;
// Thinning keeps a point at which the parameter polyline bends (sine of the
// bend angle above this).
constexpr double STRAIGHT_SINE = 1e-9;
// The sweep direction when the points span no box.
constexpr CVektor DEFAULT_SWEEP(1.0, 0.0, 0.0);
// Two parts of one face's loops may be sewn to each other (a seam, where a
// closed surface meets itself) only when their parameter points lie at
// least this share of the face's parameter extent apart.
constexpr double SEAM_PARAM_SHARE = 0.25;
// Two such parts that lie within this share of the tolerance of each other
// may be sewn whatever the surface between them: a strip narrower than
// that, whose neighbours are sewn to each other across it, folds onto
// itself.
constexpr double SEAM_TOUCH_SHARE = 0.75;
// Sewing a point to the loops near it, a loop farther than the nearest by
// more than this share of the tolerance lies beyond the nearest. Strips of
// real bodies are as narrow as a sixth of the tolerance (a fillet where a
// lead leaves the body, cut down to 0.0017 beside the lead at 0.01).
constexpr double BEYOND_NEAREST_SHARE = 0.1;
// The passes that pair segments by geometry (each pairs what the earlier
// ones left where more than two faces meet).
constexpr int GEOMETRIC_TWIN_PASSES = 3;
// Orienting the faces, a segment of another face within this share of the
// tolerance of a segment's middle runs along the same edge.
constexpr double ORIENT_REACH_SHARE = 0.5;
// Voting at the ends of its segments (see OrientFaces), a segment runs side
// by side with another where their projections onto the other's line
// overlap by at least this share of the shorter one.
constexpr double ORIENT_OVERLAP_SHARE = 0.5;
// A slit between two faces (see BridgeSlits) is sewn up when its runs
// stay within this share of their length of each other.
constexpr double SLIT_WIDTH_SHARE = 0.05;
// Two surfaces whose normals at a point differ by no more than this angle
// (cosine; either normal turned) are tangent there.
constexpr double TANGENT_FACES_COS = 0.9848; // 10 degrees
// A face whose loops run both ways along one line (a hole that reaches the
// outer side) has its two runs within this share of the tolerance of each
// other.
constexpr double NO_WIDTH_SHARE = 0.01;
// The far ends of a slit's two runs lie within this many tolerances of
// each other.
constexpr double SLIT_END_TOLERANCES = 2.0;
// The run across a slit is looked for along at most this many times the
// length of the slit's own run.
constexpr double SLIT_WALK_LENGTHS = 2.0;
// Points of a slit's two runs whose shares of their runs' lengths differ by
// at most this share of the shorter segment beside them face each other.
constexpr double SLIT_SNAP_SHARE = 0.25;
// A piece of an edge polyline on a surface that cannot trace its loops is
// halved at most this often (4,096 chords per piece of the use).
constexpr int EDGE_CHORD_MOST_HALVINGS = 12;
// An unpaired run shorter than this many tolerances is a sliver where the
// face across has nothing between its ends (see CollapseSlivers).
constexpr double SLIVER_MOST_TOLERANCES = 2.0;
// The width of the finest cells of the segment grids in tolerances: a
// segment widened by the tolerance is at least two tolerances wide.
constexpr double SEGMENT_CELL_TOLERANCES = 2.0;
// The ends of a use that lie farther apart than this share of the tolerance
// (the most that the last round of the sewing zips across) stay two corners.
constexpr double CORNER_APART_SHARE = 0.5;
// A face whose loop points' box has a diagonal of at most this many
// tolerances is about the tolerance in size: where one of its uses
// collapses to a point, the edge is a point for the face across too.
constexpr double POINT_FACE_TOLERANCES = 2.0;

struct Node {
    CMSBOnode rec; // face, loop, flags, parameter and model point
    int loopIndex = 0;
    double key = 0.0;
    Node* prev = nullptr; // loop predecessor (edge points form a cycle)
    Node* next = nullptr; // loop successor; the closing node's is the first edge point
    Node* sortPrev = nullptr;
    Node* sortNext = nullptr;
    Node* partner = nullptr;
    Node* pair = nullptr;
    Node* twin = nullptr; // the node ending the matching segment of the other face
    int edge = -1;
    int use = -1;
    int serial = 0; // order of creation
    bool removed = false;
    // The first point of a run of the edge that the run before it in the
    // loop also has: the loop turns back along itself here (a seam of a
    // closed surface run up to its pole and back down), and a second use
    // of the edge begins.
    bool turnsBack = false;

    bool Has(int flag) const { return (rec.flags & flag) != 0; }
    void Set(int flag) { rec.flags = int16_t(rec.flags | flag); }
    void Clear(int flag) { rec.flags = int16_t(rec.flags & ~flag); }
    const CVertex& P() const { return rec.point; }
};

struct Loop {
    Node* head = nullptr;      // the closing point (not an edge point)
    Node* firstEdge = nullptr; // null for a loop of one point
};

// How two corners are joined: always (a loop's closing point and its last
// point), the ends of a use that collapses (as long as the corner stays
// within POINT_EDGE_TOL, or the tolerance where that is larger), along a
// seam of one face (the two uses of its edge by one loop), or between the
// uses of two faces (as long as no loop passes both corners).
enum class CornerJoin { Always, Collapse, Seam, Checked };

struct Use {
    int loopIndex = 0;
    Node* before = nullptr; // the point the use starts from
    std::vector<Node*> nodes;
    int edge = -1;
    bool marked = false;
};

double SegmentDistance(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const double s = std::clamp(ProjectionParameter(a, b, p), 0.0, 1.0);
    return PointDistance(p, CVertex(a, b, s));
}

// The loop segments (each named by the node at its end) in a grid of cells
// of several widths: a segment is listed under its box widened by the
// reach, on the level of its size, so the segments within reach of a point
// are all listed in the point's own cell of some level. Long and short
// segments side by side (a loop's straight sides and its fillets) each sit
// on their own level: the grid holds a few cells per segment whatever the
// lengths and the tolerance.
class SegmentGrid {
public:
    explicit SegmentGrid(double reach) : m_Grid(SEGMENT_CELL_TOLERANCES * reach), m_Reach(reach) {}

    void Add(Node* end)
    {
        const CVertex& a = end->prev->P();
        const CVertex& b = end->P();
        const CVektor r(m_Reach, m_Reach, m_Reach);
        m_Grid.Add(end, CVertex(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)) - r,
                   CVertex(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) + r);
    }

    size_t CellCount() const { return m_Grid.CellCount(); }

    // Calls f(end) for every segment that may lie within reach of p.
    template <class F>
    void Near(const CVertex& p, F f) const
    {
        m_Grid.Visit(p, p, [&](Node* end) { f(SegmentEnd(end)); });
    }
    // As Near, with stop = f(end) until f answers true.
    template <class F>
    void NearUntil(const CVertex& p, F f) const
    {
        m_Grid.VisitUntil(p, p, [&](Node* end) { return f(SegmentEnd(end)); });
    }

    // The loops of reversed faces keep their entries in place: the segment
    // listed under a node of such a loop ends, from the reversal on, at the
    // node that was its loop predecessor (`segmentEnd`, per node serial, null
    // where the entry is unchanged).
    void NoteReversed(std::vector<Node*> segmentEnd) { m_Moved = std::move(segmentEnd); }

private:
    Node* SegmentEnd(Node* listed) const
    {
        const size_t k = size_t(listed->serial);
        return k < m_Moved.size() && m_Moved[k] ? m_Moved[k] : listed;
    }

    std::vector<Node*> m_Moved;

private:
    CLevelGrid<Node*> m_Grid;
    double m_Reach;
};

class Builder {
public:
    Builder(const CObArray& faces, double tolerance, double chordPoints)
        : m_Faces(faces), m_Tolerance(tolerance), m_ChordPoints(chordPoints)
    {
    }

    void Run(BuildResult& result)
    {
        MakeNodes();
        result.loopPoints = int(m_Pool.size());
        SortNodes();
        m_Segments = MakeSegmentGrid();
        result.reversedFaces = OrientFaces();
        for (int round = 0; round < SEW_ROUNDS; ++round) {
            m_Round = round;
            Sew(m_Tolerance / double(1 << (SEW_ROUNDS - 1 - round)));
        }
        NoteCells(*m_Segments);
        m_Segments.reset();
        CloseGaps();
        result.matchesPerRound = m_Matches;
        result.gapMatches = m_GapMatches;
        result.insertedNodes = m_Inserted;
        FindTwins();
        result.mostGridCells = m_MostGridCells;
        result.bridgedSlits = BridgeSlits();
        MergeIntoSweepOrder();
        CollapseSlivers();
        AssignEdges();
        Thin();
        MakeUses();
        MarkOrientation();
        MakeCorners();
        result.parameterCurves = MakeParameterCurves();
        result.edgeCurves = MakeEdgeCurves();
        result.nodes = MakeList();
    }

private:
    const CObArray& m_Faces;
    double m_Tolerance;
    double m_ChordPoints;
    std::deque<Node> m_Pool;
    std::vector<Loop> m_Loops;
    Node* m_SortHead = nullptr;
    int m_Round = 0;
    std::array<int, SEW_ROUNDS> m_Matches{};
    int m_Inserted = 0;
    int m_EdgeCount = 0;
    std::vector<Use> m_Uses;
    std::vector<double> m_ParamExtent; // per face
    std::vector<double> m_ModelExtent; // per face: the diagonal of its loop points' box
    int m_GapMatches = 0;
    // Every segment of the loops while they are sewn (a split adds the new
    // piece; the piece that keeps the end node stays listed under the box of
    // the whole segment, which holds it).
    std::unique_ptr<SegmentGrid> m_Segments;
    size_t m_MostGridCells = 0;
    std::vector<Node*> m_Unsorted; // inserted, not yet in the sweep order
    // Per node serial: the corner where the node's edge uses meet (an index
    // into m_CornerPoints), -1 for a node inside a use.
    std::vector<int> m_CornerOf;
    std::vector<CVertex> m_CornerPoints;
    // Per node serial while the edges are assigned: see BridgedFrom.
    std::vector<const Node*> m_BridgedFrom;

    CSurface* Face(int i) const { return static_cast<CSurface*>(m_Faces.GetAt(i)); }

    // ---- nodes --------------------------------------------------------

    void MakeNodes()
    {
        // The chord step: half the tolerance, or longer where the loops are
        // so long that they would get more than m_ChordPoints points
        // (measured along the loops sampled where they bend). Chords longer
        // than half the tolerance follow the bends of the loops within a
        // share of the tolerance as well.
        const double bends = std::min(LOOP_CURVATURE_TOL, LOOP_DEVIATION_SHARE * m_Tolerance);
        double length = 0.0;
        for (int i = 0; i < int(m_Faces.GetSize()); ++i) {
            const std::unique_ptr<CVertexMatrix> loops(
                Face(i)->GetTrimLoopPolylines(bends, LOOP_NO_CHORD_STEP, LOOP_REFINE_FLAG));
            for (INT_PTR j = 0; loops && j < loops->GetSize(); ++j)
                length += LoopLength(*Face(i), *loops->GetAt(j));
        }
        const double step = std::max(m_Tolerance / 2.0, length / m_ChordPoints);
        const double curvature = step > m_Tolerance / 2.0 ? bends : LOOP_CURVATURE_TOL;
        for (int i = 0; i < int(m_Faces.GetSize()); ++i) {
            const CSurface* face = Face(i);
            const std::unique_ptr<CVertexMatrix> loops(face->GetTrimLoopPolylines(curvature, -step, LOOP_REFINE_FLAG));
            if (!loops)
                continue;
            if (loops->GetSize() > std::numeric_limits<int16_t>::max())
                AfxThrowInvalidArgException();
            const size_t faceStart = m_Pool.size();
            for (int j = 0; j < int(loops->GetSize()); ++j)
                AddLoop(*face, i, j, *loops->GetAt(j));
            MarkTrimCorners(*face, faceStart);
        }
    }

    // The model-space length of a loop given by its parameter points (a
    // length that is not a number counts nothing).
    static double LoopLength(const CSurface& face, const CVertexArray& row)
    {
        double length = 0.0;
        CVertex previous;
        for (INT_PTR k = 0; k < row.GetSize(); ++k) {
            const CVertex point = face.PointAt(row[k].x, row[k].y);
            const double d = k > 0 ? PointDistance(previous, point) : 0.0;
            length += std::isfinite(d) ? d : 0.0;
            previous = point;
        }
        return length;
    }

    void AddLoop(const CSurface& face, int i, int j, const CVertexArray& row)
    {
        const int n = int(row.GetSize());
        if (n == 0)
            return;
        Loop loop;
        Node* last = nullptr;
        for (int k = 0; k < n; ++k) {
            Node& node = m_Pool.emplace_back();
            node.serial = int(m_Pool.size());
            node.rec.face = int16_t(i);
            node.rec.loop = int16_t(j);
            node.rec.param = row[k];
            node.rec.point = face.PointAt(row[k].x, row[k].y);
            node.rec.index.edgeUse = -1;
            node.rec.index.edge = -1;
            node.loopIndex = int(m_Loops.size());
            if (k == 0) {
                node.rec.flags = MSBO_LOOP_FIRST | MSBO_SETTLED;
                loop.head = &node;
                continue;
            }
            node.rec.flags = k == n - 1 ? MSBO_EDGE_POINT | MSBO_LOOP_LAST : MSBO_EDGE_POINT;
            if (last) {
                last->next = &node;
                node.prev = last;
            } else {
                loop.firstEdge = &node;
            }
            last = &node;
        }
        if (loop.firstEdge) {
            last->next = loop.firstEdge;
            loop.firstEdge->prev = last;
            loop.head->next = loop.firstEdge;
        }
        m_Loops.push_back(loop);
    }

    // The points of the face's own loops, found among its nodes by exact
    // (u, v), searching onwards from the previous hit.
    void MarkTrimCorners(const CSurface& face, size_t faceStart)
    {
        size_t hit = faceStart;
        for (int r = 0; r < face.GetTrimLoopCount(); ++r) {
            const CVertexArray& loop = *face.GetTrimLoop(r);
            for (INT_PTR k = 0; k < loop.GetSize(); ++k) {
                for (size_t m = hit; m < m_Pool.size(); ++m) {
                    const CVertex& uv = m_Pool[m].rec.param;
                    if (uv.x == loop[k].x && uv.y == loop[k].y) {
                        m_Pool[m].Set(MSBO_TRIM_CORNER);
                        hit = m;
                        break;
                    }
                }
            }
        }
    }

    // ---- orientation ---------------------------------------------------

    // The sewing joins loops that run against each other along a shared
    // edge, as the loops of a consistently oriented shell do. A face whose
    // surface points the other way (its loops run along its neighbours'
    // instead) would stay apart from all of them. Each loop segment votes,
    // by its length, whether the nearest segment of another face within
    // half the tolerance runs with it or against it; the pairs of faces are
    // taken strongest first into a spanning forest, and each face is
    // reversed or not against the first face of its tree, so that most
    // faces of a tree keep their own direction. The loops of a reversed
    // face are walked backwards from here on. Answers the faces reversed
    // (one flag each).
    std::vector<char> OrientFaces()
    {
        const size_t faces = size_t(m_Faces.GetSize());
        // Per pair of faces (lower face first): the length that runs with
        // the other face minus the length that runs against it.
        std::map<std::pair<int, int>, double> votes;
        std::vector<char> voted(faces, 0);
        // The segment ending at n votes, by `weight`, with the nearest
        // segment of another face within ORIENT_REACH_SHARE of the
        // tolerance of `at` (with `alongOnly`, only among those that run
        // along or against it side by side: not a segment that merely
        // continues it beyond a common end).
        auto vote = [&](Node* n, const CVertex& at, double weight, bool alongOnly) {
            const CVektor a = n->P() - n->prev->P();
            const double la = VectorLength(a);
            if (la < MIN_STEP_LENGTH)
                return;
            auto cosineWith = [&](const Node* q) {
                const CVektor b = q->P() - q->prev->P();
                const double lb = VectorLength(b);
                return lb < MIN_STEP_LENGTH ? 0.0 : DotProduct(a, b) / (la * lb);
            };
            auto sideBySide = [&](const Node* q) {
                const double s0 = ProjectionParameter(q->prev->P(), q->P(), n->prev->P());
                const double s1 = ProjectionParameter(q->prev->P(), q->P(), n->P());
                const double lb = PointDistance(q->prev->P(), q->P());
                const double overlap = std::min(1.0, std::max(s0, s1)) - std::max(0.0, std::min(s0, s1));
                return std::fabs(cosineWith(q)) >= TWIN_DIRECTION_COS &&
                       overlap * lb >= ORIENT_OVERLAP_SHARE * std::min(la, lb);
            };
            Node* nearest = nullptr;
            double least = ORIENT_REACH_SHARE * m_Tolerance;
            m_Segments->Near(at, [&](Node* q) {
                if (q->rec.face == n->rec.face || (alongOnly && !sideBySide(q)))
                    return;
                const double d = SegmentDistance(at, q->prev->P(), q->P());
                if (d < least || (d == least && nearest && q->serial < nearest->serial)) {
                    least = d;
                    nearest = q;
                }
            });
            if (!nearest)
                return;
            const double cosine = cosineWith(nearest);
            if (std::fabs(cosine) < TWIN_DIRECTION_COS)
                return;
            const int f = n->rec.face, g = nearest->rec.face;
            votes[{std::min(f, g), std::max(f, g)}] += cosine > 0.0 ? weight : -weight;
            voted[size_t(f)] = voted[size_t(g)] = 1;
        };
        for (Node& node : m_Pool) {
            if (node.Has(MSBO_EDGE_POINT))
                vote(&node, CVertex(node.prev->P(), node.P()), PointDistance(node.prev->P(), node.P()), false);
        }
        // A face none of whose segments' middles lies that near another
        // face (its trim loop bows away from its neighbours' between the
        // corners they share by more than the tolerance) votes at the ends
        // of its segments, with the segments there that run along or
        // against its own, each end by half its segment's length.
        const std::vector<char> votedByMiddles = voted;
        for (Node& node : m_Pool) {
            if (!node.Has(MSBO_EDGE_POINT) || votedByMiddles[size_t(node.rec.face)])
                continue;
            const double half = PointDistance(node.prev->P(), node.P()) / 2.0;
            vote(&node, node.prev->P(), half, true);
            vote(&node, node.P(), half, true);
        }
        struct Pair {
            double weight;
            int f, g;
            bool along;
        };
        std::vector<Pair> pairs;
        for (const auto& [faces2, v] : votes) {
            if (v != 0.0)
                pairs.push_back({std::fabs(v), faces2.first, faces2.second, v > 0.0});
        }
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.weight > y.weight; });
        CDisjointSets trees(faces);
        std::vector<std::vector<std::pair<int, bool>>> tree(faces);
        for (const Pair& p : pairs) {
            if (trees.Join(size_t(p.f), size_t(p.g))) {
                tree[size_t(p.f)].push_back({p.g, p.along});
                tree[size_t(p.g)].push_back({p.f, p.along});
            }
        }
        std::vector<char> reversed(faces, 0);
        std::vector<char> seen(faces, 0);
        for (size_t root = 0; root < faces; ++root) {
            if (seen[root])
                continue;
            std::vector<size_t> members{root};
            seen[root] = 1;
            for (size_t k = 0; k < members.size(); ++k) {
                const size_t f = members[k];
                for (const auto& [g, along] : tree[f]) {
                    if (seen[size_t(g)])
                        continue;
                    seen[size_t(g)] = 1;
                    reversed[size_t(g)] = char(reversed[f] ^ (along ? 1 : 0));
                    members.push_back(size_t(g));
                }
            }
            size_t count = 0;
            for (size_t f : members)
                count += size_t(reversed[f]);
            if (2 * count > members.size()) {
                for (size_t f : members)
                    reversed[f] ^= 1;
            }
        }
        std::vector<Node*> moved;
        for (Loop& loop : m_Loops) {
            if (!loop.firstEdge || !reversed[size_t(loop.head->rec.face)])
                continue;
            moved.resize(m_Pool.size() + 1, nullptr);
            Node* n = loop.firstEdge;
            do {
                moved[size_t(n->serial)] = n->prev; // the successor once reversed
                n = n->next;
            } while (n != loop.firstEdge);
            ReverseLoop(loop);
        }
        m_Segments->NoteReversed(std::move(moved));
        return reversed;
    }

    // The loop's edge points in the other order: the closing point stays,
    // the last point (at the closing point) stays last, and the point
    // before it comes first.
    static void ReverseLoop(Loop& loop)
    {
        Node* first = loop.firstEdge;
        Node* newFirst = first->prev->prev;
        Node* n = first;
        do {
            Node* next = n->next;
            std::swap(n->prev, n->next);
            n = next;
        } while (n != first);
        loop.firstEdge = newFirst;
        loop.head->next = newFirst;
    }

    // ---- sweep order ---------------------------------------------------

    CVektor SweepDirection() const
    {
        CBox3D box;
        for (int i = 0; i < int(m_Faces.GetSize()); ++i)
            box.Union(Face(i)->GetBoundingBox());
        CVektor d = box.xmin <= box.xmax && box.ymin <= box.ymax && box.zmin <= box.zmax ? box.GetSize() : VEC_ZERO;
        if (VectorLength(d) < MIN_STEP_LENGTH) {
            CBox3D points;
            for (const Node& n : m_Pool)
                points.Extend(n.P());
            if (!m_Pool.empty())
                d = points.GetSize();
        }
        const double length = VectorLength(d);
        return length < MIN_STEP_LENGTH ? DEFAULT_SWEEP : d / length;
    }

    void SortNodes()
    {
        const CVektor d = SweepDirection();
        std::vector<Node*> order;
        order.reserve(m_Pool.size());
        for (Node& n : m_Pool) {
            n.key = DotProduct(d, n.P());
            order.push_back(&n);
        }
        std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) { return a->key < b->key; });
        for (size_t i = 0; i < order.size(); ++i) {
            order[i]->sortPrev = i > 0 ? order[i - 1] : nullptr;
            order[i]->sortNext = i + 1 < order.size() ? order[i + 1] : nullptr;
        }
        m_SortHead = order.empty() ? nullptr : order.front();
    }

    // Links a new node into the sweep order, searching from a node near it.
    void InsertSorted(Node* node, Node* near)
    {
        Node* after = near;
        while (after && after->key > node->key)
            after = after->sortPrev;
        if (!after) {
            after = m_SortHead;
            if (!after || after->key > node->key) {
                node->sortNext = m_SortHead;
                if (m_SortHead)
                    m_SortHead->sortPrev = node;
                m_SortHead = node;
                return;
            }
        }
        while (after->sortNext && after->sortNext->key <= node->key)
            after = after->sortNext;
        node->sortPrev = after;
        node->sortNext = after->sortNext;
        if (after->sortNext)
            after->sortNext->sortPrev = node;
        after->sortNext = node;
    }

    // ---- sewing ------------------------------------------------------

    void Sew(double t)
    {
        const size_t count = m_Pool.size();
        for (size_t i = 0; i < count; ++i) {
            Node* n = &m_Pool[i];
            if (n->Has(MSBO_MATCHED) && (!n->Has(MSBO_SETTLED) || !n->prev->Has(MSBO_SETTLED)))
                Zip(n, t);
        }
        for (size_t i = 0; i < count; ++i) {
            Node* n = &m_Pool[i];
            if (!n->Has(MSBO_NEIGHBOUR) && !n->Has(MSBO_SETTLED) && n->Has(MSBO_EDGE_POINT))
                Seed(n, t);
        }
    }

    // When the segments of other faces within the tolerance (a segment
    // whose start is settled is sewn at both ends and left out) are all of
    // one face, the nearest of them: its end, and its distance. The search
    // stops at a segment of a second face. The segments come from the grid
    // of segments: the points of two faces along one edge need not lie near
    // each other (a long part's loops have chords longer than the
    // tolerance).
    Node* NearestOfOneFace(const CVertex& at, int face, double& nearest) const
    {
        Node* found = nullptr;
        nearest = 0.0;
        bool several = false;
        m_Segments->NearUntil(at, [&](Node* q) {
            if (q->rec.face == face || q->prev->Has(MSBO_SETTLED))
                return false;
            const double d = SegmentDistance(at, q->prev->P(), q->P());
            if (d > m_Tolerance)
                return false;
            if (found && found->rec.face != q->rec.face) {
                several = true; // a second face: no answer, whatever else is near
                return true;
            }
            if (!found || d < nearest || (d == nearest && q->serial < found->serial)) {
                found = q;
                nearest = d;
            }
            return false;
        });
        return several ? nullptr : found;
    }

    void Seed(Node* p, double t)
    {
        double distance = 0.0;
        Node* q = NearestOfOneFace(p->P(), p->rec.face, distance);
        if (!q || distance >= t)
            return;
        Node* r = Split(q, p->P());
        if (r->Has(MSBO_MATCHED))
            return;
        p->pair = r;
        r->pair = p;
        p->Set(MSBO_PAIR_LINKED);
        r->Set(MSBO_PAIR_LINKED);
        Zip(p, t);
    }

    // A pair-linked node is matched with its link; from a matched pair the
    // two loops are zipped together in both directions.
    void Zip(Node* p, double t)
    {
        if (Node* r = p->pair) {
            p->pair = r->pair = nullptr;
            p->Clear(MSBO_PAIR_LINKED);
            r->Clear(MSBO_PAIR_LINKED);
            if (p->Has(MSBO_MATCHED) || r->Has(MSBO_MATCHED))
                return;
            Match(p, r);
        }
        if (!p->Has(MSBO_MATCHED))
            return;
        Node* q = p->partner;
        Walk(p, true, q, t);
        Walk(p, false, q, t);
    }

    static Node* Step(Node* n, bool forward) { return forward ? n->next : n->prev; }

    // Whether the loop, walked in the direction given, turns at c by more
    // than the twin angle onto the unit step `out`. Where both loops of a
    // walk turn at the points just matched, the edge they shared ends at a
    // corner of both faces: the sides that follow belong to other edges,
    // even where they run within the tolerance of each other (a face folded
    // back over its neighbour, narrower than the tolerance).
    static bool TurnsSharply(Node* c, bool forward, const CVektor& out)
    {
        const CVektor in = c->P() - Step(c, !forward)->P();
        const double length = VectorLength(in);
        return length >= MIN_STEP_LENGTH && DotProduct(in, out) < TWIN_DIRECTION_COS * length;
    }

    // Walks p's loop in one direction and q's loop in the other, matching
    // the next points of the two sides while they run along each other and
    // do not both turn a corner.
    void Walk(Node* p, bool forward, Node* q, double t)
    {
        Node* c[2] = {p, q};
        const bool dir[2] = {forward, !forward};
        for (size_t guard = 0; guard < m_Pool.size(); ++guard) {
            Node* n[2] = {Step(c[0], dir[0]), Step(c[1], dir[1])};
            if (n[0]->Has(MSBO_MATCHED) || n[1]->Has(MSBO_MATCHED))
                return;
            CVektor u[2];
            for (int s = 0; s < 2; ++s) {
                const CVektor v = n[s]->P() - c[s]->P();
                const double length = VectorLength(v);
                if (length < MIN_STEP_LENGTH)
                    return;
                u[s] = v / length;
            }
            if (DotProduct(u[0], u[1]) <= 0.0)
                return;
            if (TurnsSharply(c[0], dir[0], u[0]) && TurnsSharply(c[1], dir[1], u[1]))
                return;
            const CVektor line = (u[0] + u[1]) / VectorLength(u[0] + u[1]);
            const CVertex mid(c[0]->P(), c[1]->P());
            const double along0 = DotProduct(n[0]->P() - mid, line);
            const double along1 = DotProduct(n[1]->P() - mid, line);
            // The next point that comes first along the line is matched
            // with its counterpart on the other side's step.
            const int first = along0 <= along1 ? 0 : 1;
            const int other = 1 - first;
            const CVektor off = (n[first]->P() - mid) - line * (first == 0 ? along0 : along1);
            if (VectorLength(off) > t / 2.0)
                return;
            const double cut = DotProduct(n[first]->P() - c[other]->P(), line) /
                               DotProduct(n[other]->P() - c[other]->P(), line);
            const CVertex at(c[other]->P(), n[other]->P(), std::clamp(cut, SPLIT_END_FRACTION, 1.0));
            Node* r = dir[other] ? Split(n[other], at) : Split(c[other], at);
            if (r == c[other] || r->Has(MSBO_MATCHED))
                return;
            Match(n[first], r);
            c[first] = n[first];
            c[other] = r;
        }
    }

    // Splits the segment from q's predecessor to q at the projection of P;
    // a projection near an end (by share of the segment, or closer than
    // snapDistance) answers that end.
    Node* Split(Node* q, const CVertex& P, double snapDistance = 0.0)
    {
        Node* a = q->prev;
        const double s = ProjectionParameter(a->P(), q->P(), P);
        const double length = PointDistance(a->P(), q->P());
        const double snap = length > 0.0 ? snapDistance / length : 0.0;
        if (s < snap)
            return a;
        if (s > 1.0 - snap)
            return q;
        switch (ClassifySplit(s)) {
        case SplitAt::Start:
            return a;
        case SplitAt::End:
            return q;
        case SplitAt::Inside:
            break;
        }
        return InsertNode(q, s);
    }

    // A new edge point on the segment from q's predecessor to q, at the
    // share s of the segment; linked into the sweep order now, or (sorted
    // false) kept for MergeIntoSweepOrder.
    Node* InsertNode(Node* q, double s, bool sorted = true)
    {
        Node* a = q->prev;
        Node& n = m_Pool.emplace_back();
        n.serial = int(m_Pool.size());
        ++m_Inserted;
        n.rec.face = q->rec.face;
        n.rec.loop = q->rec.loop;
        n.rec.flags = MSBO_EDGE_POINT;
        n.rec.param = CVertex(a->rec.param, q->rec.param, s);
        n.rec.point = CVertex(a->P(), q->P(), s);
        n.rec.index.edgeUse = -1;
        n.rec.index.edge = -1;
        n.loopIndex = q->loopIndex;
        n.key = a->key + s * (q->key - a->key);
        n.prev = a;
        n.next = q;
        a->next = &n;
        q->prev = &n;
        Loop& loop = m_Loops[size_t(q->loopIndex)];
        if (loop.firstEdge == q) {
            loop.firstEdge = &n;
            loop.head->next = &n;
        }
        if (sorted)
            InsertSorted(&n, a);
        else
            m_Unsorted.push_back(&n);
        if (m_Segments)
            m_Segments->Add(&n);
        return &n;
    }

    // The nodes kept out of the sweep order, sorted by key and merged into
    // it in one walk (linking each on its own walks the order from a near
    // node, past every node of the body whose key lies between).
    void MergeIntoSweepOrder()
    {
        std::stable_sort(m_Unsorted.begin(), m_Unsorted.end(),
                         [](const Node* a, const Node* b) { return a->key < b->key; });
        Node* after = nullptr; // the last node of the order at or before the next one to link
        Node* at = m_SortHead;
        for (Node* node : m_Unsorted) {
            while (at && at->key <= node->key) {
                after = at;
                at = at->sortNext;
            }
            node->sortPrev = after;
            node->sortNext = at;
            if (after)
                after->sortNext = node;
            else
                m_SortHead = node;
            if (at)
                at->sortPrev = node;
            after = node;
        }
        m_Unsorted.clear();
    }

    // Matches two points; a match of the rounds counts in its round.
    void Match(Node* a, Node* b, bool ofRound = true)
    {
        a->partner = b;
        b->partner = a;
        for (Node* x : {a, b}) {
            x->Set(MSBO_MATCHED | MSBO_NEIGHBOUR);
            if (x->next->Has(MSBO_MATCHED))
                x->Set(MSBO_SETTLED);
            x->prev->Set(MSBO_NEIGHBOUR);
            if (x->prev->Has(MSBO_MATCHED))
                x->prev->Set(MSBO_SETTLED);
        }
        if (ofRound)
            ++m_Matches[size_t(m_Round)];
        else
            ++m_GapMatches;
    }

    // ---- closing the gaps -------------------------------------------

    // The grid of every segment of a loop that has a length.
    std::unique_ptr<SegmentGrid> MakeSegmentGrid()
    {
        auto grid = std::make_unique<SegmentGrid>(m_Tolerance);
        for (Node& n : m_Pool) {
            if (n.Has(MSBO_EDGE_POINT) && !n.removed && PointDistance(n.prev->P(), n.P()) >= MIN_STEP_LENGTH)
                grid->Add(&n);
        }
        NoteCells(*grid);
        return grid;
    }

    void NoteCells(const SegmentGrid& grid) { m_MostGridCells = std::max(m_MostGridCells, grid.CellCount()); }

    // The extent of each face's parameter points and of its model points
    // (the diagonals of their boxes).
    void MeasureFaces()
    {
        std::vector<CBox3D> boxes(size_t(m_Faces.GetSize()));
        std::vector<CBox3D> modelBoxes(boxes.size());
        for (const Node& n : m_Pool) {
            boxes[size_t(n.rec.face)].Extend(n.rec.param);
            modelBoxes[size_t(n.rec.face)].Extend(n.P());
        }
        m_ParamExtent.assign(boxes.size(), 0.0);
        m_ModelExtent.assign(boxes.size(), 0.0);
        for (size_t f = 0; f < boxes.size(); ++f) {
            if (boxes[f].xmin <= boxes[f].xmax) {
                m_ParamExtent[f] = std::hypot(boxes[f].xmax - boxes[f].xmin, boxes[f].ymax - boxes[f].ymin);
                m_ModelExtent[f] = modelBoxes[f].DiagonalLength();
            }
        }
    }

    static double ParamDistance(const Node* a, const Node* b)
    {
        return std::hypot(a->rec.param.x - b->rec.param.x, a->rec.param.y - b->rec.param.y);
    }

    // Whether the point p may be sewn to the segment ending at q: on another
    // face, or on a part of its own face's loops far away in the parameters
    // (a seam).
    bool MayShare(const Node* p, const Node* q) const
    {
        if (p->rec.face != q->rec.face)
            return true;
        const double far = SEAM_PARAM_SHARE * m_ParamExtent[size_t(p->rec.face)];
        return far > 0.0 && ParamDistance(p, q) > far && ParamDistance(p, q->prev) > far && FoldsBetween(p, q);
    }

    // Whether the face's surface leaves the point p on its way, in the
    // parameters, to the nearest point of the segment ending at q, or the
    // two lie as good as together: where a closed surface meets itself
    // the surface halfway between them lies farther from them than they
    // lie apart. Across a flat face narrower than the tolerance (a lead's
    // side, its top and bottom half the tolerance apart) it lies between
    // them, and its two sides are no seam. A face smaller than the
    // tolerance all round has every two of its points as good as together:
    // there the surface must leave them (a small closed face), else its
    // sides are left to the faces beside it (sewn to each other, they leave
    // those faces' sides with nothing to pair: more free edges at a larger
    // tolerance). Nor is a side of a strip sewn to its own side across where
    // that side is sewn to another face already: the strip's loop would pass
    // one edge twice, alternating with the other face's.
    bool FoldsBetween(const Node* p, const Node* q) const
    {
        const double s = std::clamp(ProjectionParameter(q->prev->P(), q->P(), p->P()), 0.0, 1.0);
        const double apart = PointDistance(p->P(), CVertex(q->prev->P(), q->P(), s));
        if (apart <= SEAM_TOUCH_SHARE * m_Tolerance && m_ModelExtent[size_t(p->rec.face)] >= m_Tolerance)
            return !(q->Has(MSBO_MATCHED) && q->prev->Has(MSBO_MATCHED));
        const CVertex mid(p->rec.param, CVertex(q->prev->rec.param, q->rec.param, s), 0.5);
        const CVertex halfway = Face(p->rec.face)->PointAt(mid.x, mid.y);
        return !std::isfinite(halfway.x + halfway.y + halfway.z) || PointDistance(halfway, p->P()) > apart;
    }

    // Whether two steps run against each other: the angle between one and
    // the other reversed has at least the given cosine (45 degrees by
    // default).
    static bool Opposite(const CVektor& a, const CVektor& b, double cosine = TWIN_DIRECTION_COS)
    {
        const double la = VectorLength(a), lb = VectorLength(b);
        return la >= MIN_STEP_LENGTH && lb >= MIN_STEP_LENGTH && -DotProduct(a, b) >= cosine * la * lb;
    }

    // The sewing by geometry of what the rounds left open. Every edge point
    // is projected onto the nearest segment of each other face's loops (and
    // of far parts of its own face's loops) that lies within the tolerance
    // and runs against one of its own two segments; where the projection
    // falls inside the segment, the segment is split there, and two points
    // that are both still unmatched are matched. So each point where a loop
    // changes its neighbour (a corner of two faces along the side of a
    // third) is a point of every loop that runs through it, and the two
    // sides of an edge have points at the same places, whatever the
    // samplings of the two loops. The candidates come from a grid, so the
    // cost grows with the points.
    void CloseGaps()
    {
        MeasureFaces();
        const std::unique_ptr<SegmentGrid> grid = MakeSegmentGrid();
        struct Request {
            Node* end;   // the segment's end
            double s;    // the projection's parameter on it
            Node* point; // the point to sew
        };
        std::vector<Request> requests;
        struct Candidate {
            int face;
            Node* end;
            double distance;
            double s;
        };
        std::vector<Candidate> nearest; // per face
        for (Node& node : m_Pool) {
            Node* p = &node;
            // Matched points are where the rounds left them, but a corner of
            // a face's own loop may be where a third face's loop must pass.
            if (!p->Has(MSBO_EDGE_POINT) || (p->Has(MSBO_MATCHED) && !p->Has(MSBO_TRIM_CORNER)))
                continue;
            const CVektor in = p->P() - p->prev->P();
            const CVektor out = p->next->P() - p->P();
            // An unmatched point between matched ones is sewn to the faces
            // its neighbours are matched to: near a corner of the body the
            // loops of the other faces through the corner lie within the
            // tolerance as well.
            int neighbourFaces[2] = {-1, -1};
            if (!p->Has(MSBO_MATCHED)) {
                if (p->prev->Has(MSBO_MATCHED))
                    neighbourFaces[0] = p->prev->partner->rec.face;
                if (p->next->Has(MSBO_MATCHED))
                    neighbourFaces[1] = p->next->partner->rec.face;
            }
            const bool anyFace = neighbourFaces[0] < 0 && neighbourFaces[1] < 0;
            nearest.clear();
            grid->Near(p->P(), [&](Node* q) {
                if (q == p || q->prev == p || !MayShare(p, q))
                    return;
                if (!anyFace && q->rec.face != neighbourFaces[0] && q->rec.face != neighbourFaces[1])
                    return;
                const CVektor d = q->P() - q->prev->P();
                if (!Opposite(d, in) && !Opposite(d, out))
                    return;
                const double s = std::clamp(ProjectionParameter(q->prev->P(), q->P(), p->P()), 0.0, 1.0);
                const double distance = PointDistance(p->P(), CVertex(q->prev->P(), q->P(), s));
                if (distance >= m_Tolerance)
                    return;
                for (Candidate& c : nearest) {
                    if (c.face == q->rec.face) {
                        if (distance < c.distance || (distance == c.distance && q->serial < c.end->serial))
                            c = {c.face, q, distance, s};
                        return;
                    }
                }
                nearest.push_back({q->rec.face, q, distance, s});
            });
            // A face much farther than the nearest one lies beyond it: the
            // far side of a face narrower than the tolerance.
            double least = m_Tolerance;
            for (const Candidate& c : nearest)
                least = std::min(least, c.distance);
            // A face whose surface lies in the tangent plane of the point's
            // own there continues it beyond the line rather than meeting it
            // across it: it is left out where a face that meets the point's
            // at an angle lies as near. (A face whose loop runs out and back
            // along one line has the face across the way out and another
            // face in the plane of that one across the way back, both at
            // the same distance from the points along the line; the first
            // is the neighbour of the way out.)
            const double band = least + BEYOND_NEAREST_SHARE * m_Tolerance;
            // A face whose loops run both ways along the point's line (a
            // cut of no width, or a hole that reaches the outer side) lies
            // between the faces across its two runs, though those meet
            // each other there as well: each is sewn to the run against
            // its own, so the faces that run one way only are left out.
            // (A plug in such a hole lies in the plane of the holed face,
            // and the face across the outer side meets both at an angle.)
            // Such a face lies as near as the nearest, and is another face
            // than the point's own (a seam runs both ways as well). Where
            // there is none, the tangent faces are left out as above.
            const bool several =
                std::count_if(nearest.begin(), nearest.end(), [&](const Candidate& c) { return c.distance <= band; }) > 1;
            std::vector<char> bothWays(nearest.size(), 0);
            for (size_t k = 0; several && k < nearest.size(); ++k) {
                const Candidate& c = nearest[k];
                bothWays[k] = char(c.face != p->rec.face && c.distance <= least + NO_WIDTH_SHARE * m_Tolerance &&
                                   RunsBackAt(*grid, p, c.end, c.distance));
            }
            if (std::count(bothWays.begin(), bothWays.end(), char(1)) > 0) {
                size_t kept = 0;
                for (size_t k = 0; k < nearest.size(); ++k) {
                    if (bothWays[k])
                        nearest[kept++] = nearest[k];
                }
                nearest.resize(kept);
            } else if (several) {
                std::vector<char> tangent(nearest.size(), 0);
                double nearestAcross = m_Tolerance;
                for (size_t k = 0; k < nearest.size(); ++k) {
                    tangent[k] = char(TangentAt(p, nearest[k].end, nearest[k].s));
                    if (!tangent[k])
                        nearestAcross = std::min(nearestAcross, nearest[k].distance);
                }
                size_t kept = 0;
                for (size_t k = 0; k < nearest.size(); ++k) {
                    if (!tangent[k] || nearest[k].distance < nearestAcross)
                        nearest[kept++] = nearest[k];
                }
                nearest.resize(kept);
            }
            for (const Candidate& c : nearest)
                if (c.distance <= band)
                    requests.push_back({c.end, c.s, p});
        }
        // Each segment is split in the order of the points along it (a
        // split leaves the later part ending at the same node).
        std::sort(requests.begin(), requests.end(), [](const Request& a, const Request& b) {
            return a.end->serial != b.end->serial ? a.end->serial < b.end->serial
                                                  : (a.s != b.s ? a.s < b.s : a.point->serial < b.point->serial);
        });
        for (const Request& r : requests) {
            if (r.end->removed || r.point->removed)
                continue;
            Node* at = Split(r.end, r.point->P(), SPLIT_END_SNAP_SHARE * m_Tolerance);
            if (at == r.point || r.point->Has(MSBO_MATCHED))
                continue;
            if (!at->Has(MSBO_MATCHED)) {
                Match(r.point, at, false);
            } else if (!r.point->Has(MSBO_TRIM_CORNER) &&
                       (at->partner == r.point->prev || at->partner == r.point->next)) {
                // The point lies next to a point of its loop that is matched
                // to where it would go (a split by the rounds that fell just
                // beside it): it adds nothing but a sliver, and leaves.
                Unlink(r.point);
            }
        }
    }

    // Whether the loops of the candidate's face run back along its segment
    // (ending at q) at the point p: another stretch of that face's loops,
    // not the segments beside q, runs against it alongside p, no farther
    // from p than the candidate but for a wall of no width between the two.
    // (At a corner of the face the segments before and after it run within
    // the tolerance of each other.)
    bool RunsBackAt(const SegmentGrid& grid, const Node* p, const Node* q, double distance) const
    {
        if (!Alongside(p, q))
            return false;
        const CVektor d = q->P() - q->prev->P();
        const double reach = distance + NO_WIDTH_SHARE * m_Tolerance;
        bool found = false;
        grid.NearUntil(p->P(), [&](Node* r) {
            found = r != q && r != q->prev && r->prev != q && r->rec.face == q->rec.face &&
                    Opposite(r->P() - r->prev->P(), d) && Alongside(p, r) &&
                    SegmentDistance(p->P(), r->prev->P(), r->P()) <= reach;
            return found;
        });
        return found;
    }

    // Whether the point p projects onto the segment ending at q between its
    // ends.
    static bool Alongside(const Node* p, const Node* q)
    {
        const double s = ProjectionParameter(q->prev->P(), q->P(), p->P());
        return s >= 0.0 && s <= 1.0;
    }

    // Whether the surface of the segment ending at q, at the share s of it,
    // and the surface of the point p have parallel normals there.
    bool TangentAt(const Node* p, const Node* q, double s) const
    {
        const CVektor a = Face(p->rec.face)->Normal(p->rec.param.x, p->rec.param.y);
        const CVertex at(q->prev->rec.param, q->rec.param, s);
        const CVektor b = Face(q->rec.face)->Normal(at.x, at.y);
        const double la = VectorLength(a), lb = VectorLength(b);
        return la > 0.0 && lb > 0.0 && std::fabs(DotProduct(a, b)) > TANGENT_FACES_COS * la * lb;
    }

    // Takes an edge point out of its loop.
    void Unlink(Node* n)
    {
        Node* a = n->prev;
        Node* b = n->next;
        if (a == n)
            return; // the loop's only edge point
        a->next = b;
        b->prev = a;
        Loop& loop = m_Loops[size_t(n->loopIndex)];
        if (loop.firstEdge == n) {
            loop.firstEdge = b;
            loop.head->next = b;
        }
        if (n->Has(MSBO_LOOP_LAST))
            a->Set(MSBO_LOOP_LAST);
        n->removed = true;
    }

    // ---- edges -------------------------------------------------------

    // The segment ending at n is matched to the segment of another face
    // that runs between the partners of its ends (or from one partner to a
    // point at the other end), the opposite way.
    void FindTwins()
    {
        for (Node& node : m_Pool) {
            Node* n = &node;
            if (!n->Has(MSBO_EDGE_POINT) || n->removed)
                continue;
            Node* p = n->prev;
            const CVektor a = n->P() - p->P();
            const double length = VectorLength(a);
            if (length < std::min(TWIN_SHORTEST_SHARE * m_Tolerance, TWIN_SHORTEST_LENGTH))
                continue;
            double best = m_Tolerance;
            auto consider = [&](Node* from, Node* to, const CVertex& counterpart, const CVertex& end) {
                const CVektor b = to->P() - from->P();
                const double lb = VectorLength(b);
                if (lb < MIN_STEP_LENGTH || -DotProduct(a, b) < TWIN_DIRECTION_COS * length * lb)
                    return;
                const double d = PointDistance(counterpart, end);
                if (d <= best) {
                    best = d;
                    n->twin = to;
                }
            };
            if (n->Has(MSBO_MATCHED))
                consider(n->partner, n->partner->next, n->partner->next->P(), p->P());
            if (p->Has(MSBO_MATCHED))
                consider(p->partner->prev, p->partner, p->partner->prev->P(), n->P());
        }
        // Only mutual twins count.
        DropOneSidedTwins();
        // A segment the partners do not pair is paired by geometry: with the
        // segment of another face (or of a far part of its own face) that
        // runs against it with its ends within the tolerance of its own and
        // is not paired yet, the nearest such; where the two choose each
        // other they are paired. Where more than two faces meet along one
        // piece, the pairs found leave the rest to the next pass.
        const std::unique_ptr<SegmentGrid> grid = MakeSegmentGrid();
        std::vector<Node*> open;
        for (Node& node : m_Pool) {
            if (node.Has(MSBO_EDGE_POINT) && !node.twin && !node.removed)
                open.push_back(&node);
        }
        for (int pass = 0; pass < GEOMETRIC_TWIN_PASSES && !open.empty(); ++pass) {
            for (Node* n : open) {
                Node* p = n->prev;
                const CVektor a = n->P() - p->P();
                double best = 2.0 * m_Tolerance;
                grid->Near(n->P(), [&](Node* y) {
                    Node* x = y->prev;
                    if (y == n || y->removed || (y->twin && y->twin->twin == y) || !MayShare(n, y) ||
                        !Opposite(a, y->P() - x->P()))
                        return;
                    const double dx = PointDistance(x->P(), n->P());
                    const double dy = PointDistance(y->P(), p->P());
                    if (dx > m_Tolerance || dy > m_Tolerance || dx + dy > best)
                        return;
                    if (dx + dy < best || !n->twin || y->serial < n->twin->serial) {
                        best = dx + dy;
                        n->twin = y;
                    }
                });
            }
            DropOneSidedTwins();
            std::vector<Node*> still;
            for (Node* n : open) {
                if (!n->twin)
                    still.push_back(n);
            }
            if (still.size() == open.size())
                break;
            open.swap(still);
        }
    }

    // The length of the chain of points, and each point's share of it.
    static double ChainShares(const std::vector<Node*>& chain, std::vector<double>& shares)
    {
        shares.assign(chain.size(), 0.0);
        double length = 0.0;
        for (size_t k = 1; k < chain.size(); ++k) {
            length += PointDistance(chain[k - 1]->P(), chain[k]->P());
            shares[k] = length;
        }
        for (double& share : shares)
            share = length > 0.0 ? share / length : 0.0;
        return length;
    }

    // Whether every point of one chain lies within `limit` of the other
    // chain. The chains run along each other, so each point's search starts
    // at the segment that held the previous point's and spreads out from
    // there until a segment within the limit turns up.
    static bool ChainWithin(const std::vector<Node*>& from, const std::vector<Node*>& to, double limit)
    {
        const size_t segments = to.size() - 1;
        size_t hit = 0;
        for (const Node* n : from) {
            bool near = false;
            for (size_t step = 0; !near && (step <= hit || hit + step < segments); ++step) {
                for (const size_t k : {hit + step, hit - step}) {
                    if (k < segments && SegmentDistance(n->P(), to[k]->P(), to[k + 1]->P()) <= limit) {
                        hit = k;
                        near = true;
                        break;
                    }
                }
            }
            if (!near)
                return false;
        }
        return true;
    }

    // The two runs of a slit (runA along its loop, runB against its own),
    // with the shares of their lengths at their points, made into chains of
    // the same count whose k-th points face each other: points at nearly
    // the same share (within SLIT_SNAP_SHARE of the shorter segment beside
    // them) face each other as they are, any other point gets a new point
    // at its share on the other run.
    void AlignRuns(std::vector<Node*>& runA, const std::vector<double>& sharesA, std::vector<Node*>& runB,
                   const std::vector<double>& sharesB)
    {
        std::vector<Node*> alignedA{runA.front()}, alignedB{runB.front()};
        double lastA = 0.0, lastB = 0.0; // the shares of the last aligned points of each run
        size_t i = 1, j = 1;
        const size_t endA = runA.size() - 1, endB = runB.size() - 1;
        // Where `share` lies between two shares, as a share of the way.
        auto between = [](double from, double to, double share) {
            return to > from ? std::clamp((share - from) / (to - from), 0.0, 1.0) : 0.5;
        };
        while (i < endA || j < endB) {
            const double a = i < endA ? sharesA[i] : 1.0;
            const double b = j < endB ? sharesB[j] : 1.0;
            const double snap =
                SLIT_SNAP_SHARE * std::min({sharesA[i] - sharesA[i - 1], sharesB[j] - sharesB[j - 1],
                                            sharesA[std::min(i + 1, endA)] - sharesA[i],
                                            sharesB[std::min(j + 1, endB)] - sharesB[j]});
            if (i < endA && j < endB && std::fabs(a - b) <= snap) {
                alignedA.push_back(runA[i++]);
                alignedB.push_back(runB[j++]);
                lastA = a;
                lastB = b;
            } else if (i < endA && (j == endB || a < b)) {
                // A new point of runB between its last aligned point and
                // runB[j], at the share a.
                alignedB.push_back(InsertNode(alignedB.back(), 1.0 - between(lastB, sharesB[j], a), false));
                alignedA.push_back(runA[i++]);
                lastA = lastB = a;
            } else {
                alignedA.push_back(InsertNode(runA[i], between(lastA, sharesA[i], b), false));
                alignedB.push_back(runB[j++]);
                lastA = lastB = b;
            }
        }
        alignedA.push_back(runA.back());
        alignedB.push_back(runB.back());
        runA.swap(alignedA);
        runB.swap(alignedB);
    }

    // Two faces sewn to each other at two places along one side, and apart
    // between them by more than the tolerance (their loops come from trim
    // curves that stray from the edge the faces share), leave a slit: a run
    // of each loop from one sewn place to the other, both unsewn. Left so,
    // every slit is a free edge of each face, and a larger tolerance, which
    // sews more places along such a side, cuts it into more slits: more free
    // edges, where it should sew more. A slit whose runs stay within
    // SLIT_WIDTH_SHARE of their length of each other (a hole between two
    // faces that touch at its ends is far wider than that) is sewn up: the
    // points of the two runs are paired by their shares of the runs'
    // lengths (AlignRuns), and sewn to each other in order; a run sewn to
    // the faces across only at single points between its ends is sewn
    // piece by piece (BridgePieces). Answers the slits sewn.
    int BridgeSlits()
    {
        int bridged = 0;
        for (Loop& loop : m_Loops) {
            const std::vector<Node*> points = LoopPoints(loop);
            const size_t count = points.size();
            size_t start = 0;
            while (start < count && !points[start]->twin)
                ++start;
            if (start == count) {
                // A loop sewn nowhere but at single points: piece by piece
                // all round, from one of them back to it.
                const auto matched = std::find_if(points.begin(), points.end(), MatchedAcross);
                if (matched != points.end() && BridgePieces(*matched, *matched, (*matched)->next))
                    ++bridged;
                continue;
            }
            std::vector<Node*> runA; // the unsewn run of this loop, from the sewn point before it
            for (size_t k = 1; k <= count; ++k) {
                Node* n = points[(start + k) % count];
                if (!n->twin) {
                    if (runA.empty())
                        runA.push_back(n->prev);
                    runA.push_back(n);
                    continue;
                }
                if (!runA.empty() && (BridgeSlit(runA, n) || BridgePieces(runA.front(), runA.back(), n)))
                    ++bridged;
                runA.clear();
            }
        }
        return bridged;
    }

    // Whether the sewn segment ending at c (a point of the loop across a
    // slit) belongs to a third face: neither the face of the slit's own run
    // (ending at `own`) nor a part of c's loop.
    static bool SewnAcrossCorner(const Node* c, const Node* own)
    {
        return c->twin->loopIndex != c->loopIndex && c->twin->loopIndex != own->loopIndex;
    }

    // The run across a slit ends at a corner c, where the face across meets
    // a third face sewn to it, well before runA ends: the slit runs along
    // two faces (or more) on its far side, as where a cap's trim curve spans
    // the sides of two faces that meet at a corner. runA is cut at the
    // point nearest to the corner, and each of its two parts is sewn to the
    // face it runs along (the second part's run across starts at the third
    // face's point at the corner, and the cut moves onto the corner). The
    // corner, and the parts, lie within the width that the whole slit
    // (slitLength long, or runA's length where that is longer) allows; the
    // first part's run across must end at the corner itself, the second's
    // where runA's must (at farCorner, when runA is itself a part). Answers
    // whether the first part was sewn.
    bool BridgeAtCorner(const std::vector<Node*>& runA, Node* after, const Node* c, double slitLength,
                        const Node* farCorner)
    {
        double length = 0.0;
        for (size_t k = 1; k < runA.size(); ++k)
            length += PointDistance(runA[k - 1]->P(), runA[k]->P());
        slitLength = std::max(slitLength, length);
        size_t segment = 0;
        double nearest = std::numeric_limits<double>::max();
        for (size_t k = 1; k < runA.size(); ++k) {
            const double d = SegmentDistance(c->P(), runA[k - 1]->P(), runA[k]->P());
            if (d < nearest) {
                nearest = d;
                segment = k;
            }
        }
        if (segment == 0 ||
            nearest > std::max(SLIT_END_TOLERANCES * m_Tolerance, SLIT_WIDTH_SHARE * slitLength))
            return false;
        // The cut, at an existing point where the corner falls next to one;
        // both parts must keep a segment.
        Node* end = runA[segment];
        const double s = ProjectionParameter(end->prev->P(), end->P(), c->P());
        const SplitAt at = ClassifySplit(s);
        if ((at == SplitAt::Start && segment == 1) || (at == SplitAt::End && segment + 1 == runA.size()))
            return false;
        Node* cut = at == SplitAt::Start ? runA[segment - 1] : at == SplitAt::End ? end : InsertNode(end, s, false);
        // first: runA up to the cut; second: from the cut on.
        std::vector<Node*> first(runA.begin(), runA.begin() + std::ptrdiff_t(segment));
        if (at != SplitAt::Start)
            first.push_back(cut);
        std::vector<Node*> second{cut};
        second.insert(second.end(), runA.begin() + std::ptrdiff_t(at == SplitAt::End ? segment + 1 : segment),
                      runA.end());
        if (!BridgeSlit(first, cut, slitLength, c))
            return false;
        // The cut is where the edges of the two faces across meet: the edges
        // of runA's face end there as well (a vertex of all three).
        cut->rec.point = c->P();
        BridgeSlit(second, after, slitLength, farCorner);
        return true;
    }

    // The run runA (from the end of a sewn segment to the start of the sewn
    // segment ending at `after`) and a run of the face across, sewn to each
    // other when they form a slit. The run across starts where runA starts
    // (at the twin of the segment before runA) and runs back over unsewn
    // segments to the next sewn one, or ends where runA ends (at the twin of
    // the segment after runA) and runs forward likewise; its far end must lie
    // within the tolerance of runA's far end (or be farCorner, where runA is
    // a part of a slit cut at that corner). So a slit also closes where a
    // third face meets the two at its end; where the run across ends at a
    // corner of the face across with a third face before it reaches runA's
    // far end, see BridgeAtCorner. slitLength: the length of the whole slit
    // that runA is a part of (0 for a whole slit).
    bool BridgeSlit(std::vector<Node*> runA, Node* after, double slitLength = 0.0, const Node* farCorner = nullptr)
    {
        Node* before = runA.front(); // ends a sewn segment
        const size_t most = m_Pool.size();
        // Two twins' ends lie within the tolerance of each other: the ends
        // of the two runs within twice that.
        const double reach = SLIT_END_TOLERANCES * m_Tolerance;
        std::vector<Node*> runB;
        if (before->twin && before->twin->loopIndex != before->loopIndex) {
            Node* c = before->twin->prev; // the point across runA's start
            // The point across is a corner where the face across meets a
            // third face, sewn to each other: the run across is the third
            // face's, from its own point at that corner.
            if (c->twin && SewnAcrossCorner(c, before))
                c = c->twin->prev;
            runB.push_back(c);
            while (!c->twin && runB.size() <= most) {
                c = c->prev;
                runB.push_back(c);
            }
            const bool reaches = c == after->twin || (farCorner ? c == farCorner
                                                                : PointDistance(c->P(), runA.back()->P()) <= reach);
            if (runB.size() >= 2 && !reaches && SewnAcrossCorner(c, before)) {
                if (BridgeAtCorner(runA, after, c, slitLength, farCorner))
                    return true;
                runA = RunBetween(runA.front(), runA.back()); // the cut may have stayed
            }
            if (runB.size() < 2 || !reaches)
                runB.clear();
        }
        if (runB.empty() && after->twin && after->twin->loopIndex != before->loopIndex) {
            Node* c = after->twin; // the point across runA's end
            runB.push_back(c);
            while (!c->next->twin && runB.size() <= most) {
                c = c->next;
                runB.push_back(c);
            }
            std::reverse(runB.begin(), runB.end());
            if (runB.size() < 2 ||
                (!(before->twin && c == before->twin->prev) && PointDistance(c->P(), before->P()) > reach))
                runB.clear();
        }
        // The faces are sewn at single points: runA's start or end is
        // matched to a point of the loop across (a trim corner of one face
        // matched to the other's loop, where the two faces' trim curves bow
        // apart by more than the tolerance between their corners). The run
        // across starts at that partner and runs towards runA's other end;
        // from runA's start, where it meets a corner of the face across
        // with a third face first, the slit is cut there.
        if (runB.empty() && MatchedAcross(before)) {
            bool sewnEnd = false;
            runB = WalkAcross(before->partner, false, runA, farCorner, sewnEnd);
            if (runB.size() >= 2 && sewnEnd && SewnAcrossCorner(runB.back(), before)) {
                if (BridgeAtCorner(runA, after, runB.back(), slitLength, farCorner))
                    return true;
                runA = RunBetween(runA.front(), runA.back());
            }
            if (sewnEnd)
                runB.clear();
        }
        if (runB.empty() && MatchedAcross(runA.back())) {
            bool sewnEnd = false;
            runB = WalkAcross(runA.back()->partner, true, runA, farCorner, sewnEnd);
            std::reverse(runB.begin(), runB.end());
            if (sewnEnd)
                runB.clear();
        }
        if (runB.size() < 2 || runB.size() > most)
            return false;
        std::vector<double> sharesA, sharesB;
        const double lengthA = ChainShares(runA, sharesA);
        const double lengthB = ChainShares(runB, sharesB);
        const double width = SLIT_WIDTH_SHARE * std::max(std::min(lengthA, lengthB), slitLength);
        if (!ChainWithin(runA, runB, width) || !ChainWithin(runB, runA, width))
            return false;
        AlignRuns(runA, sharesA, runB, sharesB);
        for (size_t k = 1; k < runA.size(); ++k) {
            if (k + 1 < runA.size())
                Match(runA[k], runB[k], false);
            runA[k]->twin = runB[k - 1];
            runB[k - 1]->twin = runA[k];
        }
        return true;
    }

    // Whether n is matched to a point of another loop.
    static bool MatchedAcross(const Node* n)
    {
        return n->Has(MSBO_MATCHED) && n->partner && !n->partner->removed && n->partner->loopIndex != n->loopIndex;
    }

    // The points of a loop from `from` on to `last`.
    std::vector<Node*> RunBetween(Node* from, const Node* last) const
    {
        std::vector<Node*> run{from};
        for (Node* n = from; n != last && run.size() <= m_Pool.size();) {
            n = n->next;
            run.push_back(n);
        }
        return run;
    }

    // The run of the loop across runA from `from` (the partner of runA's
    // start, walking back, or of its end, walking forward) over unsewn
    // segments to the point across runA's other end: its partner, or the
    // point within the slit ends' reach of it (farCorner itself, where
    // given). sewnEnd tells where the walk stopped before a sewn segment
    // instead; a walk much longer than runA stops as well.
    std::vector<Node*> WalkAcross(Node* from, bool forward, const std::vector<Node*>& runA, const Node* farCorner,
                                  bool& sewnEnd) const
    {
        const Node* target = forward ? runA.front() : runA.back();
        double most = 0.0;
        for (size_t k = 1; k < runA.size(); ++k)
            most += PointDistance(runA[k - 1]->P(), runA[k]->P());
        most = SLIT_WALK_LENGTHS * most + SLIT_END_TOLERANCES * m_Tolerance;
        auto reached = [&](const Node* c) {
            if (farCorner)
                return c == farCorner;
            return (target->Has(MSBO_MATCHED) && c == target->partner) ||
                   PointDistance(c->P(), target->P()) <= SLIT_END_TOLERANCES * m_Tolerance;
        };
        std::vector<Node*> run{from};
        double length = 0.0;
        sewnEnd = false;
        for (Node* c = from; !reached(c);) {
            if (forward ? c->next->twin : c->twin) {
                sewnEnd = true;
                return run;
            }
            Node* n = forward ? c->next : c->prev;
            length += PointDistance(c->P(), n->P());
            if (length > most || run.size() > m_Pool.size())
                return {};
            run.push_back(n);
            c = n;
        }
        return run;
    }

    // A run that BridgeSlit cannot sew whole, whose points between its ends
    // include points matched to other loops, is sewn piece by piece from
    // one such point to the next (the pieces of one face's side that lie
    // along different faces, or along one face whose trim curve bows away
    // from it between the matched points). Answers whether a piece was sewn.
    bool BridgePieces(Node* from, const Node* last, Node* after)
    {
        std::vector<Node*> piece{from};
        bool cut = false, sewn = false;
        Node* n = from;
        do {
            n = n->next;
            piece.push_back(n);
            if (n != last && MatchedAcross(n)) {
                sewn = BridgeSlit(piece, n->next) || sewn;
                piece.assign(1, n);
                cut = true;
            }
        } while (n != last && piece.size() <= m_Pool.size());
        return cut && (BridgeSlit(piece, after) || sewn);
    }

    // A run of segments that no other face pairs, shorter than the
    // tolerance in all, next to a paired segment, and not a side of the
    // face's own trim loop (where a loop's sampling leaves a step of its
    // own beside a corner of the neighbouring loops), is no edge of its
    // own: the paired neighbour takes it over, and the run's points leave
    // the loop. The run's ends lie within the tolerance of each other, so
    // the loop moves by less than that. So does a run a little longer than
    // the tolerance (SLIVER_MOST_TOLERANCES) whose one end is sewn to a
    // point of the face across that lies at its other end (within the
    // tolerance): across the run the other face has nothing of its own. A
    // rounds' match of a segment's start to the face across at the
    // tolerance's reach, whose end the gap closing then split the face
    // across's corner onto, left such a step of 0.0117 at 0.01.
    void CollapseSlivers()
    {
        for (const Loop& loop : m_Loops) {
            const std::vector<Node*> points = LoopPoints(loop);
            const size_t count = points.size();
            // A loop keeps at least three edge points.
            if (count < 4)
                continue;
            // Every run ends before a paired segment, which reaches back
            // over the run once its points leave.
            size_t left = count;
            ForEachUnpairedRun(points, [&](const std::vector<Node*>& run, double length, const Node*, const Node*) {
                if (!run.empty() && IsSliver(run, length) && left - run.size() >= 3 && IsSamplingStep(run)) {
                    for (Node* r : run)
                        Unlink(r);
                    left -= run.size();
                }
            });
        }
    }

    // Walks a loop's points from after its first paired segment round to
    // that segment, and calls f(run, length, before, end) at each paired
    // segment: run the unpaired segments since the paired one before
    // (empty where two paired segments follow each other), length the
    // run's length, before and end the paired segments around it. A loop
    // with no paired segment (a free loop) calls nothing.
    template <class F>
    static void ForEachUnpairedRun(const std::vector<Node*>& points, F f)
    {
        const size_t count = points.size();
        size_t start = 0;
        while (start < count && !points[start]->twin)
            ++start;
        if (start == count)
            return;
        const Node* before = points[start];
        std::vector<Node*> run;
        double length = 0.0;
        for (size_t k = 1; k <= count; ++k) {
            Node* n = points[(start + k) % count];
            if (!n->twin) {
                run.push_back(n);
                length += PointDistance(n->prev->P(), n->P());
                continue;
            }
            f(run, length, before, n);
            run.clear();
            length = 0.0;
            before = n;
        }
    }

    // Whether the unpaired run (length long) spans nothing of the faces
    // across (see CollapseSlivers).
    bool IsSliver(const std::vector<Node*>& run, double length) const
    {
        if (length < m_Tolerance)
            return true;
        if (length >= SLIVER_MOST_TOLERANCES * m_Tolerance)
            return false;
        const Node* start = run.front()->prev;
        const Node* end = run.back();
        return (start->partner && PointDistance(start->partner->P(), end->P()) <= m_Tolerance) ||
               (end->partner && PointDistance(end->partner->P(), start->P()) <= m_Tolerance);
    }

    // Whether the run is a step of the loop's sampling rather than a side
    // of the face's own trim loop (which runs from one trim corner to the
    // next, and stays an edge however short it is).
    static bool IsSamplingStep(const std::vector<Node*>& run)
    {
        return !(run.front()->prev->Has(MSBO_TRIM_CORNER) && run.back()->Has(MSBO_TRIM_CORNER));
    }

    // A twin that is not returned is dropped.
    void DropOneSidedTwins()
    {
        std::vector<Node*> lonely;
        for (Node& n : m_Pool) {
            if (n.twin && n.twin->twin != &n)
                lonely.push_back(&n);
        }
        for (Node* n : lonely)
            n->twin = nullptr;
    }

    // The edge points of a loop in cycle order from its first edge point.
    std::vector<Node*> LoopPoints(const Loop& loop) const
    {
        std::vector<Node*> points;
        if (!loop.firstEdge)
            return points;
        Node* n = loop.firstEdge;
        do {
            if (!n->removed)
                points.push_back(n);
            n = n->next;
        } while (n != loop.firstEdge);
        return points;
    }

    // True when a new edge starts at n: the neighbouring loop changes, or
    // the matched segments of the neighbour are not consecutive. A run of
    // unpaired segments bridged to the edge around it (see
    // BridgeShortGaps) continues that edge.
    bool StartsEdge(const Node* n) const
    {
        if (BridgedFrom(n))
            return false;
        const Node* p = n->prev;
        if (const Node* from = BridgedFrom(p))
            p = from;
        if (!n->twin || !p->twin)
            return (n->twin != nullptr) != (p->twin != nullptr);
        // A run that turns back on itself (along a seam of a closed surface
        // to its pole and back) is two uses of one edge, not one use: it is
        // cut where two neighbouring segments are each other's twins.
        if (n->twin == p || p->twin == n)
            return true;
        if (n->twin->loopIndex != p->twin->loopIndex)
            return true;
        return !Consecutive(p->twin, n->twin);
    }

    // Whether y ends the segment before or after x's in their loop, or the
    // first paired one across a bridged run.
    bool Consecutive(const Node* x, const Node* y) const
    {
        return y == x->prev || y == x->next || BridgedFrom(x->prev) == y || BridgedFrom(y->prev) == x;
    }

    // Each loop is turned to start with an edge; every run of segments is
    // one edge, shared with the twin run of the neighbouring face.
    void AssignEdges()
    {
        BridgeShortGaps();
        for (Loop& loop : m_Loops) {
            const std::vector<Node*> points = LoopPoints(loop);
            if (points.empty())
                continue;
            size_t start = 0;
            while (start < points.size() && !StartsEdge(points[start]))
                ++start;
            if (start == points.size())
                start = 0;
            SetLoopStart(loop, points[start]);
        }
        for (Loop& loop : m_Loops) {
            const std::vector<Node*> points = LoopPoints(loop);
            for (size_t k = 0; k < points.size();) {
                size_t end = k + 1;
                while (end < points.size() && !StartsEdge(points[end]))
                    ++end;
                if (points[k]->edge < 0) {
                    const int edge = m_EdgeCount++;
                    for (size_t m = k; m < end; ++m) {
                        points[m]->edge = edge;
                        if (points[m]->twin)
                            points[m]->twin->edge = edge;
                    }
                } else {
                    points[k]->turnsBack = k > 0 && points[k - 1]->edge == points[k]->edge;
                    // The edge came with the twins from the loop across; the
                    // bridged points of the run have no twin to bring it.
                    for (size_t m = k; m < end; ++m) {
                        if (points[m]->edge < 0)
                            points[m]->edge = points[k]->edge;
                    }
                }
                k = end;
            }
        }
        std::vector<const Node*>().swap(m_BridgedFrom); // needed no longer
    }

    // A run of unpaired segments shorter than the tolerance between two
    // segments paired with consecutive segments of one loop lies along the
    // segment across it (one face's loop has more points along the side
    // than the other's, and the extra points found no counterpart): it
    // belongs to the edge around it. As edges of their own, such pieces
    // alternated with pieces of the shared edge along a bend, each ending
    // at corners whose points lay farther apart than the piece is long,
    // and another system merged the corners into one.
    void BridgeShortGaps()
    {
        m_BridgedFrom.assign(m_Pool.size() + 1, nullptr); // serials count from 1
        for (const Loop& loop : m_Loops) {
            const std::vector<Node*> points = LoopPoints(loop);
            const size_t count = points.size();
            ForEachUnpairedRun(points, [&](const std::vector<Node*>& run, double length, const Node* before,
                                           const Node* n) {
                const Node* across = before->twin;
                if (!run.empty() && n != before && length < m_Tolerance && n->twin->loopIndex == across->loopIndex &&
                    (n->twin == across->prev || n->twin == across->next) && !OneStretch(n, before, count)) {
                    for (const Node* r : run)
                        m_BridgedFrom[size_t(r->serial)] = before;
                }
            });
        }
    }

    // Whether the segments from the one ending at `from` on to the one
    // ending at `to` are all paired with consecutive segments: then a run
    // from `to` back to `from` is the rest of the loop (a face narrower
    // than the tolerance, one side sewn along its neighbour), no gap in an
    // edge, and bridged it would make the whole loop one edge.
    static bool OneStretch(const Node* from, const Node* to, size_t most)
    {
        for (size_t k = 0; from != to && k < most; ++k) {
            const Node* next = from->next;
            if (!next->twin || (next->twin != from->twin->prev && next->twin != from->twin->next))
                return false;
            from = next;
        }
        return from == to;
    }

    // The paired node before the bridged run that n ends a segment of (null
    // where n is not bridged).
    const Node* BridgedFrom(const Node* n) const
    {
        const size_t k = size_t(n->serial);
        return k < m_BridgedFrom.size() ? m_BridgedFrom[k] : nullptr;
    }

    // The loop's cycle starts at `first`; its closing point moves along.
    static void SetLoopStart(Loop& loop, Node* first)
    {
        Node* last = first->prev;
        for (Node* n = first;; n = n->next) {
            n->Clear(MSBO_LOOP_LAST);
            if (n == last)
                break;
        }
        last->Set(MSBO_LOOP_LAST);
        loop.firstEdge = first;
        loop.head->next = first;
        loop.head->rec.param = last->rec.param;
        loop.head->rec.point = last->rec.point;
        loop.head->rec.flags = int16_t(MSBO_LOOP_FIRST | MSBO_SETTLED | (last->rec.flags & MSBO_TRIM_CORNER));
    }

    // Points inside an edge that are no trim corners and on a straight
    // piece of the parameter polyline are left out.
    void Thin()
    {
        for (const Loop& loop : m_Loops) {
            const std::vector<Node*> points = LoopPoints(loop);
            const Node* kept = loop.head;
            Node* farthest = nullptr; // of the points removed since kept
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                Node* n = points[k];
                const Node* next = points[k + 1];
                if (!n->Has(MSBO_TRIM_CORNER) && next->edge == n->edge && !next->turnsBack &&
                    IsStraight(*kept, *n, *next)) {
                    n->removed = true;
                    if (!farthest || SquaredDistance(n->P(), kept->P()) > SquaredDistance(farthest->P(), kept->P()))
                        farthest = n;
                    continue;
                }
                KeepWayRound(*kept, *n, farthest);
                kept = n;
                farthest = nullptr;
            }
            if (!points.empty())
                KeepWayRound(*kept, *points.back(), farthest);
        }
    }

    // A straight line in the parameters can run round in space and back to
    // where it started (a whole circle of a surface of revolution). Where
    // thinning left such a stretch with both ends at one point, the point
    // removed farthest from them stays, so that the edge is not taken for
    // a point (written as one, and counted as no gap).
    static void KeepWayRound(const Node& from, const Node& to, Node* farthest)
    {
        if (farthest && PointDistance(from.P(), to.P()) <= POINT_EDGE_TOL &&
            PointDistance(farthest->P(), from.P()) > POINT_EDGE_TOL)
            farthest->removed = false;
    }

    static bool IsStraight(const Node& a, const Node& b, const Node& c)
    {
        const CVektor u = b.rec.param - a.rec.param;
        const CVektor v = c.rec.param - b.rec.param;
        const double lu = std::hypot(u.x, u.y);
        const double lv = std::hypot(v.x, v.y);
        if (lu == 0.0 || lv == 0.0)
            return true;
        return u.x * v.x + u.y * v.y > 0.0 && std::fabs(u.x * v.y - u.y * v.x) <= STRAIGHT_SINE * lu * lv;
    }

    // ---- uses and curves ---------------------------------------------

    void MakeUses()
    {
        for (size_t l = 0; l < m_Loops.size(); ++l) {
            const std::vector<Node*> points = LoopPoints(m_Loops[l]);
            Node* before = m_Loops[l].head;
            for (Node* n : points) {
                if (m_Uses.empty() || m_Uses.back().loopIndex != int(l) || m_Uses.back().edge != n->edge ||
                    n->turnsBack) {
                    Use use;
                    use.loopIndex = int(l);
                    use.before = before;
                    use.edge = n->edge;
                    m_Uses.push_back(use);
                }
                m_Uses.back().nodes.push_back(n);
                n->use = int(m_Uses.size()) - 1;
                before = n;
            }
        }
    }

    // Of two uses of one edge, the one with fewer points (the later on a
    // tie) carries the mark.
    void MarkOrientation()
    {
        std::vector<int> open(size_t(m_EdgeCount), -1);
        for (size_t u = 0; u < m_Uses.size(); ++u) {
            int& first = open[size_t(m_Uses[u].edge)];
            if (first < 0) {
                first = int(u);
                continue;
            }
            Use& earlier = m_Uses[size_t(first)];
            Use& later = m_Uses[u];
            (earlier.nodes.size() < later.nodes.size() ? earlier : later).marked = true;
            first = -1;
        }
        for (const Use& use : m_Uses) {
            if (use.marked) {
                for (Node* n : use.nodes)
                    n->Set(MSBO_SECOND_USE);
            }
        }
    }

    // Whether the use's points all lie within POINT_EDGE_TOL of its start
    // (its edge becomes a point).
    static bool CollapsesToPoint(const Use& use)
    {
        return std::all_of(use.nodes.begin(), use.nodes.end(), [&use](const Node* n) {
            return PointDistance(n->P(), use.before->P()) <= POINT_EDGE_TOL;
        });
    }

    // The corners where the edges meet. Each face's loop has a point of its
    // own at a corner, and the faces around one corner have theirs up to the
    // tolerance apart: an edge curve ending at one face's point and the next
    // curve of the loop starting at another face's point would leave the
    // loop open. A corner is what the uses make one: the end of a use and
    // the start of the next in a loop, a loop's closing point and its last
    // point, the start of an edge's use and the end of the other use of the
    // edge (running the other way), and both ends of an edge that collapses
    // to a point; never the two ends of a use that lie apart. Each corner
    // gets one point, and every edge curve that ends there ends at it.
    void MakeCorners()
    {
        const size_t count = m_Pool.size() + 1; // serials count from 1
        CDisjointSets corners(count);
        // Per root: the loops that pass the corner (a loop's closing point
        // counts with its last point).
        std::vector<std::vector<int>> loopsAt(count);
        for (const Node& n : m_Pool) {
            if (!n.Has(MSBO_LOOP_FIRST))
                loopsAt[size_t(n.serial)].push_back(n.loopIndex);
        }
        // Per root: the uses with an end at the corner whose two ends lie
        // farther apart than the sewing closes a gap (a use's start is the
        // end of the one before it, or the loop's closing point). A closed
        // curve (a circle) ends where it starts, and a sliver of a use, its
        // ends within that reach, may close to a point.
        const double apart = std::max(POINT_EDGE_TOL, CORNER_APART_SHARE * m_Tolerance);
        // Per root of a corner joined from several: the box of its points
        // (a corner of one node is its point).
        std::unordered_map<size_t, CBox3D> boxAt;
        auto boxOf = [&boxAt](size_t root, const Node* single) {
            const auto it = boxAt.find(root);
            if (it != boxAt.end())
                return it->second;
            CBox3D box;
            box.Extend(single->P());
            return box;
        };
        std::vector<std::vector<int>> usesAt(count);
        for (size_t u = 0; u < m_Uses.size(); ++u) {
            const Use& use = m_Uses[u];
            if (PointDistance(use.before->P(), use.nodes.back()->P()) <= apart)
                continue;
            usesAt[size_t(use.before->serial)].push_back(int(u));
            usesAt[size_t(use.nodes.back()->serial)].push_back(int(u));
        }
        auto shareAny = [](const std::vector<int>& x, const std::vector<int>& y) {
            return std::any_of(x.begin(), x.end(),
                               [&y](int k) { return std::find(y.begin(), y.end(), k) != y.end(); });
        };
        auto merge = [&](const Node* a, const Node* b, CornerJoin join) {
            size_t ra = corners.Root(size_t(a->serial));
            size_t rb = corners.Root(size_t(b->serial));
            if (ra == rb)
                return;
            // A loop passes a corner once: two corners that one loop passes
            // each stay apart, or the face's loop would touch itself there
            // (across a face narrower than the tolerance its two sides are
            // sewn to the same faces).
            if (join == CornerJoin::Checked && shareAny(loopsAt[ra], loopsAt[rb]))
                return;
            // The two ends of a use that lie apart stay two corners:
            // one corner would close its edge on itself, and the use would
            // become a point or a loop of its own (a chain of joins, each
            // within the tolerance, reaches across an edge that the sewing
            // kept).
            if (join != CornerJoin::Always && join != CornerJoin::Collapse && shareAny(usesAt[ra], usesAt[rb]))
                return;
            // Uses that collapse, one after the other along a loop, would
            // join corners ever farther apart, up to a whole face: a use
            // collapses into a corner only while the corner stays within
            // the reach of a point (a use left so becomes a short curve).
            CBox3D united = boxOf(ra, a);
            united.Union(boxOf(rb, b));
            if (join == CornerJoin::Collapse && united.DiagonalLength() > std::max(POINT_EDGE_TOL, m_Tolerance))
                return;
            corners.Join(ra, rb);
            const size_t root = corners.Root(ra);
            const size_t other = root == ra ? rb : ra;
            boxAt[root] = united;
            boxAt.erase(other);
            for (auto* lists : {&loopsAt, &usesAt}) {
                std::vector<int>& into = (*lists)[root];
                std::vector<int>& from = (*lists)[other];
                into.insert(into.end(), from.begin(), from.end());
                std::vector<int>().swap(from);
            }
        };
        for (const Loop& loop : m_Loops) {
            const std::vector<Node*> points = LoopPoints(loop);
            if (!points.empty())
                merge(loop.head, points.back(), CornerJoin::Always);
        }
        // The ends of the two uses of each edge (paired as MarkOrientation
        // pairs them), nearest first; the uses of one face along a seam,
        // which its loop passes twice, are joined whatever.
        std::vector<std::pair<const Node*, const Node*>> ends;
        std::vector<int> firstUse(size_t(m_EdgeCount), -1);
        for (size_t u = 0; u < m_Uses.size(); ++u) {
            const Use& use = m_Uses[u];
            const bool useCollapses = CollapsesToPoint(use);
            if (useCollapses)
                merge(use.before, use.nodes.back(), CornerJoin::Collapse);
            int& first = firstUse[size_t(use.edge)];
            if (first < 0) {
                first = int(u);
                continue;
            }
            const Use& other = m_Uses[size_t(first)];
            if (other.loopIndex == use.loopIndex) {
                merge(use.before, other.nodes.back(), CornerJoin::Seam);
                merge(use.nodes.back(), other.before, CornerJoin::Seam);
            } else {
                ends.emplace_back(use.before, other.nodes.back());
                ends.emplace_back(use.nodes.back(), other.before);
                // Where one use of the edge collapses to a point on a face
                // about the tolerance in size, the edge is a point: the
                // other use's ends join as well (while the corner stays
                // within the tolerance). Left apart, one face ran the edge
                // from corner to corner and the other from a corner back to
                // it, and another system dropped the point from the second
                // face and left the edge open (across the tip of a part
                // narrower than the tolerance). On a larger face the other
                // use keeps its length: joined, it took a side from the
                // face across and tied solids that only touch into one.
                if (useCollapses != CollapsesToPoint(other)) {
                    const Use& shorter = useCollapses ? use : other;
                    const Use& longer = useCollapses ? other : use;
                    if (m_ModelExtent[size_t(shorter.nodes.front()->rec.face)] <= POINT_FACE_TOLERANCES * m_Tolerance)
                        merge(longer.before, longer.nodes.back(), CornerJoin::Collapse);
                }
            }
            first = -1;
        }
        std::stable_sort(ends.begin(), ends.end(), [](const auto& x, const auto& y) {
            return SquaredDistance(x.first->P(), x.second->P()) < SquaredDistance(y.first->P(), y.second->P());
        });
        for (const auto& [a, b] : ends)
            merge(a, b, CornerJoin::Checked);
        // The nodes of each corner, then its point.
        m_CornerOf.assign(count, -1);
        std::vector<std::vector<const Node*>> cornerNodes;
        std::unordered_map<size_t, int> cornerOfRoot;
        auto note = [&](const Node* n) {
            int& corner = m_CornerOf[size_t(n->serial)];
            if (corner >= 0)
                return;
            const auto [it, added] = cornerOfRoot.try_emplace(corners.Root(size_t(n->serial)), int(cornerNodes.size()));
            if (added)
                cornerNodes.emplace_back();
            corner = it->second;
            // A loop's closing point repeats its last point.
            if (!n->Has(MSBO_LOOP_FIRST))
                cornerNodes[size_t(corner)].push_back(n);
        };
        for (const Use& use : m_Uses) {
            note(use.before);
            note(use.nodes.back());
        }
        m_CornerPoints.clear();
        for (const std::vector<const Node*>& corner : cornerNodes)
            m_CornerPoints.push_back(CornerPoint(corner));
    }

    // A corner's point is the point of one of its faces, the one whose
    // farthest fellow is nearest (a mean of the points would be no face's
    // own point, and moves the corner of a face narrower than the tolerance
    // off that face).
    static CVertex CornerPoint(const std::vector<const Node*>& corner)
    {
        const Node* best = nullptr;
        double least = 0.0;
        for (const Node* a : corner) {
            double most = 0.0;
            for (const Node* b : corner)
                most = std::max(most, SquaredDistance(a->P(), b->P()));
            if (!best || most < least) {
                best = a;
                least = most;
            }
        }
        return best ? best->P() : CVertex(0, 0, 0);
    }

    // The corner of a node where uses meet (-1 for a node inside a use).
    int CornerOf(const Node* n) const
    {
        const size_t k = size_t(n->serial);
        return k < m_CornerOf.size() ? m_CornerOf[k] : -1;
    }

    // The point of the corner at a node where uses meet (the node's own
    // point elsewhere).
    const CVertex& CornerAt(const Node* n) const
    {
        const int corner = CornerOf(n);
        return corner >= 0 ? m_CornerPoints[size_t(corner)] : n->P();
    }

    std::unique_ptr<CVertexMatrix> MakeParameterCurves() const
    {
        auto rows = std::make_unique<CVertexMatrix>();
        for (const Use& use : m_Uses) {
            auto row = std::make_unique<CVertexArray>();
            row->Add(use.before->rec.param);
            for (const Node* n : use.nodes)
                row->Add(n->rec.param);
            rows->Add(row.get());
            row.release();
        }
        return rows;
    }

    std::unique_ptr<CGeo> MakeEdgeCurve(const Use& use, const CVertexArray& params) const
    {
        const CVertex& start = CornerAt(use.before);
        const CVertex& end = CornerAt(use.nodes.back());
        // A use shorter than the tolerance whose two ends are one corner (the
        // seam of a face, or points collapsed beside it, joined them) is a
        // point as well: a curve from the corner back to it would be a loop
        // of its own.
        const int corner = CornerOf(use.before);
        const bool oneCorner = corner >= 0 && corner == CornerOf(use.nodes.back());
        const bool closedShort = oneCorner && std::all_of(use.nodes.begin(), use.nodes.end(), [&](const Node* n) {
            return PointDistance(n->P(), use.before->P()) <= m_Tolerance;
        });
        if ((CollapsesToPoint(use) && oneCorner) || closedShort)
            return std::make_unique<CGeoVertex>(CVertex(start, end));
        const CSurface* face = Face(use.nodes.front()->rec.face);
        if (std::unique_ptr<CGeo> traced{face->GetTrimLoopCurveWithEnds(params, start, end, EDGE_CURVE_TOL)})
            return traced;
        // A surface that cannot trace its loops: a polyline on the surface
        // along the parameter polyline. Thinning kept only the points where
        // the parameter polyline bends, and a straight parameter line is no
        // straight line in space (a half circle of a surface of revolution
        // between two points of its axis plane): each piece is halved until
        // its chords follow the surface.
        CVertexArray points;
        points.Add(start);
        for (INT_PTR k = 1; k < params.GetSize(); ++k) {
            const bool last = k + 1 == params.GetSize();
            const CVertex from = points[points.GetSize() - 1]; // a copy: the array grows
            const CVertex to = last ? end : face->PointAt(params[k].x, params[k].y);
            AddSurfaceChords(*face, params[k - 1], params[k], from, to, 0, points);
        }
        return std::make_unique<CCseg>(points);
    }

    // Appends the chords along the face from parameter point a (model point
    // A, already in `points`) to b (model point B): the chord, or the two
    // halves when the surface strays from it by more than EDGE_CURVE_TOL at
    // a quarter or the middle of the way.
    static void AddSurfaceChords(const CSurface& face, const CVertex& a, const CVertex& b, const CVertex& A,
                                 const CVertex& B, int depth, CVertexArray& points)
    {
        const CVertex mid(a, b, 0.5);
        const CVertex M = face.PointAt(mid.x, mid.y);
        bool straight = depth >= EDGE_CHORD_MOST_HALVINGS;
        if (!straight) {
            straight = SegmentDistance(M, A, B) <= EDGE_CURVE_TOL;
            for (double s : {0.25, 0.75}) {
                const CVertex q(a, b, s);
                straight = straight && SegmentDistance(face.PointAt(q.x, q.y), A, B) <= EDGE_CURVE_TOL;
            }
        }
        if (straight || !std::isfinite(M.x + M.y + M.z)) {
            points.Add(B);
            return;
        }
        AddSurfaceChords(face, a, mid, A, M, depth + 1, points);
        AddSurfaceChords(face, mid, b, M, B, depth + 1, points);
    }

    std::unique_ptr<CGeoArray> MakeEdgeCurves() const
    {
        std::vector<std::unique_ptr<CGeo>> curves(static_cast<size_t>(m_EdgeCount));
        std::vector<int> uses(size_t(m_EdgeCount), 0);
        for (const Use& use : m_Uses) {
            ++uses[size_t(use.edge)];
            if (use.marked || curves[size_t(use.edge)])
                continue;
            CVertexArray params;
            params.Add(use.before->rec.param);
            for (const Node* n : use.nodes)
                params.Add(n->rec.param);
            curves[size_t(use.edge)] = MakeEdgeCurve(use, params);
        }
        auto array = std::make_unique<CGeoArray>();
        int shared = 0;
        for (size_t e = 0; e < curves.size(); ++e) {
            if (!curves[e]) // every edge has an unmarked use; kept safe all the same
                curves[e] = std::make_unique<CGeoVertex>(ORIGIN);
            curves[e]->SetColor(uses[e] >= 2 ? SharedEdgeColour(shared++) : FREE_EDGE_COLOUR);
            array->Add(curves[e].get());
            curves[e].release();
        }
        return array;
    }

    // ---- the node list -------------------------------------------------

    std::unique_ptr<CMSBOList> MakeList() const
    {
        auto list = std::make_unique<CMSBOList>();
        std::unordered_map<const Node*, CMSBOnode*> placed;
        for (const Loop& loop : m_Loops) {
            std::vector<Node*> points = LoopPoints(loop);
            points.insert(points.begin(), loop.head);
            for (Node* n : points) {
                CMSBOnode rec = n->rec;
                if (n != loop.head) {
                    rec.index.edgeUse = n->use;
                    rec.index.edge = n->edge;
                }
                POSITION pos = list->AddTail(rec);
                placed[n] = &list->GetAt(pos);
            }
        }
        auto find = [&placed](const Node* n) -> CMSBOnode* {
            const auto it = placed.find(n);
            return it == placed.end() ? nullptr : it->second;
        };
        CMSBOnode* previous = nullptr;
        for (const Node* n = m_SortHead; n; n = n->sortNext) {
            CMSBOnode* rec = find(n);
            if (!rec)
                continue;
            rec->sortPrev = previous;
            if (previous)
                previous->sortNext = rec;
            previous = rec;
            rec->partner = n->partner ? find(n->partner) : nullptr;
        }
        return list;
    }
};

} // namespace

BuildResult Build(CGeo& source, double tolerance, double chordPoints)
{
    BuildResult result;
    result.faces = std::make_unique<CObArray>();
    {
        std::unique_ptr<CGeoArray> found(source.CollectKindOf(RUNTIME_CLASS(CSurface)));
        if (found) {
            for (INT_PTR i = 0; i < found->GetSize(); ++i)
                result.faces->Add(found->GetAt(i));
            found->RemoveAll(); // the surfaces belong to the source
        }
    }
    if (result.faces->GetSize() > std::numeric_limits<int16_t>::max())
        AfxThrowInvalidArgException();
    Builder builder(*result.faces, tolerance, chordPoints);
    builder.Run(result);
    return result;
}

} // namespace msbo
