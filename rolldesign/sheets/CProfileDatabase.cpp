/*
 * Keeps three tables of named records in memory and mirrors them to one file: a load replaces all
 * tables, while an add or a delete changes one table and then writes the whole file again. Callers
 * put settings in and take them out by copy, through the working record of the kind. ForKind maps
 * a kind number to its tuple element, and small overloads hide the differing member names, so the
 * same generic code serves three unrelated classes. A failed load leaves a message behind; while
 * it is not empty, the database is read-only.
 */
#include "CProfileDatabase.h"

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include <pwd.h>
#include <unistd.h>

namespace {

using brontal::CDocOptions;

// What the database needs of each record class.
CString& NameOf(CDrawingSetting& r) { return r.Name; }
CString& NameOf(CDocOptions& r) { return r.m_strName; }
CString& NameOf(CWalzenabmessung& r) { return r.m_strName; }
CString& DescriptionOf(CDrawingSetting& r) { return r.Description; }
CString& DescriptionOf(CDocOptions& r) { return r.m_strDescription; }
CString& DescriptionOf(CWalzenabmessung& r) { return r.m_strDescription; }

void FormatDefaultTexts(CDrawingSetting& r) { r.FormatDescription(); }
void FormatDefaultTexts(CDocOptions& r) { r.FormatSummary(); }
void FormatDefaultTexts(CWalzenabmessung& r) { r.FormatDescription(); }

// The pointer only selects the overload and is not dereferenced; callers pass a typed null.
void SetDatabaseMode(const CDrawingSetting*) { CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DATABASE); }
void SetDatabaseMode(const CDocOptions*) { CDocOptions::SetProfileMode(SETTINGS_ARCHIVE_DATABASE); }
void SetDatabaseMode(const CWalzenabmessung*) { SetRollDimensionArchiveMode(ROLL_ARCHIVE_DATABASE); }

std::string HomeFolder()
{
    // An empty HOME counts as unset, and the account's entry in the user database is tried next.
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()))
        if (pw->pw_dir && *pw->pw_dir)
            return pw->pw_dir;
    return "/tmp";
}

bool IsValidKind(int kind) { return kind >= PROFILE_KIND_DRAWING_LAYOUT && kind <= PROFILE_KIND_LAST; }

void ShowMessage(const char* text) { AfxMessageBox(text, MB_OK); }

} // namespace

CString GetProfileDatabasePath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative folder is not valid there and is ignored, as the profile store does.
    std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.config";
    // Trailing slashes go, so "/data/cfg//" becomes "/data/cfg"; the size test keeps a lone "/"
    // from becoming empty.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return CString(base + "/" + PROFILE_DATABASE_COMPANY + "/" + PROFILE_DATABASE_FILE_NAME);
}

int ProfileGroupGridData(int kind) { return (kind - 1) * PROFILE_GRID_KIND_STEP; }
// Kind 2, index 0 gives 101. Kind 1, index 99 gives 100, which is also the group number of kind 2,
// so an item's number alone does not tell its kind.
int ProfileItemGridData(int kind, int index) { return (kind - 1) * PROFILE_GRID_KIND_STEP + index + 1; }

int GetSelectedKind(const SProfileGridSelection& selection)
{
    if (!selection.hasSelection || selection.isGroup)
        return PROFILE_KIND_NONE;
    // Works on the group's number, not the item's: 200 / 100 + 1 gives kind 3.
    return selection.groupData / PROFILE_GRID_KIND_STEP + 1;
}

int GetSelectedIndex(const SProfileGridSelection& selection)
{
    if (!selection.hasSelection || selection.isGroup)
        return -1;
    return selection.indexInGroup;
}

// Reads nothing. LoadDatabase has to come before the first add or save, because saving replaces
// the file with just what the tables hold.
CProfileDatabase::CProfileDatabase(const CString& path) : m_path(path) {}

CProfileDatabase::~CProfileDatabase() = default;

// Self is deduced as const or not, so one switch serves readers and writers. Kind n is tuple
// element n - 1. For another kind f is not called, and whatever result the caller preset stands.
template <class Self, class F>
bool CProfileDatabase::ForKind(Self& self, int kind, F&& f)
{
    switch (kind) {
    case PROFILE_KIND_DRAWING_LAYOUT: f(std::get<0>(self.m_kinds)); return true;
    case PROFILE_KIND_EXPORT_OPTIONS: f(std::get<1>(self.m_kinds)); return true;
    case PROFILE_KIND_ROLL_DIMENSIONS: f(std::get<2>(self.m_kinds)); return true;
    default: return false;
    }
}

