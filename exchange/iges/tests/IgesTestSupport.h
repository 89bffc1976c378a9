// Shared helpers of the IGES tests: a private temporary folder, the test
// language table, file access, records, and the independent reader DRAW.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace igestest {

namespace fs = std::filesystem;

// A fresh folder that also serves as $TMPDIR while it lives, so that every
// scratch and replacement file of the code under test lands in it.
class TempFolder : public ScratchFolder {
public:
    TempFolder() : ScratchFolder("igestest")
    {
        const char* old = std::getenv("TMPDIR");
        m_hadTmp = old != nullptr;
        if (old)
            m_oldTmp = old;
        setenv("TMPDIR", Folder().c_str(), 1);
    }
    ~TempFolder()
    {
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Names of the files in the folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_oldTmp;
    bool m_hadTmp = false;
};

// The language texts the IGES code asks for, installed for one test.
class TestTexts {
public:
    TestTexts()
    {
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12010, "Brontal test system");
        t.Set(12011, "%Y-%m-%d %H:%M");
        t.Set(12152, "Reading ");
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
        t.Set(13007, "Import error");
        t.Set(13008, "Cannot open %s.");
        t.Set(13010, "Defect in the %s section at record %d; %d objects read.");
        t.Set(13049, "The file ends after record %d of the %s section; %d objects read.");
        t.Set(13019, "%d entities could not be read.");
        t.Set(13057, "Entity %d (type %d) damaged at parameter line %d; %d objects read.");
        t.Set(13058, "%d trimmed surfaces without outer boundary.");
        t.Set(13016, "%s holds no %s data.");
    }
    ~TestTexts() { AfxGetLanguageStringTable().Clear(); }
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Records of a file split at CR LF; false in ok when a line does not end
// with CR LF.
inline std::vector<std::string> SplitRecords(const std::string& bytes, bool* ok = nullptr)
{
    std::vector<std::string> records;
    bool good = true;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            records.push_back(bytes.substr(start));
            good = false;
            break;
        }
        if (lf == start || bytes[lf - 1] != '\r')
            good = false;
        records.push_back(bytes.substr(start, lf - start - (lf > start && bytes[lf - 1] == '\r' ? 1 : 0)));
        start = lf + 1;
    }
    if (ok)
        *ok = good;
    return records;
}

// One fixed record: data cut or padded to 72 columns, letter, number.
inline std::string Record(const std::string& data, char letter, int sequence)
{
    std::string r = data;
    r.resize(72, ' ');
    char tail[16];
    std::snprintf(tail, sizeof tail, "%c%7d", letter, sequence);
    return r + tail;
}

// A P record: data in 64 columns, the DE pointer, letter, number.
inline std::string PRecord(const std::string& data, int dePointer, int sequence)
{
    std::string r = data;
    r.resize(64, ' ');
    char tail[32];
    std::snprintf(tail, sizeof tail, " %7dP%7d", dePointer, sequence);
    return r + tail;
}

// A Global section of two records with the default delimiters.
inline std::vector<std::string> GlobalRecords()
{
    return {Record(",,6HTAVRIX,5Hx.igs,4Htest,4Hv1.0,32,38,6,308,15,6HTAVRIX,1.0,2,2HMM,", 'G', 1),
            Record("32768,10.0,15H20240101.120000,0.1E-9,1000.0,7HUnknown,7HUnknown,41,0;", 'G', 2)};
}

