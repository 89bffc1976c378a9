// The cell grid of a polygon derivation: the material between the lower and
// upper boundary curves of every section, gathered into cells of a regular
// three-dimensional grid in the aligned frame (x along the cutting
// direction, y horizontal, z vertical), each cell assigned to a point of the
// spine that receives its volume.
//
// Grid position (s, c, r) covers [s * step, (s + 1) * step) x
// [y0 + c * width, ...) x [z0 + r * height, ...), (0, y0, z0) the origin.
// The cells are kept sorted by (section, column, row).
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArray.h"

#include <array>
#include <memory>
#include <vector>

inline constexpr int CELL_NEIGHBOUR_COUNT = 26;
// The grid is kept below this many potential cells (columns x rows x
// sections) by doubling the cell size.
inline constexpr double CELL_GRID_MAX = 10000000.0;
// A cell is this many steps high (before the size is fitted to the box).
inline constexpr double CELL_HEIGHT_STEPS = 5.0;

struct CCell {
    int section = 0;
    int column = 0;
    int row = 0;
    std::array<int, CELL_NEIGHBOUR_COUNT> neighbours;
    int spine = 0;  // index of the spine point that receives the volume
    int level = -1; // neighbour steps to a cell holding its spine point; -1 not connected
    double volume = 0.0;

    CCell() { neighbours.fill(-1); }
    CCell(int s, int c, int r, double v) : section(s), column(c), row(r), volume(v) { neighbours.fill(-1); }
};

class CCellArray : public CArray<CCell, const CCell&> {
public:
    // Builds the grid from the boundary curves of every section (null
    // entries: sections without material), advancing the progress reporter
    // one step per section with curves.
    CCellArray(const std::vector<const CVertexArray*>& lower, const std::vector<const CVertexArray*>& upper,
               double step);

    // Index of the cell, -1 when absent (binary search).
    int FindCell(int section, int column, int row) const;
    // FindCell of the grid position holding the aligned-frame point.
    int FindCellAt(const CVertex& p) const;
    CBox3D GetCellBox(int i) const;
    CVertex GetCellCentre(int i) const;
    CVektor GetCellSize() const { return CVektor(m_step, m_width, m_height); }
    const CVertex& GetOrigin() const { return m_origin; }
    // The centres of all cells, in cell order.
    std::unique_ptr<CVertexArray> GetCellCentres() const;
    // Fills every cell's neighbour list.
    void BuildNeighbours();

    // The spine is a polyline in the aligned frame.
    void AssignSpinePoints(const CVertexArray& spine);
    void ComputeLevels(const CVertexArray& spine);
    void RefineAssignment(const CVertexArray& spine);

private:
    void BuildSection(int s, const CVertexArray& lower, const CVertexArray& upper, double xmin, double ymin);

    CVertex m_origin;
    double m_step = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
};
