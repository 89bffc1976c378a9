/*
 * Lays a read window and a write buffer over the base file's descriptor and translates line ends
 * in text mode. Reads take the bytes of m_rdata between m_rpos and m_rlen, which FillBuffer
 * reloads; writes collect in m_wbuf until FlushWriteBuffer passes them to CFile. The two do not
 * hold data at the same time: refilling flushes pending writes, and writing first moves the
 * descriptor back over unread bytes. A view of memory uses the same window without a descriptor.
 */
#include "platform/CStdioFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TempFile.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr size_t kBufferSize = 64 * 1024;
constexpr int kEndOfText = 0x1A; // Ctrl-Z ends a text file for the old run-time

// The bytes before the first `stop` among the `size` at `text`: a library
// scan, not a loop over the bytes, since readers go through whole files.
size_t PlainRun(const char* text, size_t size, char stop)
{
    // Nested calls give the nearer of two stops: for "ab", 0x1A, "cd", CR the search for CR gives
    // 5, and the search for 0x1A within those 5 gives 2.
    const void* found = std::memchr(text, stop, size);
    return found ? size_t(static_cast<const char*>(found) - text) : size;
}

// Folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(const char* fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

CStdioFile::~CStdioFile()
{
    if (m_fd < 0)
        return;
    if (!m_tempPath.IsEmpty()) {
        Abort();
        return;
    }
    // A file written directly keeps its buffered data, unlike after Abort. The exception must stop
    // here, since one that leaves a destructor ends the program.
    try {
        FlushWriteBuffer();
    } catch (const CException&) {
        // A destructor cannot report it; callers that care call Close.
    }
    CFile::Abort();
}

bool CStdioFile::OpenView(const void* data, size_t size, UINT openFlags, const char* name)
{
    // An open file is aborted, not closed, so its buffered writes are dropped. This comes before
    // the flags are tested: a refused view ends the earlier file too.
    if (IsOpen())
        Abort();
    m_rpos = m_rlen = 0;
    m_wbuf.clear();
    m_tempPath.Empty();
    m_path = name ? name : "";
    if ((openFlags & 3) != modeRead || (openFlags & (modeCreate | modeReplaceOnClose)) || (!data && size))
        return false;
    m_text = (openFlags & typeBinary) == 0;
    static const char kNothing = 0;
    m_rdata = size ? static_cast<const char*>(data) : &kNothing;
    m_rlen = size;
    m_inMemory = true;
    return true;
}

