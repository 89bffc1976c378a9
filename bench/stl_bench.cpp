// STL import against two independent readers on the same files, every side
// timed the same way: as a whole process started fresh (start-up, reading,
// cleaning and exit), the median of kRuns runs of wall-clock time, with the
// median peak resident size of the process.
//
// The files, written to a temporary folder as binary STL (and two as text):
//   - a closed sphere of 10^6 facets (2 x 1000 x 500);
//   - the same sphere with its facets in a random order;
//   - a closed cone of 200,000 facets: an apex shared by 100,000 facets and
//     a base fanned from its centre (one vertex of very high valence);
//   - a non-manifold book of 200,001 triangles on one edge;
//   - a closed sphere of 117,600 facets with one coordinate set to 1e14 (a
//     far outlier that stretches the box of the points);
//   - a closed sphere of 400,000 facets and five facets with corners at
//     random points within +-1e14 on every axis;
//   - when installed, the real file head.stl, whole and with 929 bytes cut
//     off its end;
//   - closed spheres of 10^5 and 10^6 facets as text STL, numbers written
//     with "%e" as common writers write them.
// The sides:
//   - ours: the lean import program stl_read beside this one (this program
//     itself where it is missing) started with kImportOnce, which imports
//     the file as the viewer opens one (CSTLFile::Import: reading and the
//     STL-file cleaning sequence), checks the result and exits;
//   - the viewer's read: the same program with kImportViewer (the facets
//     in spatial order, as the viewer reads them);
//   - admesh with its default report;
//   - DRAW with a script that loads its plug-in, runs readstl and exits.
// Ours, the viewer's read and admesh run in turn, kRuns rounds of the three
// (interleaved, so that the load of a shared machine weighs on each alike);
// DRAW, much slower, kDrawRuns runs after them.
// Then the viewer's read (kImportViewer: the facets in spatial order) of a
// closed torus of 10^6 facets, in the generator's order and shuffled, alone
// (the peers have no such read): the median time and peak of kRuns runs.
// Prints per file the medians and peaks, the ratios ours / admesh and
// ours / DRAW of time and of peak memory, the viewer's read / admesh, and ours per facet against the
// plain sphere's (the goal: within kMostPerFacetRatio), as the median of
// kRuns ratios of a sphere run and a case run made in turn. A peer that is not
// installed is reported as missing, not as a failure; a wrong import result
// exits with 2.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "exchange/stl/CSTLFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include "BenchSupport.h"
#include "StlImportRun.h"

namespace {

using benchsupport::FindProgram;
using benchsupport::Measured;
using benchsupport::MedianOf;
using benchsupport::RunMeasured;

namespace fs = std::filesystem;

constexpr int kRuns = 9;
constexpr int kDrawRuns = 5;
constexpr double kPi = 3.141592653589793;
// The most that a hard file may take per facet, against the plain sphere.
constexpr double kMostPerFacetRatio = 2.0;
// The goal for memory: our peak at most admesh's.
constexpr double kMostPeakOfAdmesh = 1.0;
// The far coordinate of the outlier file: far beyond the part, yet within
// the largest coordinate that the reader takes for a binary record (a file
// beyond it is taken for no STL at all).
constexpr float kFarCoordinate = 1e14f;
// The far facets beside a sphere: how many, the reach of their corners on
// every axis, and the seed of their random corners.
constexpr int kFarFacets = 5;
constexpr double kFarFacetsReach = 1e14;
static_assert(kFarCoordinate <= STL_MOST_COORDINATE && kFarFacetsReach <= STL_MOST_COORDINATE,
              "the far files are STL that the reader takes");
constexpr uint64_t kFarFacetsSeed = 0x5eed;
// The seed of the shuffled sphere's order.
constexpr uint64_t kShuffleSeed = 0x51ffe1ull;
// The bytes cut off the end of the real file.
constexpr size_t kCutBytes = 929;

// Where admesh may be installed.
constexpr const char* kAdmeshPrograms[] = {"/usr/bin/admesh", "/usr/local/bin/admesh"};
using stlimportrun::kImportOnce;
using stlimportrun::kImportViewer;
// The lean program that imports one file (stl_read.cpp), beside this one.
constexpr char kImportProgram[] = "stl_read";
// The viewer's read of a closed torus of 10^6 facets, in the generator's
// order and shuffled: the rings around the tube and the steps around them.
constexpr int kTorusRings = 1000;
constexpr int kTorusSteps = 500;
// The argument that makes this program only write the files into the given
// folder and exit (for profiling one side by hand): kWriteFiles folder.
constexpr char kWriteFiles[] = "--write-files";
// The argument that makes this program import the given files both ways
// (Import and ImportMesh) and print a checksum of each cleaned mesh (its
// vertices, normals, corners, neighbour links, edge marks, active bytes and
// faces), so that two builds can be compared on the same files:
// kChecksum path...
constexpr char kChecksum[] = "--checksum";
// A real file of many facets with defects, read as well when it is installed
// (its facet count after cleaning is not checked).
constexpr char kRealDirtyFile[] = "/usr/share/opencascade/data/stl/head.stl";

struct Point {
    float x, y, z;
};

void PutFloats(std::vector<char>& out, std::initializer_list<float> values)
{
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k)
            out.push_back(char((bits >> (8 * k)) & 0xFF));
    }
}

