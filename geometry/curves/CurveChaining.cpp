#include "geometry/curves/CurveChaining.h"

#include "geometry/core/CGeo.h"
#include "geometry/algorithms/PointMatching.h"
#include "geometry/curves/CCseg.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

#include <cfloat>
#include <memory>
#include <set>
#include <utility>

namespace {

// The end pairs in the order in which they are compared.
enum class Gap { EndStart, EndEnd, StartEnd, StartStart };

struct Closest {
    INT_PTR i = -1;
    INT_PTR j = -1;
    Gap gap = Gap::EndStart;
    double distance = DBL_MAX;
};

CSpline* SplineAt(CObArray& curves, INT_PTR i) { return dynamic_cast<CSpline*>(curves.GetAt(i)); }

// Pairs of curves that have no join.
using PairSet = std::set<std::pair<const CObject*, const CObject*>>;

// The pair of spline ends with the smallest gap; the first minimum wins and
// a gap of exactly 0 ends the search.
Closest FindClosestEnds(CObArray& curves, const PairSet& failed)
{
    Closest best;
    const INT_PTR n = curves.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        const CSpline* a = SplineAt(curves, i);
        if (!a)
            continue;
        const CVertex as = a->GetStartPoint();
        const CVertex ae = a->GetEndPoint();
        for (INT_PTR j = i + 1; j < n; ++j) {
            const CSpline* b = SplineAt(curves, j);
            if (!b || failed.count({a, b}))
                continue;
            const CVertex bs = b->GetStartPoint();
            const CVertex be = b->GetEndPoint();
            const struct {
                Gap gap;
                double distance;
            } gaps[4] = {{Gap::EndStart, PointDistance(ae, bs)},
                         {Gap::EndEnd, PointDistance(ae, be)},
                         {Gap::StartEnd, PointDistance(as, be)},
                         {Gap::StartStart, PointDistance(as, bs)}};
            for (const auto& g : gaps) {
                if (g.distance < best.distance) {
                    best = {i, j, g.gap, g.distance};
                    if (best.distance == 0.0)
                        return best;
                }
            }
        }
    }
    return best;
}

} // namespace

void ChainCurves(CObArray& curves)
{
    PairSet failed;
    while (curves.GetSize() > 1) {
        const Closest c = FindClosestEnds(curves, failed);
        if (c.i < 0 || c.distance > CHAIN_CURVES_GAP)
            return;
        CSpline* a = SplineAt(curves, c.i);
        CSpline* b = SplineAt(curves, c.j);
        const bool reverse = c.gap == Gap::EndEnd || c.gap == Gap::StartStart;
        if (reverse)
            b->Reverse();
        std::unique_ptr<CSpline> joined(c.gap == Gap::EndStart || c.gap == Gap::EndEnd ? JoinCurves(a, b)
                                                                                       : JoinCurves(b, a));
        // A pair without a join stays as it was and is not tried again.
        if (!joined) {
            if (reverse)
                b->Reverse();
            failed.insert({a, b});
            continue;
        }
        curves.RemoveAt(c.j);
        curves.RemoveAt(c.i);
        // A new curve may take the place of a deleted one in memory.
        std::erase_if(failed, [&](const auto& p) { return p.first == a || p.second == a || p.first == b || p.second == b; });
        delete b;
        delete a;
        curves.Add(joined.get());
        joined.release();
    }
}

void ReverseChain(CObArray& curves)
{
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        if (auto* g = dynamic_cast<CGeo*>(curves.GetAt(i)))
            g->Reverse();
    ReverseArrayOrder(curves);
}

void ReverseChainList(CObList& curves)
{
    for (POSITION pos = curves.GetHeadPosition(); pos != nullptr;)
        if (auto* g = dynamic_cast<CGeo*>(curves.GetNext(pos)))
            g->Reverse();
    // Each element from the second-to-last backwards moves to the tail.
    const INT_PTR n = curves.GetCount();
    if (n < 2)
        return;
    POSITION pos = curves.GetTailPosition();
    curves.GetPrev(pos);
    while (pos != nullptr) {
        POSITION here = pos;
        CObject* ob = curves.GetPrev(pos);
        curves.RemoveAt(here);
        curves.AddTail(ob);
    }
}
