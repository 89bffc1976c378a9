// Point matching, chaining, scan lines and hatching: the free functions of
// PointMatching.h and the members of the point containers declared in
// CVertexArray.h under "point matching".
#include "geometry/algorithms/PointMatching.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/algorithms/CKantenNode.h"
#include "geometry/algorithms/CPointTree.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Relative margin on a squared distance within which the square roots of
// two squared distances may still round to the same distance.
constexpr double kSameDistanceRel = 8.0 * DBL_EPSILON;

// How many records ahead the walks over records in an order unrelated to
// their place in memory ask for them, so that they arrive in time.
constexpr size_t kPrefetchAhead = 16;

inline void Prefetch(const void* p)
{
    __builtin_prefetch(p);
}

int PointCount(const CVertexArray& a)
{
    return int(a.GetSize());
}

SortKey* BuildKeys(const CVertexArray& pts, int kind, const CVektor& unit)
{
    const int n = PointCount(pts);
    SortKey* keys = new SortKey[size_t(std::max(n, 1))];
    const CVertex one(1.0, 1.0, 1.0);
    for (int i = 0; i < n; ++i) {
        const CVertex& p = pts[i];
        double k = 0.0;
        switch (kind) {
        case 0: k = VectorLength(CVektor(p)); break;
        case 1: k = p.x; break;
        case 2: k = p.y; break;
        case 3: k = p.z; break;
        case 4: k = DotProduct(p, unit); break;
        case 5: k = PointDistance(p, one); break;
        default: break;
        }
        keys[i].key = k;
        keys[i].index = i;
    }
    // Equal keys keep the order of their points, so that every search that
    // walks the keys (and the searches that give the same answers) is
    // deterministic.
    std::sort(keys, keys + n, [](const SortKey& a, const SortKey& b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    return keys;
}

CVektor BoxSizeUnit(const CVertexArray& pts)
{
    CBox3D box;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i)
        box.Extend(pts[i]);
    if (pts.GetSize() == 0)
        return VEC_ZERO;
    return Normalize(box.GetSize());
}

// The merge shared by MatchNearestPairs and MatchNearestPoints.
//
// Walking the keys (distances from (1, 1, 1)), a record's candidate in a
// round is the nearest record after it in key order that is not merged,
// lies within tol (squared test) and closer than the record's radius; of
// equal distances the first in key order. Because the radius is tol or
// smaller, that candidate is the record's nearest such record within tol,
// taken when it is also closer than the radius. The nearest one is found
// with a k-d tree instead of the key walk (which grows quadratically when
// many points share a key). It stays the nearest in later rounds until it
// is merged, as merged records never return; a record without one never
// gets one, and later rounds skip it. The resolution step and its tie rule
// go by the point indices, as in the walk.
CUIntArray* MergeNearPoints(const CVertexArray& pts, double tol)
{
    const int n = PointCount(pts);
    auto out = std::make_unique<CUIntArray>();
    out->SetSize(n);
    if (n == 0)
        return out.release();
    const CPointTree tree(pts.GetData(), n);
    // One record per point, kept in the tree's order (neighbours in space
    // are neighbours in memory, as a record and its candidate are); the
    // walks in key order and in index order take the records' rank and
    // index from them.
    struct Record {
        double dist = DBL_MAX;     // of the pairing in this round
        double candDist = DBL_MAX; // of the candidate
        int state = 0;             // 0 free, 1 paired in this round, -1 merged
        int link = 0;              // a record
        int partners = 0;
        int cand = -1; // the nearest candidate (a record), -1 for none
        int rank = 0;  // in key order
        int index = 0; // of the point
    };
    std::vector<Record> recs(static_cast<size_t>(n));
    // The records in key order.
    std::vector<int> byKey(static_cast<size_t>(n));
    {
        const std::vector<int>& order = tree.GetOrder();
        std::vector<int> slotOf(static_cast<size_t>(n));
        for (int slot = 0; slot < n; ++slot) {
            slotOf[size_t(order[size_t(slot)])] = slot;
            recs[size_t(slot)].index = order[size_t(slot)];
            recs[size_t(slot)].link = slot;
        }
        std::unique_ptr<SortKey[]> keys(BuildKeys(pts, 5, VEC_ZERO));
        for (int r = 0; r < n; ++r) {
            const int slot = slotOf[size_t(keys[r].index)];
            byKey[size_t(r)] = slot;
            recs[size_t(slot)].rank = r;
        }
    }
    const double tol2 = tol * tol;

    auto findCandidate = [&](int rec) {
        const int rank = recs[size_t(rec)].rank;
        int best = -1;
        int bestRank = INT_MAX;
        double bestD = DBL_MAX;
        double bound2 = tol2;
        tree.Search(tree.GetPointAt(rec), bound2, [&](int o, double d2) {
            const Record& other = recs[size_t(o)];
            if (other.rank <= rank || other.state == -1 || d2 > tol2)
                return;
            const double d = std::sqrt(d2);
            if (!(d < tol))
                return;
            if (best < 0 || d < bestD || (d == bestD && other.rank < bestRank)) {
                best = o;
                bestRank = other.rank;
                bestD = d;
                // Points whose distance rounds to the same d may still come
                // first in key order: keep them in reach.
                bound2 = std::min(tol2, d2 * (1.0 + kSameDistanceRel));
            }
        });
        recs[size_t(rec)].cand = best;
        recs[size_t(rec)].candDist = bestD;
    };

    // The first round searches every record, in tree order.
    for (int rec = 0; rec < n; ++rec)
        findCandidate(rec);
    // Records in key order that are not merged and have a candidate.
    std::vector<int> active;
    for (const int rec : byKey)
        if (recs[size_t(rec)].cand >= 0)
            active.push_back(rec);
    // (point index, record) of the records paired in this round.
    std::vector<std::int64_t> byIndex;

    // Every round with a decision merges at least one record.
    for (int round = 0; round <= n; ++round) {
        byIndex.clear();
        size_t kept = 0;
        for (size_t a = 0; a < active.size(); ++a) {
            if (a + kPrefetchAhead < active.size())
                Prefetch(&recs[size_t(active[a + kPrefetchAhead])]);
            const int r = active[a];
            Record& rec = recs[size_t(r)];
            if (rec.state == -1)
                continue;
            if (rec.cand >= 0 && recs[size_t(rec.cand)].state == -1)
                findCandidate(r);
            if (rec.cand < 0)
                continue;
            active[kept++] = r;
            const double radius = rec.state == 0 ? tol : rec.dist;
            if (!(rec.candDist < radius))
                continue;
            Record& c = recs[size_t(rec.cand)];
            rec.state = c.state = 1;
            rec.dist = c.dist = rec.candDist;
            rec.link = rec.cand;
            c.link = r;
            ++rec.partners;
            ++c.partners;
            byIndex.push_back((std::int64_t(rec.index) << 32) | std::uint32_t(r));
            byIndex.push_back((std::int64_t(c.index) << 32) | std::uint32_t(rec.cand));
        }
        active.resize(kept);
        // Resolution in the order of the point indices; only records paired
        // in this round can be in state 1.
        std::sort(byIndex.begin(), byIndex.end());
        byIndex.erase(std::unique(byIndex.begin(), byIndex.end()), byIndex.end());
        bool decided = false;
        for (size_t e = 0; e < byIndex.size(); ++e) {
            const int j = int(byIndex[e] & 0xffffffff);
            if (e + kPrefetchAhead < byIndex.size()) {
                const Record& ahead = recs[size_t(byIndex[e + kPrefetchAhead] & 0xffffffff)];
                Prefetch(&ahead);
                Prefetch(&recs[size_t(ahead.link)]);
            }
            Record& rj = recs[size_t(j)];
            const int partner = rj.link;
            Record& rp = recs[size_t(partner)];
            if (rj.state != 1 || partner == j || rp.state == -1) {
                // The next round starts with every pairing undone; the
                // decisions after this one only ask whether a record is
                // in state 1 when they come to it, or merged.
                if (rj.state == 1)
                    rj.state = 0;
                continue;
            }
            const bool mergeJ = rj.partners < rp.partners || (rj.partners == rp.partners && rp.index < rj.index);
            if (mergeJ) {
                rj.state = -1;
            } else {
                rp.state = -1;
                rp.link = j;
                rj.state = 0;
            }
            decided = true;
        }
        if (!decided)
            break;
    }
    for (int r0 = 0; r0 < n; ++r0) {
        if (size_t(r0) + kPrefetchAhead < size_t(n))
            Prefetch(&recs[size_t(recs[size_t(r0) + kPrefetchAhead].link)]);
        int r = r0;
        for (int step = 0; step < n && recs[size_t(r)].state == -1; ++step)
            r = recs[size_t(r)].link;
        (*out)[recs[size_t(r0)].index] = UINT(recs[size_t(r)].index);
    }
    return out.release();
}

// The gap of the four end pairings in the order end-start, end-end,
// start-end, start-start; the first smallest wins.
int NearestEnds(const CVertexArray& a, const CVertexArray& b, double& gap2)
{
    const CVertex as = a[0];
    const CVertex ae = a[a.GetSize() - 1];
    const CVertex bs = b[0];
    const CVertex be = b[b.GetSize() - 1];
    const double g[4] = {SquaredDistance(ae, bs), SquaredDistance(ae, be), SquaredDistance(as, be),
                         SquaredDistance(as, bs)};
    int best = 0;
    for (int c = 1; c < 4; ++c)
        if (g[c] < g[best])
            best = c;
    gap2 = g[best];
    return best + 1;
}

// The other coordinate where the segment from (pa, po) to (qa, qo) (axis
// coordinate, other coordinate) reaches the axis value. Interpolated from
// the fraction along the segment, never from products of two coordinates,
// which overflow far from the origin; a segment parallel to the axis gives
// its coordinate exactly.
double ScanCrossing(double pa, double po, double qa, double qo, double value)
{
    const double t = (value - pa) / ((qa - value) + (value - pa));
    const double span = qo - po;
    if (std::isfinite(span))
        return po + t * span;
    return (1.0 - t) * po + t * qo;
}

void CollectScan(const CVertexArray& poly, double s, double value, int axis, std::vector<double>& list)
{
    list.clear();
    const int n = PointCount(poly);
    auto a = [axis](const CVertex& v) { return axis == 0 ? v.x : v.y; };
    auto o = [axis](const CVertex& v) { return axis == 0 ? v.y : v.x; };
    for (int i = 0; i + 1 < n; ++i) {
        const CVertex& p = poly[i];
        const CVertex& q = poly[i + 1];
        if ((s < a(p)) == (s < a(q)))
            continue;
        list.push_back(ScanCrossing(a(p), o(p), a(q), o(q), value));
    }
    std::sort(list.begin(), list.end());
}

// How far a scan line is shifted off a vertex.
constexpr double SCAN_SHIFT = 1e-10;

// s moved by SCAN_SHIFT in the direction of step (+1 or -1); where that is
// below the resolution of s, to the next representable value instead, so
// that a shifted scan line never stays on a vertex.
double ShiftScanValue(double s, double step)
{
    const double moved = s + step * SCAN_SHIFT;
    if (moved != s)
        return moved;
    return std::nextafter(s, step * HUGE_VAL);
}

bool HasCoordinate(const CVertexArray& poly, int axis, double s)
{
    for (INT_PTR i = 0; i < poly.GetSize(); ++i)
        if ((axis == 0 ? poly[i].x : poly[i].y) == s)
            return true;
    return false;
}

// Intersection of two sets of intervals given as sorted bound pairs.
std::vector<double> IntersectIntervals(const std::vector<double>& u, const std::vector<double>& v)
{
    std::vector<double> out;
    size_t i = 0;
    size_t j = 0;
    while (i + 1 < u.size() && j + 1 < v.size()) {
        const double lo = std::max(u[i], v[j]);
        const double hi = std::min(u[i + 1], v[j + 1]);
        if (lo < hi) {
            out.push_back(lo);
            out.push_back(hi);
        }
        const bool advanceU = u[i + 1] <= hi;
        const bool advanceV = v[j + 1] <= hi;
        if (advanceU)
            i += 2;
        if (advanceV)
            j += 2;
        if (!advanceU && !advanceV)
            break; // cannot happen with ordered pairs; never loop for ever
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Sort keys and nearest points

SortKey* MakeSortKeys(const CVertexArray& pts, int kind)
{
    return BuildKeys(pts, kind, kind == 4 ? BoxSizeUnit(pts) : VEC_ZERO);
}

SortKey* CVertexArray::MakeSortKeys(int kind) const
{
    return BuildKeys(*this, kind, VEC_XYZ);
}

int CVertexArray::FindNearest(const CVertex& p) const
{
    int best = -1;
    double bestD = DBL_MAX;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const double d = SquaredDistance(GetAt(i), p);
        if (best < 0 || d < bestD) {
            best = int(i);
            bestD = d;
        }
    }
    return best;
}

int CVertexArray::FindWithin(const CVertex& p, double tol) const
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (SquaredDistance(GetAt(i), p) < tol * tol)
            return int(i);
    return -1;
}

int CVertexArray::AddUnique(const CVertex& p, double tol)
{
    const int i = FindNearest(p);
    if (i >= 0 && SquaredDistance(GetAt(i), p) <= tol * tol)
        return i;
    return int(Add(p));
}

CVertexArray* CVertexArray::PointsInBox(const CBox3D& box) const
{
    auto out = std::make_unique<CVertexArray>();
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (box.Contains(GetAt(i)))
            out->Add(GetAt(i));
    out->FreeExtra();
    return out.release();
}

// The nearest point of other by squared distance. Of equal ones, the one
// that the walk over the sort keys (kind 4) meets first: the walk starts at
// the key nearest to the query's key and goes down, then up from the key
// after it. A k-d tree finds the nearest points; the walk order only breaks
// ties, so every caller sees the answers of the walk, without its cost
// where points spread through a volume.
CUIntArray* CVertexArray::FindNearestIn(const CVertexArray& other) const
{
    auto out = std::make_unique<CUIntArray>();
    const int m = PointCount(other);
    if (m == 0)
        return out.release();
    const int n = PointCount(*this);
    out->SetSize(n);
    const CVektor u = BoxSizeUnit(other);
    std::unique_ptr<SortKey[]> keys(BuildKeys(other, 4, u));
    std::vector<int> rank(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k)
        rank[size_t(keys[k].index)] = k;
    const CPointTree tree(other.GetData(), m);
    const std::vector<int>& order = tree.GetOrder();
    std::vector<int> rankAt(static_cast<size_t>(m)); // by tree slot
    for (int slot = 0; slot < m; ++slot)
        rankAt[size_t(slot)] = rank[size_t(order[size_t(slot)])];
    // The queries in the order of a tree over them: neighbouring queries
    // visit the same nodes.
    const CPointTree queries(GetData(), n);
    for (int qs = 0; qs < n; ++qs) {
        const int s = queries.GetOrder()[size_t(qs)];
        const CVertex& q = queries.GetPointAt(qs);
        // The walk's order: keys at or below its start downwards, then the
        // keys above it upwards. Needed only to break a tie.
        int start = -1;
        auto walkPosition = [&](int slot) {
            if (start < 0)
                start = FindNearestKey(keys.get(), m, DotProduct(q, u));
            const int r = rankAt[size_t(slot)];
            return r <= start ? start - r : r;
        };
        int result = -1;
        int resultPos = INT_MAX; // known once a tie was seen
        double best2 = HUGE_VAL;
        tree.Search(q, best2, [&](int slot, double d2) {
            if (result < 0 || d2 < best2) {
                best2 = d2;
                result = slot;
                resultPos = INT_MAX;
                return;
            }
            if (resultPos == INT_MAX)
                resultPos = walkPosition(result);
            const int pos = walkPosition(slot);
            if (pos < resultPos) {
                result = slot;
                resultPos = pos;
            }
        });
        (*out)[s] = UINT(result < 0 ? 0 : order[size_t(result)]);
    }
    return out.release();
}

CUIntArray* CVertexArray::MatchNearestPairs(double tol) const
{
    return MergeNearPoints(*this, tol);
}

CUIntArray* CVertexArray::MatchNearestPoints(double tol) const
{
    return MergeNearPoints(*this, tol);
}

// ---------------------------------------------------------------------------
// Chaining

CVertexMatrix* ChainSegments(const CVertexArray& pts, double tol)
{
    std::unique_ptr<CUIntArray> rep(pts.MatchNearestPairs(tol));
    const int n = PointCount(pts);
    // The chains as linked point indices: each chain knows its first and
    // last point, each point the one after it.
    struct Chain {
        int first;
        int last;
        int count;
    };
    std::vector<Chain> chains;
    std::vector<int> next(size_t(n), -1);
    // The chain whose first (last) point each point is, or -1. Every point
    // belongs to one segment, so at most one chain starts (ends) at it, and
    // the first matching chain in creation order is that one.
    std::vector<int> chainStartingAt(static_cast<size_t>(n), -1);
    std::vector<int> chainEndingAt(size_t(n), -1);
    for (int a = 0; a + 1 < n; a += 2) {
        const int b = a + 1;
        const int ra = int((*rep)[a]);
        const int rb = int((*rep)[b]);
        if (ra != a && chainEndingAt[size_t(ra)] >= 0) {
            const int c = chainEndingAt[size_t(ra)];
            Chain& chain = chains[size_t(c)];
            next[size_t(chain.last)] = b;
            chain.last = b;
            ++chain.count;
            chainEndingAt[size_t(ra)] = -1;
            chainEndingAt[size_t(b)] = c;
        } else if (rb != b && chainStartingAt[size_t(rb)] >= 0) {
            const int c = chainStartingAt[size_t(rb)];
            Chain& chain = chains[size_t(c)];
            next[size_t(a)] = chain.first;
            chain.first = a;
            ++chain.count;
            chainStartingAt[size_t(rb)] = -1;
            chainStartingAt[size_t(a)] = c;
        } else {
            const int c = int(chains.size());
            chains.push_back({a, b, 2});
            next[size_t(a)] = b;
            chainStartingAt[size_t(a)] = c;
            chainEndingAt[size_t(b)] = c;
        }
    }
    auto rows = std::make_unique<CVertexMatrix>();
    rows->SetSize(INT_PTR(chains.size()));
    for (size_t c = 0; c < chains.size(); ++c) {
        auto row = std::make_unique<CVertexArray>();
        row->SetSize(chains[c].count);
        int i = chains[c].first;
        for (INT_PTR k = 0; k < chains[c].count; ++k, i = next[size_t(i)])
            (*row)[k] = pts[i];
        rows->SetAt(INT_PTR(c), row.release());
    }
    return rows.release();
}

CVertexArray* CVertexArray::Join(const CVertexArray& other, double tol) const
{
    const CVertexArray& a = *this;
    const CVertexArray& b = other;
    double gap2 = 0.0;
    const int c = NearestEnds(a, b, gap2);
    if (tol < std::sqrt(gap2))
        return nullptr;
    const INT_PTR n = a.GetSize();
    const INT_PTR m = b.GetSize();
    auto out = std::make_unique<CVertexArray>();
    out->SetSize(0, n + m);
    switch (c) {
    case 1: // end(a)-start(b)
        for (INT_PTR i = 0; i < n - 1; ++i)
            out->Add(a[i]);
        for (INT_PTR i = 0; i < m; ++i)
            out->Add(b[i]);
        break;
    case 2: // end(a)-end(b)
        for (INT_PTR i = 0; i < n - 1; ++i)
            out->Add(a[i]);
        for (INT_PTR i = m - 1; i >= 0; --i)
            out->Add(b[i]);
        break;
    case 3: // start(a)-end(b)
        for (INT_PTR i = 0; i < m; ++i)
            out->Add(b[i]);
        for (INT_PTR i = 1; i < n; ++i)
            out->Add(a[i]);
        break;
    default: // start(a)-start(b)
        for (INT_PTR i = n - 1; i >= 1; --i)
            out->Add(a[i]);
        for (INT_PTR i = 0; i < m; ++i)
            out->Add(b[i]);
        break;
    }
    return out.release();
}

void JoinPolylines(CObArray& polylines, double tol)
{
    auto row = [&](INT_PTR i) -> CVertexArray& {
        auto* r = dynamic_cast<CVertexArray*>(polylines.GetAt(i));
        if (r == nullptr)
            AfxThrowInvalidArgException();
        return *r;
    };
    while (polylines.GetSize() > 1) {
        double best = DBL_MAX;
        INT_PTR bk = -1;
        INT_PTR bl = -1;
        for (INT_PTR k = 0; k < polylines.GetSize() && best > 0.0; ++k) {
            for (INT_PTR l = k + 1; l < polylines.GetSize() && best > 0.0; ++l) {
                double g2 = 0.0;
                NearestEnds(row(k), row(l), g2);
                if (g2 < best) {
                    best = g2;
                    bk = k;
                    bl = l;
                }
            }
        }
        if (bk < 0 || best > tol * tol)
            break;
        std::unique_ptr<CVertexArray> joined(row(bk).Join(row(bl), tol));
        if (joined == nullptr)
            break;
        CVertexArray* first = &row(bk);
        CVertexArray* second = &row(bl);
        polylines.RemoveAt(bl);
        polylines.RemoveAt(bk);
        delete second;
        delete first;
        polylines.Add(joined.get()); // room is left by the two removed
        joined.release();
    }
    polylines.FreeExtra();
}

void ReverseArrayOrder(CObArray& array)
{
    const INT_PTR n = array.GetSize();
    for (INT_PTR i = 0; i < n / 2; ++i) {
        CObject* t = array.GetAt(i);
        array.SetAt(i, array.GetAt(n - 1 - i));
        array.SetAt(n - 1 - i, t);
    }
}

// ---------------------------------------------------------------------------
// Scan lines

int CVertexArray::ScanLineCrossings(double value, int axis, std::vector<double>& out) const
{
    const CVertexArray& polygon = *this;
    out.clear();
    const int n = PointCount(polygon);
    double s = value;
    bool shifted = false;
    // Every step passes at least one vertex value, so n + 1 steps suffice.
    for (int guard = 0; guard <= n && HasCoordinate(polygon, axis, s); ++guard) {
        s = ShiftScanValue(s, 1.0);
        shifted = true;
    }
    std::vector<double> up;
    CollectScan(polygon, s, value, axis, up);
    if (!shifted) {
        out = std::move(up);
        return int(out.size());
    }
    double s2 = ShiftScanValue(value, -1.0);
    for (int guard = 0; guard <= n && HasCoordinate(polygon, axis, s2); ++guard)
        s2 = ShiftScanValue(s2, -1.0);
    std::vector<double> down;
    CollectScan(polygon, s2, value, axis, down);
    if (up.empty() || down.empty())
        return 0;
    out = IntersectIntervals(up, down);
    return int(out.size());
}

int CVertexMatrix::ScanLineCrossings(double value, int axis, std::vector<double>& out) const
{
    const CVertexMatrix& polygon = *this;
    const CVertexArray* outer = polygon.GetAt(0);
    out.clear();
    if (outer == nullptr)
        return 0;
    outer->ScanLineCrossings(value, axis, out);
    std::vector<double> hole;
    for (INT_PTR r = 1; r < polygon.GetSize() && !out.empty(); ++r) {
        const CVertexArray* row = polygon.GetAt(r);
        if (row == nullptr || row->ScanLineCrossings(value, axis, hole) == 0)
            continue;
        // The complement of the hole within the present range.
        std::vector<double> outside;
        outside.push_back(std::min(hole.front(), out.front()));
        for (double h : hole)
            outside.push_back(h);
        outside.push_back(std::max(hole.back(), out.back()));
        out = IntersectIntervals(out, outside);
    }
    return int(out.size());
}

// ---------------------------------------------------------------------------
// Hatching

CKantenNode* CVertexArray::BuildEdgeTree() const
{
    return new CKantenNode(GetData(), PointCount(*this));
}

CKantenNode* CGeo::BuildEdgeTree() const
{
    std::unique_ptr<CVertexArray> polyline(ToPolyline(2, 0.1, 1000.0));
    if (!polyline)
        return new CKantenNode(nullptr, 0);
    return polyline->BuildEdgeTree();
}

// More hatch lines than this are not drawn (a spacing far too small for the
// polygon): the result would not fit in memory.
constexpr double kMaxHatchLines = 1e7;

CVertexArray* CVertexArray::Hatch(const CVertex& ref, double angle, double spacing) const
{
    const CVertexArray& polygon = *this;
    auto out = std::make_unique<CVertexArray>();
    if (!(spacing > 0.0) || !std::isfinite(spacing) || polygon.GetSize() < 2)
        return out.release();
    const CVektor d = VEC_X.Rotate(VEC_Z, angle);
    const CVektor nrm(-d.y, d.x, 0.0);
    CBox3D box;
    for (INT_PTR i = 0; i < polygon.GetSize(); ++i)
        box.Extend(polygon[i]);
    const CVertex corners[4] = {CVertex(box.xmin, box.ymin, box.zmax), CVertex(box.xmax, box.ymin, box.zmax),
                                CVertex(box.xmin, box.ymax, box.zmax), CVertex(box.xmax, box.ymax, box.zmax)};
    double hmin = DBL_MAX, hmax = -DBL_MAX, lmin = DBL_MAX, lmax = -DBL_MAX;
    for (const CVertex& c : corners) {
        const double h = DotProduct(nrm, c - ref);
        const double l = DotProduct(d, c - ref);
        hmin = std::min(hmin, h);
        hmax = std::max(hmax, h);
        lmin = std::min(lmin, l);
        lmax = std::max(lmax, l);
    }
    const double k0 = std::ceil(hmin / spacing);
    const double k1 = std::ceil(hmax / spacing) - 1.0;
    // A spacing so small that the lines could not be stored is refused.
    if (!(k1 - k0 < kMaxHatchLines))
        return out.release();
    // The lines are counted in integers: far from the reference point the
    // line numbers are so large that adding 1 to them changes nothing.
    const long long lineCount = k1 >= k0 ? (long long)(k1 - k0) + 1 : 0;
    const std::unique_ptr<CKantenNode> tree(polygon.BuildEdgeTree());
    std::vector<double> ts;
    for (long long i = 0; i < lineCount; ++i) {
        const double k = k0 + double(i);
        const CVektor offset = nrm * (k * spacing);
        const CVertex a = ref + d * (lmin - 1.0) + offset;
        const CVertex b = ref + d * (lmax + 1.0) + offset;
        // The line starts and ends outside: its crossings pair up into the
        // pieces inside.
        tree->CollectCrossings(a, b, ts);
        for (size_t j = 0; j + 1 < ts.size(); j += 2) {
            if (!(ts[j] < ts[j + 1]))
                continue;
            out->Add(a + (b - a) * ts[j]);
            out->Add(a + (b - a) * ts[j + 1]);
        }
    }
    out->FreeExtra();
    return out.release();
}

// ---------------------------------------------------------------------------
// Ordering objects

void SortByDistance(CObArray& objects, const CGeo& ref)
{
    struct Entry {
        CObject* object;
        bool hits;
        double key;
    };
    std::vector<Entry> entries;
    for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
        CObject* ob = objects.GetAt(i);
        const CGeo* g = dynamic_cast<const CGeo*>(ob);
        if (g == nullptr) {
            entries.push_back({ob, false, DBL_MAX});
            continue;
        }
        entries.push_back({ob, g->Intersects(ref) != 0, ref.SignedDistance(g->GetCentroid())});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.hits != b.hits)
            return a.hits;
        return a.key < b.key;
    });
    for (size_t i = 0; i < entries.size(); ++i)
        objects.SetAt(INT_PTR(i), entries[i].object);
}
