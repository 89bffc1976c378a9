#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/CStdioFile.h"
#include "platform/TempFile.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = GetTempFolder().std() + "/files-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string& name : List())
            ::unlink((m_dir + "/" + name).c_str());
        ::rmdir(m_dir.c_str());
    }

    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(m_dir.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }

    void WriteRaw(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    static std::string ReadRaw(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_dir;
};

TEST_F(FilesTest, TextModeWritesCrLfAndBinaryModeWritesBytes)
{
    const std::string text = Path("text.txt");
    {
        CStdioFile f(text.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("one\ntwo\n");
        f.Write("3\n", 2);
        EXPECT_EQ(f.GetPosition(), 13u);
        f.Close();
    }
    EXPECT_EQ(ReadRaw(text), "one\r\ntwo\r\n3\r\n");

    const std::string binary = Path("binary.bin");
    {
        CStdioFile f(binary.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        f.WriteString("one\ntwo\n");
        f.Close();
    }
    EXPECT_EQ(ReadRaw(binary), "one\ntwo\n");
}

TEST_F(FilesTest, LineEndsReadTheSame)
{
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"crlf", "one\r\ntwo\r\nthree"},
        {"lf", "one\ntwo\nthree\n"},
        {"mixed", "one\r\ntwo\nthree\r\n"},
        {"ctrl-z ends the text", "one\ntwo\nthree\n\x1Agarbage\n"},
    };
    for (const auto& c : cases) {
        const std::string path = Path("lines.txt");
        WriteRaw(path, c.bytes);
        CStdioFile f(path.c_str(), CFile::modeRead);
        std::vector<std::string> lines;
        CString line;
        while (f.ReadString(line))
            lines.push_back(line.std());
        EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"})) << c.name;
        EXPECT_FALSE(f.ReadString(line)) << c.name;
    }
    // A CR that does not end a line is data.
    const std::string path = Path("cr.txt");
    WriteRaw(path, "a\rb\r\n");
    CStdioFile f(path.c_str(), CFile::modeRead);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "a\rb");
}

TEST_F(FilesTest, BoundedLineReadSplitsLongLines)
{
    // The record readers use a 90-character buffer: at most 89 characters
    // per read, the line end kept when it fits, the rest of a longer line
    // coming with the next read.
    const std::string line79(79, 'a');
    const std::string line88(88, 'd');
    const std::string line89(89, 'b');
    const std::string line100(100, 'c');
    const std::string path = Path("records.txt");
    WriteRaw(path, line79 + "\r\n" + line88 + "\r\n" + line89 + "\r\n" + line100 + "\r\nlast");

    CStdioFile f(path.c_str(), CFile::modeRead | CFile::typeText);
    char buf[90];
    std::vector<std::string> reads;
    while (f.ReadString(buf, sizeof buf))
        reads.push_back(buf);
    const std::vector<std::string> expected = {
        line79 + "\n",            // 80 characters with its line end
        line88 + "\n",            // 89 with the line end: the most that fits
        line89, "\n",             // 89 characters fill the buffer; the line end comes alone
        std::string(89, 'c'), std::string(11, 'c') + "\n",
        "last",
    };
    EXPECT_EQ(reads, expected);
    EXPECT_EQ(f.ReadString(buf, 1), nullptr);
}

