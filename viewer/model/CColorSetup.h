// Colour schemes of the viewer.
//
// A scheme (CColorSetup) holds one COLORREF per colour item (by position in
// the item table), the lighting model and the mask of lights switched on.
// CColorConfig holds every scheme by name (owning them) and the names of the
// screen default and the printer default.
//
// Stored in section "Color" of the viewer's profile:
//   "NumColorSetup"   DWORD   number of schemes n
//   "ColorSetup %d"   binary  0 .. n-1: the name, a zero byte, the record
//   "ScreenDefault"   string  name of the screen default
//   "PrinterDefault"  string  name of the printer default
// Record, 78 bytes little-endian: WORD 2, WORD 12, twelve entries of WORD
// item key and DWORD COLORREF in table order, BYTE lighting model, BYTE
// lights. Loading is all or nothing: any missing value, wrong type or size,
// unknown key or unknown default name gives the two built-in schemes.
// Saving writes the schemes in the order in which they were added.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/CArray.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CProfile;

namespace qap {

inline constexpr int kColorItemCount = 12;

// The colour items, by key.
enum ColorItemKey : int {
    COLOR_BACKGROUND = 1,
    COLOR_CROSS_AXIS = 2,
    COLOR_WIRE_GEOMETRY = 3,
    COLOR_SHADE_GEOMETRY = 4,
    COLOR_WIRE_OVERLAY = 5,
    COLOR_BACKFACE = 6,
    COLOR_WIRE_SELECTED = 7,
    COLOR_SHADE_SELECTED = 8,
    COLOR_MARK_WIREFRAME = 9,
    COLOR_STEREO_LEFT = 11,
    COLOR_STEREO_RIGHT = 12,
    COLOR_PLACEHOLDER = 0,
    // Fixed colours of the mesh display, not in the table.
    COLOR_FIXED_RED = 13,
    COLOR_FIXED_GREEN = 14,
    COLOR_FIXED_BLUE = 15,
    COLOR_FIXED_WHITE = 17,
    COLOR_FIXED_BLACK = 18
};

struct ColorItem {
    int key;
    const char* name; // null for the placeholder
    COLORREF screen;
    COLORREF printer;
};

// The item table, in stored order.
extern const ColorItem kColorItems[kColorItemCount];

// The key's position in the table, -1 when absent.
int ColorItemIndex(int key);
// The key's name, "Unnamed" when absent (or the placeholder).
CString ColorItemName(int key);
// The built-in colour of a key (screen or printer column); keys outside the
// table give their fixed colour (13 red, 14 green, 15 blue, 17 white,
// 18 black, any other white).
COLORREF DefaultItemColor(int key, bool printer);

enum ColorColumn : int {
    COLUMN_SCREEN = 0,
    COLUMN_PRINTER = 1
};

class CColorSetup : public CDWordArray {
public:
    static constexpr BYTE kNewLightModel = 0;
    static constexpr BYTE kNewLights = 1;
    static constexpr BYTE kBuiltInLightModel = 1;
    static constexpr BYTE kBuiltInLights = 5; // lights 0 and 2

    BYTE m_nLightModel = kNewLightModel;
    BYTE m_byLights = kNewLights;

    // No colours, lighting model 0, lights mask 1.
    CColorSetup() = default;
    CColorSetup(const CColorSetup& other);
    CColorSetup& operator=(const CColorSetup& other);

    // The built-in colours of the column, lighting model 1 and lights 0, 2.
    void FillBuiltIn(int column);

    // The stored colour of the key's position; keys outside the table give
    // the built-in screen colour (fixed colours for 13 to 18).
    COLORREF GetColor(int key) const;
    void GetColorF(int key, float rgb[3]) const;

    // The 78-byte record; Decode answers false (and changes nothing) for a
    // record of another size, another header or an unknown key.
    static constexpr size_t kRecordSize = 78;
    std::vector<BYTE> EncodeRecord() const;
    bool DecodeRecord(const BYTE* data, size_t size);
};

class CColorConfig {
public:
    static constexpr const char* kScreenSchemeName = "Screen and Color Printer";
    static constexpr const char* kPrinterSchemeName = "Monochrome Printer";
    static constexpr const char* kSection = "Color";
    static constexpr const char* kCountEntry = "NumColorSetup";
    static constexpr const char* kSchemeEntry = "ColorSetup %d";
    static constexpr const char* kScreenDefaultEntry = "ScreenDefault";
    static constexpr const char* kPrinterDefaultEntry = "PrinterDefault";

    // SetDefaults.
    CColorConfig();

    // The two built-in schemes and their names as the defaults.
    void SetDefaults();
    // When a scheme of that name exists: it becomes the default of the
    // index (0 screen, 1 printer), true; otherwise false.
    bool FindScheme(int index, const CString& name);
    // A new copy of the default scheme of the index (the built-in colours
    // when it does not exist); the caller owns it.
    std::unique_ptr<CColorSetup> CopyDefaultScheme(int index) const;

    // Reads the configuration from the profile, whole or not at all.
    void Load(CProfile& profile);
    // Writes it; stops silently at the first failure.
    void Save(CProfile& profile) const;

    // The schemes in the order in which they were added.
    int GetCount() const { return int(m_schemes.size()); }
    const CColorSetup* Lookup(const CString& name) const;
    CColorSetup* Lookup(const CString& name);
    // Adds or replaces the scheme of that name (a replaced one keeps its place).
    void SetAt(const CString& name, std::unique_ptr<CColorSetup> scheme);
    bool RemoveKey(const CString& name);
    void RemoveAll() { m_schemes.clear(); }
    const CString& GetNameAt(int i) const { return m_schemes[size_t(i)].first; }
    const CColorSetup& GetSchemeAt(int i) const { return *m_schemes[size_t(i)].second; }

    CString m_strDefault[2]; // 0 screen, 1 printer

private:
    // Reads everything or answers false.
    bool LoadAll(CProfile& profile);
    std::vector<std::pair<CString, std::unique_ptr<CColorSetup>>> m_schemes;
};

} // namespace qap
