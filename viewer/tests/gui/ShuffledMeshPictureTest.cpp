// What the user sees of an STL mesh whose facets come in random order: the
// import command reads them in spatial order, and the shaded picture is the
// one that the file's own order gives.
#include "GuiTestSupport.h"

#include "appshell/CommandIds.h"
#include "exchange/ExchangeFormats.h"
#include "exchange/stl/CSTLFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "viewer/app/QapCommands.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"

#include <gtest/gtest.h>
#include <wx/glcanvas.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace guitest;
using namespace qap;
namespace fs = std::filesystem;

namespace {

constexpr int kShuffledWidth = 600, kShuffledHeight = 450;
// Colour levels by which a pixel of the two pictures may differ: normals
// that the cleaning merges within its tolerance may keep another one of
// them, which shades a facet a level or so apart.
constexpr int kShuffledShadeLevels = 3;

// A binary STL file of a closed torus of n x m quads, tilted, its facets
// shuffled.
void WriteShuffledTorus(const fs::path& path, int n, int m)
{
    constexpr double major = 100.0, minor = 35.0, tilt = 0.6;
    const auto p = [&](int i, int j) {
        const double u = 2 * M_PI * (i % n) / n, v = 2 * M_PI * (j % m) / m;
        const double x = (major + minor * std::cos(v)) * std::cos(u);
        const double y = (major + minor * std::cos(v)) * std::sin(u);
        const double z = minor * std::sin(v);
        return std::array<float, 3>{float(x), float(y * std::cos(tilt) - z * std::sin(tilt)),
                                    float(y * std::sin(tilt) + z * std::cos(tilt))};
    };
    std::vector<std::array<std::array<float, 3>, 3>> facets;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            facets.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
            facets.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
        }
    std::mt19937 random(17);
    for (size_t i = facets.size(); i > 1; --i)
        std::swap(facets[i - 1], facets[random() % i]);
    std::ofstream out(path, std::ios::binary);
    const std::string header(80, ' ');
    out.write(header.data(), std::streamsize(header.size()));
    const uint32_t count = uint32_t(facets.size());
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    const float normal[3] = {0, 0, 0};
    const char attribute[2] = {0, 0};
    for (const auto& f : facets) {
        out.write(reinterpret_cast<const char*>(normal), sizeof normal);
        out.write(reinterpret_cast<const char*>(f.data()), sizeof f);
        out.write(attribute, sizeof attribute);
    }
}

// The mean distance between the first corners of consecutive triangles of
// the document's first mesh; -1 without one.
double ShuffledMeanStep(const CQapDoc& doc)
{
    const CGeoArray& marked = doc.m_pMarked->GetMembers();
    for (INT_PTR k = 0; k < marked.GetSize(); ++k)
        if (const auto* mesh = dynamic_cast<const CTrirep*>(marked.GetAt(k))) {
            const CVertex* v = mesh->GetVertices()->GetData();
            const INT_PTR n = mesh->GetTriangles()->GetSize();
            double sum = 0.0;
            for (INT_PTR i = 1; i < n; ++i) {
                const CVertex& a = v[mesh->GetTriangles()->GetAt(i - 1)->m_VertexCorners[0]];
                const CVertex& b = v[mesh->GetTriangles()->GetAt(i)->m_VertexCorners[0]];
                sum += std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
            }
            return n > 1 ? sum / double(n - 1) : 0.0;
        }
    return -1.0;
}

// A new document holding the file imported through the import command,
// drawn shaded in a picture of the test's size.
SFrame ShuffledImportFrame(const fs::path& path, double& meanStep)
{
    SendMenuCommand(wxID_NEW);
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    if (!view || !doc)
        return {};
    view->GetCanvas()->SetSize(kShuffledWidth, kShuffledHeight);
    Pump();
    Boxes().Clear();
    {
        ImportFileHost host(path.string());
        SendMenuCommand(ID_IMPORT_CAD);
    }
    SendMenuCommand(ID_MODE_SHADED);
    meanStep = ShuffledMeanStep(*doc);
    SFrame frame = DrawFrame(*view);
    doc->SetModifiedFlag(false);
    if (wxDocument* document = view->GetDocument())
        document->Modify(false);
    return frame;
}

int ChannelDifference(COLORREF a, COLORREF b)
{
    return std::max({std::abs(int(GetRValue(a)) - int(GetRValue(b))), std::abs(int(GetGValue(a)) - int(GetGValue(b))),
                     std::abs(int(GetBValue(a)) - int(GetBValue(b)))});
}

} // namespace

TEST(ShuffledMeshPicture, SpatialOrderKeepsThePicture)
{
    REQUIRE_RUNNING_PROGRAM();
    const fs::path folder = fs::temp_directory_path() / ("qap-shuffled-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "shuffled-torus.stl";
    WriteShuffledTorus(path, 200, 100);

    // As the viewer reads it: in spatial order.
    double spatialStep = -1.0;
    const SFrame spatial = ShuffledImportFrame(path, spatialStep);
    SaveFrame(spatial, "shuffled_torus_spatial_order.png");
    EXPECT_TRUE(Boxes().GetCalls().empty());

    // The same file in its own order, through the reader of the default
    // options, in a document of its own.
    double fileStep = -1.0;
    SendMenuCommand(wxID_NEW);
    ASSERT_NE(ActiveDoc(), nullptr);
    ActiveDoc()->SetCadReader(FILETYPE_STL, [](const CString& p) { return ReadExchangeFile(FILETYPE_STL, p); });
    CQapDoc* fileOrderDoc = ActiveDoc();
    {
        // The import goes to the active document: this one.
        CQapView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        view->GetCanvas()->SetSize(kShuffledWidth, kShuffledHeight);
        Pump();
        ImportFileHost host(path.string());
        SendMenuCommand(ID_IMPORT_CAD);
    }
    SendMenuCommand(ID_MODE_SHADED);
    ASSERT_EQ(ActiveDoc(), fileOrderDoc);
    fileStep = ShuffledMeanStep(*fileOrderDoc);
    const SFrame fileOrder = DrawFrame(*ActiveView());
    SaveFrame(fileOrder, "shuffled_torus_file_order.png");
    fileOrderDoc->SetCadReader(FILETYPE_STL, nullptr);
    fileOrderDoc->SetModifiedFlag(false);
    if (wxDocument* document = ActiveView()->GetDocument())
        document->Modify(false);
    fs::remove_all(folder);

    // The viewer's mesh lies in spatial order (a quad of this torus is
    // about 3 wide, the torus 270), the file's does not.
    EXPECT_GT(spatialStep, 0.0);
    EXPECT_LT(spatialStep, 10.0);
    EXPECT_GT(fileStep, 50.0);

    // The same picture.
    ASSERT_EQ(spatial.width, kShuffledWidth);
    ASSERT_EQ(spatial.height, kShuffledHeight);
    ASSERT_EQ(fileOrder.width, spatial.width);
    ASSERT_EQ(fileOrder.height, spatial.height);
    int differing = 0, drawn = 0;
    const COLORREF background = spatial.At(kShuffledWidth - 1, kShuffledHeight - 1);
    for (int y = 0; y < spatial.height; ++y)
        for (int x = 0; x < spatial.width; ++x) {
            drawn += spatial.At(x, y) != background;
            differing += ChannelDifference(spatial.At(x, y), fileOrder.At(x, y)) > kShuffledShadeLevels;
        }
    EXPECT_GT(drawn, kShuffledWidth * kShuffledHeight / 5) << "the torus is drawn";
    EXPECT_EQ(differing, 0);
}
