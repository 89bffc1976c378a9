// The trimmed faces of real files written by another system, against
// independent oracles: each face's exact box against a dense sample of the
// face inside its trim loops, and each face's area, integrated over the
// active triangles of its mesh, against the area that DRAW (Open CASCADE's
// reader) computes for the same face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"

using namespace igestest;

namespace {

// Real files of trimmed B-spline surfaces (144 over 128, parameter-space
// boundaries), installed by the package occt-misc with DRAW.
const char* const kTrimmedFiles[] = {
    "/usr/share/opencascade/data/iges/hammer.iges",
    "/usr/share/opencascade/data/iges/bearing.iges",
};

// Files whose faces' areas are compared with DRAW's, with the unit DRAW
// reads each in (the unit of the file: our reader keeps it). A STEP file
// is first written as an IGES solid by DRAW.
struct AreaFile {
    const char* path;
    const char* drawUnit;
    bool fromStep;
};
const AreaFile kAreaFiles[] = {
    {"/usr/share/opencascade/data/iges/hammer.iges", "MM", false},
    {"/usr/share/opencascade/data/iges/bearing.iges", "MM", false},
    // Faces of solids bounded by model-space curves only, on spheres (196
    // surfaces) with corners on the sphere's axis: the eight faces of a
    // sphere 0.05 m across (package libpetsc3.18-dev-examples) and a
    // resistor part in mm with rounded corners (package freecad-common).
    {"/usr/share/petsc/3.18/share/petsc/datafiles/meshes/unit_sphere.igs", "M", false},
    {"/usr/share/freecad/Mod/Idf/Idflibs/1206_SMD.stp", "MM", true},
};

// Grid steps across the loops' parameter box, and samples along each loop
// segment, of the dense sample.
constexpr int kDenseGridSteps = 240;
constexpr int kDenseSegmentSamples = 64;
// The exact box and the dense sample agree within this share of the face's
// largest side (the sample misses a little of the interior extremes).
constexpr double kDenseBoxShare = 2e-3;
// Face areas agree with DRAW's within this share.
constexpr double kAreaShare = 1e-3;
// Each active triangle is split this many times into four for the area
// quadrature.
constexpr int kAreaSplits = 2;

// The surfaces of an import in order, descending through the groups.
void CollectTrimmedFaces(CGeo& geo, std::vector<CSurface*>& out)
{
    if (auto* surface = dynamic_cast<CSurface*>(&geo)) {
        out.push_back(surface);
        return;
    }
    auto add = [&](CGeo* member) { CollectTrimmedFaces(*member, out); };
    if (auto* group = dynamic_cast<CGroupArray*>(&geo))
        group->GetMembers().ForEachMember(add);
    else if (auto* list = dynamic_cast<CGroupList*>(&geo))
        list->GetMembers().ForEachMember(add);
}

// Inside the loops by the even-odd rule of a ray along +u (a point on a
// loop may count either way).
bool InsideTrimLoops(const CSurface& s, double u, double v)
{
    bool inside = false;
    for (int i = 0; i < s.GetTrimLoopCount(); ++i) {
        const CVertexArray& loop = *s.GetTrimLoop(i);
        for (INT_PTR k = 0; k + 1 < loop.GetSize(); ++k) {
            const CVertex& a = loop.GetAt(k);
            const CVertex& b = loop.GetAt(k + 1);
            if ((a.y > v) != (b.y > v) && u < a.x + (v - a.y) / (b.y - a.y) * (b.x - a.x))
                inside = !inside;
        }
    }
    return inside;
}

// The box of a dense sample of the face: points along every loop segment
// and a grid over the loops' box, of which the points inside the loops.
CBox3D DenseSampleBox(const CSurface& s)
{
    CBox3D box;
    CBox2D params;
    for (int i = 0; i < s.GetTrimLoopCount(); ++i) {
        const CVertexArray& loop = *s.GetTrimLoop(i);
        for (INT_PTR k = 0; k < loop.GetSize(); ++k) {
            const CVertex& a = loop.GetAt(k);
            params.xmin = std::min(params.xmin, a.x);
            params.xmax = std::max(params.xmax, a.x);
            params.ymin = std::min(params.ymin, a.y);
            params.ymax = std::max(params.ymax, a.y);
            if (k + 1 == loop.GetSize())
                continue;
            const CVertex& b = loop.GetAt(k + 1);
            for (int j = 0; j < kDenseSegmentSamples; ++j) {
                const double t = double(j) / kDenseSegmentSamples;
                box.Extend(s.PointAt(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
            }
        }
    }
    for (int i = 0; i <= kDenseGridSteps; ++i)
        for (int j = 0; j <= kDenseGridSteps; ++j) {
            const double u = params.xmin + (params.xmax - params.xmin) * i / kDenseGridSteps;
            const double v = params.ymin + (params.ymax - params.ymin) * j / kDenseGridSteps;
            if (InsideTrimLoops(s, u, v))
                box.Extend(s.PointAt(u, v));
        }
    return box;
}

// |Su x Sv| at (u, v).
double AreaDensity(const CSurface& s, double u, double v)
{
    const CVektor a = s.DerivativeU(u, v);
    const CVektor b = s.DerivativeV(u, v);
    return std::sqrt(std::pow(a.y * b.z - a.z * b.y, 2) + std::pow(a.z * b.x - a.x * b.z, 2) +
                     std::pow(a.x * b.y - a.y * b.x, 2));
}

// The integral of the area density over a parameter triangle, split into
// 4^splits parts with the three-point midpoint rule on each.
double TriangleArea(const CSurface& s, const CVertex& a, const CVertex& b, const CVertex& c, int splits)
{
    if (splits > 0) {
        const CVertex ab((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
        const CVertex bc((b.x + c.x) / 2, (b.y + c.y) / 2, 0.0);
        const CVertex ca((c.x + a.x) / 2, (c.y + a.y) / 2, 0.0);
        return TriangleArea(s, a, ab, ca, splits - 1) + TriangleArea(s, ab, b, bc, splits - 1) +
               TriangleArea(s, ca, bc, c, splits - 1) + TriangleArea(s, ab, bc, ca, splits - 1);
    }
    const double param = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    const double f = AreaDensity(s, (a.x + b.x) / 2, (a.y + b.y) / 2) +
                     AreaDensity(s, (b.x + c.x) / 2, (b.y + c.y) / 2) +
                     AreaDensity(s, (c.x + a.x) / 2, (c.y + a.y) / 2);
    return param * f / 3;
}

// The area of the face: the density integrated over its mesh's active
// triangles (the trimmed region as the triangulation holds it).
double MeshedArea(CSurface& s)
{
    const CTrirep* mesh = s.GetMesh() ? s.GetMesh() : s.TriangulateAuto();
    if (!mesh || !mesh->GetTriangles())
        return 0.0;
    double area = 0.0;
    for (INT_PTR i = 0; i < mesh->GetTriangles()->GetSize(); ++i) {
        const CTripel* t = mesh->GetTriangles()->GetAt(i);
        CVertex p[3];
        if (t && t->m_Active && t->GetParamPoints(p))
            area += TriangleArea(s, p[0], p[1], p[2], kAreaSplits);
    }
    return area;
}

class IgesTrimmedFacesTest : public ::testing::Test {
protected:
    // Our faces of the file, in the order of the file's trimmed surfaces.
    std::vector<CSurface*> Faces(const std::string& path)
    {
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        m_List = f.Import(path.c_str());
        EXPECT_EQ(f.GetFailedCount(), 0);
        std::vector<CSurface*> faces;
        if (m_List)
            CollectTrimmedFaces(*m_List, faces);
        return faces;
    }

    TempFolder folder;
    TestTexts texts;
    std::unique_ptr<CGroupList> m_List;
};

} // namespace

TEST_F(IgesTrimmedFacesTest, ExactBoxesStayInTheTrimmedRegion)
{
    for (const char* path : kTrimmedFiles) {
        SCOPED_TRACE(path);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "missing " << path << ": install occt-draw (tools/install-deps.sh test)";
        const std::vector<CSurface*> faces = Faces(path);
        ASSERT_FALSE(faces.empty());
        for (size_t i = 0; i < faces.size(); ++i) {
            SCOPED_TRACE("face " + std::to_string(i));
            ASSERT_GT(faces[i]->GetTrimLoopCount(), 0);
            const CBox3D exact = faces[i]->GetExactBoundingBox();
            const CBox3D dense = DenseSampleBox(*faces[i]);
            const double tol =
                kDenseBoxShare * std::max({dense.xmax - dense.xmin, dense.ymax - dense.ymin, dense.zmax - dense.zmin});
            EXPECT_NEAR(exact.xmin, dense.xmin, tol);
            EXPECT_NEAR(exact.ymin, dense.ymin, tol);
            EXPECT_NEAR(exact.zmin, dense.zmin, tol);
            EXPECT_NEAR(exact.xmax, dense.xmax, tol);
            EXPECT_NEAR(exact.ymax, dense.ymax, tol);
            EXPECT_NEAR(exact.zmax, dense.zmax, tol);
        }
    }
}

TEST_F(IgesTrimmedFacesTest, FaceAreasAsDraw)
{
    if (FindDraw().empty())
        GTEST_SKIP() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
    int compared = 0;
    for (const auto& [source, drawUnit, fromStep] : kAreaFiles) {
        SCOPED_TRACE(source);
        if (!std::filesystem::exists(source))
            continue;
        ++compared;
        const std::string path = fromStep ? folder.Path("from-step.igs") : std::string(source);
        if (fromStep)
            RunDraw("pload XDE\npload MODELING\nstepread " + std::string(source) +
                        " s *\nparam write.iges.brep.mode 1\nbrepiges s_1 " + path + "\n",
                    folder);
        // One line "FACE <area> BOX <six bounds>" per face of DRAW's
        // transfer. Its faces come in an order of its own: each of ours is
        // paired with the one whose box is nearest to its exact box.
        const std::string out = RunDraw(
            "pload MODELING\npload XDE\nparam xstep.cascade.unit " + std::string(drawUnit) + "\nigesread " + path +
                " s *\nforeach f [explode s f] { regexp {Mass :\\s*([-0-9.eE+]+)} [sprops $f 1e-9] all m; "
                "puts \"FACE $m BOX [bounding $f -optimal -noTriangulation]\" }\n",
            folder);
        struct DrawFace {
            double area;
            std::vector<double> box;
        };
        std::vector<DrawFace> drawFaces;
        static const std::regex line("FACE ([-0-9.eE+]+) BOX(( +[-0-9.eE+]+){6})");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
            DrawFace face{std::stod((*it)[1].str()), {}};
            std::istringstream bounds((*it)[2].str());
            double b = 0.0;
            while (bounds >> b)
                face.box.push_back(b);
            drawFaces.push_back(face);
        }
        const std::vector<CSurface*> faces = Faces(path);
        ASSERT_EQ(faces.size(), drawFaces.size()) << out;
        for (size_t i = 0; i < faces.size(); ++i) {
            SCOPED_TRACE("face " + std::to_string(i));
            const CBox3D box = faces[i]->GetExactBoundingBox();
            const double ours[6] = {box.xmin, box.ymin, box.zmin, box.xmax, box.ymax, box.zmax};
            auto distance = [&](const DrawFace& f) {
                double d = 0.0;
                for (size_t k = 0; k < 6; ++k)
                    d += std::fabs(ours[k] - f.box[k]);
                return d;
            };
            const DrawFace& match = *std::min_element(
                drawFaces.begin(), drawFaces.end(),
                [&](const DrawFace& a, const DrawFace& b) { return distance(a) < distance(b); });
            EXPECT_NEAR(MeshedArea(*faces[i]), match.area, kAreaShare * match.area);
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "none of the files is installed: run tools/install-deps.sh test";
}

// A real file of another system: the claw hammer's handle ends in a knob
// twice as wide as the handle, whose rim is two trimmed surfaces of
// revolution (directory entries 3 and 29, 144 on the 128 surfaces 5 and
// 31). Seen along the handle in a parallel projection it is a disc behind
// the handle. Each half is meshed over its trimmed region: from z =
// -13065.42 (radius 2034.72) to z = -12572.30, the loop's range u in [0,
// 0.7144], not the knot range, which reaches to -13067.42 and -12570.72
// (the values evaluated from the file's surfaces).
TEST(IgesTrimmedFaces, HammerKnobRimIsMeshedOverItsTrimmedRegion)
{
    const std::string path = "/usr/share/opencascade/data/iges/hammer.iges";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed";
    CIGSFile file;
    std::unique_ptr<CGroupList> root = file.Import(CString(path.c_str()));
    ASSERT_NE(root, nullptr);
    std::vector<CBox3D> rims;
    std::function<bool(CGeo&)> visit = [&](CGeo& g) {
        if (auto* group = dynamic_cast<CGroup*>(&g))
            return group->VisitMembers(visit);
        auto* surface = dynamic_cast<CSurface*>(&g);
        if (!surface || !surface->TriangulateAuto())
            return true;
        const CBox3D box = surface->GetBoundingBox();
        if (box.zmax < -12000.0 && box.zmin > -13100.0 && box.xmax - box.xmin > 4000.0)
            rims.push_back(box);
        return true;
    };
    root->VisitMembers(visit);
    ASSERT_EQ(rims.size(), 2u);
    constexpr double kOnLoop = 0.01; // the loop's corners are mesh points
    // A 3 degree chord of radius 2035 is 0.7 deep; the loop's sides at v =
    // pi run within 5e-5 of it (0.1 on the rim).
    constexpr double kOnArc = 1.0;
    for (const CBox3D& box : rims) {
        EXPECT_NEAR(box.xmin, -7945.1997, kOnLoop);
        EXPECT_NEAR(box.xmax, -3875.7610, kOnLoop);
        EXPECT_NEAR(box.zmin, -13065.4174, kOnLoop);
        EXPECT_NEAR(box.zmax, -12572.2996, kOnLoop);
    }
    const auto [lower, upper] = std::minmax(rims[0].ymin, rims[1].ymin);
    EXPECT_NEAR(lower, 17273.5217, kOnArc);
    EXPECT_NEAR(upper, 19308.2411, kOnArc);
    EXPECT_NEAR(std::max(rims[0].ymax, rims[1].ymax), 21342.9605, kOnArc);
}

namespace {

// The parameter data of an entity as P records of at most 64 columns, cut
// after a delimiter.
std::vector<std::string> SplitParameterData(const std::string& data)
{
    std::vector<std::string> lines;
    std::string line;
    size_t from = 0;
    while (from < data.size()) {
        const size_t cut = data.find_first_of(",;", from);
        const std::string token = data.substr(from, cut == std::string::npos ? std::string::npos : cut - from + 1);
        if (line.size() + token.size() > 64) {
            lines.push_back(line);
            line.clear();
        }
        line += token;
        from = cut == std::string::npos ? data.size() : cut + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A file of the entities (type, parameter data), every one on its own.
std::string FileOfOwnEntities(const std::vector<std::pair<int, std::string>>& entities)
{
    std::string out = Record("hand-made", 'S', 1) + "\r\n";
    for (const std::string& g : GlobalRecords())
        out += g + "\r\n";
    std::string p;
    int pSequence = 1;
    for (size_t k = 0; k < entities.size(); ++k) {
        const std::vector<std::string> lines = SplitParameterData(entities[k].second);
        out += DRecords(entities[k].first, pSequence, 0, "00000000", 0, int(lines.size()), 0, int(2 * k + 1));
        for (const std::string& line : lines)
            p += PRecord(line, int(2 * k + 1), pSequence++) + "\r\n";
    }
    return out + p;
}

std::string FullNumber(double v)
{
    char s[40];
    std::snprintf(s, sizeof s, "%.17g", v);
    std::string t(s);
    if (t.find_first_of(".eE") == std::string::npos)
        t += ".";
    return t;
}

} // namespace

// A face whose trim edge bends back in y between two of its samples: a
// saddle x = 10 u, y = 10 v, z = u v over the unit square, trimmed by an
// arc round (0.5, 0.5) of radius 0.4 from 10 to 170 degrees (one rational
// quadratic) and the line back. The arc is sampled in 107 chords of equal
// length, so that its top, 80 degrees from its start, falls in the middle
// of a chord, about 3e-4 below y = 9 (4 (1 - cos 0.75 degrees)). The loop
// keeps the top: its points reach y = 9, read twice the same.
TEST(IgesTrimmedFaces, TrimLoopKeepsTheTopOfAnEdgeThatBendsBack)
{
    const double w = std::cos(80.0 * DEG_TO_RAD);
    const CVertex start(0.5 + 0.4 * std::cos(10.0 * DEG_TO_RAD), 0.5 + 0.4 * std::sin(10.0 * DEG_TO_RAD), 0.0);
    const CVertex end(0.5 - 0.4 * std::cos(10.0 * DEG_TO_RAD), start.y, 0.0);
    const CVertex apex(0.5, 0.5 + 0.4 / w, 0.0);
    const auto xy = [](const CVertex& p) { return FullNumber(p.x) + "," + FullNumber(p.y) + ",0.,"; };
    const std::string file = FileOfOwnEntities({
        {128, "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,10.,0.,0.,0.,10.,0.,10.,10.,1.,"
              "0.,1.,0.,1.;"},
        {126, "126,2,2,1,0,0,0,0.,0.,0.,1.,1.,1.,1.," + FullNumber(w) + ",1.," + xy(start) + xy(apex) + xy(end) +
                  "0.,1.,0.,0.,1.;"},
        {126, "126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.," + xy(end) + xy(start) + "0.,1.,0.,0.,1.;"},
        {102, "102,2,3,5;"},
        {142, "142,1,1,7,0,1;"},
        {144, "144,1,1,0,9;"},
    });
    TempFolder folder;
    const std::string path = folder.Path("arc-face.igs");
    WriteBytes(path, file);
    std::vector<std::vector<CVertex>> reads;
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> root(f.Import(CString(path.c_str())));
        ASSERT_NE(root, nullptr);
        std::vector<CSurface*> faces;
        CollectTrimmedFaces(*root, faces);
        const CSurface* face = nullptr;
        for (const CSurface* s : faces)
            if (s->GetTrimKind() == TRIM_TRIMMED)
                face = s;
        ASSERT_NE(face, nullptr);
        const CVertexArray& loop = *face->GetTrimLoop(0);
        std::vector<CVertex> points;
        double top = -HUGE_VAL;
        for (INT_PTR k = 0; k < loop.GetSize(); ++k) {
            points.push_back(loop[k]);
            top = std::max(top, face->PointAt(loop[k].x, loop[k].y).y);
        }
        EXPECT_NEAR(top, 9.0, 1e-7);
        reads.push_back(points);
    }
    ASSERT_EQ(reads[0].size(), reads[1].size());
    for (size_t k = 0; k < reads[0].size(); ++k)
        EXPECT_TRUE(reads[0][k].x == reads[1][k].x && reads[0][k].y == reads[1][k].y) << k;
}