// A binary STL file being assembled: the header, the count, the records.
class StlWriter {
public:
    void Add(const Point& a, const Point& b, const Point& c)
    {
        // The unit normal, computed in double so that far points give a
        // finite one.
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n)
            x = len > 0 ? x / len : 0.0;
        PutFloats(m_records, {float(n[0]), float(n[1]), float(n[2]), a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
        m_records.push_back(0);
        m_records.push_back(0);
        ++m_count;
    }
    int Count() const { return m_count; }
    // Puts the records in a random order (Fisher-Yates with a fixed seed:
    // the same file each time): real meshes are not in a generator's order.
    void Shuffle(uint64_t seed)
    {
        constexpr size_t kRecord = 50;
        std::vector<char> record(kRecord);
        for (size_t i = size_t(m_count); i > 1; --i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const size_t j = size_t((seed >> 33) % i);
            char* a = m_records.data() + (i - 1) * kRecord;
            char* b = m_records.data() + j * kRecord;
            std::memcpy(record.data(), a, kRecord);
            std::memcpy(a, b, kRecord);
            std::memcpy(b, record.data(), kRecord);
        }
    }
    // The facets as text STL, every number with "%e".
    void WriteText(const std::string& path, const char* title) const
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(2);
        }
        std::fprintf(out, "solid %s\n", title);
        constexpr size_t kRecord = 50;
        for (size_t i = 0; i < size_t(m_count); ++i) {
            float f[12];
            std::memcpy(f, m_records.data() + i * kRecord, sizeof f);
            std::fprintf(out, "  facet normal %e %e %e\n    outer loop\n", double(f[0]), double(f[1]), double(f[2]));
            for (int c = 1; c <= 3; ++c)
                std::fprintf(out, "      vertex %e %e %e\n", double(f[3 * c]), double(f[3 * c + 1]),
                             double(f[3 * c + 2]));
            std::fprintf(out, "    endloop\n  endfacet\n");
        }
        std::fprintf(out, "endsolid %s\n", title);
        if (std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(2);
        }
    }
    void Write(const std::string& path, const char* title) const
    {
        std::vector<char> head(80, '\0');
        std::memcpy(head.data(), title, std::min<size_t>(std::strlen(title), 80));
        for (int k = 0; k < 4; ++k)
            head.push_back(char((uint32_t(m_count) >> (8 * k)) & 0xFF));
        std::ofstream out(path, std::ios::binary);
        out.write(head.data(), std::streamsize(head.size()));
        out.write(m_records.data(), std::streamsize(m_records.size()));
        // A file that could not be written ends the bench: nothing measured
        // on a missing file would mean anything.
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(2);
        }
    }

