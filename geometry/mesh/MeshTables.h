// What the mesh passes share: slicing of large passes over threads, flat
// tables of the triangles' corners and the edge-to-triangle incidence.
// Internal to the mesh sources.
#pragma once

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/HugeBlocks.h"
#include "platform/ThreadSlices.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <thread>
#include <vector>

namespace mesh_detail {

inline bool IndexIn(int i, INT_PTR size)
{
    return i >= 0 && i < size;
}

// Asks for the cache line at p ahead of its use. g++ 12 drops a
// __builtin_prefetch behind a bounds test of a loaded index at -O3 (the
// feature-edge pass lost all of them): the instruction is written out where
// it can be.
inline void AskFor(const void* p)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
    __builtin_prefetch(p);
#endif
}

// ---------------------------------------------------------------- slices

// Passes over millions of points or triangles run in contiguous slices on
// several threads. Every slice writes only its own outputs (and per-slice
// partial results are combined in slice order), so the result is the same
// whatever the number of slices. A slice of a few ten thousand items takes
// milliseconds, far more than starting its thread: meshes of a hundred
// thousand triangles run on several threads too.
inline constexpr size_t kMaxSlices = 8;
inline constexpr size_t kLeastSliceItems = size_t(1) << 14;

inline size_t SliceCount(size_t n)
{
    // Callers size per-slice results by this count.
    return std::clamp<size_t>(n / kLeastSliceItems, 1, std::min(HardwareThreads(), kMaxSlices));
}

// Calls f(slice, begin, end) for the SliceCount(n) slices of [0, n), each
// on a thread of its own where one can be started.
template <class F>
void ForSlices(size_t n, F f)
{
    const size_t slices = SliceCount(n);
    RunSlices(n, slices, slices, f);
}

// ---------------------------------------------------------------- incidence

using Corners = std::array<int, 3>;

// The triangles' vertex corners read in place through the triangle array:
// in a large mesh the triangles lie in index order in memory, so that a
// flat copy of the corners would add its size to the peak memory of the
// cleaning and save little time.
class TriangleTable {
public:
    explicit TriangleTable(const CTripelArray& t) : m_slots(t.Slots()), m_count(size_t(t.GetSize())) {}

    size_t Size() const { return m_count; }
    // Whether slot i holds a triangle.
    bool Present(size_t i) const { return m_slots[i] != nullptr; }
    // The corners of triangle i; -1 each for an empty slot.
    Corners CornersOf(size_t i) const
    {
        const auto* t = m_slots[i];
        if (!t)
            return {-1, -1, -1};
        return {t->m_VertexCorners[0], t->m_VertexCorners[1], t->m_VertexCorners[2]};
    }

private:
    TripelSlots m_slots;
    size_t m_count;
};

inline bool HasCorner(const Corners& c, int v)
{
    return c[0] == v || c[1] == v || c[2] == v;
}

// The slot of the edge joining a and b (either direction), or -1.
inline int EdgeOf(const Corners& c, int a, int b)
{
    for (int e = 0; e < 3; ++e) {
        const int s = c[size_t((e + 1) % 3)];
        const int t = c[size_t((e + 2) % 3)];
        if ((s == a && t == b) || (s == b && t == a))
            return e;
    }
    return -1;
}

// Counting sort of elements 0 to n - 1 into buckets 0 to top - 1:
// keysOf(i) answers the buckets of element i (at most three; a negative one
// stands for none). Afterwards bucket b is items[start[b], start[b + 1]),
// listing its elements in decreasing index.
template <class KeysOf>
void FillBuckets(int n, int top, KeysOf keysOf, ScratchVector<int>& start, ScratchVector<int>& items)
{
    // Counted one place up, start[b + 1] becomes the first free place of
    // bucket b: filling moves it to the bucket's end, which is where bucket
    // b + 1 begins (no second array of the places).
    start.assign(size_t(top) + 2, 0);
    for (int i = 0; i < n; ++i)
        for (int b : keysOf(i))
            if (b >= 0)
                ++start[size_t(b) + 2];
    for (size_t b = 2; b < start.size(); ++b)
        start[b] += start[b - 1];
    items.resize(size_t(start.back()));
    for (int i = n - 1; i >= 0; --i)
        for (int b : keysOf(i))
            if (b >= 0)
                items[size_t(start[size_t(b) + 1]++)] = i;
    start.pop_back();
}

// Edge-to-triangle incidence by counting sort. Every edge belongs to one of
// its two ends, its owner: the end of lesser valence (of fewer triangle
// corners; the lesser index on a tie). The bucket of vertex v lists, in
// decreasing triangle index, the triangles with an edge that v owns, once
// each. So the triangles holding an edge are all in its owner's bucket, in
// the order of a scan of the bucket of either end, while a triangle is
// listed in two buckets instead of three (the ends of its edges in order
// of valence: the first owns two edges, the second the third), and a scan
// walks the shorter list (a vertex of very high valence, a fan's apex,
// owns few edges).
struct Incidence {
    ScratchVector<int> start; // bucket v is [start[v], start[v + 1])
    ScratchVector<int> triangles;
    // Triangle corners at each vertex, up to kMostValence: the owner rule
    // needs only to tell few from many.
    ScratchVector<uint8_t> valence;
    static constexpr int kMostValence = 255;