// The working records are left alone, so settings placed there survive a reload. Emptying the
// message also lifts the read-only state.
void CProfileDatabase::Clear()
{
    for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind)
        ForKind(*this, kind, [](auto& k) { k.records.clear(); });
    m_damaged = false;
    m_readOnlyMessage.Empty();
}

bool CProfileDatabase::LoadDatabase()
{
    Clear();

    // A database that does not exist yet (the first use on an account) is
    // an empty one: nothing to report; the first record added creates it.
    std::error_code error;
    // A missing file gives false with error clear. A path that cannot be examined gives false with
    // error set; it must not pass for an empty database, so it goes on to the open below.
    const bool exists = std::filesystem::exists(m_path.GetString(), error);
    if (!exists && !error)
        return true;

    CFile file;
    if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite | CFile::modeNoInherit)) {
        // A database that is there but cannot be read must not be replaced
        // by what is added to the empty tables.
        if (std::filesystem::exists(m_path.GetString(), error) || error)
            m_readOnlyMessage = PROFILE_MSG_UNREADABLE;
        // Shown for every failed open, but a file that vanished since the first check leaves the
        // database writable.
        ShowMessage(PROFILE_MSG_CANNOT_OPEN);
        return false;
    }

    LoadDatabaseFrom(file);
    file.Abort();
    return true;
}

// Damage is collected in m_damaged from an excessive count or an exception, and reported once
// after the try block. Records already appended stay in the tables.
void CProfileDatabase::LoadDatabaseFrom(CFile& file)
{
    Clear();
    try {
        CArchive ar(&file, CArchive::load);
        WORD version = 0;
        ar >> version;
        const std::string block = ar.ReadExact(PROFILE_HEADER_BLOCK_SIZE, 1);
        WORD counts[PROFILE_KIND_LAST] = {};
        // Uses the first 6 of the 100 bytes, in the machine's own byte order.
        std::memcpy(counts, block.data(), sizeof counts);
        for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind) {
            const int count = counts[kind - 1];
            // With a count of 130, for example, reading continues: 100 records are kept, 30 are
            // read and dropped, and the database ends up read-only.
            if (count > PROFILE_MAX_RECORDS)
                m_damaged = true;
            ForKind(*this, kind, [&](auto& k) {
                using Record = typename std::decay_t<decltype(k.working)>;
                // Must precede the first Serialize of the kind, since the mode decides which
                // layout is read.
                SetDatabaseMode(static_cast<const Record*>(nullptr));
                // Records beyond the table's room are read over, so that
                // the kinds behind them are found where the file has them.
                Record scratch;
                for (int i = 0; i < count; ++i) {
                    // A record that breaks off throws here, before the copy is appended, so no
                    // half-read record enters a table.
                    scratch.Serialize(ar);
                    if (int(k.records.size()) < PROFILE_MAX_RECORDS)
                        k.records.push_back(std::make_unique<Record>(scratch));
                }
            });
        }
        ar.Close();
    } catch (const CArchiveException&) {
        m_damaged = true;
    } catch (const CFileException&) {
        m_damaged = true;
    }
    if (m_damaged) {
        m_readOnlyMessage = PROFILE_MSG_DAMAGED;
        ShowMessage(PROFILE_MSG_DAMAGED);
    }
}

bool CProfileDatabase::SaveDatabase()
{
    if (RefuseIfReadOnly())
        return false;

    // The complete image exists in memory before the folder or the file is touched.
    const std::vector<BYTE> bytes = GetDatabaseBytes();
    try {
        std::error_code ignored; // a folder that cannot be made fails the write below
        std::filesystem::create_directories(std::filesystem::path(m_path.GetString()).parent_path(), ignored);
        WriteFileAtomically(m_path, bytes.data(), bytes.size());
    } catch (const CFileException&) {
        ShowMessage(PROFILE_MSG_CANNOT_SAVE);
        return false;
    }
    return true;
}

std::vector<BYTE> CProfileDatabase::GetDatabaseBytes()
{
    CMemFile memory;
    {
        // The inner scope ends the archive's life before Detach takes the buffer it writes to.
        CArchive ar(&memory, CArchive::store);
        ar << PROFILE_DATABASE_VERSION;
        // Zeroed so that the reserved bytes are written as zero; the counts of kinds 1 to 3 go to
        // block offsets 0, 2 and 4.
        BYTE block[PROFILE_HEADER_BLOCK_SIZE] = {};
        for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind) {
            const WORD count = WORD(GetKindCount(kind));
            std::memcpy(block + (kind - 1) * sizeof(WORD), &count, sizeof count);
        }
        ar.Write(block, sizeof block);
        // Same kind order as the loader's, which finds records by order and count alone.
        for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind) {
            ForKind(*this, kind, [&](auto& k) {
                using Record = typename std::decay_t<decltype(k.working)>;
                SetDatabaseMode(static_cast<const Record*>(nullptr));
                for (const auto& record : k.records)
                    record->Serialize(ar);
            });
        }
        ar.Close();
    }
    return memory.Detach();
}