// The bounded line read gives what reading the text character by character
// gives: in text mode CR LF as LF, a lone CR as data and the end-of-text
// mark as the end; at most size - 1 characters, up to and with a line end.
TEST_F(FilesTest, BoundedLineReadMatchesTheCharacters)
{
    const std::string block(65535, 'x'); // a CR at the read buffer's last byte
    const std::string contents[] = {"ab\r\ncd\r\n", "lone\rcr\n\r\n\r", "x\r\n\x1Ay\n", "\r\r\n\n\r\n",
                                    "no line end", block + "\r\nnext\r\n" + block + "\x1A\r\n"};
    const std::string path = Path("bounded.txt");
    for (const std::string& bytes : contents) {
        for (const bool text : {true, false}) {
            // The characters of the file, then split as the reads must.
            std::string chars;
            for (size_t i = 0; i < bytes.size(); ++i) {
                if (text && bytes[i] == '\x1A')
                    break;
                if (text && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    continue;
                chars += bytes[i];
            }
            WriteRaw(path, bytes);
            for (const UINT size : {2u, 3u, 7u, 90u, 70000u}) {
                SCOPED_TRACE(testing::Message() << bytes.substr(0, 12) << (text ? " text " : " binary ") << size);
                std::vector<std::string> expected;
                for (size_t at = 0; at < chars.size();) {
                    const size_t lineEnd = chars.find('\n', at);
                    const size_t end = std::min(lineEnd == std::string::npos ? chars.size() : lineEnd + 1,
                                                at + size - 1);
                    expected.push_back(chars.substr(at, end - at));
                    at = end;
                }
                const UINT mode = CFile::modeRead | (text ? CFile::typeText : CFile::typeBinary);
                CStdioFile file(path.c_str(), mode);
                CStdioFile view;
                ASSERT_TRUE(view.OpenView(bytes.data(), bytes.size(), mode, "view.txt"));
                for (CStdioFile* f : {&file, &view}) {
                    std::vector<char> buf(size);
                    std::vector<std::string> reads;
                    while (f->ReadString(buf.data(), size))
                        reads.push_back(buf.data());
                    EXPECT_EQ(reads, expected);
                }
                // Block reads of the same size give the same characters.
                CStdioFile blocks(path.c_str(), mode);
                CStdioFile viewBlocks;
                ASSERT_TRUE(viewBlocks.OpenView(bytes.data(), bytes.size(), mode, "view.txt"));
                for (CStdioFile* f : {&blocks, &viewBlocks}) {
                    std::vector<char> buf(size);
                    std::string read;
                    while (const UINT n = f->Read(buf.data(), size))
                        read.append(buf.data(), n);
                    EXPECT_EQ(read, chars);
                }
            }
        }
    }
}

TEST_F(FilesTest, CrLfAcrossTheBufferBoundaryIsOneLineEnd)
{
    // The reader buffers 64 KiB; a CR at the last byte of a block must
    // still join the LF at the start of the next.
    const std::string path = Path("boundary.txt");
    const std::string first(65535, 'x');
    WriteRaw(path, first + "\r\nnext\r\n");
    CStdioFile f(path.c_str(), CFile::modeRead);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line.GetLength(), 65535);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(f.ReadString(line));

    // The same through a block read of the whole file.
    f.SeekToBegin();
    std::vector<char> all(70000);
    ASSERT_EQ(f.Read(all.data(), UINT(all.size())), 65535u + 6u);
    EXPECT_EQ(std::string(all.data() + 65535, 6), "\nnext\n");
}

TEST_F(FilesTest, BlockReadsSeekAndLength)
{
    const std::string path = Path("block.txt");
    WriteRaw(path, "ab\r\ncd\r\n");
    CStdioFile f(path.c_str(), CFile::modeRead);
    EXPECT_EQ(f.GetLength(), 8u);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 6u);
    EXPECT_EQ(std::string(buf, 6), "ab\ncd\n");
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "ab\n");
    EXPECT_EQ(f.GetPosition(), 4u);
    f.Close();


    // Writing after reading goes where the reader stood; reading after
    // writing sees what was written.
    CStdioFile rw(path.c_str(), CFile::modeReadWrite | CFile::typeBinary);
    char two[2];
    ASSERT_EQ(rw.Read(two, 2), 2u);
    rw.Write("XY", 2);
    EXPECT_EQ(rw.GetLength(), 8u);
    rw.SeekToBegin();
    char all[8];
    ASSERT_EQ(rw.Read(all, 8), 8u);
    EXPECT_EQ(std::string(all, 8), "abXYcd\r\n");
    rw.Close();

    // The end-of-text mark ends a block read in text mode.
    WriteRaw(path, "x\r\n\x1Ay");
    CStdioFile marked(path.c_str(), CFile::modeRead);
    EXPECT_EQ(marked.Read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "x\n");
    marked.Close();
}

