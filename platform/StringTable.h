// Texts by number.
//
// Each program has two tables, as the original had two places for string
// resources: the language table, loaded at start from the program's
// language pack, and the program's own table, built into the program. A
// lookup through the chain asks the program's own table first and the
// language table next (the framework searched the program's own resources
// before the extension libraries); a few ids exist in both tables with
// different texts, so callers can ask one table alone.
//
// Language pack: a folder (e.g. "<program dir>/lang/English30/") holding
// "strings.txt": UTF-8 text, one entry per line "<id><TAB><text>", where
// the text may use the escapes \n, \t and \\. Empty lines and lines that
// start with '#' are ignored; a damaged line (no tab, an id that is not a
// number, an unknown escape, bytes that are not UTF-8) is skipped and
// counted. A later entry for the same id replaces an earlier one.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/CString.h"

enum class StringSource {
    Chain,    // the program's own table, then the language table
    Program,  // the program's own table only
    Language, // the language table only
};

class CStringTable {
public:
    // Replaces the contents by the entries of the text; answers the number
    // of damaged lines that were skipped.
    int LoadText(const std::string& text);
    // Loads a file; false (and the table unchanged) when it cannot be
    // read. skipped receives the number of damaged lines.
    bool LoadFile(const char* path, int* skipped = nullptr);
    // Loads "<folder>/strings.txt".
    bool LoadPack(const char* folder, int* skipped = nullptr);

    bool Lookup(UINT id, CString& out) const;
    void Set(UINT id, const char* text);
    void Clear() { m_texts.clear(); }
    size_t GetCount() const { return m_texts.size(); }

private:
    std::unordered_map<UINT, std::string> m_texts;
};

// The process-wide tables.
CStringTable& AfxGetLanguageStringTable();
CStringTable& AfxGetProgramStringTable();

// Looks a text up; false (and out unchanged) when there is none.
bool AfxLoadString(UINT id, CString& out, StringSource source = StringSource::Chain);
// The text, or an empty string when there is none.
CString AfxLoadString(UINT id, StringSource source = StringSource::Chain);
