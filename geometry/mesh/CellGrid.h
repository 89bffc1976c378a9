// A spatial hash of cubic cells: entries (points, or boxes of segments and
// edges) listed under the cells they lie in, found again by the cells that a
// query box covers. The vertex merging of meshes, the open-edge search of
// boundary vertices, the sewing of the solid boundary model and the welding
// of the export's bodies all look up their neighbours through it.
#pragma once

#include "geometry/core/CVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Cell coordinates are clamped to this: far points share the outermost
// cells (more candidates there, never a missed one), and a coordinate with
// its neighbours fits a 64-bit integer.
inline constexpr double CELL_GRID_COORDINATE_LIMIT = 4.0e18;
// The most cells one box is listed in; a box that would cover more is kept
// apart and met by every query.
inline constexpr int64_t CELL_GRID_MOST_CELLS_PER_BOX = 64;

template <class Id>
class CCellGrid {
public:
    using Cell = std::array<int64_t, 3>;

    explicit CCellGrid(double width = 1.0) : m_width(width) {}

    // Empties the grid and sets the cell width.
    void Reset(double width)
    {
        m_width = width;
        m_slots.assign(kLeastSlots, Slot());
        m_used = 0;
        m_entries.clear();
        m_apart.clear();
    }

    double Width() const { return m_width; }
    bool Empty() const { return m_entries.empty() && m_apart.empty(); }
    // The cells that hold entries.
    size_t CellCount() const { return m_used; }

    // Room for about this many entries (and as many cells).
    void Reserve(size_t entries)
    {
        m_entries.reserve(entries);
        size_t slots = kLeastSlots;
        while (slots < entries * kMostLoad)
            slots *= 2;
        if (slots > m_slots.size())
            Rehash(slots);
    }

    // The cell of a coordinate: false when it is not a number.
    bool CellOf(double x, int64_t& c) const
    {
        const double f = std::floor(x / m_width);
        if (std::isnan(f))
            return false;
        c = int64_t(std::clamp(f, -CELL_GRID_COORDINATE_LIMIT, CELL_GRID_COORDINATE_LIMIT));
        return true;
    }
    bool CellOf(const CVertex& p, Cell& c) const { return CellOf(p.x, c[0]) && CellOf(p.y, c[1]) && CellOf(p.z, c[2]); }

    // Lists the id in the cell of p (apart when p is not a number).
    void Add(Id id, const CVertex& p)
    {
        Cell c;
        if (!CellOf(p, c)) {
            m_apart.push_back(id);
            return;
        }
        AddToCell(id, c);
    }

    // Lists the id in every cell that the box [from, to] covers, or apart
    // when that is more than CELL_GRID_MOST_CELLS_PER_BOX cells.
    void Add(Id id, const CVertex& from, const CVertex& to)
    {
        Cell lo, hi;
        if (!Range(from, to, lo, hi)) {
            m_apart.push_back(id);
            return;
        }
        for (int64_t x = lo[0]; x <= hi[0]; ++x)
            for (int64_t y = lo[1]; y <= hi[1]; ++y)
                for (int64_t z = lo[2]; z <= hi[2]; ++z)
                    AddToCell(id, {x, y, z});
    }

    // Calls f(id) for every id kept apart, then for every id listed in a
    // cell that the box [from, to] covers: cells in the order of x, then y,
    // then z, and a cell's ids in the order they were added. An id listed
    // in several of the cells comes once for each. The box is a query's
    // reach, a few cells wide.
    template <class F>
    void Visit(const CVertex& from, const CVertex& to, F&& f) const
    {
        for (const Id& id : m_apart)
            f(id);
        Cell lo, hi;
        if (!CellOf(from, lo) || !CellOf(to, hi))
            return;
        VisitCells(lo, hi, [&](const Id& id) {
            f(id);
            return false;
        });
    }

    // As Visit, with stop = f(id) until f answers true; answers whether it
    // did.
    template <class F>
    bool VisitUntil(const CVertex& from, const CVertex& to, F&& f) const
    {
        for (const Id& id : m_apart) {
            if (f(id))
                return true;
        }
        Cell lo, hi;
        if (!CellOf(from, lo) || !CellOf(to, hi))
            return false;
        return VisitCells(lo, hi, f);
    }

    // Calls stop = f(id) for the ids listed in the cells from lo to hi (each
    // coordinate inclusive; in the order of Visit, without the ids apart)
    // until f answers true; answers whether it did.
    template <class F>
    bool VisitCells(const Cell& lo, const Cell& hi, F&& f) const
    {
        if (m_entries.empty())
            return false;
        for (int64_t x = lo[0]; x <= hi[0]; ++x)
            for (int64_t y = lo[1]; y <= hi[1]; ++y)
                for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const Slot& slot = m_slots[Find(HashOf({x, y, z}))];
                    for (int e = slot.head; e >= 0; e = m_entries[size_t(e)].next)
                        if (f(m_entries[size_t(e)].id))
                            return true;
                }
        return false;
    }

