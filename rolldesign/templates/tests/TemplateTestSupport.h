// Helpers of the template tests: little-endian pieces of hand-built
// archives, storing and loading through a memory file, and the archive
// modes put back after each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/StringTable.h"
#include "rolldesign/sheets/CDrawingSetting.h"

#include <cstring>
#include <string>
#include <vector>

namespace templates_test {

using Bytes = std::vector<BYTE>;

// The English pack of the source tree, loaded once per process.
inline void LoadEnglishPack()
{
    static const bool loaded = [] {
        std::string dir = TEST_DATA_DIR;
        dir += "/../../../../resources/English30";
        return AfxGetLanguageStringTable().LoadPack(dir.c_str());
    }();
    ASSERT_TRUE(loaded);
}

template <class T>
void Put(Bytes& out, T v)
{
    BYTE b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

inline void PutAscii(Bytes& out, const char* s)
{
    const size_t n = std::strlen(s);
    out.push_back(BYTE(n));
    out.insert(out.end(), s, s + n);
}

// A new class tag: 0xFFFF, the schema, the name's length and the name.
inline void PutNewClass(Bytes& out, WORD schema, const char* name)
{
    Put(out, WORD(0xFFFF));
    Put(out, schema);
    const size_t n = std::strlen(name);
    Put(out, WORD(n));
    out.insert(out.end(), name, name + n);
}

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Stores through the object's Serialize (no class tag of its own).
template <class T>
Bytes StoreDirect(T& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

template <class T>
void LoadDirect(T& object, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

// Stores one object with its class tag.
inline Bytes StoreObject(const CObject* object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << object;
        ar.Close();
    }
    return file.Detach();
}

inline CObject* LoadObject(const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    return ar.ReadObject(nullptr);
}

class ArchiveModeScope {
public:
    ArchiveModeScope() { CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT); }
    ~ArchiveModeScope() { CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT); }
    ArchiveModeScope(const ArchiveModeScope&) = delete;
    ArchiveModeScope& operator=(const ArchiveModeScope&) = delete;
};

} // namespace templates_test