bool CStdioFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    if (IsOpen())
        Abort();
    m_rpos = m_rlen = 0;
    m_wbuf.clear();
    m_tempPath.Empty();
    m_text = (openFlags & typeBinary) == 0;

    if (!(openFlags & modeReplaceOnClose))
        return CFile::Open(fileName, openFlags & ~modeReplaceOnClose, error);

    // Write through a new file beside the target.
    const std::string requested = fileName ? fileName : "";
    // The new file starts empty, so keeping the old contents cannot be asked for.
    if (requested.empty() || !(openFlags & modeCreate) || (openFlags & modeNoTruncate) ||
        (openFlags & 3) == modeRead) {
        if (error)
            *error = CFileException(CFileException::badPath, EINVAL, requested);
        return false;
    }
    std::string target = requested;
    struct stat st;
    const bool exists = ::stat(requested.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            if (error)
                *error = CFileException(CFileException::accessDenied, EISDIR, requested);
            return false;
        }
        // Replace the file a symbolic link points to, not the link.
        if (char* real = ::realpath(requested.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const std::string prefix = "." + AfxGetFileName(target.c_str()).std() + ".";
    CString temp;
    // Made in the target's own folder, because rename cannot move a file between file systems.
    const int fd = OpenUniqueFile(FolderOf(target).c_str(), prefix.c_str(), 0666, temp);
    if (fd < 0) {
        const int err = errno;
        if (error)
            *error = CFileException(CFileException::OsErrorToCause(err), err, requested);
        return false;
    }
    // The rename puts a new file in the old one's place, so the old permission bits are copied
    // over; the mask drops the file type, as in 0100644 to 0644. A failure is ignored.
    if (exists)
        (void)::fchmod(fd, st.st_mode & 07777);
    m_fd = fd;
    m_path = CString(target);
    m_tempPath = temp;
    return true;
}

bool CStdioFile::FillBuffer()
{
    if (m_inMemory)
        return false; // the view is read whole
    FlushWriteBuffer();
    if (m_rbuf.size() != kBufferSize)
        m_rbuf.resize(kBufferSize);
    m_rdata = m_rbuf.data();
    m_rpos = 0;
    m_rlen = CFile::Read(m_rbuf.data(), UINT(m_rbuf.size()));
    return m_rlen > 0;
}

int CStdioFile::RawGet()
{
    if (m_rpos >= m_rlen && !FillBuffer())
        return -1;
    // The cast keeps byte 0xFF as 255, apart from the -1 that means the end.
    return static_cast<unsigned char>(m_rdata[m_rpos++]);
}

int CStdioFile::RawPeek()
{
    if (m_rpos >= m_rlen && !FillBuffer())
        return -1;
    return static_cast<unsigned char>(m_rdata[m_rpos]);
}

int CStdioFile::GetChar()
{
    if (!IsOpen())
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    if (!m_text)
        return RawGet();
    // The end-of-text mark is looked at but not taken, so later text reads stop at it again.
    const int c = RawPeek();
    if (c < 0 || c == kEndOfText)
        return -1;
    ++m_rpos;
    // This peek refills the buffer when the CR was its last byte; c already holds the CR, so a
    // pair split between two fills still becomes one LF.
    if (c == '\r' && RawPeek() == '\n') {
        ++m_rpos;
        return '\n';
    }
    return c;
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    if (m_text) {
        // Example: "ab" CR LF "cd" with room for 10 copies 2 bytes, turns the pair into one LF and
        // copies 2 more, so 6 bytes of the file give 5 characters.
        while (done < count) {
            if (m_rpos >= m_rlen && !FillBuffer())
                break;
            // Plain bytes go in one copy; a CR or the end-of-text mark
            // takes the character path.
            const char* src = m_rdata + m_rpos;
            const size_t avail = std::min<size_t>(m_rlen - m_rpos, count - done);
            const size_t plain = PlainRun(src, PlainRun(src, avail, '\r'), char(kEndOfText));
            std::memcpy(out + done, src, plain);
            m_rpos += plain;
            done += UINT(plain);
            if (plain == avail)
                continue;
            // A CR LF inside the bytes at hand is the line end of every
            // line of a file written in text mode: it becomes LF here; a CR
            // at their end waits for the next bytes in the character path.
            if (m_rpos + 1 < m_rlen && m_rdata[m_rpos] == '\r' && m_rdata[m_rpos + 1] == '\n') {
                out[done++] = '\n';
                m_rpos += 2;
            } else {
                const int c = GetChar();
                if (c < 0)
                    break;
                out[done++] = char(c);
            }
        }
        return done;
    }
    if (!IsOpen())
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    while (done < count) {
        if (m_rpos < m_rlen) {
            const size_t n = std::min<size_t>(count - done, m_rlen - m_rpos);
            std::memcpy(out + done, m_rdata + m_rpos, n);
            m_rpos += n;
            done += UINT(n);
            continue;
        }
        // A large rest is read straight into the caller's memory. The window is empty here and
        // stays so, which keeps GetPosition in step with the descriptor. The loop ends after one
        // such read, even a short one.
        if (!m_inMemory && count - done >= kBufferSize) {
            FlushWriteBuffer();
            const UINT n = CFile::Read(out + done, count - done);
            done += n;
            break;
        }
        if (!FillBuffer())
            break;
    }
    return done;
}

void CStdioFile::DropReadAhead()
{
    // The descriptor is ahead by the unread bytes: with 65536 loaded and 100 taken it goes back
    // 65436. Without this a write would land after the bytes read ahead.
    if (m_rlen > m_rpos)
        CFile::Seek(-LONGLONG(m_rlen - m_rpos), current);
    m_rpos = m_rlen = 0;
}

void CStdioFile::FlushWriteBuffer()
{
    if (m_wbuf.empty())
        return;
    std::string pending;
    pending.swap(m_wbuf); // nothing is written twice after a failure
    CFile::Write(pending.data(), UINT(pending.size()));
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    if (m_inMemory)
        AfxThrowFileException(CFileException::accessDenied, -1, m_path.std());
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    if (!buffer && count)
        AfxThrowInvalidArgException();
    DropReadAhead();
    const auto* in = static_cast<const char*>(buffer);
    if (!m_text) {
        // With 60000 bytes pending, 10000 more would make 70000, so the 60000 go out first. A
        // block of kBufferSize or more then follows directly, which keeps the order.
        if (m_wbuf.size() + count > kBufferSize) {
            FlushWriteBuffer();
            if (count >= kBufferSize) {
                CFile::Write(in, count);
                return;
            }
        }
        m_wbuf.append(in, count);
        return;
    }
    // A CR in the input is not looked at, so "\r\n" goes out as CR CR LF; callers pass a bare
    // "\n".
    for (UINT i = 0; i < count; ++i) {
        if (in[i] == '\n')
            m_wbuf += '\r';
        m_wbuf += in[i];
        if (m_wbuf.size() >= kBufferSize)
            FlushWriteBuffer();
    }
}

// max counts the terminator: with max 5, "abcdef\n" comes as "abcd" and then "ef\n". In text mode
// a CR LF takes one place.
char* CStdioFile::ReadString(char* buffer, UINT max)
{
    if (!buffer || max < 2)
        return nullptr;
    if (!IsOpen())
        AfxThrowFileException(CFileException::invalidFile, -1, m_path.std());
    UINT n = 0;
    while (n < max - 1) {
        if (m_rpos >= m_rlen && !FillBuffer())
            break;
        // The bytes before the line end (and in text mode before a CR or
        // the end-of-text mark) go in one copy; those take the character
        // path.
        const char* src = m_rdata + m_rpos;
        size_t plain = PlainRun(src, std::min<size_t>(m_rlen - m_rpos, max - 1 - n), '\n');
        if (m_text)
            plain = PlainRun(src, PlainRun(src, plain, '\r'), char(kEndOfText));
        std::memcpy(buffer + n, src, plain);
        m_rpos += plain;
        n += UINT(plain);
        if (n == max - 1)
            break;
        const int c = GetChar();
        if (c < 0)
            break;
        buffer[n++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return n == 0 ? nullptr : buffer;
}

bool CStdioFile::ReadString(CString& line)
{
    std::string text;
    int c = 0;
    // Tells an empty line from the end of the file: a lone "\n" gives true with an empty line, and
    // a last line without "\n" still gives true.
    bool any = false;
    while ((c = GetChar()) >= 0) {
        any = true;
        if (c == '\n')
            break;
        text += char(c);
    }
    line = CString(std::move(text));
    return any;
}

void CStdioFile::WriteString(const char* text)
{
    if (!text)
        AfxThrowInvalidArgException();
    const size_t len = std::strlen(text);
    for (size_t done = 0; done < len;) {
        const UINT chunk = len - done > (1u << 30) ? (1u << 30) : UINT(len - done);
        Write(text + done, chunk);
        done += chunk;
    }
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    // While bytes are buffered the descriptor is not at the caller's position, so a relative move
    // becomes an absolute one, worked out before the buffers change.
    if (from == current) {
        offset += LONGLONG(GetPosition());
        from = begin;
    }
    if (m_inMemory) {
        // As lseek: any place from the start on, also behind the end.
        const LONGLONG base = from == end ? LONGLONG(m_rlen) : 0;
        // In a view of 10 bytes, -3 from the end gives 7 and -11 is refused. Behind the end m_rpos
        // exceeds m_rlen, and reads find no bytes.
        if (from > end || offset < -base)
            AfxThrowFileException(CFileException::badSeek, EINVAL, m_path.std());
        m_rpos = size_t(base + offset);
        return m_rpos;
    }
    FlushWriteBuffer();
    // No step back as in DropReadAhead is needed, because the seek below does not depend on where
    // the descriptor stands.
    m_rpos = m_rlen = 0;
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (m_inMemory)
        return m_rpos;
    const ULONGLONG pos = CFile::GetPosition();
    // A descriptor at 65536 with 65436 bytes unread gives 100; one at 200 with 50 bytes pending
    // gives 250.
    return pos + m_wbuf.size() - (m_rlen - m_rpos);
}

ULONGLONG CStdioFile::GetLength() const
{
    if (m_inMemory)
        return m_rlen;
    const ULONGLONG size = CFile::GetLength();
    // Pending bytes may run past the end of the file: with size 1000 and the descriptor at 990, 50
    // of them make the length 1040.
    const ULONGLONG end = CFile::GetPosition() + m_wbuf.size();
    return end > size ? end : size;
}

void CStdioFile::SetLength(ULONGLONG newLength)
{
    if (m_inMemory)
        AfxThrowFileException(CFileException::accessDenied, -1, m_path.std());
    FlushWriteBuffer();
    DropReadAhead();
    CFile::SetLength(newLength);
}

void CStdioFile::Flush()
{
    if (m_fd >= 0)
        FlushWriteBuffer();
}

void CStdioFile::DiscardTemp()
{
    if (!m_tempPath.IsEmpty()) {
        ::unlink(m_tempPath.GetString());
        m_tempPath.Empty();
    }
}

void CStdioFile::CloseView()
{
    m_inMemory = false;
    m_rdata = nullptr;
    m_rpos = m_rlen = 0;
}

void CStdioFile::Close()
{
    if (m_inMemory)
        CloseView();
    if (m_fd < 0)
        return;
    m_rpos = m_rlen = 0;
    if (m_tempPath.IsEmpty()) {
        try {
            FlushWriteBuffer();
        } catch (...) {
            CFile::Abort();
            throw;
        }
        CFile::Close();
        return;
    }
    // The rename comes last, so a failure in an earlier step leaves the old target in place, and
    // the handler removes the temporary file.
    try {
        FlushWriteBuffer();
        CFile::Flush(); // on the disk before it takes the target's name
        CFile::Close();
        if (::rename(m_tempPath.GetString(), m_path.GetString()) != 0) {
            const int err = errno;
            AfxThrowFileException(CFileException::OsErrorToCause(err), err, m_path.std());
        }
    } catch (...) {
        CFile::Abort();
        DiscardTemp();
        throw;
    }
    // The temporary name is gone after the rename; an empty path keeps a later Abort from trying
    // to remove it.
    m_tempPath.Empty();
    // Make the rename itself durable; a failure here loses nothing.
    const int dir = ::open(FolderOf(m_path.std()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

void CStdioFile::Abort()
{
    CloseView();
    m_wbuf.clear();
    m_rpos = m_rlen = 0;
    CFile::Abort();
    DiscardTemp();
}
