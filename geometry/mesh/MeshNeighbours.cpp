// Neighbour links from shared vertices, feature edges, and the T-junction
// repair of open edges.
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CellGrid.h"
#include "geometry/mesh/MeshTables.h"

#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <climits>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace mesh_detail;

// ---------------------------------------------------------------- neighbours

namespace {

// A triangle's edge that is shared by other triangles links to the highest
// triangle above it on that edge whose edge slot is still free. Where the
// edge's owner has a long bucket (a non-manifold "book" of many triangles
// on one edge), walking the bucket for every page is quadratic:
// such an edge gets the list of its pages once, highest first, with a
// cursor past the pages already linked (a link, once made, stays).
constexpr int kLongBucket = 64;

using Page = std::pair<int, int>; // triangle, its slot of the edge

struct SharedEdge {
    std::vector<Page> pages;
    size_t next = 0;
};

uint64_t EdgeKey(int a, int b)
{
    return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
}

// The neighbour links of triangle i (a present one), in the triangle.
int* LinksOf(const TripelSlots& slots, int i)
{
    return slots[i]->m_Neighbours;
}

bool IsLinked(const TripelSlots& slots, const Page& page)
{
    return LinksOf(slots, page.first)[page.second] >= 0;
}

// The triangles holding the edge a-b, highest first, from the bucket of v.
std::vector<Page> PagesOf(const TriangleTable& table, const Incidence& inc, int v, int a, int b)
{
    std::vector<Page> pages;
    inc.ScanAbove(v, -1, [&](int j) {
        const Corners d = table.CornersOf(size_t(j));
        if (HasCorner(d, a) && HasCorner(d, b) && (pages.empty() || pages.back().first != j)) {
            const int f = EdgeOf(d, a, b);
            if (f >= 0)
                pages.emplace_back(j, f);
        }
        return false;
    });
    return pages;
}

// ---------------------------------------------------------------- edge pairing

// The links of a freshly read mesh, made by pairing the triangles' edges
// instead of scanning each triangle's candidates: in a file whose facets are
// not in a spatial order, a triangle's neighbours lie anywhere in the
// memory, and the scan read them all (two and more times each), one cache
// miss after the other.
//
// It applies when no triangle is linked yet and every present triangle has
// three distinct corners that are not negative. Then the links that the
// scan makes are those of each edge alone: on an edge held by triangles
// t1 < t2 < ... < tk, t1 links to tk, t2 to t(k-1), and so on (each
// triangle in increasing index takes the highest free one above it), the
// middle one of an odd count staying open; every link is returned.
//
// The edges (triangle, slot) are bucketed by their lesser end in increasing
// triangle index; a bucket's entries, sorted by the greater end, give the
// edges' triangles side by side. The lesser ends are taken a range at a
// time, so that the entries take no more room than the scan's incidence
// table did.
class EdgePairing {
public:
    // The entries of one range take at most this many bytes per triangle
    // (a sweep of the triangles per range: the sweeps run on several
    // threads).
    static constexpr size_t kEntryBytesPerTriangle = 4;
    // How many entries ahead the triangles of a link are asked for.
    static constexpr size_t kLinkAhead = 32;

    EdgePairing(const TripelSlots& slots, int n) : m_slots(slots), m_n(n) {}