private:
    std::vector<char> m_records;
    int m_count = 0;
};

// A closed sphere of 2 x segments x (rings - 1) facets, outward; the point
// mover may change one point (ring, segment).
template <class MOVE>
void AddSphere(StlWriter& w, int rings, int segments, MOVE move)
{
    auto point = [&](int ring, int segment) {
        Point p;
        if (ring == 0) {
            p = {0, 0, 1};
        } else if (ring == rings) {
            p = {0, 0, -1};
        } else {
            const double theta = kPi * ring / rings;
            const double phi = 2 * kPi * (segment % segments) / segments;
            p = {float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)),
                 float(std::cos(theta))};
        }
        move(ring, segment % segments, p);
        return p;
    };
    for (int r = 0; r < rings; ++r) {
        for (int j = 0; j < segments; ++j) {
            const Point p00 = point(r, j), p01 = point(r, j + 1);
            const Point p10 = point(r + 1, j), p11 = point(r + 1, j + 1);
            if (r == 0) {
                w.Add(p00, p10, p11);
            } else if (r == rings - 1) {
                w.Add(p00, p10, p01);
            } else {
                w.Add(p00, p10, p11);
                w.Add(p00, p11, p01);
            }
        }
    }
}

// A closed cone over n rim points: apex fan and base fan.
void AddCone(StlWriter& w, int n)
{
    const Point apex{0, 0, 2}, centre{0, 0, 0};
    auto rim = [n](int k) {
        const double a = 2 * kPi * (k % n) / n;
        return Point{float(std::cos(a)), float(std::sin(a)), 0};
    };
    for (int k = 0; k < n; ++k) {
        w.Add(apex, rim(k), rim(k + 1));
        w.Add(centre, rim(k + 1), rim(k));
    }
}

// A non-manifold book: n triangles on one edge, their free corners on a
// circle around it.
void AddBook(StlWriter& w, int n)
{
    const Point a{0, 0, 0}, b{0, 0, 1};
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * kPi * k / n;
        w.Add(a, b, Point{float(std::cos(angle)), float(std::sin(angle)), 0.5f});
    }
}

// A closed torus of 2 x rings x steps facets, outward: tube radius 1 about
// a circle of radius 3.
void AddTorus(StlWriter& w, int rings, int steps)
{
    auto point = [&](int ring, int step) {
        const double u = 2 * kPi * (ring % rings) / rings;
        const double v = 2 * kPi * (step % steps) / steps;
        const double r = 3.0 + std::cos(v);
        return Point{float(r * std::cos(u)), float(r * std::sin(u)), float(std::sin(v))};
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < steps; ++j) {
            const Point p00 = point(i, j), p10 = point(i + 1, j), p01 = point(i, j + 1), p11 = point(i + 1, j + 1);
            w.Add(p00, p10, p11);
            w.Add(p00, p11, p01);
        }
    }
}

struct Case {
    const char* name;
    std::string file;
    int facets = 0;    // after cleaning; -1: not checked
    int openEdges = 0; // after cleaning; -1: not checked
    int fileFacets = 0; // the records of the file
    bool text = false;  // a text file (not compared per facet with the binary sphere)
};

