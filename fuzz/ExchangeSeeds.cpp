// Writes seed files of one exchange entry point (the format is chosen at
// build time: BRONTAL_SEED_FORMAT "vda" or "edx"):
//
//   <format>_fuzz_seeds <seed folder> <dictionary file>
//
// Seeds: every test file of the format, and files that our writer of the
// format makes from the geometry of every exchange test file (IGES, STL,
// VDA-FS, EDX) and from the archive tests' group tree. VDA-FS seeds get the
// two switch bytes of the entry point in front (VdaFuzzInput.h): the
// import's default switches and every kind switched on. The dictionary is
// kept in fuzz/<format>_fuzz.dict, so none is written here.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveSamples.h"
#include "CEdxFile.h"
#include "CIGSFile.h"
#include "CSTLFile.h"
#include "CVDAFile.h"
#include "FuzzSupport.h"
#include "VdaFuzzInput.h"
#include "geometry/containers/CGroup.h"
#include "platform/CFile.h"

namespace fs = std::filesystem;

namespace {

const std::string kFormat = BRONTAL_SEED_FORMAT;

std::vector<BYTE> ReadBytes(const fs::path& path)
{
    CMappedFile file;
    if (!file.Open(path.c_str()))
        return {};
    return std::vector<BYTE>(file.GetData(), file.GetData() + file.GetSize());
}

bool WriteBytes(const fs::path& path, const std::vector<BYTE>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Writes a file of the format as a seed (with the switch words in front
// for VDA-FS).
bool PutSeed(const fs::path& folder, const std::string& name, const std::vector<BYTE>& file, int& written)
{
    if (kFormat != "vda")
        return WriteBytes(folder / name, file) && ++written;
    bool ok = true;
    for (const uint16_t switches : {brontalfuzz::kVdaDefaultSwitches, brontalfuzz::kVdaAllSwitches}) {
        std::vector<BYTE> seed{BYTE(switches & 0xFF), BYTE(switches >> 8)};
        seed.insert(seed.end(), file.begin(), file.end());
        ok = WriteBytes(folder / (name + (switches == brontalfuzz::kVdaAllSwitches ? "-all" : "")), seed) && ok;
        ++written;
    }
    return ok;
}

std::unique_ptr<CGroupList> ImportAny(const fs::path& path)
{
    const std::string ext = path.extension().string();
    if (ext == ".igs") {
        CIGSFile file;
        return std::unique_ptr<CGroupList>(file.Import(path.c_str()));
    }
    if (ext == ".stl") {
        CSTLFile file(path.c_str(), 0);
        return std::unique_ptr<CGroupList>(file.Import());
    }
    if (ext == ".vda") {
        CVDAFile file;
        for (int code = 0; code < VDA_CODE_COUNT; ++code)
            file.SetImportSwitch(code, 1);
        return std::unique_ptr<CGroupList>(file.Import(path.c_str()));
    }
    if (ext == ".edx") {
        CEdxFile file;
        return std::unique_ptr<CGroupList>(file.Import(path.c_str()));
    }
    return nullptr;
}

// Our writer's file of the tree; empty when it wrote none.
std::vector<BYTE> Export(CGeo* root, const fs::path& scratch)
{
    std::error_code ec;
    fs::remove(scratch, ec);
    bool ok = false;
    if (kFormat == "vda") {
        CVDAFile file;
        ok = file.Export(scratch.c_str(), root) != 0;
    } else {
        CEdxFile file;
        ok = file.Export(scratch.c_str(), root);
    }
    return ok ? ReadBytes(scratch) : std::vector<BYTE>{};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed folder> <dictionary file>\n", argv[0]);
        return 2;
    }
    brontalfuzz::SetUp();
    const fs::path folder = argv[1];
    const fs::path scratch = folder / ("scratch." + kFormat);
    int written = 0;
    bool ok = true;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(BRONTAL_SOURCE_DIR "/exchange"))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "data")
            files.push_back(entry.path());
    for (const fs::path& path : files) {
        const std::string stem = path.parent_path().parent_path().parent_path().filename().string() + "-" +
                                 path.filename().string();
        if (path.extension() == "." + kFormat)
            ok = PutSeed(folder, "test-" + stem, ReadBytes(path), written) && ok;
        const std::unique_ptr<CGroupList> list = ImportAny(path);
        if (!list)
            continue;
        const std::vector<BYTE> bytes = Export(list.get(), scratch);
        if (!bytes.empty())
            ok = PutSeed(folder, "written-from-" + stem, bytes, written) && ok;
    }
    for (const archivesamples::Sample& sample : archivesamples::kSamples) {
        std::unique_ptr<CObject> object = sample.make();
        auto* geo = dynamic_cast<CGeo*>(object.get());
        if (!geo)
            continue;
        const std::vector<BYTE> bytes = Export(geo, scratch);
        std::string name = sample.name;
        for (char& c : name)
            if (c == ' ')
                c = '-';
        if (!bytes.empty())
            ok = PutSeed(folder, "written-" + name, bytes, written) && ok;
    }
    std::error_code ec;
    fs::remove(scratch, ec);
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds to %s\n", argv[1]);
        return 1;
    }
    std::printf("%d seeds in %s\n", written, argv[1]);
    return 0;
}