    // Whether the pairing applies (see above); sets the vertex range and,
    // in the same sweep, counts the entries per lesser end (one place up)
    // for all ranges. The count is sized for `vertices` ends first and
    // grows when a corner lies beyond.
    bool Applies(INT_PTR vertices)
    {
        // Edge numbers and bucket bounds are ints.
        if (m_n > INT_MAX / 3)
            return false;
        ScratchVector<int> start(size_t(std::clamp<INT_PTR>(vertices, 0, INT_MAX - 1)) + 1, 0,
                                 m_start.get_allocator());
        int top = 0;
        for (int i = 0; i < m_n; ++i) {
            const CTripel* t = Triangle(i);
            if (!t)
                continue;
            const int* c = t->m_VertexCorners;
            const int* l = t->m_Neighbours;
            if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] == c[1] || c[1] == c[2] || c[0] == c[2] || l[0] >= 0 ||
                l[1] >= 0 || l[2] >= 0)
                return false;
            top = std::max({top, c[0] + 1, c[1] + 1, c[2] + 1});
            if (size_t(top) >= start.size())
                start.resize(std::max(2 * start.size(), size_t(top) + 1), 0);
            ++start[size_t(std::min(c[1], c[2])) + 1];
            ++start[size_t(std::min(c[2], c[0])) + 1];
            ++start[size_t(std::min(c[0], c[1])) + 1];
        }
        start.resize(size_t(top) + 1);
        m_start.swap(start);
        m_top = top;
        // The bits that an entry takes: the greater end (below top) above
        // the 32 bits of the edge number.
        m_entryBits = 32;
        while (m_entryBits < 64 && (uint64_t(1) << (m_entryBits - 32)) < uint64_t(top))
            ++m_entryBits;
        return true;
    }

    void Link()
    {
        ScratchVector<int> start(m_start.get_allocator());
        start.swap(m_start);
        for (size_t v = 1; v < start.size(); ++v)
            start[v] += start[v - 1];
        const size_t budget = std::max<size_t>(1, kEntryBytesPerTriangle * size_t(m_n) / sizeof(uint64_t));
        // The ranges [bounds[r], bounds[r + 1]) of lesser ends whose entries
        // fit the budget (at least one end each); the arrays are sized once
        // for the largest.
        std::vector<int> bounds = {0};
        std::vector<int> longestBucket; // the most entries of one end, per range
        size_t mostEntries = 0;
        size_t mostEnds = 0;
        while (bounds.back() < m_top) {
            const int low = bounds.back();
            int high = low + 1;
            while (high < m_top && size_t(start[size_t(high) + 1] - start[size_t(low)]) <= budget)
                ++high;
            mostEntries = std::max(mostEntries, size_t(start[size_t(high)] - start[size_t(low)]));
            mostEnds = std::max(mostEnds, size_t(high - low));
            int longest = 0;
            for (int v = low; v < high; ++v)
                longest = std::max(longest, start[size_t(v) + 1] - start[size_t(v)]);
            longestBucket.push_back(longest);
            bounds.push_back(high);
        }
        ScratchVector<uint64_t> entries(mostEntries, start.get_allocator());
        ScratchVector<int> fill(mostEnds, start.get_allocator());
        for (size_t r = 0; r + 1 < bounds.size(); ++r) {
            const int low = bounds[r];
            const int high = bounds[r + 1];
            const size_t base = size_t(start[size_t(low)]);
            std::copy(start.begin() + low, start.begin() + high, fill.begin());
            // An entry: the greater end above the edge's number 3i + e. The
            // triangles are swept on several threads, each entry taking the
            // next place of its bucket: a bucket's entries then come in any
            // order, which its sort by value puts right (every entry is
            // distinct). A range with a long bucket (a fan's apex, a book's
            // spine, where the threads would all wait for the same place,
            // and whose sort is fastest on entries in order) is swept on
            // one thread, its buckets in increasing edge number.
            const auto put = [&](int place, int i, int e, int a, int b) {
                entries[size_t(place) - base] =
                    uint64_t(uint32_t(std::max(a, b))) << 32 | uint32_t(3 * uint32_t(i) + uint32_t(e));
            };
            if (longestBucket[r] <= kLongBucket) {
                ForSlices(size_t(m_n), [&](size_t, size_t from, size_t to) {
                    ForEachEdge(int(from), int(to), [&](int i, int e, int a, int b) {
                        const int lo = std::min(a, b);
                        if (lo < low || lo >= high)
                            return;
                        put(std::atomic_ref<int>(fill[size_t(lo - low)]).fetch_add(1, std::memory_order_relaxed), i, e,
                            a, b);
                    });
                });
            } else {
                ForEachEdge(0, m_n, [&](int i, int e, int a, int b) {
                    const int lo = std::min(a, b);
                    if (lo < low || lo >= high)
                        return;
                    put(fill[size_t(lo - low)]++, i, e, a, b);
                });
            }
            // The buckets on several threads: each writes the links of its
            // own edges only. A slice of the entries takes the buckets
            // that begin in it.
            const int* bucketStart = start.data() + low;
            const size_t count = size_t(start[size_t(high)]) - base;
            ForSlices(count, [&](size_t, size_t from, size_t to) {
                const int* first = std::lower_bound(bucketStart, bucketStart + (high - low), int(base + from));
                const int* last = std::lower_bound(first, bucketStart + (high - low), int(base + to));
                if (first == last)
                    return;
                const size_t begin = size_t(*first) - base;
                const size_t end = size_t(last == bucketStart + (high - low) ? start[size_t(high)] : *last) - base;
                PairBuckets(entries.data() + begin, end - begin, first, int(last - first), base + begin);
            });
        }
    }

