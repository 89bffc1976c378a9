// The rules of the profile database dialog (CDlgProfil) without its
// window: the groups and items its grid shows, and what adding, deleting,
// applying and closing do to the database and to the dialog's two flags.
// The database itself (records, file, working records) is CProfileDatabase.
#pragma once

#include "rolldesign/sheets/CProfileDatabase.h"

#include <functional>
#include <vector>

namespace brontal {

// Layouts and controls of the two dialogs.
enum : UINT { IDD_PROFIL = 1100, IDD_PROFIL_NAME = 1110 };
enum : int {
    IDC_PROFIL_GRID = 1101,
    IDC_PROFIL_ADD = 1102,
    IDC_PROFIL_APPLY = 1103,
    IDC_PROFIL_DELETE = 3106,
    IDC_PROFIL_CLOSE = 8,
    IDC_PROFIL_NAME = 6316,
    IDC_PROFIL_DESCRIPTION = 1111,
};
inline constexpr int PROFILE_NAME_LIMIT = 200;
inline constexpr int PROFILE_DESCRIPTION_LIMIT = 400;
inline constexpr const char* PROFILE_MSG_NAME_REQUIRED = "Ein Profilname ist erforderlich.";

// The group captions of the grid, by kind 1 to 3.
const char* ProfileGroupCaption(int kind);

struct SProfileGridItem {
    CString name;
    CString description;
    int data = 0;
};

struct SProfileGridGroup {
    CString caption;
    int data = 0;
    bool expanded = false;
    std::vector<SProfileGridItem> items;
};

class CProfilDialogLogic {
public:
    // kind: what the caller edits (1 layouts, 2 export options, 3 roll
    // dimensions); path: the database file.
    CProfilDialogLogic(int kind, const CString& path);

    CProfileDatabase& Database() { return m_db; }
    int GetKind() const { return m_nKind; }

    // Reads the file (a missing file: the opening message, empty groups).
    void Open();
    // The three groups in kind order; the dialog's own kind is expanded.
    std::vector<SProfileGridGroup> GridGroups() const;

    // Adding needs a kind of 1 to 3 below 100 records and a database that
    // can be changed; deleting one that can be changed.
    bool CanAdd() const;
    bool CanDelete() const;

    // Stores the working record of the dialog's kind under a name that
    // askName asks for (starting with the record's own name and
    // description; false: nothing is added). Sets the added flag.
    bool AddCurrent(const std::function<bool(CString& name, CString& description)>& askName);
    // Deletes the selected record; no question is asked.
    bool DeleteSelected(const SProfileGridSelection& selection);
    // Takes the selected record into the working record and sets the
    // applied flag; true when the dialog ends (with IDOK). A group, nothing
    // or a record of another kind selected does nothing.
    bool ApplySelected(const SProfileGridSelection& selection);

    bool IsAdded() const { return m_bAdded; }
    bool IsApplied() const { return m_bApplied; }
    // What closing the dialog answers: the added flag.
    int CloseResult() const { return m_bAdded ? 1 : 0; }

private:
    int m_nKind;
    CProfileDatabase m_db;
    bool m_bAdded = false;
    bool m_bApplied = false;
};

// What the name dialog's OK answers for the typed texts: 1 with a name, 0
// (after the message) without one.
int ProfileNameResult(const CString& name);

} // namespace brontal