// Bytes in memory read exactly as the same bytes in a file: lines, blocks,
// positions, seeks and the length, in both modes.
TEST_F(FilesTest, MemoryViewReadsLikeTheFile)
{
    const std::string longLine(70000, 'z'); // longer than the read buffer
    const std::string contents[] = {"", "ab\r\ncd\r\n", "lone\rcr\n\r\n", "x\r\n\x1Ay\n", longLine + "\r\nend",
                                    std::string("nul\0byte\r\n", 10)};
    const std::string path = Path("view.txt");
    for (const std::string& bytes : contents) {
        for (const UINT mode : {UINT(CFile::typeText), UINT(CFile::typeBinary)}) {
            SCOPED_TRACE(testing::Message() << bytes.substr(0, 12) << " mode " << mode);
            WriteRaw(path, bytes);
            CStdioFile file(path.c_str(), CFile::modeRead | mode);
            CStdioFile view;
            ASSERT_TRUE(view.OpenView(bytes.data(), bytes.size(), CFile::modeRead | mode, "named.txt"));
            EXPECT_TRUE(view.IsOpen());
            EXPECT_EQ(view.GetFilePath(), CString("named.txt"));
            EXPECT_EQ(view.GetLength(), file.GetLength());
            for (CStdioFile* f : {&file, &view}) {
                f->SeekToBegin();
                char small[7];
                (void)f->ReadString(small, sizeof small); // a split line first
            }
            EXPECT_EQ(view.GetPosition(), file.GetPosition());
            CString a, b;
            for (;;) {
                const bool more = file.ReadString(a);
                ASSERT_EQ(view.ReadString(b), more);
                if (!more)
                    break;
                EXPECT_EQ(b, a);
                EXPECT_EQ(view.GetPosition(), file.GetPosition());
            }
            for (const LONGLONG to : {LONGLONG(3), LONGLONG(bytes.size()), LONGLONG(bytes.size() + 5)}) {
                EXPECT_EQ(view.Seek(to, CFile::begin), file.Seek(to, CFile::begin));
                std::vector<char> x(bytes.size() + 8), y(bytes.size() + 8);
                const UINT n = file.Read(x.data(), UINT(x.size()));
                ASSERT_EQ(view.Read(y.data(), UINT(y.size())), n);
                EXPECT_EQ(std::string(y.data(), n), std::string(x.data(), n));
            }
            if (bytes.size() >= 2) {
                EXPECT_EQ(view.Seek(-2, CFile::end), file.Seek(-2, CFile::end));
            }
            EXPECT_THROW(view.Seek(-1, CFile::begin), CFileException);
        }
    }
    // A view is read only, and closing it ends it.
    const char text[] = "abc";
    CStdioFile view;
    EXPECT_FALSE(view.OpenView(text, 3, CFile::modeWrite | CFile::modeCreate));
    ASSERT_TRUE(view.OpenView(text, 3, CFile::modeRead));
    EXPECT_THROW(view.Write("x", 1), CFileException);
    EXPECT_THROW(view.SetLength(1), CFileException);
    view.Close();
    EXPECT_FALSE(view.IsOpen());
    char c;
    EXPECT_THROW(view.Read(&c, 1), CFileException);
}