std::vector<Case> WriteCases(const std::string& folder)
{
    std::vector<Case> cases;
    {
        StlWriter w;
        AddSphere(w, 501, 1000, [](int, int, Point&) {});
        cases.push_back({"sphere, 10^6 facets", folder + "/sphere.stl", w.Count(), 0, w.Count()});
        w.Write(cases.back().file, "sphere of 10^6 facets");
    }
    {
        // The same sphere with its facets shuffled: every pass that walks
        // the facets, points or links in their order meets them all over
        // the memory.
        StlWriter w;
        AddSphere(w, 501, 1000, [](int, int, Point&) {});
        w.Shuffle(kShuffleSeed);
        cases.push_back({"sphere, 10^6 facets, shuffled", folder + "/sphere-shuffled.stl", w.Count(), 0, w.Count()});
        w.Write(cases.back().file, "sphere of 10^6 facets, shuffled");
    }
    {
        StlWriter w;
        AddCone(w, 100000);
        cases.push_back({"cone fan, 200,000 facets", folder + "/cone.stl", w.Count(), 0, w.Count()});
        w.Write(cases.back().file, "closed cone, apex of valence 100000");
    }
    {
        // Every page pairs with one other on the shared edge; the odd one
        // and the pages' free edges stay open.
        constexpr int kPages = 200001;
        StlWriter w;
        AddBook(w, kPages);
        cases.push_back({"book, 200,001 pages on one edge", folder + "/book.stl", w.Count(), 2 * kPages + 1, w.Count()});
        w.Write(cases.back().file, "non-manifold book of 200001 pages");
    }
    {
        // One coordinate of one point far away: the facets around the point
        // no longer meet their neighbours there.
        StlWriter w;
        AddSphere(w, 197, 300, [](int ring, int segment, Point& p) {
            if (ring == 98 && segment == 150)
                p.x = kFarCoordinate;
        });
        cases.push_back({"far outlier, 117,600 facets", folder + "/outlier.stl", w.Count(), -1, w.Count()});
        w.Write(cases.back().file, "sphere with one far coordinate");
    }
    {
        // A closed sphere and a few facets whose corners lie far away on
        // all three axes: the box of the points reaches 1e14 every way, so a
        // grid over the whole box would put the sphere's points in one cell.
        StlWriter w;
        AddSphere(w, 201, 1000, [](int, int, Point&) {});
        uint64_t state = kFarFacetsSeed;
        const auto far = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return float((double(state >> 11) / double(uint64_t(1) << 53) * 2.0 - 1.0) * kFarFacetsReach);
        };
        for (int k = 0; k < kFarFacets; ++k)
            w.Add(Point{far(), far(), far()}, Point{far(), far(), far()}, Point{far(), far(), far()});
        cases.push_back({"sphere and 5 far facets, 400,005 facets", folder + "/farfacets.stl", w.Count(),
                         3 * kFarFacets, w.Count()});
        w.Write(cases.back().file, "sphere with five facets far away on every axis");
    }
    for (const auto& [name, file, rings] : {std::tuple{"text sphere, 10^5 facets", "/sphere-1e5.txt.stl", 51},
                                            std::tuple{"text sphere, 10^6 facets", "/sphere-1e6.txt.stl", 501}}) {
        StlWriter w;
        AddSphere(w, rings, 1000, [](int, int, Point&) {});
        cases.push_back({name, folder + file, w.Count(), 0, w.Count(), true});
        w.WriteText(cases.back().file, name);
    }
    std::error_code ec;
    const auto size = fs::file_size(kRealDirtyFile, ec);
    if (!ec && size > 84) {
        cases.push_back({"real file head.stl (dirty)", kRealDirtyFile, -1, -1, int((size - 84) / 50)});
        // The same file with bytes missing near its end: the header
        // announces more facets than the file holds.
        if (size > kCutBytes + 84) {
            std::ifstream in(kRealDirtyFile, std::ios::binary);
            std::vector<char> bytes(size - kCutBytes);
            in.read(bytes.data(), std::streamsize(bytes.size()));
            const std::string cut = folder + "/head-cut.stl";
            std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            cases.push_back({"head.stl, 929 bytes cut off its end", cut, -1, -1, int((bytes.size() - 84) / 50)});
        }
    }
    return cases;
}

// The program that imports one file for a measurement: the lean
// stl_read beside this program, or this program itself.
std::string ImportProgram()
{
    return benchsupport::ProgramBeside(kImportProgram);
}