    Incidence(const TriangleTable& t, INT_PTR vertexCount)
    {
        const int n = int(t.Size());
        int top = int(vertexCount);
        for (int i = 0; i < n; ++i) {
            const Corners c = t.CornersOf(size_t(i));
            top = std::max({top, c[0] + 1, c[1] + 1, c[2] + 1});
        }
        valence.assign(size_t(top), 0);
        for (int i = 0; i < n; ++i)
            for (int v : t.CornersOf(size_t(i)))
                if (v >= 0 && valence[size_t(v)] < kMostValence)
                    ++valence[size_t(v)];
        FillBuckets(
            n, top,
            [this, &t](int i) {
                const Corners c = t.CornersOf(size_t(i));
                Corners keys = {Owner(c[1], c[2]), Owner(c[2], c[0]), Owner(c[0], c[1])};
                if (keys[1] == keys[0])
                    keys[1] = -1;
                if (keys[2] == keys[0] || keys[2] == keys[1])
                    keys[2] = -1;
                return keys;
            },
            start, triangles);
    }

    // Whether v is a vertex of the table.
    bool Has(int v) const { return v >= 0 && size_t(v) < valence.size(); }
    // How many triangles the bucket of v lists (0 without one).
    int Size(int v) const { return Has(v) ? start[size_t(v) + 1] - start[size_t(v)] : 0; }

    // The owner of the edge a-b (either direction): the end of lesser
    // valence, the lesser index on a tie; an end that is no vertex owns
    // nothing (-1 when neither is one).
    int Owner(int a, int b) const
    {
        if (!Has(a) || !Has(b))
            return Has(a) ? a : Has(b) ? b : -1;
        const uint8_t va = valence[size_t(a)];
        const uint8_t vb = valence[size_t(b)];
        return va < vb || (va == vb && a < b) ? a : b;
    }

    // Calls f(j) for the triangles j > i of the bucket of v, highest first;
    // stops when f answers true.
    template <class F>
    void ScanAbove(int v, int i, F f) const
    {
        if (!Has(v))
            return;
        for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; ++k) {
            const int j = triangles[size_t(k)];
            if (j <= i || f(j))
                return;
        }
    }
};

inline bool HasVertex(const CTripel& t, int v)
{
    return t.m_VertexCorners[0] == v || t.m_VertexCorners[1] == v || t.m_VertexCorners[2] == v;
}

// Sorts [first, last), whose values agree from bit highBit up, by value: a
// radix sort in place (each entry swapped into the bucket of its digit, no
// second array), most significant digit of up to kDigitBits bits first,
// down to bit lowBit; short ranges, and ranges with no digit left above
// lowBit, by comparison. A range whose entries all share a digit goes on to
// the next digit without moving any.
template <int kDigitBits>
void SortByRadixInPlace(uint64_t* first, uint64_t* last, int lowBit, int highBit)
{
    constexpr ptrdiff_t kShortRange = 64;
    // A digit gives a short range about this many entries per bucket at
    // least: the buckets' counts are a cost per range, however few entries
    // it holds.
    constexpr int kEntriesPerBucketBits = 3;
    if (last - first <= kShortRange || highBit <= lowBit) {
        std::sort(first, last);
        return;
    }
    int rangeBits = 0;
    while ((ptrdiff_t(1) << (rangeBits + 1)) <= last - first)
        ++rangeBits;
    const int bits = std::min({kDigitBits, highBit - lowBit, std::max(1, rangeBits - kEntriesPerBucketBits)});
    const int shift = highBit - bits;
    const size_t buckets = size_t(1) << bits;
    const auto digit = [shift, buckets](uint64_t e) { return size_t(e >> shift) & (buckets - 1); };
    // Only the buckets' part of the arrays is set.
    std::array<ptrdiff_t, (size_t(1) << kDigitBits) + 1> start;
    std::fill(start.begin(), start.begin() + ptrdiff_t(buckets) + 1, 0);
    for (const uint64_t* e = first; e != last; ++e)
        ++start[digit(*e) + 1];
    for (size_t b = 1; b <= buckets; ++b)
        start[b] += start[b - 1];
    const size_t firstDigit = digit(*first);
    if (start[firstDigit + 1] - start[firstDigit] == last - first) {
        SortByRadixInPlace<kDigitBits>(first, last, lowBit, shift);
        return;
    }
    // Each bucket's next free place; an entry is swapped into the bucket of
    // its digit until the place holds one that belongs there.
    std::array<ptrdiff_t, size_t(1) << kDigitBits> next;
    std::copy(start.begin(), start.begin() + ptrdiff_t(buckets), next.begin());
    for (size_t b = 0; b < buckets; ++b) {
        while (next[b] < start[b + 1]) {
            uint64_t e = first[next[b]];
            size_t d = digit(e);
            while (d != b) {
                std::swap(e, first[next[d]++]);
                d = digit(e);
            }
            first[next[b]++] = e;
        }
    }
    for (size_t b = 0; b < buckets; ++b) {
        if (start[b + 1] - start[b] > 1)
            SortByRadixInPlace<kDigitBits>(first + start[b], first + start[b + 1], lowBit, shift);
    }
}

} // namespace mesh_detail
