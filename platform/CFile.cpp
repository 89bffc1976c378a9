/*
 * Puts file-style calls over a POSIX descriptor, a byte vector and a read-only mapping. CFile
 * keeps its descriptor in m_fd, where -1 means closed; Open sets it, and reading, writing and
 * seeking raise an exception without it. CMemFile answers the same calls from a vector and its own
 * position. CMappedFile opens through a CFile, then either takes over the descriptor along with a
 * mapping or reads everything into m_copy; either way callers see m_data and m_size until Close.
 */
#include "platform/CFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CFile::CFile() = default;

CFile::CFile(const char* fileName, UINT openFlags)
{
    CFileException error;
    // Inside a constructor this reaches CFile's own Open, even while a derived object is being
    // built.
    if (!Open(fileName, openFlags, &error))
        throw error;
}

// A destructor must not throw, so a failing close goes unnoticed here; call Close first to learn
// of it.
CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    if (m_fd >= 0)
        Close();
    int flags = 0;
    // The low two bits hold the access mode; modeRead is 0, so it has no bit to test and falls to
    // the default, as does the value 3.
    switch (openFlags & 3) {
    case modeWrite: flags = O_WRONLY; break;
    case modeReadWrite: flags = O_RDWR; break;
    default: flags = O_RDONLY; break;
    }
    // For example, modeCreate with modeWrite gives O_WRONLY, O_CREAT and O_TRUNC, which empties an
    // existing file; adding modeNoTruncate keeps its contents.
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    flags |= O_CLOEXEC;
    // Stored before the attempt, so that the error below and later exceptions can name the file.
    m_path = fileName ? fileName : "";
    int fd;
    do {
        fd = ::open(m_path.GetString(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, because building the exception may change errno.
        const int err = errno;
        if (error)
            *error = CFileException(CFileException::OsErrorToCause(err), err, m_path.std());
        return false;
    }
    // POSIX lets a folder be opened for reading, so it is turned away here and reported as EISDIR.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CFileException(CFileException::accessDenied, EISDIR, m_path.std());
        return false;
    }
    m_fd = fd;
    return true;
}

void CFile::ThrowOsError(int err) const
{
    AfxThrowFileException(CFileException::OsErrorToCause(err), err, m_path.std());
}

// Loops until count bytes have arrived or the file ends, so a result below count means end of
// file, not merely a short read from a pipe.
UINT CFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowOsError(errno);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    // The system may take only part of the bytes: if 60 of 100 are written, the next round sends
    // the remaining 40 from p + 60.
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowOsError(errno);
        }
        if (n == 0)
            AfxThrowFileException(CFileException::diskFull, ENOSPC, m_path.std());
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path.std());
    return ULONGLONG(r);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path.std());
    return ULONGLONG(r);
}

// Asks the system for the size rather than seeking to the end, so the file position stays where it
// was.
ULONGLONG CFile::GetLength() const
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        ThrowOsError(errno);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    if (::ftruncate(m_fd, off_t(newLength)) != 0)
        ThrowOsError(errno);
}