// A whole file's bytes: mapped, or read in where it cannot be mapped.
TEST_F(FilesTest, MappedFileHoldsTheWholeFile)
{
    const std::string bytes = std::string("head\0\r\n", 7) + std::string(100000, 'q');
    WriteRaw(Path("mapped.bin"), bytes);
    WriteRaw(Path("empty.bin"), "");
    CMappedFile mapped;
    ASSERT_TRUE(mapped.Open(Path("mapped.bin").c_str()));
    ASSERT_EQ(mapped.GetSize(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.GetData()), mapped.GetSize()), bytes);
    ASSERT_TRUE(mapped.Open(Path("empty.bin").c_str()));
    EXPECT_EQ(mapped.GetSize(), 0u);
    CFileException error;
    EXPECT_FALSE(mapped.Open(Path("missing.bin").c_str(), &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(mapped.GetSize(), 0u);
    EXPECT_FALSE(mapped.Open(m_dir.c_str(), &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
}

// The resident kilobytes of the mapping that holds the address, from
// /proc/self/smaps; -1 when it is not found.
long MappingResidentKb(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    const unsigned long at = reinterpret_cast<unsigned long>(address);
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

// Bytes in a pattern that does not repeat with the pages, so that a page
// read from the wrong place shows.
std::string PatternBytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t k = 0; k < count; ++k)
        bytes[k] = char('a' + k % 23);
    return bytes;
}

// The pages a reader has passed go back to the system, and the bytes stay
// as they were when read again.
TEST_F(FilesTest, MappedFileGivesBackThePagesReadBefore)
{
    constexpr size_t kBytes = size_t(4) << 20;
    const std::string bytes = PatternBytes(kBytes);
    WriteRaw(Path("large.bin"), bytes);
    CMappedFile mapped;
    ASSERT_TRUE(mapped.Open(Path("large.bin").c_str()));
    long sum = 0;
    for (size_t k = 0; k < kBytes; k += 512)
        sum += mapped.GetData()[k];
    EXPECT_GT(sum, 0);
    const long before = MappingResidentKb(mapped.GetData());
    EXPECT_GE(before, long(kBytes >> 10) - 64);
    mapped.ReleaseBefore(kBytes - 100); // the last, partly passed page stays
    mapped.ReleaseBefore(kBytes / 2);   // an earlier end gives back nothing more
    const long after = MappingResidentKb(mapped.GetData());
    EXPECT_LE(after, 64) << "before " << before;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.GetData()), mapped.GetSize()), bytes);
    // A second pass over the file, after RestartRelease, gives its pages
    // back again.
    mapped.RestartRelease();
    for (size_t k = 0; k < kBytes; k += 512)
        sum += mapped.GetData()[k];
    EXPECT_GE(MappingResidentKb(mapped.GetData()), long(kBytes >> 10) - 64);
    mapped.ReleaseBefore(kBytes - 100);
    EXPECT_LE(MappingResidentKb(mapped.GetData()), 64);

    // Without a file there is nothing to give back.
    CMappedFile none;
    none.ReleaseBefore(100);
    EXPECT_EQ(none.GetData(), nullptr);
}

// A copy of a mapped file's bytes is read from the file: the bytes are
// those of the file, clipped at its end, and no page of the mapping becomes
// resident. A file cut short meanwhile gives the bytes it still has.
TEST_F(FilesTest, MappedFileCopiesOutWithoutTouchingTheMapping)
{
    constexpr size_t kBytes = size_t(1) << 20;
    const std::string bytes = PatternBytes(kBytes);
    WriteRaw(Path("copied.bin"), bytes);
    CMappedFile mapped;
    ASSERT_TRUE(mapped.Open(Path("copied.bin").c_str()));
    struct Case {
        size_t offset, bytes, copied;
    };
    const Case cases[] = {{0, kBytes, kBytes}, {12345, 50, 50}, {kBytes - 10, 50, 10}, {kBytes, 1, 0}, {kBytes + 5, 1, 0}};
    std::vector<char> buffer(kBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ASSERT_EQ(mapped.CopyOut(c.offset, buffer.data(), c.bytes), c.copied);
        EXPECT_EQ(std::string(buffer.data(), c.copied), bytes.substr(std::min(c.offset, kBytes), c.copied));
    }
    EXPECT_LE(MappingResidentKb(mapped.GetData()), 0);
    ASSERT_EQ(::truncate(Path("copied.bin").c_str(), 1000), 0);
    EXPECT_EQ(mapped.CopyOut(900, buffer.data(), 500), 100u);
    EXPECT_EQ(mapped.CopyOut(2000, buffer.data(), 500), 0u);
}

