// The searches of point matching as they walk the sorted keys outwards,
// kept as the reference that the tree searches must agree with (the unit
// tests and the benchmarks compare them on random sets). Slow where points
// spread through a volume or share keys; written for clarity, not speed.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/algorithms/PointMatching.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace reference {

// For every point of queries the index of the nearest point of other:
// walk the keys of kind 4 down from the key nearest to the query's, then up
// from the next one, while the key gap does not exceed the best distance;
// a strictly smaller squared distance wins.
inline std::vector<int> FindNearestIn(const CVertexArray& queries, const CVertexArray& other)
{
    std::vector<int> out;
    const int m = int(other.GetSize());
    if (m == 0)
        return out;
    const CVektor u = other.GetSize() ? Normalize(CBox3D(other).GetSize()) : VEC_ZERO;
    std::unique_ptr<SortKey[]> keys(MakeSortKeys(other, 4));
    for (INT_PTR s = 0; s < queries.GetSize(); ++s) {
        const CVertex& q = queries[s];
        const double b = DotProduct(q, u);
        const int i = FindNearestKey(keys.get(), m, b);
        double best = DBL_MAX;
        double best2 = HUGE_VAL;
        int result = 0;
        auto test = [&](int k) {
            const double d2 = SquaredDistance(other[keys[k].index], q);
            if (d2 < best2) {
                best2 = d2;
                best = std::sqrt(d2);
                result = keys[k].index;
            }
        };
        for (int k = i; k >= 0 && best >= b - keys[k].key; --k)
            test(k);
        for (int k = i + 1; k < m && best >= keys[k].key - b; ++k)
            test(k);
        out.push_back(result);
    }
    return out;
}

// The merge of near points by rounds over the keys of kind 5, each record
// scanning the records after it while their key gap is below its radius.
inline std::vector<int> MatchNearestPairs(const CVertexArray& pts, double tol)
{
    const int n = int(pts.GetSize());
    std::vector<int> out(size_t(n), 0);
    if (n == 0)
        return out;
    std::unique_ptr<SortKey[]> keys(MakeSortKeys(pts, 5));
    std::vector<double> dist(size_t(n), DBL_MAX);
    std::vector<int> state(size_t(n), 0);
    std::vector<int> links(static_cast<size_t>(n));
    std::vector<int> partners(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        links[size_t(i)] = i;
    const double tol2 = tol * tol;
    for (int round = 0; round <= n; ++round) {
        for (int& s : state)
            if (s == 1)
                s = 0;
        for (int ki = 0; ki < n; ++ki) {
            const int rec = keys[ki].index;
            if (state[size_t(rec)] == -1)
                continue;
            double radius = state[size_t(rec)] == 0 ? tol : dist[size_t(rec)];
            int cand = -1;
            for (int kj = ki + 1; kj < n && keys[kj].key - keys[ki].key < radius; ++kj) {
                const int o = keys[kj].index;
                if (state[size_t(o)] == -1)
                    continue;
                const double d2 = SquaredDistance(pts[rec], pts[o]);
                if (d2 > tol2)
                    continue;
                const double d = std::sqrt(d2);
                if (d < radius) {
                    cand = o;
                    radius = d;
                }
            }
            if (cand >= 0) {
                state[size_t(rec)] = state[size_t(cand)] = 1;
                dist[size_t(rec)] = dist[size_t(cand)] = radius;
                links[size_t(rec)] = cand;
                links[size_t(cand)] = rec;
                ++partners[size_t(rec)];
                ++partners[size_t(cand)];
            }
        }
        bool decided = false;
        for (int j = 0; j < n; ++j) {
            const int partner = links[size_t(j)];
            if (state[size_t(j)] != 1 || partner == j || state[size_t(partner)] == -1)
                continue;
            const bool mergeJ = partners[size_t(j)] < partners[size_t(partner)] ||
                                (partners[size_t(j)] == partners[size_t(partner)] && partner < j);
            if (mergeJ) {
                state[size_t(j)] = -1;
            } else {
                state[size_t(partner)] = -1;
                links[size_t(partner)] = j;
            }
            decided = true;
        }
        if (!decided)
            break;
    }
    for (int i = 0; i < n; ++i) {
        int r = i;
        for (int step = 0; step < n && state[size_t(r)] == -1; ++step)
            r = links[size_t(r)];
        out[size_t(i)] = r;
    }
    return out;
}

// Chains of point indices: each segment (2k, 2k + 1) extends the first
// chain (in creation order) whose last point represents its start, else is
// put in front of the first chain whose first point represents its end,
// else starts a chain. rep is the merge's result.
inline std::vector<std::vector<int>> ChainSegments(int count, const std::vector<int>& rep)
{
    struct Chain {
        std::vector<int> points;
        int first;
        int last;
    };
    std::vector<Chain> chains;
    for (int a = 0; a + 1 < count; a += 2) {
        const int b = a + 1;
        const int ra = rep[size_t(a)];
        const int rb = rep[size_t(b)];
        bool done = false;
        if (ra != a) {
            for (Chain& c : chains) {
                if (c.last == ra) {
                    c.points.push_back(b);
                    c.last = b;
                    done = true;
                    break;
                }
            }
        }
        if (!done && rb != b) {
            for (Chain& c : chains) {
                if (c.first == rb) {
                    c.points.insert(c.points.begin(), a);
                    c.first = a;
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            chains.push_back({{a, b}, a, b});
    }
    std::vector<std::vector<int>> out;
    for (const Chain& c : chains)
        out.push_back(c.points);
    return out;
}

} // namespace reference
