// Real B-rep parts of other systems, sewn into a solid boundary model at two
// tolerances and written as IGES solids, are checked by DRAW (Open CASCADE):
// the faces of the written file that its check calls invalid, the free edges
// of our model against those of DRAW's own sewing of the original file at
// the same tolerance, the box of the written part against the original's,
// and free edges that must not grow when the tolerance grows.
//
// DRAW reads a file in millimetres: a part in inches comes 25.4 times as
// large. Its sewing of the original runs at our tolerance times that scale,
// and the boxes are compared in the part's own units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CMSBO.h"

using namespace igestest;

namespace {

// Millimetres per unit of the files: millimetre, inch, metre.
constexpr double kUnitScales[] = {1.0, 25.4, 1000.0};
// The two sewing tolerances, in the part's units.
constexpr double kFineTol = 0.001;
constexpr double kCoarseTol = 0.01;

// One real part: its file and, per tolerance (fine, coarse), the most free
// edges and invalid faces that the written part may have where it does not
// reach the goal yet (-1: the goal holds, no more free edges than DRAW's
// sewing of the original and no invalid face), and the most that its box
// may lie off the original's. These bounds are today's
// figures: a change may lower them, never raise them.
struct RealPart {
    const char* name;
    const char* path;
    int mostFree[2];
    int mostInvalid[2];
    // The most shells that DRAW reads the written file as, per tolerance:
    // faces whose edges DRAW does not share with the rest of the part
    // (an edge closed on itself, a side written as a point) fall into
    // shells of their own.
    int mostShells[2];
    // The fewest solids that DRAW reads the written file as, per tolerance:
    // a change that opens a closed shell loses a solid.
    int leastSolids[2];
    // The most that a side of the written part's box may lie off the
    // original's (-1: the goal holds, no more than the tolerance).
    double mostBoxGap = -1.0;
    // Where free edges still grow from the fine to the coarse tolerance
    // (the bounds above hold them): false for every part that holds the
    // goal of no more free edges at the larger tolerance.
    bool freeEdgesGrow = false;
};

constexpr const char* kIdf = "/usr/share/freecad/Mod/Idf/Idflibs/";
constexpr const char* kOcct = "/usr/share/opencascade/data/iges/";
constexpr const char* kPetsc = "/usr/share/petsc/3.18/share/petsc/datafiles/meshes/";

struct PartResult {
    int ours = -1;          // our model's free edges
    int drawSewing = -1;    // DRAW's sewing of the original
    int invalidFaces = -1;  // faces of the written file that DRAW's check calls invalid
    int faces = -1, shells = -1, solids = -1;
    std::vector<double> box; // DRAW's box of the written part
};

// DRAW's box of the original, and its faces sewn at the tolerance scaled to
// DRAW's units.
struct Original {
    std::vector<double> box;
    double scale = 1.0;
};

class IgesSolidRealPartsTest : public ::testing::Test {
protected:
    TempFolder folder;

    // The faulty sub-shapes of DRAW's check that are faces, counted.
    static std::string InvalidFaceScript()
    {
        return "checkshape s\nset nbad 0\nforeach v [directory faulty_*] { if {[string match *FACE* [whatis $v]]} "
               "{incr nbad} }\nputs \"INVALID FACES: $nbad\"\n";
    }