private:
    CTripel* Triangle(int i) const { return m_slots[i]; }

    // f(i, e, a, b) for every edge e of every present triangle i, a and b
    // its ends, in increasing i and e.
    template <class F>
    void ForEachEdge(int from, int to, F f) const
    {
        for (int i = from; i < to; ++i) {
            const CTripel* t = Triangle(i);
            if (!t)
                continue;
            const int* c = t->m_VertexCorners;
            f(i, 0, c[1], c[2]);
            f(i, 1, c[2], c[0]);
            f(i, 2, c[0], c[1]);
        }
    }

    // Sorts [first, last) by insertion while that moves at most `moves`
    // entries; answers whether it got through. A long bucket is mostly
    // nearly sorted (the entries come in triangle order, and a fan's
    // triangles go round its apex), and then no sort is faster.
    static bool InsertionSortWithin(uint64_t* first, uint64_t* last, size_t moves)
    {
        for (uint64_t* p = first + 1; p < last; ++p) {
            const uint64_t x = *p;
            uint64_t* q = p;
            for (; q > first && q[-1] > x; --q) {
                if (moves-- == 0) {
                    *q = x; // the entries stay a permutation
                    return false;
                }
                *q = q[-1];
            }
            *q = x;
        }
        return true;
    }

    // A bucket holds a vertex's few edges: insertion sort. A long one (the
    // apex of a fan, the spine of a book) is sorted by insertion while that
    // moves few entries, else by radix in place: a comparison sort of the
    // 10^5 edges at a fan's apex took longer than pairing all other edges.
    // Every entry is distinct (its edge number is), so any sort by value
    // gives the same order.
    static void SortBucket(uint64_t* first, uint64_t* last, int highBit)
    {
        constexpr ptrdiff_t kShortBucket = 32;
        constexpr size_t kMovesPerEntry = 4;
        constexpr int kDigitBits = 8;
        if (last - first > kShortBucket) {
            if (!InsertionSortWithin(first, last, kMovesPerEntry * size_t(last - first)))
                SortByRadixInPlace<kDigitBits>(first, last, 0, highBit);
            return;
        }
        InsertionSortWithin(first, last, SIZE_MAX);
    }

    static uint32_t EdgeNumber(uint64_t entry) { return uint32_t(entry); }
    static uint32_t GreaterEnd(uint64_t entry) { return uint32_t(entry >> 32); }

    void Ask(uint64_t entry) const
    {
        const CTripel* t = Triangle(int(EdgeNumber(entry) / 3));
        __builtin_prefetch(&t->m_Neighbours[0], 1);
        __builtin_prefetch(&t->m_Neighbours[2], 1);
    }

    // The buckets of a range of lesser ends (bucket v is
    // [start[v], start[v + 1]) less base in the entries), each sorted, then
    // each run of one greater end in it, which is one edge with its
    // triangles in increasing index, linked from the outside in. The
    // triangles of the entries ahead are asked for (a bucket's triangles are
    // the same before and after its sort).
    void PairBuckets(uint64_t* entries, size_t count, const int* start, int buckets, size_t base) const
    {
        // (A dense array has no slots: Ask reads its records at once.)
        const bool slotsAhead = !m_slots.Dense();
        for (size_t k = 0; k < std::min(count, kLinkAhead) && slotsAhead; ++k)
            __builtin_prefetch(m_slots.SlotAddress(EdgeNumber(entries[k]) / 3));
        for (size_t k = 0; k < std::min(count, kLinkAhead / 2); ++k)
            Ask(entries[k]);
        for (int v = 0; v < buckets; ++v) {
            const size_t first = size_t(start[v]) - base;
            const size_t last = size_t(start[v + 1]) - base;
            SortBucket(entries + first, entries + last, m_entryBits);
            for (size_t a = first; a < last; ++a) {
                if (a + kLinkAhead < count && slotsAhead)
                    __builtin_prefetch(m_slots.SlotAddress(EdgeNumber(entries[a + kLinkAhead]) / 3));
                if (a + kLinkAhead / 2 < count)
                    Ask(entries[a + kLinkAhead / 2]);
            }
            size_t k = first;
            while (k < last) {
                size_t end = k + 1;
                while (end < last && GreaterEnd(entries[end]) == GreaterEnd(entries[k]))
                    ++end;
                for (size_t lo = k, hi = end - 1; lo < hi; ++lo, --hi) {
                    const uint32_t p = EdgeNumber(entries[lo]);
                    const uint32_t q = EdgeNumber(entries[hi]);
                    Triangle(int(p / 3))->m_Neighbours[p % 3] = int(q / 3);
                    Triangle(int(q / 3))->m_Neighbours[q % 3] = int(p / 3);
                }
                k = end;
            }
        }
    }

    const TripelSlots m_slots;
    int m_n;
    int m_top = 0;
    int m_entryBits = 64; // the entries' values lie below 2^m_entryBits
    ScratchVector<int> m_start; // the counts of Applies
};

} // namespace

