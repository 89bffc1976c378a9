// The exceptions of the platform layer. Every one derives from CException,
// so a program can catch all of them in one place; CException derives from
// std::exception so that what() gives a readable English description.
#pragma once

#include <exception>
#include <string>

#include "platform/Types.h"

class CException : public std::exception {
public:
    CException() = default;
    ~CException() override = default;
    const char* what() const noexcept override { return m_what.c_str(); }
    // Copies the description into a bounded buffer (always terminated).
    virtual bool GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const;

protected:
    std::string m_what;
};

class CArchiveException : public CException {
public:
    enum Cause {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };
    explicit CArchiveException(int cause = none, const std::string& fileName = {});
    int m_cause;
    std::string m_strFileName;
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    explicit CFileException(int cause = none, int osError = -1, const std::string& fileName = {});
    // Maps an errno value to a cause.
    static int OsErrorToCause(int err);
    int m_cause;
    int m_lOsError;
    std::string m_strFileName;
};

class CInvalidArgException : public CException {
public:
    CInvalidArgException();
};

class CMemoryException : public CException {
public:
    CMemoryException();
};

[[noreturn]] void AfxThrowArchiveException(int cause, const std::string& fileName = {});
[[noreturn]] void AfxThrowFileException(int cause, int osError = -1, const std::string& fileName = {});
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowMemoryException();
