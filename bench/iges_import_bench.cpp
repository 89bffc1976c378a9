// The whole IGES import against DRAW's (Open CASCADE) read and transfer, on
// generated files of three kinds, each at about 10^4 and 10^5 entities:
//   - untrimmed: B-spline curves (126), B-spline surfaces (128) and the
//     transformation matrices (124) that they name;
//   - trimmed faces: bilinear B-spline surfaces (128) trimmed (144) by a
//     curve on the surface (142) with its parameter-space and model-space
//     boundary curves (126);
//   - B-rep solids: cubes as manifold solids (186) with shell (514), faces
//     (510) on bilinear surfaces, loops (508) with parameter curves (126),
//     edge lists (504) of lines (110) and vertex lists (502).
// Every side is timed the same way: as a whole process started fresh, the
// median of kRuns runs of wall-clock time, with the median peak resident
// size; the runs of both sides alternate (interleaved pairs). Ours is the
// lean import program iges_read beside this one (this program itself where
// it is missing) started with kImportOnce (CIGSFile::Import, as the
// programs read a file, checked); DRAW runs a script that
// loads its plug-in, reads and transfers every root (igesread) and exits.
// Prints per file both sides, the ratios of time and of memory (the goals:
// at most kMostTimeOfDraw of DRAW's time and kMostPeakOfDraw of its
// memory), and per kind the per-entity time of the larger file against the
// smaller one (the goal: at most kMostGrowth). Then the same for the real
// IGES files of other systems that the tests read, where installed, and
// B-rep solids of real parts that DRAW writes at bench time from STEP files
// (only these with --real-only).
#include <array>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "platform/MessageBox.h"

#include "BenchSupport.h"
#include "IgesImportRun.h"

namespace {

using benchsupport::IgesRecord;
using benchsupport::Measured;
using benchsupport::MedianOf;
using benchsupport::RunMeasured;

namespace fs = std::filesystem;

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr int kRuns = 9;
constexpr double kMostGrowth = 1.3;
constexpr double kMostTimeOfDraw = 0.2;
constexpr double kMostPeakOfDraw = 1.0 / 3.0;
using igesimportrun::kImportOnce;
// The lean program that imports one file (iges_read.cpp), beside this one.
constexpr char kImportProgram[] = "iges_read";
// The argument that leaves out the generated files (the real ones only).
constexpr char kRealOnly[] = "--real-only";

std::string Num(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.10g", v);
    std::string t(s);
    if (t.find_first_of(".eE") == std::string::npos)
        t += ".";
    return t;
}

std::string Int(int v)
{
    return std::to_string(v);
}

// An IGES file being assembled entity by entity; DE numbers are 2k + 1.
class IgesWriter {
public:
    // Status digits: blank, subordinate, use, hierarchy.
    static constexpr const char* kIndependent = "00000000";
    static constexpr const char* kDependent = "00010000";
    static constexpr const char* kParameterCurve = "00010500";
    static constexpr const char* kDefinition = "00000200";

    // Adds an entity (its type first among the tokens) and answers its DE.
    int Add(int type, int form, const char* status, std::vector<std::string> tokens, int matrix = 0)
    {
        tokens.insert(tokens.begin(), Int(type));
        const int de = 2 * int(m_entries.size()) + 1;
        const int first = m_pSequence + 1;
        std::string line;
        char tag[16];
        std::snprintf(tag, sizeof tag, " %7d", de);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string token = tokens[i] + (i + 1 == tokens.size() ? ";" : ",");
            if (!line.empty() && line.size() + token.size() > 64) {
                line.resize(64, ' ');
                m_p << IgesRecord(line + tag, 'P', ++m_pSequence);
                line.clear();
            }
            line += token;
        }
        line.resize(64, ' ');
        m_p << IgesRecord(line + tag, 'P', ++m_pSequence);
        m_entries.push_back({type, form, first, m_pSequence - first + 1, matrix, status});
        return de;
    }
    // The DE the next entity gets.
    int NextDe() const { return 2 * int(m_entries.size()) + 1; }
    int Count() const { return int(m_entries.size()); }

