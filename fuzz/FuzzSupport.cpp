/*
 * Prepares the process once for fuzz runs and hands out file paths in a folder that lasts until
 * exit. The state sits in function-local statics, so the first call does the work and later calls
 * reuse it. WriteInputFile takes its path from ScratchPath, whose first call creates the folder
 * and points TMPDIR at it.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace brontalfuzz {

namespace {

// Answers every box with its default button. A recording service would
// grow with every run, and the headless default would flood the log.
class CSilentMessageBoxService : public IMessageBoxService {
public:
    int Show(const char*, const char*, UINT type, UINT) override { return DefaultMessageBoxAnswer(type); }
    void Beep(UINT) override {}
};

class CPrivateFolder {
public:
    CPrivateFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::error_code ec;
        const char* base = tmp && *tmp ? tmp : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/brontal-fuzz-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder for the fuzz input");
        m_path = pattern;
        setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~CPrivateFolder()
    {
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

void SetUp()
{
    static const bool done = [] {
        // Static because the service is registered by address and must outlive this lambda.
        static CSilentMessageBoxService boxes;
        SetMessageBoxService(&boxes);
        if (!AfxGetLanguageStringTable().LoadPack(BRONTAL_LANGUAGE_PACK)) {
            std::fprintf(stderr, "cannot read the language pack %s\n", BRONTAL_LANGUAGE_PACK);
            std::abort();
        }
        return true;
    }();
    (void)done;
}

const std::string& ScratchPath(const char* name)
{
    static CPrivateFolder folder;
    static std::unordered_map<std::string, std::string> paths;
    auto it = paths.find(name);
    // References to map elements survive rehashing, so paths returned earlier stay valid as names
    // are added.
    if (it == paths.end())
        it = paths.emplace(name, folder.Path() + "/" + name).first;
    return it->second;
}

const std::string& WriteInputFile(const uint8_t* data, size_t size, const char* name)
{
    const std::string& path = ScratchPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty input skips fwrite and gives an empty file. fclose is checked too, since buffered
    // bytes may fail only there.
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write the fuzz input %s\n", path.c_str());
        std::abort();
    }
    return path;
}

} // namespace brontalfuzz