void CTrirep::BuildNeighbours()
{
    BuildPairedNeighbours();
}

bool CTrirep::BuildPairedNeighbours()
{
    if (!m_pTriangles)
        return false;
    {
        EdgePairing pairing(m_pTriangles->Slots(), GetTriangleCount());
        if (pairing.Applies(m_pVertices ? m_pVertices->GetSize() : 0)) {
            pairing.Link();
            return true;
        }
    }
    // The corners are read, and the links made, in the triangles themselves
    // (a copy would only add to the peak memory of the cleaning).
    const TriangleTable table(*m_pTriangles);
    const Incidence inc(table, m_pVertices ? m_pVertices->GetSize() : 0);
    const TripelSlots slots = m_pTriangles->Slots();
    std::unordered_map<uint64_t, SharedEdge> shared;
    const int n = GetTriangleCount();
    for (int i = 0; i < n; ++i) {
        if (!table.Present(size_t(i)))
            continue;
        const Corners c = table.CornersOf(size_t(i));
        int* links = LinksOf(slots, i);
        for (int e = 0; e < 3; ++e) {
            if (links[e] >= 0)
                continue;
            const int a = c[size_t((e + 1) % 3)];
            const int b = c[size_t((e + 2) % 3)];
            // (A triangle with a corner that is no vertex, b, is linked
            // on no edge from b.)
            const int v = inc.Has(b) ? inc.Owner(a, b) : -1;
            if (inc.Size(v) > kLongBucket && a >= 0 && b >= 0) {
                // The owner is shared by many triangles: the edge's own
                // list, made once, skips the pages already linked for good.
                SharedEdge& edge = shared.try_emplace(EdgeKey(a, b)).first->second;
                if (edge.pages.empty())
                    edge.pages = PagesOf(table, inc, v, a, b);
                while (edge.next < edge.pages.size() && IsLinked(slots, edge.pages[edge.next]))
                    ++edge.next;
                if (edge.next < edge.pages.size() && edge.pages[edge.next].first > i) {
                    const auto [j, f] = edge.pages[edge.next];
                    links[e] = j;
                    LinksOf(slots, j)[f] = i;
                }
                continue;
            }
            // The triangles j > i holding a and b, walked in the bucket of
            // the edge's owner.
            inc.ScanAbove(v, i, [&](int j) {
                const Corners d = table.CornersOf(size_t(j));
                if (!HasCorner(d, a) || !HasCorner(d, b))
                    return false;
                const int f = EdgeOf(d, a, b);
                if (f < 0 || LinksOf(slots, j)[f] >= 0)
                    return false;
                links[e] = j;
                LinksOf(slots, j)[f] = i;
                return true;
            });
        }
    }
    // A link that the other triangle does not return is dropped.
    for (int i = 0; i < n; ++i) {
        if (!table.Present(size_t(i)))
            continue;
        int* links = LinksOf(slots, i);
        for (int k = 0; k < 3; ++k) {
            const int j = links[k];
            if (j < 0)
                continue;
            const int* back = j < n && table.Present(size_t(j)) ? LinksOf(slots, j) : nullptr;
            if (!back || (back[0] != i && back[1] != i && back[2] != i))
                links[k] = -1;
        }
    }
    return false;
}