    void Write(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out << IgesRecord("import benchmark", 'S', 1)
            << IgesRecord(",,6HTAVRIX,5Hx.igs,4Htest,4Hv1.0,32,38,6,308,15,6HTAVRIX,1.0,2,2HMM,", 'G', 1)
            << IgesRecord("32768,10.0,15H20240101.120000,0.1E-9,1000.0,7HUnknown,7HUnknown,41,0;", 'G', 2);
        char a[80], b[80];
        for (size_t k = 0; k < m_entries.size(); ++k) {
            const Entry& e = m_entries[k];
            std::snprintf(a, sizeof a, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", e.type, e.first, 0, 1, 0, 0, e.matrix, 0,
                          e.status);
            std::snprintf(b, sizeof b, "%8d%8d%8d%8d%8d%16s%8s%8d", e.type, 0, 0, e.records, e.form, "", "", 0);
            out << IgesRecord(a, 'D', int(2 * k + 1)) << IgesRecord(b, 'D', int(2 * k + 2));
        }
        out << m_p.str();
        char t[80];
        std::snprintf(t, sizeof t, "S%07dG%07dD%07dP%07d", 1, 2, 2 * int(m_entries.size()), m_pSequence);
        out << IgesRecord(t, 'T', 1);
    }

private:
    struct Entry {
        int type, form, first, records, matrix;
        const char* status;
    };
    std::vector<Entry> m_entries;
    std::ostringstream m_p;
    int m_pSequence = 0;
};

// A degree-1 B-spline curve (126) through the points, open or closed.
std::vector<std::string> Polyline126(const std::vector<std::array<double, 3>>& points, bool planar, bool closed)
{
    const int k = int(points.size()) - 1;
    std::vector<std::string> t = {Int(k), "1", planar ? "1" : "0", closed ? "1" : "0", "1", "0"};
    t.push_back("0.");
    for (int i = 0; i <= k; ++i)
        t.push_back(Num(i));
    t.push_back(Num(k));
    for (int i = 0; i <= k; ++i)
        t.push_back("1.");
    for (const auto& p : points)
        for (double c : p)
            t.push_back(Num(c));
    t.insert(t.end(), {"0.", Num(k), "0.", "0.", "1."});
    return t;
}

// A bilinear B-spline surface (128) over [0, 1]^2 with corners p00, p10,
// p01, p11.
std::vector<std::string> Bilinear128(const std::array<std::array<double, 3>, 4>& c)
{
    std::vector<std::string> t = {"1", "1", "1", "1", "0", "0", "1", "0", "0", "0.", "0.", "1.", "1.", "0.", "0.",
                                  "1.", "1.", "1.", "1.", "1.", "1."};
    for (const auto& p : c)
        for (double x : p)
            t.push_back(Num(x));
    t.insert(t.end(), {"0.", "1.", "0.", "1."});
    return t;
}

