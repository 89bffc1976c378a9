/*
 * Builds the descriptions of the platform's exceptions and throws them. Each constructor composes
 * the whole text into m_what at once, so what() and GetErrorMessage only read a finished string.
 * The cause stays available as a number beside the text, and OsErrorToCause derives such a number
 * from an errno value. The AfxThrow functions throw the concrete type, so a handler may catch that
 * type or CException by reference.
 */
#include "platform/Exceptions.h"

#include <cerrno>
#include <cstring>

// The help context is set to 0 even when the call then fails for want of a buffer. A text that is
// too long is cut without notice: with maxChars 5, "Out of memory" becomes "Out " and the call
// still answers true.
bool CException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return false;
    std::strncpy(buffer, m_what.c_str(), maxChars - 1);
    // strncpy writes no terminator when the text fills the space it was given, so the last byte is
    // set here. With maxChars 1 the result is an empty text.
    buffer[maxChars - 1] = '\0';
    return true;
}

namespace {
const char* ArchiveCauseText(int cause)
{
    switch (cause) {
    case CArchiveException::none: return "no error";
    case CArchiveException::readOnly: return "tried to write to an archive opened for loading";
    case CArchiveException::endOfFile: return "unexpected end of file";
    case CArchiveException::writeOnly: return "tried to read from an archive opened for storing";
    case CArchiveException::badIndex: return "invalid file format (bad object index)";
    case CArchiveException::badClass: return "unexpected object class in file";
    case CArchiveException::badSchema: return "file was written by an incompatible version";
    // Covers genericException and any number outside the enum, since the cause arrives as a plain
    // int.
    default: return "invalid or damaged file";
    }
}

const char* FileCauseText(int cause)
{
    switch (cause) {
    case CFileException::none: return "no error";
    case CFileException::fileNotFound: return "file not found";
    case CFileException::badPath: return "bad path";
    case CFileException::tooManyOpenFiles: return "too many open files";
    case CFileException::accessDenied: return "access denied";
    case CFileException::invalidFile: return "invalid file";
    case CFileException::removeCurrentDir: return "cannot remove the current folder";
    case CFileException::directoryFull: return "folder full";
    case CFileException::badSeek: return "seek failed";
    case CFileException::hardIO: return "input/output error";
    case CFileException::sharingViolation: return "sharing violation";
    case CFileException::lockViolation: return "lock violation";
    case CFileException::diskFull: return "disk full";
    case CFileException::endOfFile: return "unexpected end of file";
    default: return "file error";
    }
}
} // namespace

// The file name is added in brackets only when there is one, as in "Archive error: unexpected end
// of file (a.dat)".
CArchiveException::CArchiveException(int cause, const std::string& fileName)
    : m_cause(cause), m_strFileName(fileName)
{
    m_what = std::string("Archive error: ") + ArchiveCauseText(cause);
    if (!fileName.empty())
        m_what += " (" + fileName + ")";
}

CFileException::CFileException(int cause, int osError, const std::string& fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
    m_what = std::string("File error: ") + FileCauseText(cause);
    if (!fileName.empty())
        m_what += ": " + fileName;
    // The default of -1 and the value 0 carry no system error, so strerror is asked for positive
    // values only.
    if (osError > 0)
        m_what += std::string(" (") + std::strerror(osError) + ")";
}

// Several errno values share one cause, so the mapping cannot be reversed; a caller that needs the
// exact error must keep the errno value as well. Values not listed become genericException.
int CFileException::OsErrorToCause(int err)
{
    switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    // A file grown past the size limit counts as a full disk, like an exhausted quota.
    case EFBIG: return diskFull;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
    }
}

// m_what belongs to the base class, so it is assigned in the body and cannot stand in an
// initialiser list.
CInvalidArgException::CInvalidArgException() { m_what = "Invalid argument (index out of range)"; }

CMemoryException::CMemoryException() { m_what = "Out of memory"; }

void AfxThrowArchiveException(int cause, const std::string& fileName)
{
    throw CArchiveException(cause, fileName);
}

void AfxThrowFileException(int cause, int osError, const std::string& fileName)
{
    throw CFileException(cause, osError, fileName);
}

void AfxThrowInvalidArgException() { throw CInvalidArgException(); }

void AfxThrowMemoryException() { throw CMemoryException(); }