bool CProfileDatabase::RefuseIfReadOnly() const
{
    if (!IsReadOnly())
        return false;
    ShowMessage(m_readOnlyMessage);
    return true;
}

int CProfileDatabase::GetKindCount(int kind) const
{
    int count = 0;
    ForKind(*this, kind, [&](const auto& k) { count = int(k.records.size()); });
    return count;
}

CString CProfileDatabase::GetRecordName(int kind, int index) const
{
    CString name;
    // The table is const here, but unique_ptr does not pass that on to the record, so NameOf can
    // bind its non-const reference.
    ForKind(*this, kind, [&](const auto& k) {
        if (index >= 0 && index < int(k.records.size()))
            name = NameOf(*k.records[size_t(index)]);
    });
    return name;
}

CString CProfileDatabase::GetRecordDescription(int kind, int index) const
{
    CString description;
    ForKind(*this, kind, [&](const auto& k) {
        if (index >= 0 && index < int(k.records.size()))
            description = DescriptionOf(*k.records[size_t(index)]);
    });
    return description;
}

namespace {

// The table keeps ownership. A pointer stays valid when other records are added or deleted, since
// each record has its own allocation, but ends with its own deletion or a reload.
template <class Kind>
auto RecordAt(const Kind& k, int index) -> decltype(k.records[0].get())
{
    return index >= 0 && index < int(k.records.size()) ? k.records[size_t(index)].get() : nullptr;
}

} // namespace

const CDrawingSetting* CProfileDatabase::GetDrawingLayout(int index) const
{
    return RecordAt(std::get<0>(m_kinds), index);
}

const CDocOptions* CProfileDatabase::GetExportOptions(int index) const { return RecordAt(std::get<1>(m_kinds), index); }

const CWalzenabmessung* CProfileDatabase::GetRollDimensions(int index) const
{
    return RecordAt(std::get<2>(m_kinds), index);
}

CDrawingSetting& CProfileDatabase::WorkingDrawingLayout() { return std::get<0>(m_kinds).working; }
CDocOptions& CProfileDatabase::WorkingExportOptions() { return std::get<1>(m_kinds).working; }
CWalzenabmessung& CProfileDatabase::WorkingRollDimensions() { return std::get<2>(m_kinds).working; }

void CProfileDatabase::FormatWorkingRecord(int kind, CString& name, CString& description)
{
    name.Empty();
    description.Empty();
    ForKind(*this, kind, [&](auto& k) {
        // This overwrites the name and description in the working record itself, not just the two
        // answers.
        FormatDefaultTexts(k.working);
        name = NameOf(k.working);
        description = DescriptionOf(k.working);
    });
}

bool CProfileDatabase::AddWorkingRecord(int kind, const CString& name, const CString& description)
{
    // The kind is tested first because GetKindCount answers 0 for an unknown one, which would pass
    // the test for a full table.
    if (!IsValidKind(kind) || RefuseIfReadOnly())
        return false;
    if (GetKindCount(kind) >= PROFILE_MAX_RECORDS) {
        ShowMessage(PROFILE_MSG_FULL);
        return false;
    }
    ForKind(*this, kind, [&](auto& k) {
        using Record = typename std::decay_t<decltype(k.working)>;
        NameOf(k.working) = name;
        DescriptionOf(k.working) = description;
        // Appends a separate copy, so later edits of the working record do not reach the table.
        k.records.push_back(std::make_unique<Record>(k.working));
    });
    // The result is not used: after a failed write the record stays in memory, and the next
    // successful save includes it.
    SaveDatabase();
    return true;
}

bool CProfileDatabase::DeleteRecord(int kind, int index)
{
    // An unknown kind has count 0, so every index fails here. The index is tested before the
    // read-only state, so a missing record is refused without a message.
    if (index < 0 || index >= GetKindCount(kind) || RefuseIfReadOnly())
        return false;
    // Frees the record; after deleting index 2 of 5, the former 3 and 4 answer to 2 and 3.
    ForKind(*this, kind, [&](auto& k) { k.records.erase(k.records.begin() + index); });
    SaveDatabase();
    return true;
}

bool CProfileDatabase::ApplyRecord(int kind, int index)
{
    if (index < 0 || index >= GetKindCount(kind))
        return false;
    // Overwrites the whole working record. Nothing is written to the file, so this also works on a
    // read-only database.
    ForKind(*this, kind, [&](auto& k) { k.working = *k.records[size_t(index)]; });
    return true;
}