// Untrimmed: of every ten entities one matrix, six curves, three surfaces.
void MakeUntrimmed(IgesWriter& w, int n)
{
    constexpr int kMixPeriod = 10;
    constexpr int kCurvesPerPeriod = 6;
    int matrix = 0;
    for (int k = 0; k < n; ++k) {
        const double x = k % 1000;
        const double y = k / 1000;
        const int slot = k % kMixPeriod;
        if (slot == 0) {
            matrix = w.Add(124, 0, IgesWriter::kDefinition,
                           {"1.", "0.", "0.", Num(x), "0.", "1.", "0.", Num(y), "0.", "0.", "1.", "0."});
        } else if (slot <= kCurvesPerPeriod) {
            std::vector<std::string> t = {"3", "3", "1", "0", "1", "0", "0.", "0.", "0.", "0.", "1.", "1.", "1.",
                                          "1.", "1.", "1.", "1.", "1."};
            for (int i = 0; i < 4; ++i)
                for (const double c : {double(i), double((i * 7 + k) % 5), 0.0})
                    t.push_back(Num(c));
            t.insert(t.end(), {"0.", "1.", "0.", "0.", "1."});
            w.Add(126, 0, IgesWriter::kIndependent, t, matrix);
        } else {
            std::vector<std::string> t = {"3", "3", "3", "3", "0", "0", "1", "0", "0"};
            for (int knots = 0; knots < 2; ++knots)
                t.insert(t.end(), {"0.", "0.", "0.", "0.", "1.", "1.", "1.", "1."});
            for (int i = 0; i < 16; ++i)
                t.push_back("1.");
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    for (const double c : {double(i), double(j), double((i + j + k) % 3)})
                        t.push_back(Num(c));
            t.insert(t.end(), {"0.", "1.", "0.", "1."});
            w.Add(128, 0, IgesWriter::kIndependent, t, matrix);
        }
    }
}

// Trimmed faces of five entities each: the surface, the parameter-space
// and model-space boundaries, the curve on the surface and the trimmed
// surface. The boundary is the rectangle [0.2, 0.8]^2 of the parameters.
void MakeTrimmed(IgesWriter& w, int n)
{
    for (int f = 0; 5 * (f + 1) <= n; ++f) {
        const double x = 2.0 * (f % 100), y = 2.0 * (f / 100), z = 0.1 * (f % 7);
        const std::array<std::array<double, 3>, 4> c = {
            {{x, y, 0}, {x + 1, y, z}, {x, y + 1, 0.5 * z}, {x + 1, y + 1, 0}}};
        auto on = [&](double u, double v) {
            std::array<double, 3> p;
            for (int a = 0; a < 3; ++a)
                p[size_t(a)] = (1 - u) * (1 - v) * c[0][size_t(a)] + u * (1 - v) * c[1][size_t(a)] +
                               (1 - u) * v * c[2][size_t(a)] + u * v * c[3][size_t(a)];
            return p;
        };
        const double lo = 0.2, hi = 0.8;
        const std::vector<std::array<double, 2>> uv = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
        std::vector<std::array<double, 3>> params, points;
        for (const auto& p : uv) {
            params.push_back({p[0], p[1], 0.0});
            points.push_back(on(p[0], p[1]));
        }
        const int surface = w.Add(128, 0, IgesWriter::kDependent, Bilinear128(c));
        const int pcurve = w.Add(126, 0, IgesWriter::kParameterCurve, Polyline126(params, true, true));
        const int mcurve = w.Add(126, 0, IgesWriter::kDependent, Polyline126(points, false, true));
        const int boundary =
            w.Add(142, 0, IgesWriter::kDependent, {"1", Int(surface), Int(pcurve), Int(mcurve), "1"});
        w.Add(144, 0, IgesWriter::kIndependent, {Int(surface), "1", "0", Int(boundary)});
    }
}

