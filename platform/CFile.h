// Binary files and in-memory files. Errors raise CFileException.
#pragma once

#include <string>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Exceptions.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens at once; raises CFileException on failure.
    CFile(const char* fileName, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Answers false and fills *error (when given) on failure.
    virtual bool Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual void Flush();
    virtual void Close();
    // Closes without raising anything.
    virtual void Abort();
    // Open on a file, or (CStdioFile::OpenView) on bytes in memory.
    bool IsOpen() const { return m_fd >= 0 || m_inMemory; }

    CString GetFilePath() const { return m_path; }
    // The name without its folder.
    CString GetFileName() const;

    static void Remove(const char* fileName);
    static void Rename(const char* oldName, const char* newName);

protected:
    friend class CMappedFile;
    [[noreturn]] void ThrowOsError(int err) const;
    int m_fd = -1;
    bool m_inMemory = false; // a read-only view of bytes in memory instead of m_fd
    CString m_path;
};

// A whole file's bytes, read only: mapped into memory when it is a regular
// file, otherwise read in. The readers' file entries open a file this way
// and parse the bytes with their buffer entries.
class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // False (and *error filled when given) when the file cannot be opened
    // or read, or is a folder.
    bool Open(const char* fileName, CFileException* error = nullptr);
    void Close();

    const BYTE* GetData() const { return m_data; }
    size_t GetSize() const { return m_size; }
    // Gives the whole pages of a mapped file before byte `end` back to the
    // system, once they reach a quarter MiB beyond those given back: a
    // reader that goes through the file once, calling this as it goes, then
    // does not hold the whole file in memory beside what it builds. The
    // bytes stay readable (a page read again comes back from the file).
    // Nothing for bytes that were read in.
    void ReleaseBefore(size_t end);
    // For a reader that goes through the file once more: the pages it
    // passes again are given back again as it calls ReleaseBefore.
    void RestartRelease() { m_released = 0; }
    // Copies up to `bytes` bytes from `offset` on into the buffer and
    // answers how many were copied (fewer at the end of the bytes, or when
    // a mapped file was cut short meanwhile). A mapped file's bytes are read
    // from the file itself: none of the mapping's pages is touched, so that
    // a reader going through the file once more holds no page of it (a
    // page faulted in may bring a whole large block of the system's cache
    // with it).
    size_t CopyOut(size_t offset, void* buffer, size_t bytes) const;

private:
    int m_fd = -1; // the mapped file, kept open for CopyOut
    const BYTE* m_data = nullptr;
    size_t m_size = 0;
    void* m_mapping = nullptr; // what munmap takes back; null for bytes read in
    size_t m_released = 0;     // the mapping's bytes given back, from its start
    std::vector<BYTE> m_copy;
};

// A file held in memory: for archives built in memory and for tests.
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    CMemFile() = default;
    CMemFile(const void* data, size_t size);
    explicit CMemFile(std::vector<BYTE> data);

    bool Open(const char*, UINT, CFileException* = nullptr) override { return false; }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG GetLength() const override { return m_data.size(); }
    void SetLength(ULONGLONG newLength) override;
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

    const std::vector<BYTE>& GetBufferBytes() const { return m_data; }
    // Takes the contents out of the file, leaving it empty.
    std::vector<BYTE> Detach();

private:
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
};

// The whole contents of a file (documents are read whole before their
// archive is opened on them); raises CFileException when it cannot be read.
std::vector<BYTE> ReadWholeFile(const char* path);
