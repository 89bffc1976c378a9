// Temporary files, atomic replacement of a file, and path names.
#pragma once

#include <cstddef>
#include <string>

#include "platform/CString.h"

// The folder for temporary files: $TMPDIR when it names a folder, else
// "/tmp"; without a trailing separator.
CString GetTempFolder();

// Creates a new empty file (readable and writable by the user only) with a
// unique, unpredictable name in the temporary folder and answers its path.
// The caller opens it by that path and removes it when done. Raises
// CFileException when no file can be made.
CString CreateTempFile(const char* prefix = "tmp");

// Creates and opens a new file named prefix plus random characters in the
// folder, with O_EXCL so that no existing file is ever taken over. Answers
// the open descriptor (read and write, closed on exec) and fills path, or
// -1 with errno set. The mode is the permission asked for (the umask
// applies).
int OpenUniqueFile(const char* folder, const char* prefix, unsigned mode, CString& path);

// Writes the bytes as the whole new contents of the file: they go to a new
// file beside it, which replaces the target by a rename only when all of
// it was written and synced. On failure the temporary file is removed, the
// target is left as it was, and CFileException is raised.
void WriteFileAtomically(const char* path, const void* data, size_t size);
inline void WriteFileAtomically(const char* path, const std::string& bytes)
{
    WriteFileAtomically(path, bytes.data(), bytes.size());
}

// The name of a path without its folders: the text after the last '/' or
// '\\' (the whole path when it has neither).
CString AfxGetFileName(const char* path);
