// Buffered file with the framework's text mode, the base of the exchange
// formats' file classes.
//
// Text mode (the default unless typeBinary is given): each "\n" written
// goes out as CR LF; on reading, CR LF comes back as "\n" (a CR that is not
// followed by LF is kept). Binary mode passes bytes as they are. Positions
// and lengths are those of the bytes in the file.
//
// Line reads follow the C library's fgets: ReadString(buffer, max) takes at
// most max - 1 characters and stops after a "\n", which it keeps; a longer
// line is split and its rest comes with the next read.
//
// With modeReplaceOnClose the data go to a new temporary file beside the
// target, which Close renames over the target once everything is written;
// Abort, a failed Close or destruction without Close remove the temporary
// file and leave the target as it was.
//
// Errors raise CFileException.
#pragma once

#include <string>
#include <vector>

#include "platform/CFile.h"

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    // Open flag of this class: write through a temporary file that
    // replaces the target on Close (needs modeCreate and write access, and
    // cannot be combined with modeNoTruncate).
    static constexpr UINT modeReplaceOnClose = 0x00100000u;

    CStdioFile();
    // Opens at once; raises CFileException on failure.
    CStdioFile(const char* fileName, UINT openFlags);
    ~CStdioFile() override;

    bool Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    // Opens bytes in memory for reading as a file of that content (text or
    // binary by the flags; write flags are refused). The bytes are not
    // copied: they must stay while the file is open. `name` is the path
    // that messages and GetFilePath give.
    bool OpenView(const void* data, size_t size, UINT openFlags, const char* name = "");

    // Block transfers (translated in text mode: Read answers the number of
    // characters stored in the buffer after CR LF became LF).
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;

    // One line into a bounded buffer (see above); null at the end of the
    // file, or when max is below 2 (no room for a character).
    char* ReadString(char* buffer, UINT max);
    // One whole line without its "\n"; false at the end of the file.
    bool ReadString(CString& line);
    // Writes the text as it stands (no line end is added).
    void WriteString(const char* text);

    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    // Hands buffered data to the operating system (the C library's fflush).
    void Flush() override;
    void Close() override;
    void Abort() override;

    bool IsTextMode() const { return m_text; }

private:
    int RawGet();        // next byte of the file, -1 at the end
    int RawPeek();       // the same without taking it
    int GetChar();       // next character, CR LF translated in text mode
    bool FillBuffer();
    void DropReadAhead(); // moves the file back over bytes read ahead
    void FlushWriteBuffer();
    void DiscardTemp();
    void CloseView();

    bool m_text = true;
    std::vector<char> m_rbuf;
    // The bytes that reads take: m_rbuf's, or those of an open view (which
    // is its own read buffer: m_rlen is its size, m_rpos the position).
    const char* m_rdata = nullptr;
    size_t m_rpos = 0;
    size_t m_rlen = 0;
    std::string m_wbuf;
    CString m_tempPath; // with modeReplaceOnClose: the file being written
};
