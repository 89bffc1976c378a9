// The shapes of a new pass table: for every position, the sequence of
// groove shapes from the stock's to the product's that the limit table
// allows and whose passes reach the position's total reduction.
//
// Shape rule: between the stock and the last pass (the product's shape)
// each pass is a round, an oval, a square, a diamond or a box; a shape
// with spread (oval, diamond, box) is followed by one without (its width
// is rolled down again: oval-round, diamond-square, box-square), and every
// transition must have an entry in the limit table. Two spreading passes
// in a row are left out because the calculation raises the second one's
// reduction to the spread of the first, beyond its limits. Of these sequences the builder takes the one that meets
// the total reduction with every pass nearest the middle of its limits
// (the distribution's common parameter t nearest 0.5), so that a design is
// found wherever any sequence can reach the total; where none can, the one
// that comes nearest.
#include "CKaliberplan.h"

#include "ParameterIds.h"
#include "SectionCodes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The shapes the builder puts between the stock and the last pass.
constexpr int kBuilderShapes[] = {SECTION_ROUND, SECTION_OVAL, SECTION_SQUARE, SECTION_DIAMOND, SECTION_BOX};
// The distribution's parameter t: each pass at lower + t (upper - lower);
// its search starts at BUILD_T_LOWEST, and the upper limits (t = 1) must
// reach the total. The builder aims at the middle of the limits.
constexpr double BUILD_T_LOWEST = -0.6;
constexpr double BUILD_T_UPPER = 1.0;
constexpr double BUILD_T_MIDDLE = 0.5;
constexpr int BUILD_T_BISECTIONS = 40;
// Largest reduction of one pass (as the distribution clamps it).
constexpr double BUILD_MAX_REDUCTION = 0.6;
// Most sequences looked at for one position (many passes would give too
// many); the enumeration keeps the first ones in shape order.
constexpr size_t BUILD_MAX_SEQUENCES = 20000;
// The positions 0 and 1 are the part's ends; shapes are chosen from here.
constexpr int BUILD_FIRST_POSITION = 2;

struct SShapeLimits {
    bool allowed = false;
    double lower = 0.0;
    double upper = 0.0;
};

bool BuilderTransition(int from, int to) { return !(HasSpread(from) && HasSpread(to)); }

struct SCandidate {
    std::vector<int> shapes; // passes 1..n-1
    bool feasible = false;
    double score = 0.0; // smaller is better
};

} // namespace

std::vector<std::vector<int>> CKaliberplan::RankShapeSequences(int j) const
{
    std::vector<std::vector<int>> ranked;
    const int n = m_nPassCount;
    const int m = m_nFirstStandPassCount;
    if (n < 1 || !m_pGrenzabnahme || !m_pStartingStock || m_passTable.size() != size_t(n) + 1)
        return ranked;
    const double stock = GetSectionArea(0, j);
    const double target = stock > 0.0 ? GetSectionArea(n, j) / stock : 0.0;
    if (!(target > 0.0 && target < 1.0))
        return ranked;
    const int first = m_pStartingStock->m_nKind;
    const int last = SectionType(GetSectionFlags(n, j));
    // Limits of a transition at pass i (the lower raised to the pass's
    // thermal loss, the upper to the lower).
    auto limits = [&](int i, int from, int to) {
        SShapeLimits l;
        double lo = 0.0, hi = 0.0;
        if (!m_pGrenzabnahme->GetLimits(LimitKey(from, to), lo, hi))
            return l;
        const double shrink = size_t(i) < m_shrinkTable.size() ? m_shrinkTable[size_t(i)] : 0.0;
        l.allowed = true;
        l.lower = std::max(lo, shrink);
        l.upper = std::max(hi, l.lower);
        return l;
    };
    // Every sequence of allowed transitions, passes 1..n-1.
    std::vector<std::vector<int>> sequences;
    std::vector<int> current;
    std::function<void(int, int)> walk = [&](int pass, int previous) {
        if (sequences.size() >= BUILD_MAX_SEQUENCES)
            return;
        if (pass == n) {
            if (limits(n, previous, last).allowed && BuilderTransition(previous, last))
                sequences.push_back(current);
            return;
        }
        for (int shape : kBuilderShapes) {
            if (!BuilderTransition(previous, shape) || !limits(pass, previous, shape).allowed)
                continue;
            current.push_back(shape);
            walk(pass + 1, shape);
            current.pop_back();
        }
    };
    walk(1, first);
    // The product of (1 - r) of a sequence at parameter t; the first
    // stand's passes stay at their lower limits.
    auto product = [&](const std::vector<int>& shapes, double t) {
        double p = 1.0;
        int previous = first;
        for (int i = 1; i <= n; ++i) {
            const int shape = i < n ? shapes[size_t(i - 1)] : last;
            const SShapeLimits l = limits(i, previous, shape);
            const double r = i <= m ? l.lower : l.lower + t * (l.upper - l.lower);
            p *= 1.0 - std::clamp(r, 0.0, BUILD_MAX_REDUCTION);
            previous = shape;
        }
        return p;
    };
    std::vector<SCandidate> candidates;
    candidates.reserve(sequences.size());
    for (std::vector<int>& shapes : sequences) {
        SCandidate c;
        const double least = product(shapes, BUILD_T_LOWEST); // the least reduction
        const double most = product(shapes, BUILD_T_UPPER);   // the most the limits allow
        c.feasible = least >= target && most <= target;
        if (c.feasible) {
            double lo = BUILD_T_LOWEST, hi = BUILD_T_UPPER;
            for (int k = 0; k < BUILD_T_BISECTIONS; ++k) {
                const double t = (lo + hi) / 2.0;
                (product(shapes, t) < target ? hi : lo) = t;
            }
            c.score = std::fabs((lo + hi) / 2.0 - BUILD_T_MIDDLE);
        } else {
            // How far the sequence misses: the most it reaches short of the
            // total, or the least it takes beyond it.
            c.score = std::max(std::log(most / target), std::log(target / least));
        }
        c.shapes = std::move(shapes);
        candidates.push_back(std::move(c));
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const SCandidate& a, const SCandidate& b) {
        if (a.feasible != b.feasible)
            return a.feasible;
        return a.score < b.score;
    });
    ranked.reserve(candidates.size());
    for (SCandidate& c : candidates)
        ranked.push_back(std::move(c.shapes));
    return ranked;
}

int CKaliberplan::TryShapeSequence(int j, const std::vector<int>& shapes)
{
    const int n = m_nPassCount;
    const int m = m_nFirstStandPassCount;
    if (j < BUILD_FIRST_POSITION || shapes.size() + 1 != size_t(n))
        return 0;
    for (int i = 1; i < n; ++i) {
        const int shape = shapes[size_t(i - 1)];
        if (SectionType(GetSectionFlags(i, j)) != shape && !ChangeShapeAtPass(i, j, shape))
            return 0;
    }
    for (int i = 1; i <= n; ++i)
        SelectSpreadTable(i, j);
    std::vector<double> lower, upper;
    GetPassLimits(j, lower, upper);
    for (int i = 1; i <= m; ++i)
        SetPositionValue(i, j, ID_REDUCTION, lower[size_t(i)]);
    return DistributeReduction(j);
}