void CTrirep::DropOneSidedNeighbours()
{
    const int n = GetTriangleCount();
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int& j : t->m_Neighbours) {
            if (j < 0)
                continue;
            const CTripel* u = j < n ? m_pTriangles->GetAt(j) : nullptr;
            if (!u || std::find(u->m_Neighbours, u->m_Neighbours + 3, i) == u->m_Neighbours + 3)
                j = -1;
        }
    }
}

namespace {

// Whether VectorAngle(a, b) exceeds the feature angle, deciding by the
// cosine where the angle is clearly away from it: the angle of VectorAngle
// is accurate to far better than kFeatureAngleMargin, so beyond that margin
// both tests agree, and near it (or for zero, tiny, huge or non-finite
// vectors) the angle itself decides.
constexpr double kFeatureAngleMargin = 1e-6;
constexpr double kFeatureLengthMin = 1e-100; // vector lengths the cosine test takes
constexpr double kFeatureLengthMax = 1e100;
// How many triangles ahead the feature-edge pass asks for the slots, the
// records and the normals of a triangle's neighbours.
constexpr int kFeatureSlotsAhead = 24;
constexpr int kFeatureRecordsAhead = 12;
constexpr int kFeatureNormalsAhead = 4;

bool IsPlainLength(double length)
{
    return length > kFeatureLengthMin && length < kFeatureLengthMax;
}

bool ExceedsFeatureAngle(const CVektor& a, const CVektor& b)
{
    static const double clearlyAbove = std::cos(MESH_FEATURE_ANGLE + kFeatureAngleMargin);
    static const double clearlyBelow = std::cos(MESH_FEATURE_ANGLE - kFeatureAngleMargin);
    const double la = VectorLength(a);
    const double lb = VectorLength(b);
    if (IsPlainLength(la) && IsPlainLength(lb)) {
        const double c = DotProduct(a, b) / (la * lb);
        if (c < clearlyAbove)
            return true;
        if (c > clearlyBelow)
            return false;
    }
    return VectorAngle(a, b) > MESH_FEATURE_ANGLE;
}

} // namespace

void CTrirep::MarkFeatureEdges()
{
    MarkFeatures(false);
}

void CTrirep::MarkFeatureEdgesOfPairedLinks()
{
    MarkFeatures(true);
}