// The viewer's read of the torus, ordered and shuffled, each the median of
// kRuns whole processes; nothing when a run failed.
bool MeasureViewerTorus(const std::string& folder)
{
    const std::string self = ImportProgram();
    if (self.empty())
        return false;
    StlWriter w;
    AddTorus(w, kTorusRings, kTorusSteps);
    const std::string ordered = folder + "/torus.stl";
    w.Write(ordered, "torus of 10^6 facets");
    w.Shuffle(kShuffleSeed);
    const std::string shuffled = folder + "/torus-shuffled.stl";
    w.Write(shuffled, "torus of 10^6 facets, shuffled");
    std::printf("viewer read (facets in spatial order), torus of %d facets\n", w.Count());
    for (const std::string* file : {&ordered, &shuffled}) {
        const std::optional<Measured> m = MedianOf(
            kRuns, [&] { return RunMeasured(self, {kImportViewer, *file}, "", folder + "/ours.txt"); });
        if (!m)
            return false;
        std::printf("  %-10s %8.3f s  peak %7.1f MiB\n", file == &ordered ? "ordered" : "shuffled", m->seconds,
                    m->peakMiB);
        fs::remove(*file);
    }
    return true;
}

// The sides of one file measured in turn: kRuns rounds of our import, the
// viewer's read and admesh's. A side is empty when a run of it failed (or,
// for admesh, when it is missing).
struct Sides {
    std::optional<Measured> ours;
    std::optional<Measured> viewer;
    std::optional<Measured> admesh;
};

Sides MeasureInTurn(const Case& c, const std::string& folder, bool withViewer)
{
    Sides sides;
    const std::string program = ImportProgram();
    if (program.empty())
        return sides;
    const std::string admesh = FindProgram({kAdmeshPrograms[0], kAdmeshPrograms[1]});
    std::vector<benchsupport::ProcessRun> ours, viewer, theirs;
    for (int i = 0; i < kRuns; ++i) {
        ours.push_back(RunMeasured(program,
                                   {kImportOnce, c.file, std::to_string(c.facets), std::to_string(c.openEdges)}, "",
                                   folder + "/ours.txt"));
        if (withViewer)
            viewer.push_back(RunMeasured(program, {kImportViewer, c.file}, "", folder + "/viewer.txt"));
        if (!admesh.empty())
            theirs.push_back(RunMeasured(admesh, {c.file}, "", folder + "/admesh.txt"));
    }
    sides.ours = benchsupport::MedianOfRuns(ours);
    sides.viewer = benchsupport::MedianOfRuns(viewer);
    sides.admesh = benchsupport::MedianOfRuns(theirs);
    return sides;
}

