/*
 * Links a grid of record groups to the profile database. GridGroups packs kind and index into each
 * entry's data number, and deleting and applying turn a selection back into that pair. An index is
 * a position within its kind, so the groups should be fetched again after records change. Adding
 * and applying work on the dialog's own kind, deleting on whichever kind is selected.
 */
#include "designapp/dialogs/ProfilDialogLogic.h"

#include "platform/MessageBox.h"

namespace brontal {

const char* ProfileGroupCaption(int kind)
{
    switch (kind) {
    case PROFILE_KIND_DRAWING_LAYOUT: return "Zeichnungs-Layout";
    case PROFILE_KIND_EXPORT_OPTIONS: return "CAD Export Optionen";
    case PROFILE_KIND_ROLL_DIMENSIONS: return "Walzsegment Abmessungen";
    default: return "";
    }
}

CProfilDialogLogic::CProfilDialogLogic(int kind, const CString& path) : m_nKind(kind), m_db(path) {}

void CProfilDialogLogic::Open()
{
    m_db.LoadDatabase();
}

std::vector<SProfileGridGroup> CProfilDialogLogic::GridGroups() const
{
    std::vector<SProfileGridGroup> groups;
    // The loop relies on the kinds being consecutive numbers; a kind without records still gets
    // its group.
    for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind) {
        SProfileGridGroup group;
        group.caption = ProfileGroupCaption(kind);
        group.data = ProfileGroupGridData(kind);
        group.expanded = kind == m_nKind;
        for (int i = 0; i < m_db.GetKindCount(kind); ++i)
            group.items.push_back({m_db.GetRecordName(kind, i), m_db.GetRecordDescription(kind, i),
                                   ProfileItemGridData(kind, i)});
        groups.push_back(std::move(group));
    }
    return groups;
}

bool CProfilDialogLogic::CanAdd() const
{
    // The range is tested first so that the count is asked only for a real kind.
    return m_nKind >= PROFILE_KIND_DRAWING_LAYOUT && m_nKind <= PROFILE_KIND_LAST && !m_db.IsReadOnly() &&
           m_db.GetKindCount(m_nKind) < PROFILE_MAX_RECORDS;
}

bool CProfilDialogLogic::CanDelete() const
{
    return !m_db.IsReadOnly();
}

bool CProfilDialogLogic::AddCurrent(const std::function<bool(CString&, CString&)>& askName)
{
    CString name;
    CString description;
    // Fills both texts before askName gets them by reference, so the user starts from the working
    // record's own. askName must be set, as calling an empty std::function throws.
    m_db.FormatWorkingRecord(m_nKind, name, description);
    if (!askName(name, description))
        return false;
    if (!m_db.AddWorkingRecord(m_nKind, name, description))
        return false;
    // Set only after the record is stored and never cleared, so CloseResult stays 1 even if that
    // record is deleted again.
    m_bAdded = true;
    return true;
}

bool CProfilDialogLogic::DeleteSelected(const SProfileGridSelection& selection)
{
    const int kind = GetSelectedKind(selection);
    const int index = GetSelectedIndex(selection);
    // A negative index means that no single record is selected.
    if (kind == PROFILE_KIND_NONE || index < 0)
        return false;
    return m_db.DeleteRecord(kind, index);
}

bool CProfilDialogLogic::ApplySelected(const SProfileGridSelection& selection)
{
    // Cleared first so that a failed attempt does not leave the flag of an earlier success
    // standing.
    m_bApplied = false;
    const int kind = GetSelectedKind(selection);
    const int index = GetSelectedIndex(selection);
    if (kind != m_nKind || index < 0)
        return false;
    if (!m_db.ApplyRecord(kind, index))
        return false;
    m_bApplied = true;
    return true;
}

int ProfileNameResult(const CString& name)
{
    if (name.IsEmpty()) {
        AfxMessageBox(PROFILE_MSG_NAME_REQUIRED, MB_OK);
        return 0;
    }
    return 1;
}

} // namespace brontal