private:
    // An entry of a cell's list: the id and the entry added after it to
    // the same cell (-1: the last).
    struct Entry {
        Id id;
        int next;
    };
    // A cell of the open-addressing table by the hash of its coordinates,
    // with its list (head -1: an empty slot). Two cells of one hash share a
    // list: their entries are candidates of each other, which costs a
    // comparison and never misses one. Sixteen bytes a cell: a merge of
    // points scattered over many cells keeps its peak.
    struct Slot {
        uint64_t key = 0;
        int head = -1;
        int tail = -1;
    };
    // The table is at most 1 / kMostLoad full.
    static constexpr size_t kMostLoad = 2;
    static constexpr size_t kLeastSlots = 64;

    static uint64_t HashOf(const Cell& c)
    {
        const uint64_t h = uint64_t(c[0]) * 0x9E3779B97F4A7C15ull ^ uint64_t(c[1]) * 0xC2B2AE3D27D4EB4Full ^
                           uint64_t(c[2]) * 0x165667B19E3779F9ull;
        return (h ^ (h >> 32)) * 0x9E3779B97F4A7C15ull;
    }

    // The slot of the key, or the empty slot where it would go.
    size_t Find(uint64_t key) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = size_t(key >> 20) & mask;
        while (m_slots[i].head >= 0 && m_slots[i].key != key)
            i = (i + 1) & mask;
        return i;
    }

    void AddToCell(Id id, const Cell& c)
    {
        if ((m_used + 1) * kMostLoad > m_slots.size())
            Rehash(2 * m_slots.size());
        const int e = int(m_entries.size());
        m_entries.push_back({id, -1});
        const uint64_t key = HashOf(c);
        Slot& slot = m_slots[Find(key)];
        if (slot.head < 0) {
            slot.key = key;
            slot.head = e;
            ++m_used;
        } else {
            m_entries[size_t(slot.tail)].next = e;
        }
        slot.tail = e;
    }

    void Rehash(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.head >= 0)
                m_slots[Find(slot.key)] = slot;
        }
    }

    // The cells of the box, false when it covers too many or is not a
    // number.
    bool Range(const CVertex& from, const CVertex& to, Cell& lo, Cell& hi) const
    {
        if (!CellOf(from, lo) || !CellOf(to, hi))
            return false;
        int64_t cells = 1;
        for (int k = 0; k < 3; ++k) {
            if (hi[size_t(k)] < lo[size_t(k)])
                return false;
            const int64_t along = hi[size_t(k)] - lo[size_t(k)] + 1;
            if (along > CELL_GRID_MOST_CELLS_PER_BOX)
                return false;
            cells *= along;
            if (cells > CELL_GRID_MOST_CELLS_PER_BOX)
                return false;
        }
        return true;
    }

    double m_width;
    std::vector<Slot> m_slots = std::vector<Slot>(kLeastSlots); // the cells that hold entries, by hash
    size_t m_used = 0;                                            // cells in m_slots
    std::vector<Entry> m_entries;
    std::vector<Id> m_apart; // met by every query
};

// Boxes of any size in a hierarchy of cell grids, the cells of each level
// twice as wide as those of the level below: a box is listed in the lowest
// level whose cells are at least as wide as the box (in at most two cells
// along each axis, eight in all), and a query visits its box's cells on
// every level that holds entries. So the memory grows with the entries
// whatever their sizes, and a query meets the long entries near it on
// their level and the short ones on theirs: the cells follow the sizes of
// what they hold, not one width for all.
template <class Id>
class CLevelGrid {
public:
    // The cells of level 0 are `width` wide.
    explicit CLevelGrid(double width) : m_width(width) {}

    // Lists the id under the box [from, to] (apart on level 0 when the box
    // is not a number).
    void Add(Id id, const CVertex& from, const CVertex& to)
    {
        const double extent = std::max({to.x - from.x, to.y - from.y, to.z - from.z});
        size_t level = 0;
        double width = m_width;
        while (!(extent <= width) && level + 1 < kMostLevels && std::isfinite(extent)) {
            width *= 2.0;
            ++level;
        }
        while (m_levels.size() <= level)
            m_levels.emplace_back(m_width * std::ldexp(1.0, int(m_levels.size())));
        m_levels[level].Add(id, from, to);
    }

    // Calls f(id) for every id listed in a cell that the box [from, to]
    // covers on any level (and for every id kept apart): an id listed in
    // several of those cells comes once for each. The box is a query's
    // reach, a few level-0 cells wide.
    template <class F>
    void Visit(const CVertex& from, const CVertex& to, F&& f) const
    {
        for (const CCellGrid<Id>& grid : m_levels) {
            if (!grid.Empty())
                grid.Visit(from, to, f);
        }
    }

    // As Visit, with stop = f(id) until f answers true; answers whether it
    // did.
    template <class F>
    bool VisitUntil(const CVertex& from, const CVertex& to, F&& f) const
    {
        for (const CCellGrid<Id>& grid : m_levels) {
            if (!grid.Empty() && grid.VisitUntil(from, to, f))
                return true;
        }
        return false;
    }

    // The cells in use on all levels (the grid's memory grows with them).
    size_t CellCount() const
    {
        size_t cells = 0;
        for (const CCellGrid<Id>& grid : m_levels)
            cells += grid.CellCount();
        return cells;
    }

private:
    // Level widths up to 2^63 times the lowest: far beyond any coordinate
    // that a cell holds (CELL_GRID_COORDINATE_LIMIT).
    static constexpr size_t kMostLevels = 64;
    double m_width;
    std::vector<CCellGrid<Id>> m_levels;
};
