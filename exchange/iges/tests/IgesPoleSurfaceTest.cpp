// A rational B-spline surface (128) with collapsed rows: a sphere with a
// pole at both ends, read back exactly as the file gives it, at unit scale
// and at 1000 times that.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CNurbsSurf.h"

using namespace igestest;

namespace {

// Points of the sphere evaluated from the read surface lie on it within
// this share of its radius.
constexpr double kOnSphereShare = 1e-12;
constexpr int kSamples = 16;

// The sphere of radius r about the origin: u the full circle (9 points,
// degree 2), v the half circle from the south pole to the north pole (5
// points, degree 2); rows 0 and 4 collapse into the poles.
struct SphereNet {
    static constexpr int kU = 9, kV = 5, kDegree = 2;
    std::vector<double> knotsU{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    std::vector<double> knotsV{0, 0, 0, 0.5, 0.5, 1, 1, 1};
    std::vector<double> weights;     // kV rows of kU
    std::vector<double> coordinates; // kV rows of kU points, x y z

    explicit SphereNet(double r)
    {
        const double w = std::sqrt(0.5);
        const double cu[kU][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1},
                                  {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
        const double cv[kV][3] = {{0, -1, 1}, {1, -1, w}, {1, 0, 1}, {1, 1, w}, {0, 1, 1}}; // radius, z, weight
        for (int j = 0; j < kV; ++j)
            for (int i = 0; i < kU; ++i) {
                weights.push_back(cu[i][2] * cv[j][2]);
                coordinates.insert(coordinates.end(), {r * cu[i][0] * cv[j][0], r * cu[i][1] * cv[j][0], r * cv[j][1]});
            }
    }

    std::unique_ptr<CNurbsSurf> Surface() const
    {
        std::vector<const double*> weightRows, pointRows;
        for (int j = 0; j < kV; ++j) {
            weightRows.push_back(&weights[size_t(j) * kU]);
            pointRows.push_back(&coordinates[3 * size_t(j) * kU]);
        }
        return std::make_unique<CNurbsSurf>(kU - kDegree, kV - kDegree, kDegree + 1, kDegree + 1, knotsU.data(),
                                            knotsV.data(), weightRows.data(), pointRows.data(), nullptr, "sphere");
    }
};

class IgesPoleSurfaceTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestTexts texts;
};

TEST_F(IgesPoleSurfaceTest, SphereWithTwoPolesKeepsTheFileNet)
{
    for (const double radius : {1.0, 1000.0}) {
        SCOPED_TRACE(radius);
        const SphereNet net(radius);
        CGroupList scene(CString("scene"));
        scene.GetMembers().AddTail(net.Surface());
        const std::string path = folder.Path("sphere.igs");
        {
            // Every digit of the net goes into the file.
            CIGSFile writer;
            writer.SetOption(IGES_OPTION_DECIMALS, 17);
            ASSERT_TRUE(writer.Export(path.c_str(), &scene));
        }
        CIGSFile reader;
        const std::unique_ptr<CGroupList> read(reader.Import(path.c_str()));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetMembers().GetCount(), 1);
        const auto* surface = dynamic_cast<const CNurbsSurf*>(read->GetMembers().GetHead());
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->GetPointCountU(), SphereNet::kU);
        ASSERT_EQ(surface->GetPointCountV(), SphereNet::kV);
        // The control points and weights as the file has them, poles included.
        for (int j = 0; j < SphereNet::kV; ++j)
            for (int i = 0; i < SphereNet::kU; ++i) {
                SCOPED_TRACE(testing::Message() << "point " << i << ", " << j);
                const size_t k = size_t(j) * SphereNet::kU + size_t(i);
                const CVertex p = surface->GetControlPoint(i, j);
                EXPECT_EQ(p.x, net.coordinates[3 * k]);
                EXPECT_EQ(p.y, net.coordinates[3 * k + 1]);
                EXPECT_EQ(p.z, net.coordinates[3 * k + 2]);
                EXPECT_EQ(surface->GetWeight(i, j), net.weights[k]);
            }
        // So the surface is the file's sphere, up to its poles.
        double worst = 0.0;
        for (int a = 0; a <= kSamples; ++a)
            for (int b = 0; b <= kSamples; ++b) {
                const CVertex p = surface->PointAt(double(a) / kSamples, double(b) / kSamples);
                worst = std::max(worst, std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - radius));
            }
        EXPECT_LE(worst, kOnSphereShare * radius);
        // The poles stay where the file has them.
        for (const double u : {0.0, 0.3, 0.7}) {
            const CVertex south = surface->PointAt(u, 0.0);
            const CVertex north = surface->PointAt(u, 1.0);
            EXPECT_NEAR(std::hypot(south.x, south.y, south.z + radius), 0.0, kOnSphereShare * radius);
            EXPECT_NEAR(std::hypot(north.x, north.y, north.z - radius), 0.0, kOnSphereShare * radius);
        }
    }
}

} // namespace
