/*
 * Creates uniquely named files, replaces whole files in one step and takes the name off a path.
 * CreateTempFile joins GetTempFolder and OpenUniqueFile, which tries random names until the system
 * creates a new file. Failures reach callers in two ways: OpenUniqueFile answers -1 with errno
 * set, while CreateTempFile and WriteFileAtomically throw a CFileException.
 */
#include "platform/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CStdioFile.h"
#include "platform/Exceptions.h"

namespace {

std::string RandomSuffix()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One engine per thread, so no lock is needed.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), unsigned(::getpid())};
        return std::mt19937_64(seed);
    }();
    std::string s(12, 'x');
    for (char& c : s)
        c = kChars[engine() % (sizeof kChars - 1)];
    return s;
}

} // namespace

CString GetTempFolder()
{
    const char* env = std::getenv("TMPDIR");
    if (env && *env) {
        struct stat st;
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string dir = env;
            // "/var/tmp//" becomes "/var/tmp", while the root "/" keeps its only slash.
            while (dir.size() > 1 && dir.back() == '/')
                dir.pop_back();
            return CString(dir);
        }
    }
    return CString("/tmp");
}

int OpenUniqueFile(const char* folder, const char* prefix, unsigned mode, CString& path)
{
    std::string base = folder && *folder ? folder : ".";
    if (base.back() != '/')
        base += '/';
    base += prefix ? prefix : "";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = base + RandomSuffix();
        // O_EXCL makes the check and the creation one step, so an existing file is never opened.
        // The caller owns the descriptor.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        if (fd >= 0) {
            path = CString(candidate);
            return fd;
        }
        // Only a taken name or an interrupted call is worth another try; other errors would
        // repeat.
        if (errno != EEXIST && errno != EINTR)
            return -1;
    }
    // The last try may have ended with EINTR; callers get one fixed error once all tries are used
    // up.
    errno = EEXIST;
    return -1;
}

CString CreateTempFile(const char* prefix)
{
    const CString folder = GetTempFolder();
    CString path;
    const int fd = OpenUniqueFile(folder, prefix, 0600, path);
    if (fd < 0) {
        // Saved first, because the calls below may change errno.
        const int err = errno;
        AfxThrowFileException(CFileException::OsErrorToCause(err), err, folder.std());
    }
    ::close(fd);
    // The empty file stays on disk, which keeps the name taken; removing it is left to the caller.
    return path;
}

void WriteFileAtomically(const char* path, const void* data, size_t size)
{
    CStdioFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CStdioFile::modeReplaceOnClose,
                   &error))
        throw error;
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // Write gets a UINT count, so larger data goes in pieces of at most 1 GiB; 2.5 GiB takes
        // three writes.
        const UINT chunk = size > (1u << 30) ? (1u << 30) : UINT(size);
        file.Write(p, chunk);
        p += chunk;
        size -= chunk;
    }
    file.Close(); // the temporary file is removed when this fails
}

CString AfxGetFileName(const char* path)
{
    if (!path)
        return CString();
    const std::string p = path;
    // Both separators count: "a\b/c.txt" gives "c.txt", and a path ending in a slash gives an
    // empty name.
    const size_t slash = p.find_last_of("/\\");
    return CString(slash == std::string::npos ? p : p.substr(slash + 1));
}
