// Disjoint sets of the numbers 0..count-1 (union-find): sets are joined
// pair by pair, and each set is named by its lowest member, its root. The
// index type may be narrower than size_t where the sets are many (a mesh's
// points).
#pragma once

#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

template <class Index>
class CDisjointSetsOf {
public:
    explicit CDisjointSetsOf(size_t count) : m_Parent(count) { std::iota(m_Parent.begin(), m_Parent.end(), Index(0)); }

    size_t Size() const { return m_Parent.size(); }

    // The root of k's set (the path is halved on the way).
    Index Root(Index k)
    {
        while (m_Parent[k] != k) {
            m_Parent[k] = m_Parent[m_Parent[k]];
            k = m_Parent[k];
        }
        return k;
    }

    // Joins the sets of a and b; the lower root stays the root. Answers
    // false when they were one set already.
    bool Join(Index a, Index b)
    {
        a = Root(a);
        b = Root(b);
        if (a == b)
            return false;
        if (b < a)
            std::swap(a, b);
        m_Parent[b] = a;
        return true;
    }

private:
    std::vector<Index> m_Parent;
};

using CDisjointSets = CDisjointSetsOf<size_t>;
