// The profile database: named drawing layouts, export options and roll
// dimensions that a user stores from one document and takes over in
// another. The dialog of the database shows and edits it; this class holds
// the records and reads and writes the file.
//
// File "Brontal_Profile.bpd" in the user's configuration folder beside the
// profile store ($XDG_CONFIG_HOME/Kavul, default ~/.config/Kavul), written
// through the archive, little-endian, without class tags:
//
//   offset 0    WORD version, always 1 (ignored on reading)
//   offset 2    WORD count of drawing layouts (kind 1)
//   offset 4    WORD count of export option sets (kind 2)
//   offset 6    WORD count of roll dimension sets (kind 3)
//   offset 8    94 reserved bytes, zero (ignored on reading, zero on writing)
//   offset 102  the records of kind 1, then 2, then 3, each in the database
//               layout of its class: int32 1, name, description, body.
//
// Each record class's process-wide archive mode is set to the database
// layout before its records are read or written, and left so: the design
// document sets the modes back before it archives.
//
// At most PROFILE_MAX_RECORDS records of a kind are held. A file with a
// larger count, one that ends inside a record, or whose records cannot be
// read is damaged: loading says so, keeps the records it read completely
// (at most 100 per kind) and makes the database read-only, so that adding
// and deleting are refused and the file is never cut down to what could be
// read. So is a file that exists but cannot be opened. A missing file is an
// empty database, and the first record added creates it.
//
// Saving writes a new file beside the database and renames it over the
// database only when all of it was written; when that fails, the previous
// file is left as it was and the records in memory keep the change.
#pragma once

#include "CDocOptions.h"
#include "CDrawingSetting.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "platform/CString.h"

#include <memory>
#include <tuple>
#include <vector>

class CFile;

// The record kinds, numbered as the file and the dialog number them.
enum EProfileKind : int {
    PROFILE_KIND_NONE = 0,
    PROFILE_KIND_DRAWING_LAYOUT = 1,
    PROFILE_KIND_EXPORT_OPTIONS = 2,
    PROFILE_KIND_ROLL_DIMENSIONS = 3,
    PROFILE_KIND_LAST = PROFILE_KIND_ROLL_DIMENSIONS,
};

inline constexpr int PROFILE_MAX_RECORDS = 100;
inline constexpr WORD PROFILE_DATABASE_VERSION = 1;
inline constexpr int PROFILE_HEADER_BLOCK_SIZE = 100; // three counts and 94 reserved bytes
inline constexpr int PROFILE_HEADER_SIZE = 2 + PROFILE_HEADER_BLOCK_SIZE;
inline constexpr const char* PROFILE_DATABASE_FILE_NAME = "Brontal_Profile.bpd";
inline constexpr const char* PROFILE_DATABASE_COMPANY = "Kavul";

// Messages of the database.
inline constexpr const char* PROFILE_MSG_CANNOT_OPEN = "Unable to open Brontal Profile Database\n";
inline constexpr const char* PROFILE_MSG_CANNOT_SAVE = "Unable to open file\n";
inline constexpr const char* PROFILE_MSG_DAMAGED =
    "The Brontal Profile Database is damaged. The records that could be read completely are listed; "
    "the database cannot be changed.\n";
inline constexpr const char* PROFILE_MSG_UNREADABLE =
    "The Brontal Profile Database exists but cannot be read; it cannot be changed.\n";
inline constexpr const char* PROFILE_MSG_FULL =
    "The Brontal Profile Database holds 100 records of this kind. Delete one before adding another.\n";

// $XDG_CONFIG_HOME/Kavul/Brontal_Profile.bpd ($XDG_CONFIG_HOME, when it is
// an absolute path, else ~/.config).
CString GetProfileDatabasePath();

// Numbering of the dialog's grid: a kind's group carries (kind - 1) * 100,
// its item i (from 0) (kind - 1) * 100 + i + 1.
inline constexpr int PROFILE_GRID_KIND_STEP = 100;
int ProfileGroupGridData(int kind);
int ProfileItemGridData(int kind, int index);