// Cubes as B-rep solids: 58 entities each.
void MakeSolids(IgesWriter& w, int n)
{
    constexpr int kPerCube = 58;
    // The corners of the unit cube (bit 0: x, bit 1: y, bit 2: z), the six
    // faces as corners p00, p10, p01, p11 (u x v outwards).
    constexpr int kFaces[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
    for (int s = 0; kPerCube * (s + 1) <= n; ++s) {
        const double ox = 2.0 * (s % 50), oy = 2.0 * ((s / 50) % 50), oz = 2.0 * (s / 2500);
        std::array<std::array<double, 3>, 8> corner;
        for (int k = 0; k < 8; ++k)
            corner[size_t(k)] = {ox + (k & 1), oy + ((k >> 1) & 1), oz + ((k >> 2) & 1)};
        // The vertex list.
        std::vector<std::string> vt = {"8"};
        for (const auto& p : corner)
            for (double x : p)
                vt.push_back(Num(x));
        const int vertices = w.Add(502, 1, IgesWriter::kDependent, vt);
        // The twelve edges: corner pairs differing in one bit, low to high.
        std::vector<std::array<int, 2>> edges;
        for (int a = 0; a < 8; ++a)
            for (int bit : {1, 2, 4})
                if (!(a & bit))
                    edges.push_back({a, a | bit});
        std::vector<int> lines;
        for (const auto& e : edges) {
            std::vector<std::string> t;
            for (int k : e)
                for (double x : corner[size_t(k)])
                    t.push_back(Num(x));
            lines.push_back(w.Add(110, 0, IgesWriter::kDependent, t));
        }
        std::vector<std::string> et = {Int(int(edges.size()))};
        for (size_t e = 0; e < edges.size(); ++e)
            for (const std::string& x : {Int(lines[e]), Int(vertices), Int(edges[e][0] + 1), Int(vertices),
                                         Int(edges[e][1] + 1)})
                et.push_back(x);
        const int edgeList = w.Add(504, 1, IgesWriter::kDependent, et);
        std::vector<int> faces;
        for (const auto& q : kFaces) {
            const int surface = w.Add(128, 0, IgesWriter::kDependent,
                                      Bilinear128({corner[size_t(q[0])], corner[size_t(q[1])],
                                                   corner[size_t(q[2])], corner[size_t(q[3])]}));
            // The loop p00 -> p10 -> p11 -> p01 and its parameter corners.
            const int loopCorners[4] = {q[0], q[1], q[3], q[2]};
            const double loopParams[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
            std::vector<std::string> lt = {"4"};
            for (int k = 0; k < 4; ++k) {
                const int a = loopCorners[k], b = loopCorners[(k + 1) % 4];
                size_t e = 0;
                while (!(edges[e][0] == std::min(a, b) && edges[e][1] == std::max(a, b)))
                    ++e;
                const int pcurve = w.Add(126, 0, IgesWriter::kParameterCurve,
                                         Polyline126({{loopParams[k][0], loopParams[k][1], 0.0},
                                                      {loopParams[k + 1][0], loopParams[k + 1][1], 0.0}},
                                                     true, false));
                for (const std::string& x :
                     {std::string("0"), Int(edgeList), Int(int(e) + 1), Int(a < b ? 1 : 0), std::string("1"),
                      std::string("0"), Int(pcurve)})
                    lt.push_back(x);
            }
            const int loop = w.Add(508, 1, IgesWriter::kDependent, lt);
            faces.push_back(w.Add(510, 1, IgesWriter::kDependent, {Int(surface), "1", "1", Int(loop)}));
        }
        std::vector<std::string> st = {Int(int(faces.size()))};
        for (int f : faces) {
            st.push_back(Int(f));
            st.push_back("1");
        }
        const int shell = w.Add(514, 1, IgesWriter::kDependent, st);
        w.Add(186, 0, IgesWriter::kIndependent, {Int(shell), "1", "0"});
    }
}

// A real file: where a Debian package installs it, and what it holds.
struct RealFile {
    const char* path;
    const char* package;
    const char* what;
};
const RealFile kRealFiles[] = {
    {"/usr/share/opencascade/data/iges/bearing.iges", "occt-misc", "213 trimmed faces of a bearing"},
    {"/usr/share/opencascade/data/iges/hammer.iges", "occt-misc", "45 trimmed faces of a claw hammer"},
    {"/usr/share/petsc/3.18/share/petsc/datafiles/meshes/nozzle.igs", "libpetsc3.18-dev-examples",
     "B-rep solid of 14 faces on planes, cylinders, cones, tori and B-splines, model-space loops"},
    {"/usr/share/petsc/3.18/share/petsc/datafiles/meshes/unit_sphere.igs", "libpetsc3.18-dev-examples",
     "B-rep solid of a sphere"},
    {"/usr/share/freecad/Mod/Idf/Idflibs/SOT23.igs", "freecad-common", "73 trimmed surfaces"},
    {"/usr/share/freecad/Mod/Idf/Idflibs/SOT404.igs", "freecad-common", "trimmed surfaces in a group"},
    {"/usr/share/freecad/Mod/Idf/Idflibs/RLF_12545.igs", "freecad-common", "trimmed surfaces in a group"},
    {"/usr/share/freecad/Mod/Idf/Idflibs/SOD_323.igs", "freecad-common", "trimmed surfaces in a group"},
};

// A real part whose STEP file DRAW writes as an IGES B-rep solid (186) at
// bench time: faces on planes, cylinders and B-splines with parameter-space
// loops, as other systems write solids.
struct RealSolid {
    const char* stepPath;
    const char* what;
};
const RealSolid kRealSolids[] = {
    {"/usr/share/freecad/Mod/Idf/Idflibs/TSS0P_8.stp", "B-rep solid of 129 faces (TSSOP-8)"},
    {"/usr/share/freecad/Mod/Idf/Idflibs/MSOP_10.stp", "B-rep solid of 157 faces (MSOP-10)"},
    {"/usr/share/freecad/Mod/Idf/Idflibs/0603_SMD.stp", "B-rep solid of 90 faces (0603 resistor)"},
};

struct Kind {
    const char* name;
    std::function<void(IgesWriter&, int)> make;
};

// Both sides on one file in interleaved pairs (ours, then DRAW's), so that
// the load of a shared machine weighs on both alike: the medians of each
// side; DRAW's is empty when it is missing or failed, ours when our import
// failed.
struct PairMedians {
    std::optional<Measured> ours;
    std::optional<Measured> draw;
};

PairMedians MeasurePairs(const std::string& path)
{
    PairMedians result;
    const std::string self = benchsupport::ProgramBeside(kImportProgram);
    if (self.empty())
        return result;
    const std::string draw = benchsupport::FindDraw();
    const std::string script = path + ".tcl";
    if (!draw.empty())
        std::ofstream(script) << "pload DATAEXCHANGE\nigesread " << path << " shape *\nexit\n";
    std::vector<benchsupport::ProcessRun> ours, theirs;
    for (int i = 0; i < kRuns; ++i) {
        ours.push_back(RunMeasured(self, {kImportOnce, path}, "", path + ".ours.txt"));
        if (!draw.empty())
            theirs.push_back(RunMeasured(draw, {"-b"}, script, path + ".draw.txt"));
    }
    result.ours = benchsupport::MedianOfRuns(ours);
    if (result.ours)
        result.draw = benchsupport::MedianOfRuns(theirs);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kImportOnce) == 0)
        return igesimportrun::ImportOnce(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each result as soon as it is measured
    std::string folder = (fs::temp_directory_path() / "igesbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::printf("cannot create a temporary folder\n");
        return 2;
    }
    const Kind kinds[] = {
        {"untrimmed curves and surfaces", MakeUntrimmed},
        {"trimmed faces (144, 142)", MakeTrimmed},
        {"B-rep solids (186)", MakeSolids},
    };
    std::printf("IGES import, every side a whole fresh process: median of %d interleaved pairs of runs, wall clock, "
                "peak resident size\n",
                kRuns);
    int status = 0;
    // Both sides on one file, their figures and ratios; our time, or none
    // when our import failed.
    auto compare = [&](const std::string& path) -> std::optional<double> {
        const PairMedians pair = MeasurePairs(path);
        const std::optional<Measured>& ours = pair.ours;
        if (!ours) {
            std::printf("  our import failed: %s", benchsupport::ReadWholeFile(path + ".ours.txt").c_str());
            status = 2;
            return std::nullopt;
        }
        std::printf("  %-6s %8.3f s  peak %7.1f MiB\n", "ours", ours->seconds, ours->peakMiB);
        const std::optional<Measured>& draw = pair.draw;
        if (!draw) {
            std::printf("  DRAW   missing (package occt-draw) or failed\n");
            return ours->seconds;
        }
        std::printf("  %-6s %8.3f s  peak %7.1f MiB\n", "DRAW", draw->seconds, draw->peakMiB);
        const double time = ours->seconds / draw->seconds;
        const double peak = ours->peakMiB / draw->peakMiB;
        std::printf("  ours / DRAW: time %.2f%s, peak memory %.2f%s\n", time,
                    time <= kMostTimeOfDraw ? "" : " (goal missed: above 0.2)", peak,
                    peak <= kMostPeakOfDraw ? "" : " (goal missed: above a third)");
        return ours->seconds;
    };
    const bool realOnly = argc == 2 && std::strcmp(argv[1], kRealOnly) == 0;
    for (const Kind& kind : kinds) {
        if (realOnly)
            break;
        double perEntity[2] = {0, 0};
        for (int size = 0; size < 2; ++size) {
            IgesWriter w;
            kind.make(w, size == 0 ? kSmall : kLarge);
            const std::string path = folder + "/bench-" + std::to_string(size) + ".igs";
            w.Write(path);
            const int count = w.Count();
            w = IgesWriter();
            const double ownMiB = benchsupport::TrimOwnMemory();
            std::printf("%s, %d entities (peaks include the %.1f MiB of the starting process)\n", kind.name, count,
                        ownMiB);
            if (const std::optional<double> seconds = compare(path))
                perEntity[size] = *seconds / count;
        }
        if (perEntity[0] > 0 && perEntity[1] > 0) {
            const double growth = perEntity[1] / perEntity[0];
            std::printf("  per-entity time, larger file / smaller: %.2f (at most %.1f)%s\n", growth, kMostGrowth,
                        growth <= kMostGrowth ? "" : " (goal missed)");
        }
    }
    // The real files of other systems that the tests read, where their
    // packages are installed (copied, so that the side files of each run
    // land in the temporary folder).
    for (const RealFile& real : kRealFiles) {
        if (!fs::exists(real.path)) {
            std::printf("%s: missing (package %s)\n", real.path, real.package);
            continue;
        }
        const std::string path = folder + "/" + fs::path(real.path).filename().string();
        std::error_code copied;
        fs::copy_file(real.path, path, fs::copy_options::overwrite_existing, copied);
        if (copied) {
            std::printf("%s: cannot copy it\n", real.path);
            continue;
        }
        const double ownMiB = benchsupport::TrimOwnMemory();
        std::printf("%s, %s, %ju bytes (peaks include the %.1f MiB of the starting process)\n", real.path,
                    real.what, std::uintmax_t(fs::file_size(path)), ownMiB);
        compare(path);
    }
    // The B-rep solids of real parts, written by DRAW from their STEP files.
    const std::string draw = benchsupport::FindDraw();
    for (const RealSolid& solid : kRealSolids) {
        if (!fs::exists(solid.stepPath) || draw.empty()) {
            std::printf("%s: missing (packages freecad-common and occt-draw)\n", solid.stepPath);
            continue;
        }
        const std::string path = folder + "/" + fs::path(solid.stepPath).stem().string() + ".igs";
        const std::string script = path + ".write.tcl";
        std::ofstream(script) << "pload XDE\npload MODELING\nstepread " << solid.stepPath
                              << " s *\nparam write.iges.brep.mode 1\nbrepiges s_1 " << path << "\nexit\n";
        if (!benchsupport::RunProgram(draw, {"-b"}, script, path + ".write.txt") || !fs::exists(path)) {
            std::printf("%s: DRAW did not write it as IGES\n", solid.stepPath);
            continue;
        }
        const double ownMiB = benchsupport::TrimOwnMemory();
        std::printf("%s, %s, %ju bytes (peaks include the %.1f MiB of the starting process)\n", solid.stepPath,
                    solid.what, std::uintmax_t(fs::file_size(path)), ownMiB);
        compare(path);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
