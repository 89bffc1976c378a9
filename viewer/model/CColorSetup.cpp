/*
 * Keeps named colour schemes in memory and converts them to and from binary profile values. A
 * fixed item table ties each key to a position, which is also the index of the key's colour in a
 * scheme's array; colour lookups and decoding find it through ColorItemIndex. Load rebuilds the
 * configuration through LoadAll and DecodeRecord or falls back on the built-in schemes, and Save
 * goes the other way through EncodeRecord. The two defaults refer to their schemes by name, not by
 * pointer.
 */
#include "viewer/model/CColorSetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Profile.h"

namespace qap {

// clang-format off
const ColorItem kColorItems[kColorItemCount] = {
    {COLOR_BACKGROUND, "Background", RGB(16, 16, 128), RGB(255, 255, 255)},
    {COLOR_CROSS_AXIS, "Cross-axis", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_WIRE_GEOMETRY, "Wire Color Geometry", RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_SHADE_GEOMETRY, "Shade Color Geometry", RGB(150, 150, 180), RGB(187, 187, 187)},
    {COLOR_WIRE_OVERLAY, "Wire Color Overlay Lines", RGB(0, 0, 0), RGB(0, 0, 0)},
    {COLOR_BACKFACE, "Backface Color Geometry", RGB(0, 255, 255), RGB(187, 187, 187)},
    {COLOR_WIRE_SELECTED, "Wire Color Selected Geometry", RGB(255, 0, 128), RGB(0, 0, 0)},
    {COLOR_SHADE_SELECTED, "Shade Color Selected Geometry", RGB(255, 0, 128), RGB(100, 100, 100)},
    {COLOR_MARK_WIREFRAME, "Mark Color wireframe", RGB(0, 230, 230), RGB(0, 230, 230)},
    {COLOR_STEREO_LEFT, "Stereo left Eye", RGB(255, 0, 0), RGB(255, 0, 0)},
    {COLOR_STEREO_RIGHT, "Stereo right eye", RGB(0, 255, 0), RGB(0, 255, 0)},
    {COLOR_PLACEHOLDER, nullptr, RGB(0, 0, 0), RGB(0, 0, 0)},
};
// clang-format on

namespace {

constexpr WORD kRecordMark = 2;
// A WORD key and a DWORD colour; with the header and the two closing bytes, 4 + 12 * 6 + 2 gives
// the 78 of kRecordSize.
constexpr size_t kEntrySize = 6;
constexpr size_t kHeaderSize = 4;
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct FixedColor {
    int key;
    COLORREF color;
};
constexpr FixedColor kFixedColors[] = {
    {COLOR_FIXED_RED, RGB(255, 0, 0)},     {COLOR_FIXED_GREEN, RGB(0, 255, 0)},
    {COLOR_FIXED_BLUE, RGB(0, 0, 255)},    {COLOR_FIXED_WHITE, RGB(255, 255, 255)},
    {COLOR_FIXED_BLACK, RGB(0, 0, 0)},
};

void PutWord(std::vector<BYTE>& out, WORD v)
{
    out.push_back(BYTE(v & 0xFF));
    out.push_back(BYTE(v >> 8));
}

// Low byte first, whatever the machine's own order; a COLORREF keeps red lowest, so RGB(16, 16,
// 128) is stored as hexadecimal 10 10 80 00.
void PutDword(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE((v >> (8 * i)) & 0xFF));
}

WORD GetWord(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

DWORD GetDword(const BYTE* p)
{
    // Each byte is widened to DWORD before its shift; as a plain int, a top byte of hexadecimal 80
    // or more would reach the sign bit.
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

CString SchemeEntry(int i)
{
    CString entry;
    entry.Format(CColorConfig::kSchemeEntry, i);
    return entry;
}

} // namespace

// A key is not its position: key 11 sits at position 9, and the placeholder's key 0 is found at
// position 11, so 0 does not count as absent.
int ColorItemIndex(int key)
{
    for (int i = 0; i < kColorItemCount; ++i) {
        if (kColorItems[i].key == key)
            return i;
    }
    return -1;
}

CString ColorItemName(int key)
{
    const int i = ColorItemIndex(key);
    return i >= 0 && kColorItems[i].name ? CString(kColorItems[i].name) : CString("Unnamed");
}

COLORREF DefaultItemColor(int key, bool printer)
{
    const int i = ColorItemIndex(key);
    if (i >= 0)
        return printer ? kColorItems[i].printer : kColorItems[i].screen;
    for (const FixedColor& f : kFixedColors) {
        if (f.key == key)
            return f.color;
    }
    return kWhite;
}

CColorSetup::CColorSetup(const CColorSetup& other)
    : CDWordArray(), m_nLightModel(other.m_nLightModel), m_byLights(other.m_byLights)
{
    Copy(other);
}

CColorSetup& CColorSetup::operator=(const CColorSetup& other)
{
    if (this != &other) {
        Copy(other);
        m_nLightModel = other.m_nLightModel;
        m_byLights = other.m_byLights;
    }
    return *this;
}

void CColorSetup::FillBuiltIn(int column)
{
    SetSize(kColorItemCount);
    for (int i = 0; i < kColorItemCount; ++i)
        SetAt(i, column == COLUMN_PRINTER ? kColorItems[i].printer : kColorItems[i].screen);
    m_nLightModel = kBuiltInLightModel;
    m_byLights = kBuiltInLights;
}

COLORREF CColorSetup::GetColor(int key) const
{
    const int i = ColorItemIndex(key);
    // The size test covers a scheme that was never filled: it has no elements, so each key gets
    // its built-in screen colour, even in a scheme meant for the printer.
    if (i < 0 || i >= GetSize())
        return DefaultItemColor(key, false);
    return GetAt(i);
}

void CColorSetup::GetColorF(int key, float rgb[3]) const
{
    const COLORREF c = GetColor(key);
    rgb[0] = GetRValue(c) / 255.0f;
    rgb[1] = GetGValue(c) / 255.0f;
    rgb[2] = GetBValue(c) / 255.0f;
}

std::vector<BYTE> CColorSetup::EncodeRecord() const
{
    std::vector<BYTE> out;
    out.reserve(kRecordSize);
    PutWord(out, kRecordMark);
    PutWord(out, WORD(kColorItemCount));
    for (int i = 0; i < kColorItemCount; ++i) {
        PutWord(out, WORD(kColorItems[i].key));
        PutDword(out, i < GetSize() ? GetAt(i) : 0);
    }
    out.push_back(m_nLightModel);
    out.push_back(m_byLights);
    return out;
}

bool CColorSetup::DecodeRecord(const BYTE* data, size_t size)
{
    // The size is tested first, because the two header reads need at least 4 bytes.
    if (size != kRecordSize || GetWord(data) != kRecordMark || GetWord(data + 2) != kColorItemCount)
        return false;
    DWORD colors[kColorItemCount] = {};
    const BYTE* entry = data + kHeaderSize;
    for (int i = 0; i < kColorItemCount; ++i, entry += kEntrySize) {
        // The key, not the place of the entry, decides where a colour goes, so entries in another
        // order still decode correctly; of two entries with the same key the later one wins.
        const int position = ColorItemIndex(GetWord(entry));
        if (position < 0)
            return false;
        colors[position] = GetDword(entry + 2);
    }
    SetSize(kColorItemCount);
    for (int i = 0; i < kColorItemCount; ++i)
        SetAt(i, colors[i]);
    // The loop has moved entry past the twelve entries, to offset 4 + 12 * 6 = 76, so these are
    // bytes 76 and 77, the last two.
    m_nLightModel = entry[0];
    m_byLights = entry[1];
    return true;
}

CColorConfig::CColorConfig()
{
    SetDefaults();
}

void CColorConfig::SetDefaults()
{
    m_schemes.clear();
    m_strDefault[COLUMN_SCREEN] = kScreenSchemeName;
    m_strDefault[COLUMN_PRINTER] = kPrinterSchemeName;
    for (int column : {COLUMN_SCREEN, COLUMN_PRINTER}) {
        auto scheme = std::make_unique<CColorSetup>();
        scheme->FillBuiltIn(column);
        SetAt(m_strDefault[column], std::move(scheme));
    }
}

const CColorSetup* CColorConfig::Lookup(const CString& name) const
{
    for (const auto& [key, scheme] : m_schemes) {
        if (key == name)
            return scheme.get();
    }
    return nullptr;
}

CColorSetup* CColorConfig::Lookup(const CString& name)
{
    return const_cast<CColorSetup*>(static_cast<const CColorConfig*>(this)->Lookup(name));
}

// Takes ownership of the scheme. Replacing destroys the old one, so a pointer that Lookup gave for
// that name must not be used afterwards.
void CColorConfig::SetAt(const CString& name, std::unique_ptr<CColorSetup> scheme)
{
    for (auto& [key, held] : m_schemes) {
        if (key == name) {
            held = std::move(scheme);
            return;
        }
    }
    m_schemes.emplace_back(name, std::move(scheme));
}

// The default names are left alone: one that named the removed scheme stays, and CopyDefaultScheme
// then answers the built-in colours.
bool CColorConfig::RemoveKey(const CString& name)
{
    for (auto it = m_schemes.begin(); it != m_schemes.end(); ++it) {
        if (it->first == name) {
            m_schemes.erase(it);
            return true;
        }
    }
    return false;
}

bool CColorConfig::FindScheme(int index, const CString& name)
{
    if ((index != COLUMN_SCREEN && index != COLUMN_PRINTER) || !Lookup(name))
        return false;
    m_strDefault[index] = name;
    return true;
}

std::unique_ptr<CColorSetup> CColorConfig::CopyDefaultScheme(int index) const
{
    const int column = index == COLUMN_PRINTER ? COLUMN_PRINTER : COLUMN_SCREEN;
    if (const CColorSetup* scheme = Lookup(m_strDefault[column]))
        return std::make_unique<CColorSetup>(*scheme);
    auto scheme = std::make_unique<CColorSetup>();
    scheme->FillBuiltIn(column);
    return scheme;
}

// LoadAll adds to m_schemes as it goes, so a failure can leave some schemes behind; SetDefaults
// clears them before it adds the built-in ones.
void CColorConfig::Load(CProfile& profile)
{
    m_schemes.clear();
    if (!LoadAll(profile))
        SetDefaults();
}

bool CColorConfig::LoadAll(CProfile& profile)
{
    if (!profile.SectionExists(kSection))
        return false;
    DWORD count = 0;
    if (profile.GetValueType(kSection, kCountEntry) != REG_DWORD || !profile.GetDword(kSection, kCountEntry, count))
        return false;
    // A count larger than the entries present ends the load at the first missing one, whose type
    // is not REG_BINARY.
    for (DWORD i = 0; i < count; ++i) {
        const CString entry = SchemeEntry(int(i));
        std::vector<BYTE> value;
        if (profile.GetValueType(kSection, entry) != REG_BINARY || !profile.GetProfileBinary(kSection, entry, value))
            return false;
        // The first zero ends the name; later zeros belong to the record. For "Monochrome
        // Printer", 18 characters, the zero is at 18, the record starts at 19 and the whole value
        // has 97 bytes.
        const auto zero = std::find(value.begin(), value.end(), BYTE(0));
        if (zero == value.end())
            return false;
        const CString name(std::string(value.begin(), zero).c_str());
        const size_t offset = size_t(zero - value.begin()) + 1;
        auto scheme = std::make_unique<CColorSetup>();
        if (!scheme->DecodeRecord(value.data() + offset, value.size() - offset))
            return false;
        SetAt(name, std::move(scheme));
    }
    // A count of 0 is not a failure in itself: the built-in schemes are put in, and the stored
    // default names must then match them.
    if (m_schemes.empty())
        SetDefaults();
    const char* entries[2] = {kScreenDefaultEntry, kPrinterDefaultEntry};
    CString names[2];
    for (int k = 0; k < 2; ++k) {
        if (profile.GetValueType(kSection, entries[k]) != REG_SZ)
            return false;
        names[k] = profile.GetProfileString(kSection, entries[k], "");
        if (!Lookup(names[k]))
            return false;
    }
    m_strDefault[0] = names[0];
    m_strDefault[1] = names[1];
    return true;
}

void CColorConfig::Save(CProfile& profile) const
{
    // Read before the new count replaces it, to know which entries to delete below; an unreadable
    // count is taken as 0 and deletes nothing.
    DWORD oldCount = 0;
    if (profile.GetValueType(kSection, kCountEntry) != REG_DWORD || !profile.GetDword(kSection, kCountEntry, oldCount))
        oldCount = 0;
    int written = 0;
    for (const auto& [name, scheme] : m_schemes) {
        // EncodeRecord would pad a short scheme with 0, so the save stops here instead; the
        // schemes before it are already written.
        if (scheme->GetSize() != kColorItemCount)
            return;
        std::vector<BYTE> value(name.GetString(), name.GetString() + std::strlen(name.GetString()) + 1);
        const std::vector<BYTE> record = scheme->EncodeRecord();
        value.insert(value.end(), record.begin(), record.end());
        if (!profile.WriteProfileBinary(kSection, SchemeEntry(written), value.data(), UINT(value.size())))
            return;
        ++written;
    }
    // With 5 schemes stored before and 3 now, entries 3 and 4 are deleted.
    for (DWORD i = DWORD(written); i < oldCount; ++i)
        profile.DeleteEntry(kSection, SchemeEntry(int(i)));
    // Written after its entries, so a save that stops among the schemes leaves no new count that
    // promises entries it did not write.
    if (!profile.WriteProfileInt(kSection, kCountEntry, written))
        return;
    if (!profile.WriteProfileString(kSection, kScreenDefaultEntry, m_strDefault[0]))
        return;
    profile.WriteProfileString(kSection, kPrinterDefaultEntry, m_strDefault[1]);
}

} // namespace qap
