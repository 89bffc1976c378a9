// The stored result of a plane-cut series: per cutting plane (at the index
// of the plane's point in the input) a CCutPlane or null, each holding its
// cut lines, each line a run of CCutMDI records. Working data only: never
// written to a document or an exchange file.
//
// The chaining types CCutPoint, CCutList and CCutListStack live only during
// one cut; the mesh cut is in MeshCut.cpp.
#pragma once

#include "geometry/core/CVertex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/HandOver.h"

#include <deque>
#include <memory>
#include <vector>

// Points of a cut closer than this (3D for meshes) are one point: chains
// join there and line readers drop such repeats.
inline constexpr double CUT_JOIN_TOL = GEO_TOL;
// A mesh plane keeps at most this many lines; further chains are dropped.
inline constexpr int CUT_MESH_MAX_LINES = 201;

// One point of a cut line. For a mesh cut: the 3D point and the direction of
// the triangle's cut segment; for a surface cut: (u, v, 0) in the surface's
// knot parameters and the unit direction (du, dv, 0) of the section curve.
struct CCutMDI {
    CVertex point;
    CVektor vector;
};

// The points of one polyline, in order.
class CCutLine : public CArray<CCutMDI, const CCutMDI&> {
public:
    CCutLine() = default;
    CCutLine(const CCutLine& other) : CArray<CCutMDI, const CCutMDI&>() { Copy(other); }
    CCutLine& operator=(const CCutLine& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }

    // A new array of the points without consecutive duplicates (1e-6); the
    // caller owns it.
    CVertexArray* GetPoints() const;
};

// One chained point while a cut is built.
struct CCutPoint {
    CVertex point;
    CVektor vector;
    double param = 0.0;      // position along the predictor curve of its segment
    int directionValid = 0;  // 1: vector is the section direction of the current patch
};

// One chain under construction, head first; owns its points.
using CCutList = std::deque<CCutPoint>;
// The chains of one plane, in the order they were started.
using CCutListStack = std::vector<std::unique_ptr<CCutList>>;

// Deleting-owner helpers of the two pointer arrays below.
namespace cut_detail {
template <class T, class ARRAY>
void DeleteAll(ARRAY& a)
{
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        delete a.GetAt(i);
    a.RemoveAll();
}
template <class T, class ARRAY>
void CopyAll(ARRAY& to, const ARRAY& from)
{
    to.SetSize(from.GetSize());
    for (INT_PTR i = 0; i < from.GetSize(); ++i) {
        const T* p = from.GetAt(i);
        to.SetAt(i, p ? new T(*p) : nullptr);
    }
}
} // namespace cut_detail

// The lines of one plane in the order they were produced; owns them.
class CCutPlane : public CTypedPtrArray<CPtrArray, CCutLine*> {
public:
    CCutPlane() = default;
    CCutPlane(const CCutPlane& other) : CTypedPtrArray<CPtrArray, CCutLine*>()
    {
        cut_detail::CopyAll<CCutLine>(*this, other);
    }
    CCutPlane& operator=(const CCutPlane& other)
    {
        if (this != &other) {
            cut_detail::DeleteAll<CCutLine>(*this);
            cut_detail::CopyAll<CCutLine>(*this, other);
        }
        return *this;
    }
    ~CCutPlane() override { cut_detail::DeleteAll<CCutLine>(*this); }

    using CTypedPtrArray<CPtrArray, CCutLine*>::Add;
    // Appends the line and takes it over; when the array cannot grow the
    // line is deleted and the exception passes on. Answers its index.
    INT_PTR Add(std::unique_ptr<CCutLine> line)
    {
        return HandOver(std::move(line), [this](CCutLine* l) { return Add(l); });
    }

    // The points of line n (see CCutLine::GetPoints).
    CVertexArray* GetLinePoints(int n) const;
};

// One slot per cutting plane; a slot is null when its plane produced no line.
// Owns its planes; copies are deep.
class CCutSeries : public CTypedPtrArray<CPtrArray, CCutPlane*> {
public:
    CCutSeries() = default;
    CCutSeries(const CCutSeries& other) : CTypedPtrArray<CPtrArray, CCutPlane*>()
    {
        cut_detail::CopyAll<CCutPlane>(*this, other);
    }
    CCutSeries& operator=(const CCutSeries& other)
    {
        if (this != &other) {
            cut_detail::DeleteAll<CCutPlane>(*this);
            cut_detail::CopyAll<CCutPlane>(*this, other);
        }
        return *this;
    }
    ~CCutSeries() override { cut_detail::DeleteAll<CCutPlane>(*this); }

    // The points of line n of plane i (see CCutLine::GetPoints).
    CVertexArray* GetCutLine(int i, int n) const;
};

inline CVertexArray* CCutLine::GetPoints() const
{
    auto points = std::make_unique<CVertexArray>();
    points->SetSize(GetSize());
    for (INT_PTR i = 0; i < GetSize(); ++i)
        points->SetAt(i, GetAt(i).point);
    points->RemoveDuplicates(CUT_JOIN_TOL);
    return points.release();
}

// A line index outside the plane raises the invalid-argument exception.
inline CVertexArray* CCutPlane::GetLinePoints(int n) const
{
    const CCutLine* line = GetAt(n);
    return line ? line->GetPoints() : new CVertexArray;
}

// A plane index outside the series raises the invalid-argument exception; a
// plane that produced no line has no line n either.
inline CVertexArray* CCutSeries::GetCutLine(int i, int n) const
{
    const CCutPlane* plane = GetAt(i);
    if (!plane)
        AfxThrowInvalidArgException();
    return plane->GetLinePoints(n);
}

// The rows of CGeo::GetCutPolylines from a stored series: one new row per
// non-empty line of the plane, each record's point mapped by map (a mesh
// keeps it, a surface evaluates its (u, v)); null when there is no series,
// the index is outside it, the slot is null or the plane has no lines.
template <class MAP>
CVertexMatrix* CutSeriesRows(const CCutSeries* series, int plane, MAP map)
{
    if (!series || plane < 0 || plane >= series->GetSize())
        return nullptr;
    const CCutPlane* cut = series->GetAt(plane);
    if (!cut || cut->GetSize() == 0)
        return nullptr;
    auto rows = std::make_unique<CVertexMatrix>();
    for (INT_PTR n = 0; n < cut->GetSize(); ++n) {
        const CCutLine* line = cut->GetAt(n);
        if (!line || line->GetSize() == 0)
            continue;
        auto row = std::make_unique<CVertexArray>();
        row->SetSize(line->GetSize());
        for (INT_PTR i = 0; i < line->GetSize(); ++i)
            row->SetAt(i, map(line->GetAt(i).point));
        rows->Add(std::move(row));
    }
    return rows.release();
}
