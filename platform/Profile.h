// The profile store: the program's settings, in place of the registry key
// HKEY_CURRENT_USER\Software\<company>\<program>.
//
// Sections and entries live in one INI-style file per program,
// $XDG_CONFIG_HOME/<company>/<program>.ini ($XDG_CONFIG_HOME defaults to
// ~/.config). Registry sub-keys become sections whose names hold
// backslashes ("Color", "Settings\Sub"). Every value keeps its registry
// type:
//
//   [Settings]
//   CAD Directory="/home/user/parts"      a string (escapes \" \\ \n \r \t)
//   Units=dword:00000001                  a 32-bit number
//   ColorSetup 0=hex:53,63,00,02          bytes
//
// A value written by hand without quotes is taken as a string as it
// stands. Names are written in quotes when they hold characters that the
// plain form cannot carry. Section and entry names compare without regard
// to ASCII case, as the registry's do.
//
// Values are kept in memory. Every write takes the file again (so that a
// second running program's changes are kept), applies the change and
// replaces the file atomically under a lock; a crash while saving never
// leaves a half-written file. Reads take the file again when it changed on
// disk. A damaged file never stops the program: damaged lines are skipped
// (their count is kept), and the next save first copies the damaged file
// to "<program>.ini.bak". Without a program name the store lives in memory
// only (tests of other layers use it so).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/CString.h"

// Value types, numbered as the registry numbers them.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

class CProfile {
public:
    CProfile() = default;
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // The company key ("Kavul") and the program name; the file is loaded
    // when the program name is set.
    void SetRegistryKey(const char* company);
    void SetProgramName(const char* program);
    CString GetRegistryKey() const;
    CString GetProgramName() const;
    // Uses this file instead of the one the names give (empty: memory only).
    void SetFilePath(const char* path);
    CString GetFilePath() const;

    // Reads the file again; false when it is missing or unreadable (the
    // store is then empty).
    bool Load();
    // Damaged lines skipped at the last load.
    int GetSkippedLines() const;

    // A missing entry gives the default. A string entry is read as a number
    // the way atoi reads it.
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    // A missing entry gives the default (empty for null). A number entry
    // gives its decimal text; a binary entry gives the default.
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    // A missing or empty entry gives the default, and so does a number
    // beyond the range of a double (it would read as +-HUGE_VAL); any other
    // text is read as atof reads it (a text that is not a number gives 0).
    double GetProfileDouble(const char* section, const char* entry, double defaultValue);
    // False (data emptied) when the entry is missing or holds no bytes.
    bool GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data);
    // The framework's form: *data becomes a new[] buffer that the caller
    // deletes with delete[]; null and 0 when there is none.
    BOOL GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes);

    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    // A null entry deletes the whole section; a null value deletes the entry.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    // Stored as the text "%.13G".
    BOOL WriteProfileDouble(const char* section, const char* entry, double value);
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);

    // The string entries of a section as the file holds them now, changed by
    // `edit` and written back as the section's entries (its entries of other
    // types stay), in one step under the file's lock: two programs that each
    // add to one list keep both additions.
    using NamedStrings = std::vector<std::pair<CString, CString>>;
    BOOL ChangeSectionStrings(const char* section, const std::function<void(NamedStrings&)>& edit);

    // Registry-style access with the value's type.
    DWORD GetValueType(const char* section, const char* entry);
    bool GetDword(const char* section, const char* entry, DWORD& value);

    // Whether the section exists (the registry's opening of a key).
    bool SectionExists(const char* section);
    // Names of all sections, and of the entries of one section, in the
    // order of the file.
    std::vector<CString> GetSectionNames();
    std::vector<CString> GetEntryNames(const char* section);
    // Direct sub-sections of a section ("Color" for "Color\Screen").
    std::vector<CString> GetSubSectionNames(const char* section);
    // Deletes a section with all its sub-sections.
    BOOL DeleteSection(const char* section);
    BOOL DeleteEntry(const char* section, const char* entry);
    // Deletes an entry whose value the program found damaged; the file as
    // it stood is kept first as "<file>.bak", as for a damaged file.
    BOOL DeleteDamagedEntry(const char* section, const char* entry);

    // The section of a registry key path below HKEY_CURRENT_USER:
    // "Software\<company>\<program>\Color" gives "Color"; any other path
    // is taken as a section name as it stands.
    CString SectionFromRegistryKey(const char* keyPath) const;

    // Changes made between BeginBatch and the matching EndBatch (nested
    // pairs count as one) go to the file in one write at EndBatch, under one
    // lock of the file held all the while; other threads wait for the end.
    // A program that stores many entries at once (its bars, window and font
    // when it closes) then writes the file once instead of once per entry.
    // Within a batch each write answers TRUE when the change was made in
    // memory; EndBatch answers false when the file could not be written.
    // CProfileBatch pairs the two calls for a scope.
    void BeginBatch();
    bool EndBatch();

    // The file's text for the current contents (what a save writes).
    std::string ToText() const;
    // Replaces the contents by those of an INI text; answers the number of
    // damaged lines.
    int FromText(const std::string& text);

    struct Value {
        DWORD type = REG_NONE;
        std::string bytes; // string text (UTF-8), 4 little-endian bytes, or raw bytes
    };

private:
    struct Entry {
        std::string name;
        Value value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    Section* FindSection(const std::string& name);
    const Value* FindValue(const char* section, const char* entry);
    void UpdatePath();
    bool LoadLocked();
    void RefreshIfChanged();
    bool Change(const std::function<bool(CProfile&)>& edit);
    bool WriteLocked();
    void SetValue(const std::string& section, const std::string& entry, Value value);
    bool RemoveEntry(const std::string& section, const std::string& entry);
    bool RemoveSection(const std::string& section);
    bool FileSignature(std::string& signature) const;

    mutable std::recursive_mutex m_mutex;
    std::string m_company;
    std::string m_program;
    std::string m_path;
    bool m_explicitPath = false;
    std::vector<Section> m_sections;
    int m_skipped = 0;
    std::string m_damagedText; // the raw file of a load that skipped lines
    // The bytes of the file as the last load read them (meaningful only
    // while m_loadedFile is set): a write of the same text is left out.
    std::string m_loadedText;
    bool m_loadedFile = false;
    std::string m_signature;   // size and times of the file last read or written
    int m_batchDepth = 0;
    bool m_batchChanged = false;
    std::shared_ptr<void> m_batchLock; // the file's lock while a batch runs
};

// Groups the profile changes made while it lives into one write of the file.
class CProfileBatch {
public:
    explicit CProfileBatch(CProfile& profile) : m_profile(profile) { m_profile.BeginBatch(); }
    ~CProfileBatch() { m_profile.EndBatch(); }
    CProfileBatch(const CProfileBatch&) = delete;
    CProfileBatch& operator=(const CProfileBatch&) = delete;

private:
    CProfile& m_profile;
};

// The program's store.
CProfile& AfxGetProfile();
