// The IGES file of the viewer's benchmark: 10^4 trimmed B-spline faces
// (bicubic NURBS patches, each with a hole cut by a trim loop) in a grid,
// written by our own IGES writer. `make bench` runs it without arguments
// and prints how long the writer takes; the viewer's benchmark
// (viewer_bench.sh) calls it with `--write FILE` and times the viewer from
// start to the first shaded frame of that file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kGridSide = 100; // 100 x 100 faces
constexpr int kNetSide = 4;    // a bicubic patch: 4 x 4 poles
constexpr int kOrder = 4;
constexpr double kFaceSize = 10.0;
constexpr double kFacePitch = 12.0;
constexpr double kBumpHeight = 2.0;
constexpr int kHolePoints = 24;
constexpr double kHoleRadius = 0.25; // in the parameter square [0, 1]
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<CGroupList> MakeFaces()
{
    auto root = std::make_unique<CGroupList>(CString("Root"));
    const double knots[2 * kOrder] = {0, 0, 0, 0, 1, 1, 1, 1};
    CVertexArray hole;
    for (int i = 0; i <= kHolePoints; ++i) {
        const double a = 2.0 * kPi * (i % kHolePoints) / kHolePoints;
        hole.Add(CVertex(0.5 + kHoleRadius * std::cos(a), 0.5 + kHoleRadius * std::sin(a), 0.0));
    }
    double rows[kNetSide][3 * kNetSide];
    const double* rowPointers[kNetSide];
    for (int gy = 0; gy < kGridSide; ++gy) {
        for (int gx = 0; gx < kGridSide; ++gx) {
            const double x0 = gx * kFacePitch, y0 = gy * kFacePitch;
            for (int j = 0; j < kNetSide; ++j) {
                for (int i = 0; i < kNetSide; ++i) {
                    const bool inner = i > 0 && i < kNetSide - 1 && j > 0 && j < kNetSide - 1;
                    rows[j][3 * i] = x0 + kFaceSize * i / (kNetSide - 1);
                    rows[j][3 * i + 1] = y0 + kFaceSize * j / (kNetSide - 1);
                    rows[j][3 * i + 2] = inner ? kBumpHeight * (1 + (gx + gy) % 3) : 0.0;
                }
                rowPointers[j] = rows[j];
            }
            char name[32];
            std::snprintf(name, sizeof name, "F%d", gy * kGridSide + gx);
            auto* face = new CNurbsSurf(1, 1, kOrder, kOrder, knots, knots, nullptr, rowPointers, nullptr, name);
            face->AddInnerTrimLoop(&hole);
            root->GetMembers().AddTail(face);
        }
    }
    return root;
}

} // namespace

int main(int argc, char** argv)
{
    std::string path;
    bool keep = false;
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        path = argv[2];
        keep = true;
    } else {
        path = (std::filesystem::temp_directory_path() / "viewer_iges_bench.igs").string();
    }
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    const auto t0 = std::chrono::steady_clock::now();
    const std::unique_ptr<CGroupList> root = MakeFaces();
    const auto t1 = std::chrono::steady_clock::now();
    CIGSFile file;
    const bool written = file.Export(path.c_str(), root.get());
    const auto t2 = std::chrono::steady_clock::now();
    if (!written || !boxes.GetCalls().empty()) {
        std::fprintf(stderr, "the IGES file %s could not be written%s%s\n", path.c_str(),
                     boxes.GetCalls().empty() ? "" : ": ",
                     boxes.GetCalls().empty() ? "" : boxes.GetCalls()[0].text.GetString());
        return 1;
    }
    const auto seconds = [](auto d) { return std::chrono::duration<double>(d).count(); };
    std::printf("IGES file of %d trimmed B-spline faces: %.1f MB, built in %.3f s, written in %.3f s\n",
                kGridSide * kGridSide, std::filesystem::file_size(path) / 1e6, seconds(t1 - t0), seconds(t2 - t1));
    if (!keep)
        std::filesystem::remove(path);
    return 0;
}