// The two D records of an entity.
inline std::string DRecords(int type, int param, int matrix, const char* status, int color, int lines, int form,
                            int sequence, const char* label = "", int subscript = 0)
{
    char a[80], b[80];
    std::snprintf(a, sizeof a, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", type, param, 0, 1, 0, 0, matrix, 0, status);
    std::snprintf(b, sizeof b, "%8d%8d%8d%8d%8d%16s%8s%8d", type, 0, color, lines, form, "", label, subscript);
    return Record(a, 'D', sequence) + "\r\n" + Record(b, 'D', sequence + 1) + "\r\n";
}

// Host hooks with Escape held down, and message boxes that answer from a
// queue: a cancel question answered Yes cancels.
class CancelScope {
public:
    explicit CancelScope(std::initializer_list<int> answers) : m_hooksScope(m_hooks), m_boxScope(m_boxes)
    {
        m_hooks.SetKeyDown(::VK_ESCAPE, true);
        for (int a : answers)
            m_boxes.QueueAnswer(a);
    }
    CRecordingMessageBoxService& Boxes() { return m_boxes; }

private:
    CRecordingHostHooks m_hooks;
    CRecordingMessageBoxService m_boxes;
    CHostHooksScope m_hooksScope;
    CMessageBoxServiceScope m_boxScope;
};

// The DRAW program of Open CASCADE, or an empty string.
inline std::string FindDraw()
{
    for (const char* candidate : {"/usr/bin/DRAWEXE", "/usr/bin/occt-draw", "/usr/bin/occt-draw-7.6"})
        if (fs::exists(candidate))
            return candidate;
    return {};
}

// Runs DRAW in batch mode on the commands and answers its output with the
// colour escapes removed.
inline std::string RunDraw(const std::string& commands, const TempFolder& folder)
{
    const std::string draw = FindDraw();
    if (draw.empty()) {
        ADD_FAILURE() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
        return {};
    }
    const std::string script = folder.Path("draw-script.tcl");
    WriteBytes(script, commands);
    const std::string out = folder.Path("draw-output.txt");
    const std::string cmd = "cd '" + folder.Folder() + "' && timeout 120 '" + draw + "' -b < '" + script + "' > '" +
                            out + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << "DRAW failed: " << cmd;
    std::string text = ReadBytes(out);
    static const std::regex escapes("\x1b\\[[0-9;]*[A-Za-z]");
    return std::regex_replace(text, escapes, "");
}

// Lines of DRAW's output that report failures ("F:") or warnings ("W:").
inline std::vector<std::string> DrawLines(const std::string& output, const std::string& marker)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.find(marker) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Failures ("F:") and warnings ("W:") in DRAW's output are defects of the
// written file, except the warning on the version flag that every file
// draws and the warnings that contain one of the allowed texts.
inline void ExpectNoDrawComplaints(const std::string& output, std::initializer_list<const char*> allowed = {})
{
    EXPECT_TRUE(DrawLines(output, "F:").empty()) << output;
    for (const std::string& w : DrawLines(output, "W:")) {
        bool known = w.find("Version Flag parameter is incorrect") != std::string::npos;
        for (const char* text : allowed)
            known = known || w.find(text) != std::string::npos;
        EXPECT_TRUE(known) << w;
    }
}

// The DRAW script that checks a written file: the file's entities
// ("xload", "data c"), the transfer of every root into the shape s, its
// check, its sub-shape counts and a line "BOX: xmin ymin zmin xmax ymax zmax".
inline std::string DrawCheckScript(const std::string& path)
{
    return "pload XDE\npload MODELING\nxnorm iges\nxload " + path + "\ndata c\nigesread " + path +
           " s *\ncheckshape s\nnbshapes s\nputs \"BOX: [bounding s -optimal -noTriangulation]\"\n";
}

// DRAW's sewing of an IGES file's faces with a tolerance (as a receiving
// system imports them): the free edges the sewing reports (-1 when it gives
// no count), and each shell it makes, closed into a solid and checked: how
// many there are, how many are closed and how many pass the check whole.
struct DrawSewing {
    int freeEdges = -1;
    int shells = 0;
    int closedShells = 0;
    int validShells = 0;
    std::string output;
};

inline DrawSewing SewWithDraw(const std::string& path, double tolerance, const TempFolder& folder)
{
    // DRAW reads its batch input line by line: each loop on one line.
    const std::string script = "pload XDE\npload MODELING\nigesread " + path + " s *\nsewing r " +
                               std::to_string(tolerance) +
                               " s\ncompound r rc\nforeach sh [explode rc sh] { ssolid $sh so; set c [checkshape so]; "
                               "puts \"SEWN SHELL closed=[expr {![string match *NotClosed* $c]}] "
                               "valid=[string match {*seems to be valid*} $c]\" }\n";
    DrawSewing result;
    result.output = RunDraw(script, folder);
    std::smatch m;
    if (std::regex_search(result.output, m, std::regex("Number of Free Edges +: +([0-9]+)")))
        result.freeEdges = std::stoi(m[1].str());
    static const std::regex shell("SEWN SHELL closed=([01]) valid=([01])");
    for (auto it = std::sregex_iterator(result.output.begin(), result.output.end(), shell);
         it != std::sregex_iterator(); ++it) {
        ++result.shells;
        result.closedShells += (*it)[1].str() == "1" ? 1 : 0;
        result.validShells += (*it)[2].str() == "1" ? 1 : 0;
    }
    return result;
}

// The six numbers (xmin ymin zmin xmax ymax zmax) of a DRAW "bounding"
// result printed behind the marker; empty when there is no such line.
inline std::vector<double> DrawBox(const std::string& output, const std::string& marker)
{
    static const std::string number = " +([-0-9.eE+]+)";
    const std::regex line(marker + number + number + number + number + number + number);
    std::smatch m;
    std::vector<double> box;
    if (std::regex_search(output, m, line))
        for (size_t i = 1; i <= 6; ++i)
            box.push_back(std::stod(m[i].str()));
    return box;
}

// The six numbers of the "BOX:" line of DRAW's output (empty without one).
inline std::vector<double> DrawBoundingOf(const std::string& output)
{
    return DrawBox(output, "BOX: *");
}

// A sub-shape count of DRAW's "nbshapes" ("FACE", "SHELL", ...), -1 when
// the output has none.
inline int DrawShapeCount(const std::string& output, const std::string& kind)
{
    std::smatch m;
    if (!std::regex_search(output, m, std::regex(kind + " +: +([0-9]+)")))
        return -1;
    return std::stoi(m[1].str());
}

// One entity of a written file: directory fields and parameter tokens.
struct WrittenEntity {
    int de = 0;
    int type = 0;
    int form = 0;
    int status = 0; // digit pairs: blank, subordinate, use, hierarchy
    int color = 0;
    int lineFont = 0;
    int level = 0;
    std::string label;
    std::vector<std::string> params;

    double Real(size_t i) const { return std::stod(params.at(i)); }
    int Int(size_t i) const { return std::stoi(params.at(i)); }
};

inline std::string Trim(std::string s)
{
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The entities of a file in directory order.
inline std::vector<WrittenEntity> ReadEntities(const std::string& path)
{
    const std::vector<std::string> records = SplitRecords(ReadBytes(path));
    std::vector<std::string> d;
    std::map<int, std::string> parameters;
    for (const std::string& r : records) {
        if (r.size() < 80)
            continue;
        if (r[72] == 'D')
            d.push_back(r);
        else if (r[72] == 'P')
            parameters[std::stoi(r.substr(64, 8))] += Trim(r.substr(0, 64));
    }
    std::vector<WrittenEntity> entities;
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        WrittenEntity e;
        e.de = int(i) + 1;
        e.type = std::stoi(d[i].substr(0, 8));
        e.status = std::stoi(d[i].substr(64, 8));
        e.form = std::stoi(d[i + 1].substr(32, 8));
        e.color = std::stoi(d[i + 1].substr(16, 8));
        e.lineFont = std::stoi(d[i].substr(24, 8));
        e.level = std::stoi(d[i].substr(32, 8));
        e.label = Trim(d[i + 1].substr(56, 8));
        std::string token;
        for (char c : parameters[e.de]) {
            if (c == ',' || c == ';') {
                e.params.push_back(token);
                token.clear();
            } else {
                token += c;
            }
        }
        entities.push_back(e);
    }
    return entities;
}

// Writes a whole file at the path whose entities the function writes, with
// the writer options, and answers its entities.
inline std::vector<WrittenEntity> WriteEntitiesTo(const std::string& path, const std::function<bool(CIGSFile&)>& write,
                                                  std::initializer_list<std::pair<int, int>> options = {})
{
    CIGSFile f;
    for (const auto& [key, value] : options)
        f.SetOption(key, value);
    EXPECT_TRUE(f.OpenForWrite(path.c_str()));
    f.BeginSection(IGES_SECTION_START);
    f.WriteStartSection();
    f.BeginSection(IGES_SECTION_GLOBAL);
    f.WriteGlobalSection();
    f.BeginSection(IGES_SECTION_PARAMETER);
    EXPECT_TRUE(write(f));
    f.BeginSection(IGES_SECTION_TERMINATE);
    f.WriteTerminate();
    f.AppendTempFile();
    EXPECT_TRUE(f.CloseForWrite());
    return ReadEntities(path);
}

} // namespace igestest
