// The node list's neighbourhood searches along the sweep order and the pass
// that moves cycles of matched nodes to their mean point.
#include "geometry/mesh/CMSBO.h"

#include <unordered_set>
#include <vector>

namespace {

// The node nearest to `from` within `distance` whose face `accept` takes,
// walking the sort links both ways while the key difference stays within
// `distance`; backwards first, so a tie keeps the node met first. Each walk
// takes at most `count` steps: links that ran round in a circle cannot hang
// it.
template <class Accept>
const CMSBOnode* NearestInSweep(const CMSBOnode& from, double distance, INT_PTR count, Accept accept)
{
    if (!(distance >= 0.0))
        return nullptr;
    const CMSBOnode* best = nullptr;
    double bestDistance = distance;
    auto consider = [&](const CMSBOnode* q) {
        if (!accept(int(q->face)))
            return;
        const double d = PointDistance(from.point, q->point);
        if (best ? d < bestDistance : d <= bestDistance) {
            best = q;
            bestDistance = d;
        }
    };
    INT_PTR steps = 0;
    for (const CMSBOnode* q = from.sortPrev; q && steps < count && from.sweepKey - q->sweepKey <= distance;
         q = q->sortPrev, ++steps)
        consider(q);
    steps = 0;
    for (const CMSBOnode* q = from.sortNext; q && steps < count && q->sweepKey - from.sweepKey <= distance;
         q = q->sortNext, ++steps)
        consider(q);
    return best;
}

} // namespace

const CMSBOnode* CMSBOList::FindNearestOnFace(const CMSBOnode& from, int face, double distance) const
{
    return NearestInSweep(from, distance, GetCount(), [face](int f) { return f == face; });
}

const CMSBOnode* CMSBOList::FindNearestOnOtherFace(const CMSBOnode& from, double distance) const
{
    const int own = from.face;
    return NearestInSweep(from, distance, GetCount(), [own](int f) { return f != own; });
}

const CMSBOnode* CMSBOList::FindNearestOffFaces(const CMSBOnode& from, int face1, int face2, double distance) const
{
    return NearestInSweep(from, distance, GetCount(), [face1, face2](int f) { return f != face1 && f != face2; });
}

int CMSBOList::MoveMatchedToMean()
{
    std::unordered_set<const CMSBOnode*> moved;
    std::vector<CMSBOnode*> cycle;
    int cycles = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CMSBOnode& start = GetNext(pos);
        if (moved.count(&start))
            continue;
        // Follow the partners from a matched node until they come back to
        // it, reach a node that is not matched, or pass the limit.
        cycle.assign(1, &start);
        bool closed = false;
        for (CMSBOnode* n = &start; (n->flags & MSBO_MATCHED) && n->partner;) {
            n = n->partner;
            if (n == &start) {
                closed = true;
                break;
            }
            if (int(cycle.size()) == MAX_MATCHED_CYCLE)
                break;
            cycle.push_back(n);
        }
        if (!closed || cycle.size() < 2)
            continue;
        CVektor sum;
        for (const CMSBOnode* n : cycle)
            sum += CVektor(n->point);
        sum /= double(cycle.size());
        for (CMSBOnode* n : cycle) {
            n->point = CVertex(sum);
            moved.insert(n);
        }
        ++cycles;
    }
    return cycles;
}
