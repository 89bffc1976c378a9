// Helpers of the sheet settings tests: the English pack, the archive modes
// put back after each test, and little-endian pieces of hand-built records.
#pragma once

#include <gtest/gtest.h>

#include "rolldesign/sheets/CDocOptions.h"
#include "CDrawingSetting.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CodePage.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/CWalzenabmessung.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sheets_test {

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

// Puts the archive modes and the document version back to their start.
class ArchiveStateScope {
public:
    ArchiveStateScope() { Reset(); }
    ~ArchiveStateScope() { Reset(); }
    ArchiveStateScope(const ArchiveStateScope&) = delete;
    ArchiveStateScope& operator=(const ArchiveStateScope&) = delete;

    static void Reset()
    {
        CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT);
        brontal::CDocOptions::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT);
        SetRollDimensionArchiveMode(ROLL_ARCHIVE_DOCUMENT);
        g_FileVersion = CURRENT_FILE_VERSION;
    }
};

template <class T>
void Put(Bytes& out, T v)
{
    BYTE b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

template <class T, size_t N>
void PutAll(Bytes& out, const std::array<T, N>& values)
{
    for (const T v : values)
        Put(out, v);
}

// An archive string of a short text given in UTF-8: length byte, then the
// Windows-1252 bytes.
inline void PutString(Bytes& out, const char* utf8)
{
    const std::string bytes = Utf8ToCp1252(utf8);
    EXPECT_LT(bytes.size(), 255u);
    out.push_back(BYTE(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void PutDatabasePrefix(Bytes& out, const char* name, const char* description)
{
    Put(out, int(1));
    PutString(out, name);
    PutString(out, description);
}

// The body of a drawing layout in the current layout, field by field.
inline Bytes DrawingBody(const CDrawingSetting& s)
{
    Bytes out;
    Put(out, s.PaperFormat);
    Put(out, s.Landscape);
    Put(out, s.PaperWidth);
    Put(out, s.PaperHeight);
    PutAll(out, s.ShowElement);
    PutAll(out, s.Scale);
    PutAll(out, s.Distance);
    PutAll(out, s.LineWidth);
    PutAll(out, s.HatchOn);
    PutAll(out, s.HatchAngle);
    PutAll(out, s.HatchSpacing);
    PutAll(out, s.FrameFlags);
    PutAll(out, s.TextHeight);
    Put(out, s.CentreMarks);
    return out;
}

// The body of an export option set: 100 bytes (the given ones at their
// indices, the rest 0) and 50 doubles.
inline Bytes DocOptionsBody(const std::vector<std::pair<int, BYTE>>& bytes, const std::vector<std::pair<int, double>>& doubles)
{
    Bytes out(100, 0);
    for (const auto& [index, value] : bytes)
        out[size_t(index)] = value;
    std::vector<double> d(50, 0.0);
    for (const auto& [index, value] : doubles)
        d[size_t(index)] = value;
    for (const double v : d)
        Put(out, v);
    return out;
}

// The body of the default export options.
inline Bytes DefaultDocOptionsBody()
{
    return DocOptionsBody({{5, 1}, {7, 1}, {9, 15}, {15, 1}}, {{1, 0.1}, {2, 1000.0}});
}

inline Bytes RollBody(const CWalzenabmessung& r)
{
    Bytes out(r.m_flags.begin(), r.m_flags.end());
    PutAll(out, r.m_values);
    return out;
}

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The 102 header bytes of a database file.
inline Bytes DatabaseHeader(WORD layouts, WORD options, WORD rolls, WORD version = 1)
{
    Bytes out;
    Put(out, version);
    Put(out, layouts);
    Put(out, options);
    Put(out, rolls);
    out.resize(102, 0);
    return out;
}

template <class T>
Bytes StoreRecord(T& record)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        record.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

template <class T>
void LoadRecord(T& record, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    record.Serialize(ar);
}

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace sheets_test