    PartResult CheckWritten(const std::string& path)
    {
        const std::string out = RunDraw("pload XDE\npload MODELING\nigesread " + path + " s *\nnbshapes s\nputs \"BOX: "
                                            "[bounding s -optimal -noTriangulation]\"\n" +
                                            InvalidFaceScript(),
                                        folder);
        PartResult r;
        r.faces = DrawShapeCount(out, "FACE");
        r.shells = DrawShapeCount(out, "SHELL");
        r.solids = DrawShapeCount(out, "SOLID");
        r.box = DrawBoundingOf(out);
        std::smatch m;
        if (std::regex_search(out, m, std::regex("INVALID FACES: ([0-9]+)")))
            r.invalidFaces = std::stoi(m[1].str());
        return r;
    }
};

TEST_F(IgesSolidRealPartsTest, WrittenPartsAreValidClosedAsFarAsDrawSewsThemAndKeepTheirBox)
{
    const RealPart parts[] = {
        // At 0.01 (a tenth of the part's size, twice a lead's thickness)
        // the bends of the leads are sewn as one edge each, though one
        // face's loop has points along them that the other's lacks, and a
        // lead's flat side is not sewn to itself across its thickness
        // (pieces shorter than the tolerance DRAW gave their vertices had
        // left 6 wires open).
        {"SOT23 (73 faces)", "SOT23.igs", {-1, -1}, {-1, -1}, {9, 13}, {1, 1}},
        // A face whose hole reaches its outer side (a wall of no width),
        // a plug in its plane that fills the hole and a face at an angle
        // across the outer side: four runs on one line. The face across is
        // sewn to the outer side, the plug to the hole. DRAW reads the
        // written part at both tolerances as its own sewing of the original
        // (4 closed solids of 25, 24, 6 and 3 faces; the open part of 17
        // faces as 2 shells); at 0.01 the plug had been sewn to the face
        // across in pieces shorter than the tolerance, and DRAW read one
        // shell, no solid, the plug invalid.
        {"SOT404 (75 faces)", "SOT404.igs", {-1, -1}, {-1, -1}, {6, 6}, {4, 4}},
        {"RLF-12545 (47 faces)", "RLF_12545.igs", {-1, -1}, {-1, -1}, {3, 1}, {3, 1}},
        // At 0.01 the tip of the nozzle is narrower than the tolerance: the
        // ends of the sides there are joined into corners through chains of
        // sewn points, but never the two ends of one side (a side closed on
        // itself, or written as a point, left 3 faces out of the shell).
        // The face whose loop runs out along a slit there and back, whose
        // wire DRAW read as crossing itself, is valid since a flat face is
        // not sewn to itself across its width. The seams of the ring at the
        // very tip (shorter than a point edge) were sewn to the seams of the
        // band above it: an edge that one face ran as a point and the other
        // from corner to corner, which DRAW left open (a shell, no solid).
        {"nozzle (14 faces)", "nozzle.igs", {-1, -1}, {-1, -1}, {1, 1}, {1, 1}},
        // At 0.01 DRAW still calls 2 faces invalid: small triangles
        // (0.002 to 0.005 across) whose sides along a face narrower than
        // the tolerance are written as points, which DRAW folds with their
        // corners into one vertex, and reads as turned.
        {"bearing (213 faces)", "bearing.iges", {-1, 18}, {-1, 2}, {1, 1}, {0, 0}},
        // Hammer's loops stray from the edges their faces share by up to
        // about 1 (DRAW's edges of the original carry tolerances up to
        // 0.37): four faces whose sides meet at two corners that lie on a
        // side of the faces across are sewn to each other only at their
        // trim corners, and between them piece by piece; at 0.001 so is a
        // narrow face whose loop lies farther than the tolerance from its
        // neighbours' between its corners (and whose surface points the
        // other way). DRAW reads the written part as one closed solid.
        {"hammer (45 faces)", "hammer.iges", {-1, -1}, {-1, -1}, {1, 1}, {1, 1}},
    };
    std::string table = "\npart | tolerance | our free edges | DRAW reads our file | DRAW sews the original\n";
    // REAL_PARTS_ONLY=name checks only the parts whose name holds it (for
    // work on one part; the whole table runs by default).
    const char* only = std::getenv("REAL_PARTS_ONLY");
    for (const RealPart& part : parts) {
        if (only != nullptr && *only != '\0' && std::string(part.name).find(only) == std::string::npos)
            continue;
        SCOPED_TRACE(part.name);
        const std::string file(part.path);
        const std::string source =
            std::string(file == "nozzle.igs" ? kPetsc : file.find(".iges") != std::string::npos ? kOcct : kIdf) + file;
        if (!std::filesystem::exists(source))
            GTEST_SKIP() << "missing " << source << ": install the test packages (tools/install-deps.sh test)";
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile reader;
        std::unique_ptr<CGroupList> list(reader.Import(source.c_str()));
        ASSERT_NE(list, nullptr);
        const CBox3D ours = list->GetBoundingBox();
        const std::string originalOut =
            RunDraw("pload XDE\npload MODELING\nigesread " + source + " s *\nputs \"BOX: [bounding s -optimal "
                    "-noTriangulation]\"\n",
                    folder);
        const std::vector<double> originalBox = DrawBoundingOf(originalOut);
        ASSERT_EQ(originalBox.size(), 6u) << originalOut;
        // DRAW's units against the part's own: the unit of the file (inch,
        // metre or millimetre) nearest to the ratio of the two boxes.
        const double ratio = (originalBox[3] - originalBox[0]) / (ours.xmax - ours.xmin);
        double scale = 1.0;
        for (double unit : kUnitScales) {
            if (std::fabs(std::log(ratio / unit)) < std::fabs(std::log(ratio / scale)))
                scale = unit;
        }
        int freeAt[2] = {0, 0};
        const double tolerances[2] = {kFineTol, kCoarseTol};
        for (int t = 0; t < 2; ++t) {
            const double tol = tolerances[t];
            SCOPED_TRACE("tolerance " + std::to_string(tol));
            const CMSBO model(*list, tol);
            const std::string written = folder.Path(file + "-" + std::to_string(t) + ".igs");
            CIGSFile writer;
            ASSERT_TRUE(writer.Export(written.c_str(), const_cast<CMSBO*>(&model)));
            PartResult r = CheckWritten(written);
            r.ours = model.GetNodes()->CountFreeEdges();
            freeAt[t] = r.ours;
            r.drawSewing = SewWithDraw(source, tol * scale, folder).freeEdges;
            char line[256];
            std::snprintf(line, sizeof line, "%s | %g | %d | %d faces, %d shells, %d solids, %d invalid | %d free\n",
                          part.name, tol, r.ours, r.faces, r.shells, r.solids, r.invalidFaces, r.drawSewing);
            table += line;
            std::printf("%s", line);
            std::fflush(stdout);
            ASSERT_GE(r.drawSewing, 0);
            EXPECT_LE(r.ours, part.mostFree[t] < 0 ? r.drawSewing : part.mostFree[t]);
            EXPECT_LE(r.invalidFaces, part.mostInvalid[t] < 0 ? 0 : part.mostInvalid[t]);
            EXPECT_GE(r.invalidFaces, 0);
            EXPECT_LE(r.shells, part.mostShells[t]);
            EXPECT_GE(r.shells, 1);
            EXPECT_GE(r.solids, part.leastSolids[t]);
            // The written part's box is the original's, within the
            // tolerance (the sewing moves points by no more).
            ASSERT_EQ(r.box.size(), 6u);
            for (size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(r.box[k], originalBox[k] / scale, part.mostBoxGap < 0.0 ? tol : part.mostBoxGap)
                    << "box value " << k;
        }
        // A larger tolerance sews at least what a smaller one sews (where
        // the goal is not reached yet, the bounds above hold instead).
        if (!part.freeEdgesGrow) {
            EXPECT_LE(freeAt[1], freeAt[0]);
        }
    }
    RecordProperty("table", table);
}

} // namespace