void CTrirep::MarkFeatures(bool pairedLinks)
{
    if (!m_pTriangles)
        return;
    // The triangles are read and marked in place: in a large mesh they lie
    // in index order in memory, and neighbours mostly lie close together,
    // so that copies of their corners, links and marks (a third of the
    // triangles' size) would only add to the peak memory of the cleaning.
    const int n = GetTriangleCount();
    const TripelSlots slots = m_pTriangles->Slots();
    const auto triangle = [slots](int i) { return slots[i]; };
    const INT_PTR nn = m_pNormals ? m_pNormals->GetSize() : 0;
    const SNormal3f* normals = m_pNormals ? m_pNormals->GetData() : nullptr;
    // The side vector of a triangle at its edge e: the sum of the corner
    // normals at the edge's ends, or the facet normal without normals.
    auto side = [&](const CTripel& t, int e) {
        if (!normals)
            return t.GetNormal();
        CVektor s;
        for (int c : {(e + 1) % 3, (e + 2) % 3}) {
            const int k = t.m_NormalCorners[c];
            if (IndexIn(k, nn))
                s += normals[k].ToVektor();
        }
        return s;
    };
    // The neighbours of a triangle lie anywhere in the memory when the
    // facets are not in a spatial order: they are asked for ahead, in three
    // stages (their slots, their records, their normals).
    const auto askNormals = [&](const CTripel* t) {
        if (!normals)
            return;
        for (int k : t->m_NormalCorners)
            if (IndexIn(k, nn))
                AskFor(normals + k);
    };
    // (upOnly: only the neighbours of higher index.)
    const auto ask = [&](int i, int end, int stage, bool upOnly) {
        if (i >= end)
            return;
        const CTripel* t = triangle(i);
        if (!t)
            return;
        if (stage == 2)
            askNormals(t);
        for (int j : t->m_Neighbours) {
            if (!IndexIn(j, n) || (upOnly && j < i))
                continue;
            if (stage == 0) {
                // (A dense array has no slots: its records are the one stage.)
                if (!slots.Dense())
                    AskFor(slots.SlotAddress(size_t(j)));
            } else if (const CTripel* u = triangle(j)) {
                if (stage == 1) {
                    AskFor(&u->m_VertexCorners[0]);
                    AskFor(&u->m_EdgeMarks);
                } else {
                    askNormals(u);
                }
            }
        }
    };
    // visit(i, t) for the present triangles of [from, to), their
    // neighbours (those of higher index: upOnly) asked for ahead.
    const auto walkWith = [&](int from, int to, bool upOnly, auto visit) {
        for (int i = from; i < to; ++i) {
            ask(i + kFeatureSlotsAhead, to, 0, upOnly);
            ask(i + kFeatureRecordsAhead, to, 1, upOnly);
            ask(i + kFeatureNormalsAhead, to, 2, upOnly);
            if (CTripel* t = triangle(i))
                visit(i, t);
        }
    };
    const auto walk = [&](int from, int to, auto visit) { walkWith(from, to, false, visit); };
    // The edge of the neighbour u across edge e of triangle t (ends a and
    // b): -1 when u has no such edge.
    const auto across = [](const CTripel& t, int e, const CTripel& u) {
        const int a = t.m_VertexCorners[(e + 1) % 3];
        const int b = t.m_VertexCorners[(e + 2) % 3];
        return EdgeOf({u.m_VertexCorners[0], u.m_VertexCorners[1], u.m_VertexCorners[2]}, a, b);
    };
    // Where every link that finds the shared edge in its neighbour is
    // returned across that edge, and the edge is the triangle's own slot
    // (a mesh whose links BuildNeighbours made over distinct corners), the
    // marks that a triangle gets come from its own edges alone: each
    // triangle can mark itself, the triangles on several threads. The
    // pair's sides are tested in the order of the lower triangle first, as
    // the single pass tests them.
    // Links made by pairing edges are such, and more: every link is
    // returned. Then the pair's sides are tested once, by the lower
    // triangle, which marks both: the higher one's mark across a lower
    // neighbour is written by that neighbour alone, its other marks by
    // itself, and the check, a whole sweep over the triangles and their
    // neighbours, is left out. The three marks of a triangle share one word
    // (TriangleEdgeMarks), which threads of other slices may write at the
    // same time: each mark is set in it atomically (SetShared).
    if (pairedLinks) {
        ForSlices(size_t(n), [&](size_t, size_t from, size_t to) {
            walkWith(int(from), int(to), true, [&](int i, CTripel* t) {
                for (int e = 0; e < 3; ++e) {
                    const int j = t->m_Neighbours[e];
                    CTripel* u = IndexIn(j, n) ? triangle(j) : nullptr;
                    if (!u) {
                        t->m_EdgeMarks.SetShared(e, EDGE_CONSTRAINT);
                        continue;
                    }
                    if (j < i)
                        continue;
                    const int f = across(*t, e, *u);
                    if (f >= 0 && ExceedsFeatureAngle(side(*t, e), side(*u, f))) {
                        t->m_EdgeMarks.SetShared(e, EDGE_BORDER);
                        u->m_EdgeMarks.SetShared(f, EDGE_BORDER);
                    }
                }
            });
        });
        return;
    }
    std::vector<char> sliceOk(SliceCount(size_t(n)), 1);
    ForSlices(size_t(n), [&](size_t slice, size_t from, size_t to) {
        bool ok = true;
        walk(int(from), int(to), [&](int i, const CTripel* t) {
            const int* c = t->m_VertexCorners;
            for (int e = 0; e < 3 && ok; ++e) {
                const int j = t->m_Neighbours[e];
                const CTripel* u = IndexIn(j, n) ? triangle(j) : nullptr;
                if (!u)
                    continue;
                const int f = across(*t, e, *u);
                if (f >= 0 && (u->m_Neighbours[f] != i ||
                               EdgeOf({c[0], c[1], c[2]}, c[(e + 1) % 3], c[(e + 2) % 3]) != e))
                    ok = false;
            }
        });
        sliceOk[slice] = ok;
    });
    if (std::find(sliceOk.begin(), sliceOk.end(), 0) == sliceOk.end()) {
        ForSlices(size_t(n), [&](size_t, size_t from, size_t to) {
            walk(int(from), int(to), [&](int i, CTripel* t) {
                for (int e = 0; e < 3; ++e) {
                    const int j = t->m_Neighbours[e];
                    const CTripel* u = IndexIn(j, n) ? triangle(j) : nullptr;
                    if (!u) {
                        t->m_EdgeMarks[e] = EDGE_CONSTRAINT;
                        continue;
                    }
                    const int f = across(*t, e, *u);
                    if (f < 0)
                        continue;
                    if (i < j ? ExceedsFeatureAngle(side(*t, e), side(*u, f))
                              : ExceedsFeatureAngle(side(*u, f), side(*t, e)))
                        t->m_EdgeMarks[e] = EDGE_BORDER;
                }
            });
        });
        return;
    }
    walk(0, n, [&](int i, CTripel* t) {
        const int* c = t->m_VertexCorners;
        for (int e = 0; e < 3; ++e) {
            const int j = t->m_Neighbours[e];
            CTripel* u = IndexIn(j, n) ? triangle(j) : nullptr;
            if (!u) {
                t->m_EdgeMarks[e] = EDGE_CONSTRAINT;
                continue;
            }
            const int a = c[(e + 1) % 3];
            const int b = c[(e + 2) % 3];
            const int f = across(*t, e, *u);
            if (f < 0)
                continue;
            // An earlier neighbour linked back across this edge has tested
            // the same pair of sides already (the test is symmetric).
            if (j < i && u->m_Neighbours[f] == i && EdgeOf({c[0], c[1], c[2]}, a, b) == e)
                continue;
            if (ExceedsFeatureAngle(side(*t, e), side(*u, f))) {
                t->m_EdgeMarks[e] = EDGE_BORDER;
                u->m_EdgeMarks[f] = EDGE_BORDER;
            }
        }
    });
}