TEST_F(FilesTest, ErrorsRaiseTheFileException)
{
    CStdioFile f;
    CFileException error;
    EXPECT_FALSE(f.Open(Path("missing.txt").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_THROW(CStdioFile(Path("missing.txt").c_str(), CFile::modeRead), CFileException);

    CStdioFile full("/dev/full", CFile::modeWrite);
    full.WriteString("buffered\n");
    try {
        full.Close();
        FAIL() << "a full disk was reported as success";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    EXPECT_FALSE(full.IsOpen());
}

TEST_F(FilesTest, AtomicWriteReplacesOnlyOnSuccess)
{
    const std::string target = Path("settings.ini");
    WriteRaw(target, "good old contents");
    ::chmod(target.c_str(), 0640);

    WriteFileAtomically(target.c_str(), std::string("new contents"));
    EXPECT_EQ(ReadRaw(target), "new contents");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the permissions of the replaced file are kept";
    EXPECT_EQ(List(), std::vector<std::string>{"settings.ini"});

    // A write that runs out of room (a file size limit stands in for a
    // full disk) raises the exception, keeps the target and leaves no
    // temporary file behind.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        WriteFileAtomically(target.c_str(), std::string(200000, 'z'));
    } catch (const CFileException& e) {
        threw = true;
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadRaw(target), "new contents");
    EXPECT_EQ(List(), std::vector<std::string>{"settings.ini"});
}

TEST_F(FilesTest, ReplaceOnCloseLeavesTheTargetUntilClose)
{
    const std::string target = Path("export.igs");
    WriteRaw(target, "previous export");
    {
        CStdioFile f(target.c_str(), CFile::modeCreate | CFile::modeWrite | CStdioFile::modeReplaceOnClose);
        f.WriteString("partial\n");
        f.Flush();
        EXPECT_EQ(ReadRaw(target), "previous export");
        EXPECT_EQ(f.GetFilePath(), CString(target));
        // Destroyed without Close: the work is dropped.
    }
    EXPECT_EQ(ReadRaw(target), "previous export");
    EXPECT_EQ(List(), std::vector<std::string>{"export.igs"});

    CStdioFile refused;
    EXPECT_FALSE(refused.Open(target.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                                  CStdioFile::modeReplaceOnClose));
    EXPECT_FALSE(refused.Open(target.c_str(), CFile::modeRead | CStdioFile::modeReplaceOnClose));

    CStdioFile aborted(target.c_str(), CFile::modeCreate | CFile::modeWrite | CStdioFile::modeReplaceOnClose);
    aborted.WriteString("cancelled\n");
    aborted.Abort();
    EXPECT_EQ(ReadRaw(target), "previous export");
    EXPECT_EQ(List(), std::vector<std::string>{"export.igs"});

    // Through a symbolic link the file it points to is replaced.
    const std::string link = Path("link.igs");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    CStdioFile f(link.c_str(), CFile::modeCreate | CFile::modeWrite | CStdioFile::modeReplaceOnClose);
    f.WriteString("complete\n");
    f.Close();
    EXPECT_EQ(ReadRaw(target), "complete\r\n");
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(TempFile, CreatesUniquePrivateFiles)
{
    const CString a = CreateTempFile("QAP");
    const CString b = CreateTempFile("QAP");
    EXPECT_NE(a, b);
    EXPECT_EQ(AfxGetFileName(a).Left(3), "QAP");
    EXPECT_GT(AfxGetFileName(a).GetLength(), 3 + 8) << "the name must not be guessable";
    struct stat st;
    ASSERT_EQ(::stat(a.GetString(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    ::unlink(a.GetString());
    ::unlink(b.GetString());
}

TEST(TempFile, FileNameSplitsAtBothSeparators)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\parts\\shaft.igs", "shaft.igs"},
        {"/home/user/shaft.stl", "shaft.stl"},
        {"mixed/dir\\x.vda", "x.vda"},
        {"plain.edx", "plain.edx"},
        {"folder/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfxGetFileName(c.path), c.name) << c.path;
}

} // namespace
