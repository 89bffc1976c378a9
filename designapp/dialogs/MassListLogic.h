// The rules of the mass-distribution list dialog (CDlgMasList) and of its
// station-group dialog (CDlgComposite), and the point text files that the
// list exports and imports.
//
// CMassListLogic works on the caller's item list in place: every command
// changes the list at once and sets the modified flag, which is the
// dialog's result. The window shows Row(i) for every item and enables its
// buttons by IsEnabled; it asks the logic again after each command. Sub
// dialogs and file choosers are hooks, so that the rules run headless.
//
// Point text: one point a line, "x;y", numbers in the C locale. Export
// writes "%g;%g\n"; import reads the file in pieces of at most 248
// characters, each of which must give two numbers as "%lf;%lf" does; the
// first piece that does not discards everything read.
#pragma once

#include "designapp/dialogs/SharedTextIds.h"

#include "rolldesign/mass/CMasListItem.h"

#include "platform/CString.h"
#include "platform/Types.h"

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace brontal {

enum : UINT {
    IDD_MASS_LIST = 3210,
    IDD_MASS_COMPOSITE = 378,
    IDS_MASS_COL_NAME = 12221,      // column titles
    IDS_MASS_COL_DATE = 12223,
    IDS_MASS_COL_FILTERS = 12224,
    IDS_MASS_COL_TOTAL = 12226,
    IDS_MASS_COL_START = 12227,
    IDS_MASS_EDIT_TITLE = 12230,    // the item editor's title id of both callers
    IDS_MASS_IMPORT_TITLE = 12238,
    IDS_MASS_EXPORT_TITLE = 12239,
    IDS_MASS_POINT_FILTER = 12240,  // the point text files' filter
    IDB_MASS_STATES = 11004,        // the three state pictures
};

enum : int {
    IDC_MASS_LIST_CTRL = 3101,
    IDC_MASS_EDIT = 3103,
    IDC_MASS_DELETE = 3106,
    IDC_MASS_UP = 3211,
    IDC_MASS_DOWN = 3212,
    IDC_MASS_IMPORT = 3213,
    IDC_MASS_EXPORT = 3214,
    IDC_MASS_COPY = 3215,
    IDC_MASS_NEW = 4905,
    IDC_MASS_GROUPS = 18014,
    // the station-group dialog
    IDC_GROUP_LIST = 5201,
    IDC_GROUP_JOIN = 18013,
    IDC_GROUP_SPLIT = 4833,
    IDC_GROUP_RESET = 6,
};

// The list's state pictures: hidden, shown, shown and labelled.
enum EMassItemState : int { MASS_STATE_HIDDEN = 1, MASS_STATE_SHOWN = 2, MASS_STATE_LABELLED = 3 };

// The colours of new items: entry min(k, 7) for the k-th item of a kind.
inline constexpr std::array<COLORREF, 8> MASS_NEW_ITEM_COLORS = {
    RGB(0, 255, 0),
    RGB(0, 0, 255),
    RGB(255, 0, 128),
    RGB(255, 0, 0),
    RGB(0, 255, 255),
    RGB(0, 0, 128),
    RGB(0, 128, 0),
    RGB(50, 50, 50),
};

inline constexpr int MASS_LIST_COLUMNS = 5;
// Pieces of an import file are read at most this long.
inline constexpr int MASS_POINT_TEXT_PIECE = 248;
// An exported file's initial name is cut to this many characters.
inline constexpr int MASS_EXPORT_NAME_MAX = 259;
// The least width of a painted row, in pixels.
inline constexpr int MASS_LIST_MIN_ROW_WIDTH = 300;

// The widths of the five columns for a dialog client width, the scroll-bar
// arrow width and the average character width.
std::array<int, MASS_LIST_COLUMNS> MassListColumnWidths(int clientWidth, int scrollArrowWidth, int charWidth);

// The state picture of an item (1 to 3) and the state after a click.
int MassItemState(const CMasListItem& item);
void CycleMassItemState(CMasListItem& item);

// The point text of a curve ("%g;%g\n" per point, C locale).
std::string FormatPointText(const CPoint2DArray& curve);
// Two numbers as "%lf;%lf" reads them (C locale, finite); nothing when the
// text does not give two.
std::optional<CPoint2D> ParsePointLine(const char* text);
// Reads a point text; nothing when a piece is bad or the file fails. An
// empty file gives an empty array.
std::optional<CPoint2DArray> ReadPointText(std::FILE* file);
std::optional<CPoint2DArray> ReadPointTextFile(const CString& path);

struct SMassListRow {
    int state = MASS_STATE_HIDDEN;
    COLORREF color = 0;
    std::array<CString, MASS_LIST_COLUMNS> texts;
};

class CMassListLogic {
public:
    CMassListLogic(CMasListArray& items, int stationCount) : m_items(items), m_nStations(stationCount) {}

    int GetCount() const { return int(m_items.GetSize()); }
    SMassListRow Row(int index) const;
    int GetSelection() const { return m_nSelection; }
    // Selects a row (-1 or out of range: none).
    void Select(int index);
    // The button rules.
    bool IsEnabled(int id) const;
    // A button; false when the command did nothing.
    bool Command(int id);
    // A click on a row's state picture.
    void ClickState(int row);
    // The row's label edited in place; an empty text keeps the name.
    void Rename(int row, const CString& text);
    bool IsModified() const { return m_bModified; }
    int GetStationCount() const { return m_nStations; }

    // The item editor on a copy (title id); its result, the copy edited.
    std::function<int(CMasListItem& copy, UINT titleId)> m_runEdit;
    // The station groups on the item; IDOK with the edited copy.
    std::function<int(CMasListItem& item, int stationCount, CMasListItem& edited)> m_runGroups;
    // The save dialog for the export: initial name in, chosen path out.
    std::function<bool(const CString& initialName, CString& path)> m_chooseExportFile;
    // The open dialog for the import.
    std::function<bool(CString& path)> m_chooseImportFile;

private:
    void NewItem();
    void Export();
    void Import();

    CMasListArray& m_items;
    int m_nStations;
    int m_nSelection = -1;
    bool m_bModified = false;
};

// The station groups: one entry per station, a 0 entry starts a run.
class CCompositeLogic {
public:
    // Copies the item; with two or more stations and no groups the copy
    // gets one run per station.
    CCompositeLogic(const CMasListItem& item, int stationCount);

    // "%d - %d": the first and last station of each run, from 1.
    std::vector<CString> Rows() const;
    // Enabling of join and split for the selected rows (ascending).
    bool CanJoin(const std::vector<int>& selected) const;
    bool CanSplit(const std::vector<int>& selected) const;
    void Join(const std::vector<int>& selected);
    void Split(const std::vector<int>& selected);
    void Reset();
    // Hands the working list to the copy.
    void OK();

    const CIntArray& GetGroups() const { return m_groups; }
    CMasListItem& GetItem() { return m_item; }

private:
    // Run n as [from, end): end is the next separator or the list's end.
    bool Run(int n, int& from, int& end) const;
    void EnsureItemGroups();

    CMasListItem m_item;
    int m_nStations;
    CIntArray m_groups;
};

} // namespace brontal