void CFile::Flush()
{
    // EINVAL and EROFS come from descriptors that cannot be synchronised, such as pipes, and do
    // not count as failures.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowOsError(errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before closing: if the exception below is raised, the destructor must not close the
    // same number again, which may by then belong to another file.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowOsError(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const
{
    const std::string& p = m_path.std();
    // Both separators count, so "a/b\c.txt" gives "c.txt"; a path without either is returned
    // whole.
    const size_t slash = p.find_last_of("/\\");
    return CString(slash == std::string::npos ? p : p.substr(slash + 1));
}

void CFile::Remove(const char* fileName)
{
    if (::unlink(fileName) != 0) {
        const int err = errno;
        AfxThrowFileException(CFileException::OsErrorToCause(err), err, fileName ? fileName : "");
    }
}

void CFile::Rename(const char* oldName, const char* newName)
{
    if (::rename(oldName, newName) != 0) {
        const int err = errno;
        AfxThrowFileException(CFileException::OsErrorToCause(err), err, oldName ? oldName : "");
    }
}

CMemFile::CMemFile(const void* data, size_t size)
    : m_data(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size)
{
}

CMemFile::CMemFile(std::vector<BYTE> data) : m_data(std::move(data)) {}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // With 10 bytes held and the position at 8, a request for 5 copies 2. A position at or past
    // the end gives 0, which also keeps the unsigned subtraction from wrapping.
    const size_t n = std::min<size_t>(count, m_pos < m_data.size() ? m_data.size() - m_pos : 0);
    if (n)
        std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return UINT(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    // Grows only when the write passes the end: 5 bytes at position 8 of 10 make 13. After a seek
    // past the end, resize fills the gap with zeros.
    if (m_pos + count > m_data.size())
        m_data.resize(m_pos + count);
    if (count)
        std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    const LONGLONG base = from == current ? LONGLONG(m_pos) : from == end ? LONGLONG(m_data.size()) : 0;
    const LONGLONG target = base + offset;
    if (target < 0)
        AfxThrowFileException(CFileException::badSeek);
    m_pos = size_t(target);
    return m_pos;
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    m_data.resize(size_t(newLength));
    // Shortening pulls the position back to the new end; lengthening leaves it alone.
    m_pos = std::min(m_pos, m_data.size());
}

std::vector<BYTE> CMemFile::Detach()
{
    std::vector<BYTE> out;
    // Swapping hands over the storage without copying the bytes.
    out.swap(m_data);
    m_pos = 0;
    return out;
}

// ---------------------------------------------------------------------------
// CMappedFile

CMappedFile::~CMappedFile() { Close(); }

void CMappedFile::Close()
{
    // The mapping must go before m_size is reset, since munmap needs its length.
    if (m_mapping)
        ::munmap(m_mapping, m_size);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_mapping = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_released = 0;
    m_copy.clear();
    m_copy.shrink_to_fit();
}

void CMappedFile::ReleaseBefore(size_t end)
{
    // One system call per step: a reader may call this after every record.
    constexpr size_t kReleaseStep = size_t(1) << 18;
    if (!m_mapping)
        return;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // Rounds down to a page boundary, so the page holding byte `end` is kept. With 4096-byte pages
    // and end 300000, upto is 299008; the next release then waits until upto reaches 561152.
    const size_t upto = std::min(end, m_size) / page * page;
    if (upto < m_released + kReleaseStep)
        return;
    // A private read-only mapping of a file: dropped pages are read from the
    // file again when touched.
    ::madvise(static_cast<char*>(m_mapping) + m_released, upto - m_released, MADV_DONTNEED);
    m_released = upto;
}

size_t CMappedFile::CopyOut(size_t offset, void* buffer, size_t bytes) const
{
    if (offset >= m_size)
        return 0;
    bytes = std::min(bytes, m_size - offset);
    // No descriptor means that the bytes were read in, so they can be copied from memory directly.
    if (m_fd < 0) {
        std::memcpy(buffer, m_data + offset, bytes);
        return bytes;
    }
    size_t done = 0;
    while (done < bytes) {
        // pread takes its own offset and leaves the descriptor's position untouched.
        const ssize_t n = ::pread(m_fd, static_cast<char*>(buffer) + done, bytes - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return done;
}

bool CMappedFile::Open(const char* fileName, CFileException* error)
{
    Close();
    CFile file;
    if (!file.Open(fileName, CFile::modeRead | CFile::modeNoInherit, error))
        return false;
    try {
        struct stat st;
        if (::fstat(file.m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<unsigned long long>(st.st_size) <= std::numeric_limits<size_t>::max()) {
            void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, file.m_fd, 0);
            if (p != MAP_FAILED) {
                m_mapping = p;
                m_size = size_t(st.st_size);
                m_data = static_cast<const BYTE*>(p);
                // The descriptor stays open for CopyOut (and closes with
                // the mapping).
                m_fd = file.m_fd;
                // Ownership of the descriptor has moved, so the local CFile must not close it on
                // return.
                file.m_fd = -1;
                return true;
            }
        }
        // Not mappable (a pipe, an empty file, a file system without
        // mapping): read it whole.
        constexpr UINT kChunk = 1u << 20;
        // Read fills whole chunks: a pipe delivering 2.5 MiB gives 1, 1, 0.5 and then 0 MiB, and
        // the second resize trims the unused tail each time.
        for (;;) {
            const size_t have = m_copy.size();
            m_copy.resize(have + kChunk);
            const UINT n = file.Read(m_copy.data() + have, kChunk);
            m_copy.resize(have + n);
            if (n == 0)
                break;
        }
        file.Close();
    } catch (const CFileException& e) {
        Close();
        if (error)
            *error = e;
        return false;
    } catch (const std::bad_alloc&) {
        Close();
        if (error)
            *error = CFileException(CFileException::genericException, ENOMEM, fileName ? fileName : "");
        return false;
    }
    // Set only after the loop, because each resize may move the vector's storage.
    m_data = m_copy.data();
    m_size = m_copy.size();
    return true;
}

std::vector<BYTE> ReadWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        AfxThrowFileException(CFileException::fileNotFound, -1, path);
    // Stream buffer iterators take every byte, whitespace included; the extra parentheses keep
    // this from being parsed as a function declaration.
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        AfxThrowFileException(CFileException::genericException, -1, path);
    return bytes;
}
