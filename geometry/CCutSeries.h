// The stored result of a plane-cut series: per cutting plane (at the index
// of the plane's point in the input) a CCutPlane or null, each holding its
// cut lines, each line a run of CCutMDI records. Working data only: never
// written to a document or an exchange file.
//
// The cutting itself comes with the mesh and surface cut code.
#pragma once

#include "geometry/CVertex.h"
#include "geometry/CVertexArray.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"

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
    auto* points = new CVertexArray;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const CVertex& p = GetAt(i).point;
        if (points->GetSize() > 0 && PointDistance(points->GetAt(points->GetSize() - 1), p) < 1e-6)
            continue;
        points->Add(p);
    }
    return points;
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