// What the grid's selection is, as the dialog finds it.
struct SProfileGridSelection {
    bool hasSelection = false; // an item or a group is selected
    bool isGroup = false;      // the selection is a group
    int groupData = 0;         // grid data of the group that holds the selected item
    int indexInGroup = -1;     // position of the selected item among its group's items
};
// The kind of the selected item's group (group data / 100 + 1); 0 when
// nothing or a group is selected.
int GetSelectedKind(const SProfileGridSelection& selection);
// The selected item's position in its group; -1 when nothing or a group
// is selected.
int GetSelectedIndex(const SProfileGridSelection& selection);

class CProfileDatabase {
public:
    explicit CProfileDatabase(const CString& path = GetProfileDatabasePath());
    ~CProfileDatabase();
    CProfileDatabase(const CProfileDatabase&) = delete;
    CProfileDatabase& operator=(const CProfileDatabase&) = delete;

    const CString& GetPath() const { return m_path; }

    // Reads the file into the tables (emptied first). A file that does not
    // exist yet is an empty database (true, no message). False, with the
    // message that the database cannot be opened, when the file is there but
    // cannot be opened; true otherwise, also for a damaged file (see
    // IsReadOnly).
    bool LoadDatabase();
    // Reads the tables (emptied first) from an open file or a memory file,
    // as LoadDatabase reads the database file.
    void LoadDatabaseFrom(CFile& file);
    // The bytes that SaveDatabase writes.
    std::vector<BYTE> GetDatabaseBytes();
    // Writes the tables to the file. False, with a message, when the
    // database is read-only or the file cannot be written.
    bool SaveDatabase();

    // Set by a load that found the file damaged or could not read an
    // existing file; adding, deleting and saving are then refused.
    bool IsReadOnly() const { return !m_readOnlyMessage.IsEmpty(); }
    bool IsDamaged() const { return m_damaged; }

    // Records of a kind; 0 for a kind outside 1 to 3.
    int GetKindCount(int kind) const;
    // Name and description of record index of a kind; empty when there is
    // no such record.
    CString GetRecordName(int kind, int index) const;
    CString GetRecordDescription(int kind, int index) const;
    // The records themselves; null when there is no such record.
    const CDrawingSetting* GetDrawingLayout(int index) const;
    const brontal::CDocOptions* GetExportOptions(int index) const;
    const CWalzenabmessung* GetRollDimensions(int index) const;

    // The working record of each kind: the caller puts its current settings
    // there before adding, and takes a record handed back from there.
    CDrawingSetting& WorkingDrawingLayout();
    brontal::CDocOptions& WorkingExportOptions();
    CWalzenabmessung& WorkingRollDimensions();

    // Lets the working record of a kind make its default name and
    // description and answers them (empty for a kind outside 1 to 3).
    void FormatWorkingRecord(int kind, CString& name, CString& description);
    // Puts the name and description on the working record of the kind and
    // appends a copy of it to the kind's table, then saves the file. False
    // (nothing changed) for a kind outside 1 to 3, and, with a message, for
    // a read-only database or a full table. True when the record was added,
    // even when saving failed (which shows its own message).
    bool AddWorkingRecord(int kind, const CString& name, const CString& description);
    // Deletes record index of the kind (the records behind it move up one
    // place), then saves the file. False (nothing changed) for no such
    // record and, with a message, for a read-only database.
    bool DeleteRecord(int kind, int index);
    // Copies record index of the kind (name, description and values) into
    // the working record of the kind. False when there is no such record.
    bool ApplyRecord(int kind, int index);

    template <class Record>
    struct SKind {
        std::vector<std::unique_ptr<Record>> records;
        Record working;
    };

private:
    // Calls f with the table of the kind (const for a const database);
    // false for a kind outside 1 to 3.
    template <class Self, class F>
    static bool ForKind(Self& self, int kind, F&& f);
    bool RefuseIfReadOnly() const;
    void Clear();

    CString m_path;
    CString m_readOnlyMessage;
    bool m_damaged = false;
    std::tuple<SKind<CDrawingSetting>, SKind<brontal::CDocOptions>, SKind<CWalzenabmessung>> m_kinds;
};