// Our time per facet on the case against the plain sphere's: the median of
// kRuns ratios, each of a sphere run and a case run made one after the
// other, so that a change of the machine's load between the cases does not
// enter the ratio. Nothing when a run failed.
std::optional<double> MedianPerFacetRatio(const Case& sphere, const Case& c, const std::string& folder)
{
    const std::string self = ImportProgram();
    if (self.empty())
        return std::nullopt;
    const auto run = [&](const Case& which) {
        return RunMeasured(self, {kImportOnce, which.file, std::to_string(which.facets), std::to_string(which.openEdges)},
                           "", folder + "/ours.txt");
    };
    std::vector<double> ratios;
    for (int i = 0; i < kRuns; ++i) {
        const benchsupport::ProcessRun s = run(sphere);
        const benchsupport::ProcessRun r = run(c);
        if (!s.ok || !r.ok || s.seconds <= 0.0)
            return std::nullopt;
        ratios.push_back((r.seconds / c.fileFacets) / (s.seconds / sphere.fileFacets));
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// FNV-1a over the bytes of values.
class Checksum {
public:
    template <class T>
    void Add(const T& value)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t k = 0; k < sizeof value; ++k)
            m_hash = (m_hash ^ bytes[k]) * 0x100000001B3ull;
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

void PrintChecksum(const char* how, const CTrirep* mesh)
{
    if (!mesh) {
        std::printf("  %-10s no mesh\n", how);
        return;
    }
    Checksum sum;
    const int nv = mesh->GetVertexCount();
    const int nn = mesh->m_pNormals ? int(mesh->m_pNormals->GetSize()) : 0;
    for (int k = 0; k < nv; ++k) {
        const CVertex& p = mesh->GetVertices()->GetAt(k);
        sum.Add(p.x), sum.Add(p.y), sum.Add(p.z);
    }
    for (int k = 0; k < nn; ++k) {
        const CVektor& n = mesh->m_pNormals->GetAt(k);
        sum.Add(n.x), sum.Add(n.y), sum.Add(n.z);
    }
    const int nt = mesh->GetTriangleCount();
    for (int i = 0; i < nt; ++i) {
        const CTripel* t = mesh->GetTriangles()->GetAt(i);
        if (!t) {
            sum.Add(-1);
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            sum.Add(t->m_VertexCorners[c]), sum.Add(t->m_NormalCorners[c]), sum.Add(t->ParamCorners()[c]);
            sum.Add(t->m_Neighbours[c]), sum.Add(t->m_EdgeMarks[c]);
        }
        sum.Add(t->m_Active), sum.Add(t->m_Mark), sum.Add(t->GetFace());
        sum.Add(i); // the position, which the triangle answers as its index
    }
    std::printf("  %-10s %d vertices, %d normals, %d triangles, %d open edges, checksum %016llx\n", how, nv, nn, nt,
                mesh->CountOpenEdges(), (unsigned long long)sum.Value());
}

int PrintChecksums(int count, char** paths)
{
    for (int i = 0; i < count; ++i) {
        std::printf("%s\n", paths[i]);
        {
            CSTLFile file(paths[i], 0);
            std::unique_ptr<CGroupList> list(file.Import());
            PrintChecksum("Import", list && list->GetMembers().GetCount() == 1
                                        ? list->GetMembers().GetHead()->GetMesh()
                                        : nullptr);
        }
        {
            CSTLFile file(paths[i], 0);
            std::unique_ptr<CTrirep> mesh(file.ImportMesh());
            PrintChecksum("ImportMesh", mesh.get());
        }
    }
    return 0;
}

std::optional<Measured> MeasureDraw(const Case& c, const std::string& folder)
{
    const std::string draw = benchsupport::FindDraw();
    if (draw.empty())
        return std::nullopt;
    const std::string script = folder + "/readstl.tcl";
    std::ofstream(script) << "pload MODELING XSDRAW\n"
                          << "readstl m " << c.file << "\n"
                          << "exit\n";
    return MedianOf(kDrawRuns, [&] { return RunMeasured(draw, {"-b"}, script, folder + "/draw.txt"); });
}

void PrintSide(const char* name, const std::optional<Measured>& m)
{
    if (!m) {
        std::printf("  %-10s missing (not installed or failed)\n", name);
        return;
    }
    std::printf("  %-10s %8.3f s  peak %7.1f MiB\n", name, m->seconds, m->peakMiB);
}

void PrintRatio(const char* peer, const Measured& ours, const std::optional<Measured>& theirs, double mostPeak)
{
    if (!theirs)
        return;
    const double time = ours.seconds / theirs->seconds;
    const double peak = ours.peakMiB / theirs->peakMiB;
    std::printf("  ours / %-6s time %.2f%s, peak memory %.2f%s\n", peer, time,
                time < 1.0 ? "" : " (goal missed: not faster)", peak,
                mostPeak > 0 && peak > mostPeak ? " (goal missed: above the goal)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kImportOnce) == 0)
        return stlimportrun::ImportOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], kImportViewer) == 0)
        return stlimportrun::ImportViewer(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], kChecksum) == 0)
        return PrintChecksums(argc - 2, argv + 2);
    if (argc == 3 && std::strcmp(argv[1], kWriteFiles) == 0) {
        for (const Case& c : WriteCases(argv[2]))
            std::printf("%s: %s, %d facets\n", c.name, c.file.c_str(), c.facets);
        return 0;
    }
    if (argc != 1) {
        // Anything else (--help too) runs nothing: the whole bench takes minutes.
        std::printf("usage: %s [option]\n"
                    "  (none)                                  the whole bench\n"
                    "  %s file facets openEdges     import one file (openEdges -1: not checked)\n"
                    "  %s file                    import one file as the viewer does\n"
                    "  %s folder                    write the bench's files\n"
                    "  %s file...                      checksums of the cleaned meshes\n",
                    argv[0], kImportOnce, kImportViewer, kWriteFiles, kChecksum);
        return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each result as soon as it is measured
    std::string folder = (fs::temp_directory_path() / "stlbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::printf("cannot create a temporary folder\n");
        return 2;
    }
    const std::vector<Case> cases = WriteCases(folder);
    const double ownMiB = benchsupport::TrimOwnMemory();
    std::printf("STL import, every side a whole fresh process: median of %d rounds of ours, the viewer's read and "
                "admesh in turn (DRAW: %d runs after them), wall clock, peak resident size\n"
                "(the peaks include the %.1f MiB of the starting process); ours: %s\n",
                kRuns, kDrawRuns, ownMiB, ImportProgram().c_str());
    // What each program takes before any mesh: a closed tetrahedron (the
    // smallest file admesh reads) read by fresh processes: their code, their
    // libraries, the C++ runtime for ours.
    {
        StlWriter w;
        const Point a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{0, 0, 1};
        w.Add(a, c, b), w.Add(a, b, d), w.Add(b, c, d), w.Add(c, a, d);
        const Case tiny{"tetrahedron", folder + "/tetrahedron.stl", 4, 0, 4};
        w.Write(tiny.file, "tetrahedron");
        const Sides sides = MeasureInTurn(tiny, folder, false);
        std::printf("a process that reads a tetrahedron (its own start, no mesh to speak of):\n");
        PrintSide("ours", sides.ours);
        PrintSide("admesh", sides.admesh);
        fs::remove(tiny.file);
    }
    int status = 0;
    for (const Case& c : cases) {
        std::printf("%s\n", c.name);
        const Sides sides = MeasureInTurn(c, folder, true);
        const std::optional<Measured>& ours = sides.ours;
        if (!ours || !sides.viewer) {
            std::printf("  our import failed: %s%s", benchsupport::ReadWholeFile(folder + "/ours.txt").c_str(),
                        benchsupport::ReadWholeFile(folder + "/viewer.txt").c_str());
            status = 2;
            continue;
        }
        const std::optional<Measured>& admesh = sides.admesh;
        const std::optional<Measured> draw = MeasureDraw(c, folder);
        PrintSide("ours", ours);
        PrintSide("viewer", sides.viewer);
        PrintSide("admesh", admesh);
        PrintSide("DRAW", draw);
        PrintRatio("admesh", *ours, admesh, kMostPeakOfAdmesh);
        PrintRatio("DRAW", *ours, draw, 0.0);
        if (admesh) {
            // The viewer's read against admesh: its goal is admesh's peak
            // (its time is the first frame's, measured by viewer_bench.sh).
            const double peak = sides.viewer->peakMiB / admesh->peakMiB;
            std::printf("  viewer / admesh peak memory %.2f%s\n", peak,
                        peak > kMostPeakOfAdmesh ? " (goal missed: above the goal)" : "");
        }
        if (&c == &cases.front() || c.text)
            continue; // the plain sphere itself, or another format than its
        const std::optional<double> ratio = MedianPerFacetRatio(cases.front(), c, folder);
        if (!ratio) {
            std::printf("  ours per facet / the sphere's: a run failed\n");
            status = 2;
            continue;
        }
        std::printf("  ours per facet / the sphere's, median of %d paired runs: %.2f (at most %.1f)%s\n", kRuns, *ratio,
                    kMostPerFacetRatio, *ratio <= kMostPerFacetRatio ? "" : " (goal missed)");
    }
    if (!MeasureViewerTorus(folder)) {
        std::printf("  the viewer's read failed: %s", benchsupport::ReadWholeFile(folder + "/ours.txt").c_str());
        status = 2;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
