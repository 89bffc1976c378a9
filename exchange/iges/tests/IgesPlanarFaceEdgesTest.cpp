// Planar faces bounded by a curve that is also a neighbouring face's edge
// meet that edge in the written file: a receiving system that sews at 0.01
// gets closed shells. The face's loop, a polyline in the parameter plane,
// would stand a chord's sag off the curve between its points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"

using namespace igestest;

namespace {

// The tolerance many receiving systems sew with.
constexpr double kImportSewing = 0.01;

// A closed drum: the wall revolved from a straight profile (radius 200,
// height 50) about z, closed by two planar discs whose boundaries are the
// wall's own end edges, traced from it and kept by the discs as the design
// program's planar faces keep the edges they are bounded by.
std::unique_ptr<CGroupArray> Drum()
{
    const double radius = 200.0;
    const double height = 50.0;
    auto drum = std::make_unique<CGroupArray>(CString("Drum"));
    const CCseg profile(CVertex(radius, 0.0, 0.0), CVertex(radius, 0.0, height));
    const CRevolveAxis axis(CLine(ORIGIN, VEC_Z), 0.0, TWO_PI, CRevolveAxis::U_AROUND_AXIS);
    std::unique_ptr<CSurface> wall(MakeRevolvedSurface(&profile, axis, CString("Wall")));
    auto* bezier = dynamic_cast<CBezSurf*>(wall.get());
    if (!bezier)
        return nullptr;
    const CBox2D r = bezier->GetKnotBounds();
    for (const double v : {r.ymin, r.ymax}) {
        const std::unique_ptr<CCseg> edge(bezier->TraceParamCurve(r.xmin, v, r.xmax, v, kTrimLoopCurveTolerance));
        if (!edge)
            return nullptr;
        // Each boundary runs counter-clockwise seen from outside the drum:
        // the wall's edges run counter-clockwise about +z.
        if (v == r.ymin)
            edge->Reverse();
        const CVertex centre(0.0, 0.0, edge->GetStartPoint().z);
        auto* disc = new CBezSurf(CPlane(centre, v == r.ymin ? -VEC_Z : VEC_Z), CVertex(1.0, 0.0, 0.0), *edge,
                                  CString(v == r.ymin ? "Bottom" : "Top"));
        disc->KeepTrimSourceCurve(*edge);
        drum->GetMembers().Add(disc);
    }
    drum->GetMembers().Add(wall.release());
    return drum;
}

} // namespace

TEST(IgesPlanarFaceEdges, DrumOfPlanarDiscsIsSewnClosedAtTheImportTolerance)
{
    if (FindDraw().empty())
        GTEST_SKIP() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
    const std::unique_ptr<CGroupArray> drum = Drum();
    ASSERT_NE(drum, nullptr);
    ASSERT_EQ(drum->GetMembers().GetSize(), 3);
    TempFolder folder;
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS entities" : "parametric splines");
        const std::string path = folder.Path(nurbs ? "drum-nurbs.igs" : "drum.igs");
        CIGSFile writer;
        writer.SetOption(IGES_OPTION_NURBS, nurbs ? 1 : 0);
        ASSERT_TRUE(writer.Export(path.c_str(), drum.get()));
        // The discs' boundaries are curves in their parameter planes, not
        // polylines.
        const std::vector<WrittenEntity> entities = ReadEntities(path);
        int boundaries = 0;
        for (const WrittenEntity& e : entities)
            if (e.type == IGES_CURVE_ON_SURFACE) {
                ++boundaries;
                // Parameters: type, creation, surface, B (the parameter
                // curve), C, preference.
                for (const WrittenEntity& b : entities) {
                    if (b.de == e.Int(3)) {
                        EXPECT_TRUE(b.type == IGES_RATIONAL_BSPLINE_CURVE || b.type == IGES_PARAMETRIC_SPLINE_CURVE)
                            << b.type;
                    }
                }
            }
        EXPECT_EQ(boundaries, 2);
        const DrawSewing sewn = SewWithDraw(path, kImportSewing, folder);
        EXPECT_EQ(sewn.freeEdges, 0) << sewn.output;
        EXPECT_EQ(sewn.shells, 1) << sewn.output;
        EXPECT_EQ(sewn.closedShells, 1) << sewn.output;
        EXPECT_EQ(sewn.validShells, 1) << sewn.output;
    }
}