namespace {

// The open edges of a mesh in a grid of cells, each under the cells that its
// box, widened by the T-junction distance, covers: a vertex needs to be
// tested only against the edges of its own cell. Edges that would cover many
// cells are tested against every vertex.
class OpenEdgeGrid {
public:
    explicit OpenEdgeGrid(double cell) : m_grid(cell) {}

    void Add(int id, const CVertex& a, const CVertex& b)
    {
        const CVektor reach(MESH_TJUNCTION_DIST, MESH_TJUNCTION_DIST, MESH_TJUNCTION_DIST);
        m_grid.Add(id, CVertex(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)) - reach,
                   CVertex(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) + reach);
    }

    // The edges that may lie within reach of p, ascending, each once.
    void Candidates(const CVertex& p, std::vector<int>& out) const
    {
        out.clear();
        m_grid.Visit(p, p, [&](int id) { out.push_back(id); });
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    CCellGrid<int> m_grid;
};

} // namespace

void CTrirep::FixBoundaryVertices()
{
    if (!m_pTriangles || !m_pVertices)
        return;
    const int nv = int(m_pVertices->GetSize());
    // The open edges (triangle, edge) in triangle order; a split keeps the
    // list in that order because the new half goes to the end.
    std::vector<std::pair<int, int>> open;
    std::vector<char> boundary(size_t(nv), 0);
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int e = 0; e < 3; ++e) {
            if (t->m_Neighbours[e] >= 0)
                continue;
            open.emplace_back(i, e);
            for (int c : {(e + 1) % 3, (e + 2) % 3})
                if (IndexIn(t->m_VertexCorners[c], nv))
                    boundary[size_t(t->m_VertexCorners[c])] = 1;
        }
    }
    if (open.empty())
        return;
    const CVertex* pts = m_pVertices->GetData();
    // Cells about as wide as the mean open edge.
    double total = 0.0;
    for (const auto& [ti, e] : open) {
        const CTripel* t = m_pTriangles->GetAt(ti);
        const int s = t->m_VertexCorners[(e + 1) % 3];
        const int q = t->m_VertexCorners[(e + 2) % 3];
        if (IndexIn(s, nv) && IndexIn(q, nv) && std::isfinite(PointDistance(pts[s], pts[q])))
            total += PointDistance(pts[s], pts[q]);
    }
    OpenEdgeGrid grid(std::max(total / double(open.size()), 4 * MESH_TJUNCTION_DIST));
    auto addEdge = [&](size_t k) {
        const CTripel* t = m_pTriangles->GetAt(open[k].first);
        const int s = t->m_VertexCorners[(open[k].second + 1) % 3];
        const int q = t->m_VertexCorners[(open[k].second + 2) % 3];
        if (IndexIn(s, nv) && IndexIn(q, nv))
            grid.Add(int(k), pts[s], pts[q]);
    };
    for (size_t k = 0; k < open.size(); ++k)
        addEdge(k);
    std::vector<int> candidates;
    for (int v = 0; v < nv; ++v) {
        if (!boundary[size_t(v)])
            continue;
        const CVertex& p = pts[v];
        // The candidates in the order of the open edges, which is the order
        // of the triangles and of their edges.
        grid.Candidates(p, candidates);
        for (const int k : candidates) {
            const auto [ti, e] = open[size_t(k)];
            CTripel* t = m_pTriangles->GetAt(ti);
            if (t->m_Neighbours[e] >= 0 || HasVertex(*t, v))
                continue;
            const int s = t->m_VertexCorners[(e + 1) % 3];
            const int q = t->m_VertexCorners[(e + 2) % 3];
            if (!IndexIn(s, nv) || !IndexIn(q, nv))
                continue;
            const CVektor dir = pts[q] - pts[s];
            const double len2 = DotProduct(dir, dir);
            if (len2 <= 0.0)
                continue;
            const CVektor rel = p - pts[s];
            const double param = DotProduct(rel, dir) / len2;
            if (!(param > 0.0 && param < 1.0))
                continue;
            const double len = std::sqrt(len2);
            const double off = VectorLength(CrossProduct(rel, dir)) / len;
            if (off > MESH_TJUNCTION_DIST)
                continue;
            // A vertex beside the edge's end rather than along the edge (its
            // foot nearer an end than the vertex is to the edge, as the
            // corner of a neighbouring face across a corner of this one)
            // does not lie on it: splitting there would fold a sliver over
            // the edge's neighbour and leave the edge's true partner open.
            if (!(param * len > off && (1.0 - param) * len > off))
                continue;
            // Split t at v: t keeps corner e+2's side, the copy corner e+1's.
            const int e1 = (e + 1) % 3;
            const int e2 = (e + 2) % 3;
            const int ci = GetTriangleCount();
            std::unique_ptr<CTripel> copy = t->Clone();
            copy->SetStoredIndex(ci);
            t->m_VertexCorners[e1] = v;
            copy->m_VertexCorners[e2] = v;
            const int across = t->m_Neighbours[e2];
            t->m_Neighbours[e2] = ci;
            t->m_EdgeMarks[e2] = 0;
            copy->m_Neighbours[e1] = ti;
            copy->m_EdgeMarks[e1] = 0;
            if (IndexIn(across, ci)) {
                if (CTripel* u = m_pTriangles->GetAt(across))
                    std::replace(u->m_Neighbours, u->m_Neighbours + 3, ti, ci);
            }
            m_pTriangles->Add(std::move(copy));
            // t's edge e got shorter and may reach other cells; the copy's
            // open edges are e, and e + 2 when t's edge there was open.
            addEdge(size_t(k));
            for (int f = 0; f < 3; ++f) {
                if (f == e || (f == e2 && across < 0)) {
                    open.emplace_back(ci, f);
                    addEdge(open.size() - 1);
                }
            }
            break;
        }
    }
    BuildNeighbours();
}
