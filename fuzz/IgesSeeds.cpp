// Writes the seeds of the IGES entry points that fuzz/run.sh cannot copy:
// the real files among fuzz/iges_fuzz.seeds that are longer than the entry
// point's -max_len (fuzz/iges_fuzz.options). libFuzzer would cut such a file
// at its length limit, in the middle of the directory, so that no entity
// of it were read. Here each is cut after whole entities instead: its Start
// and Global sections, its first directory entries with their parameter
// records, and a Terminate record that counts them, at most half the limit
// long (room for the mutations to grow). Entities that point past the cut
// find no entry there, which the reader takes as a damaged pointer.
//
//   iges_fuzz_seeds <seed folder> <dictionary file (not written)>
#include <glob.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Columns of a fixed record: the section letter, and in a parameter record
// the directory entry that owns it.
constexpr size_t kLetterColumn = 72;
constexpr size_t kOwnerColumn = 64;
constexpr size_t kOwnerWidth = 8;
constexpr size_t kRecordBytes = 82; // 80 columns and a line end, at most

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long MaxLen()
{
    std::ifstream in(BRONTAL_SOURCE_DIR "/fuzz/iges_fuzz.options");
    std::string line;
    long limit = 0;
    while (std::getline(in, line))
        if (line.rfind("-max_len=", 0) == 0)
            limit = std::atol(line.c_str() + 9);
    return limit;
}

// The files the seed list names (relative patterns from the repository).
std::vector<fs::path> ListedFiles()
{
    std::vector<fs::path> files;
    std::ifstream in(BRONTAL_SOURCE_DIR "/fuzz/iges_fuzz.seeds");
    std::string pattern;
    while (std::getline(in, pattern)) {
        if (pattern.empty() || pattern[0] == '#')
            continue;
        if (pattern[0] != '/')
            pattern = BRONTAL_SOURCE_DIR "/" + pattern;
        glob_t found{};
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0)
            for (size_t i = 0; i < found.gl_pathc; ++i)
                files.emplace_back(found.gl_pathv[i]);
        globfree(&found);
    }
    return files;
}

// The file cut after whole entities to at most `limit` bytes; empty when
// not even its first entity fits or the file is not laid out in records.
std::string CutAfterEntities(const std::string& text, size_t limit)
{
    const std::string end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> sections[5]; // S G D P T
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() <= kLetterColumn)
            continue;
        const std::string letters = "SGDPT";
        const size_t at = letters.find(line[kLetterColumn]);
        if (at != std::string::npos)
            sections[at].push_back(line);
    }
    const auto& start = sections[0];
    const auto& global = sections[1];
    const auto& directory = sections[2];
    const auto& parameters = sections[3];
    size_t size = (start.size() + global.size() + 1) * kRecordBytes;
    size_t entries = 0;
    size_t parameterRecords = 0;
    while (2 * entries + 1 < directory.size()) {
        const long owner = long(2 * entries + 1);
        size_t records = 0;
        while (parameterRecords + records < parameters.size() &&
               std::atol(parameters[parameterRecords + records].substr(kOwnerColumn, kOwnerWidth).c_str()) == owner)
            ++records;
        const size_t grow = (2 + records) * kRecordBytes;
        if (records == 0 || size + grow > limit)
            break;
        size += grow;
        parameterRecords += records;
        ++entries;
    }
    if (entries == 0)
        return {};
    std::string out;
    for (const auto& s : start)
        out += s + end;
    for (const auto& g : global)
        out += g + end;
    for (size_t i = 0; i < 2 * entries; ++i)
        out += directory[i] + end;
    for (size_t i = 0; i < parameterRecords; ++i)
        out += parameters[i] + end;
    char terminate[96];
    std::snprintf(terminate, sizeof terminate, "S%07zuG%07zuD%07zuP%07zu%40sT%7d", start.size(), global.size(),
                  2 * entries, parameterRecords, "", 1);
    return out + terminate + end;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed folder> <dictionary file>\n", argv[0]);
        return 2;
    }
    const long limit = MaxLen();
    if (limit <= 0) {
        std::fprintf(stderr, "no -max_len in fuzz/iges_fuzz.options\n");
        return 1;
    }
    const fs::path folder = argv[1];
    int written = 0;
    for (const fs::path& path : ListedFiles()) {
        std::error_code ec;
        if (long(fs::file_size(path, ec)) <= limit || ec)
            continue;
        const std::string cut = CutAfterEntities(ReadText(path), size_t(limit / 2));
        if (cut.empty())
            continue;
        const fs::path name = folder / (path.parent_path().filename().string() + "-" + path.filename().string() +
                                        "-cut");
        std::ofstream out(name, std::ios::binary);
        out << cut;
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d cut real files in %s\n", written, argv[1]);
    return 0;
}
