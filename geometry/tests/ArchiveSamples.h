// Sample objects that the archive tests store and load, one row per way of
// reading: the seeded mutation test damages their archives, and the fuzz
// seed writer (fuzz/SeedWriter.cpp) writes them as seeds.
#pragma once

#include <functional>
#include <memory>

#include "geometry/primitives/CConic.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CKnotenvektor.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"

namespace archivesamples {

// How a file is read: as an object of a required class (the way documents
// read their root), or into an existing object through Serialize.
enum class Way { Object, InPlace };

struct Sample {
    const char* name;
    Way way;
    const CRuntimeClass* required; // for Way::Object
    std::function<std::unique_ptr<CObject>()> make;
};

inline CVertexArray Points()
{
    CVertexArray pts;
    for (int i = 0; i < 4; ++i)
        pts.Add(CVertex(i, 2.0 * i, -i));
    return pts;
}

// Nested groups of both kinds holding every primitive.
inline std::unique_ptr<CObject> MakeTree()
{
    auto root = std::make_unique<CGroupList>(CString("Root"));
    auto* sub = new CGroupArray(CString("Sub"));
    sub->GetMembers().Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 2, 3)));
    sub->GetMembers().Add(new CLine(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    auto* inner = new CGroupList(CString("Inner"));
    inner->GetMembers().AddTail(new CPlane(CVertex(0, 0, 0), CVektor(0, 0, 1)));
    inner->GetMembers().AddTail(new CGeoVertex(CVertex(5, 5, 5)));
    inner->GetMembers().AddTail(new CGeoVektor(CVektor(1, 1, 0)));
    sub->GetMembers().Add(inner);
    root->GetMembers().AddTail(sub);
    root->GetMembers().AddTail(new CConic(CVertex(0, 0, 0), CVertex(1, 1, 0)));
    return root;
}

inline std::unique_ptr<CObject> MakeMatrix()
{
    auto m = std::make_unique<CVertexMatrix>();
    m->Add(new CVertexArray(Points()));
    m->Add(new CVertexArray(Points()));
    return m;
}

inline std::unique_ptr<CObject> MakeKnots()
{
    const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};
    return std::make_unique<CKnotenvektor>(knots, 7, 3);
}

inline const Sample kSamples[] = {
    {"group tree", Way::Object, RUNTIME_CLASS(CGeo), MakeTree},
    {"group tree in place", Way::InPlace, nullptr, MakeTree},
    {"vertex matrix", Way::Object, RUNTIME_CLASS(CVertexMatrix), MakeMatrix},
    {"vertex matrix in place", Way::InPlace, nullptr, MakeMatrix},
    {"polygon", Way::Object, RUNTIME_CLASS(CPolygon),
     [] { return std::make_unique<CPolygon>(CVektor(0, 0, 1), new CVertexArray(Points())); }},
    {"point array", Way::InPlace, nullptr, [] { return std::make_unique<CVertexArray>(Points()); }},
    {"2D point array", Way::InPlace, nullptr, [] { return std::make_unique<CPoint2DArray>(Points()); }},
    {"knot vector", Way::InPlace, nullptr, MakeKnots},
    {"uniform knot vector", Way::Object, RUNTIME_CLASS(CKnotenvektor),
     [] { return std::make_unique<CKnotenvektor>(nullptr, 7, 3); }},
};

} // namespace archivesamples
