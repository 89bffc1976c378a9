// The rules of the groove editor (CDlgEditKaliber), kept apart from its
// window so that tests drive them without a display.
//
// The editor walks through the cells of a working copy of the pass plan:
// pass p (0..n, row 0 the starting stock) against position q (0..m-1). Six
// value pages edit values of the current cell or of the current position
// along the passes; the cell list (CGrooveCellList) shows every cell. Every
// change of the working plan goes through EditCellValue, one transaction:
// a backup copy is taken, CKaliberplan::EditValue runs, and a refused value
// beeps and puts the backup back, so that a refusal leaves no trace. Apply
// copies the working plan into the document's plan; OK answers whether the
// working plan holds changes not yet applied (1) or not (0).
//
// The controls are reached by number through IDialogControls; what they
// cannot do (showing and hiding, the caption, the tabs, the preview and the
// list's redraw, the tool bar's check marks) goes through
// IGrooveEditorWindow. Four values outlive the editor for the rest of the
// run: the page, the selected item, the view command and the displayed
// parameter (GrooveEditorMemory).
#pragma once

#include "designapp/dialogs/DialogControls.h"
#include "designapp/dialogs/GrooveCellList.h"
#include "designapp/dialogs/GrooveIds.h"

#include "rolldesign/templates/CSMonitor.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CKaliberplan;
class CQuerschnitt;

namespace brontal {

// What the editor remembers between its openings.
struct SGrooveEditorMemory {
    int page = PAGE_REDUCTION;
    int item = -1;
    int viewCommand = CMD_VIEW_MEDIUM;
    int parameter = ID_POSITION;
};
SGrooveEditorMemory& GrooveEditorMemory();

// Bits of the mode word.
enum : int {
    GROOVE_MODE_PANEL = 0x1,  // multi-position panel instead of the preview
    GROOVE_MODE_REPORT = 0x2, // list in report view
};

// The window side of the editor beyond its controls.
class IGrooveEditorWindow {
public:
    virtual ~IGrooveEditorWindow() = default;
    virtual void ShowControl(int id, bool show) = 0;
    virtual void SetTitle(const CString& title) = 0;
    // The tabs in order (page ids) and the one selected.
    virtual void SetTabs(const std::vector<int>& pages) = 0;
    virtual void SelectTab(int page) = 0;
    // The preview must ask for its templates again and redraw.
    virtual void PreviewChanged() = 0;
    // The list's texts or its arrangement changed; layout: its rectangle
    // must be set again (to or from the report view).
    virtual void ListChanged(bool layout) = 0;
    virtual void CheckTool(int command) = 0;
};

// The window in memory, for tests.
class CMemoryGrooveWindow : public IGrooveEditorWindow {
public:
    void ShowControl(int id, bool show) override { shown[id] = show; }
    void SetTitle(const CString& text) override { title = text; }
    void SetTabs(const std::vector<int>& pages) override { tabs = pages; }
    void SelectTab(int page) override { selectedTab = page; }
    void PreviewChanged() override { ++previewRequests; }
    void ListChanged(bool layout) override { ++listChanges; listLayouts += layout ? 1 : 0; }
    void CheckTool(int command) override { checkedTools.insert(command); }
    bool IsShown(int id) const { auto it = shown.find(id); return it == shown.end() || it->second; }

    std::map<int, bool> shown;
    CString title;
    std::vector<int> tabs;
    int selectedTab = 0;
    int previewRequests = 0;
    int listChanges = 0;
    int listLayouts = 0;
    std::set<int> checkedTools;
};

// One bounded numeric edit of a page.
struct SGrooveEdit {
    int edit;
    int spin;
    int page;
    double minimum;
    double maximum;
};
// The 27 edits (the maximum of 4579 and 4580 is the stock's half size).
const std::vector<SGrooveEdit>& GrooveEdits();
// The controls of a page (page ids), of the panel (GROOVE_MODE_PANEL) and of
// the preview group (0).
const std::vector<int>& GroovePageControls(int page);
inline constexpr int GROOVE_PANEL_GROUP = 1;
inline constexpr int GROOVE_PREVIEW_GROUP = 0;

// A list cell to write again: item and parameter.
using GrooveRetext = std::pair<int, int>;

// The four monitor templates of the preview: the current cell, the previous
// pass, and the groove's two halves.
using GroovePreviewTemplates = std::array<std::unique_ptr<CSMonitor>, 4>;

// Metrics of the list window.
struct SGrooveListMetrics {
    int fontHeight = 13;
    int nameWidth = 50;
    int clientWidth = 400;
    int clientHeight = 300;
};

class CGrooveEditorLogic {
public:
    CGrooveEditorLogic(IDialogControls& controls, IGrooveEditorWindow& window, CKaliberplan& documentPlan,
                       CKaliberplan& working);
    ~CGrooveEditorLogic();

    // The opening: caption template, counts, tabs, list, edits, modes, page.
    void Init(const CString& captionTemplate, const SGrooveListMetrics& metrics);

    // ---- the transaction ----
    int EditCellValue(int id, double x, int extra);
    // The list cells that a change of id re-texts (p, q the cell; extra the
    // integer of the change).
    static std::vector<GrooveRetext> RetextCells(int id, int extra, int p, int q, int n, int m, int c);

    // ---- cells, pages, modes ----
    void SetCellFromSelection(int item);
    void SelectPage(int page);
    void CommitPending();
    void RefreshPages();
    void UpdateTitle();
    void ApplyToDocument();
    // OK: the commit, then the dialog's result (the modified flag).
    int OK();
    // Whether a refusal is shown that no accepted change has followed and
    // that OK has not yet reported: OK then stays open once and
    // ReportRefusedOK says so in the reason line.
    bool HasOpenRefusal() const { return m_refusalOpen; }
    void ReportRefusedOK();
    void ToggleMode();
    void OnViewCommand(int command);
    void OnParameterCommand(int id);
    void OnPreviewOption();
    GroovePreviewTemplates BuildPreview();
    // The shape change of the current cell (a list menu's code).
    int SetSectionCode(int code);
    // Whether the shape menu opens on an item (a refusal beeps).
    EShapeMenuAccess ShapeMenuAccess(int item);
    // A menu command on an item: the code the list makes of it, then
    // SetSectionCode on that cell.
    int OnMenuCommand(int item, int command);

    // ---- the page controls ----
    void OnEditKillFocus(int edit);
    // An up-down step; true when the stepped value was accepted.
    bool OnSpin(int spin, int delta);
    void OnCheck(int id);
    void OnRadio(int id);
    void OnButton(int id);

    // ---- state ----
    int Pass() const { return m_p; }
    int Position() const { return m_q; }
    int PassCount() const { return m_n; }
    int PositionCount() const { return m_m; }
    int Coupled() const { return m_c; }
    int Page() const { return m_page; }
    int Mode() const { return m_mode; }
    bool IsModified() const { return m_modified; }
    // Every refusal (a value the model refused, a shape menu refused on a
    // cell) beeps, is counted and shows its reason in the reason line
    // until the next accepted change or cell.
    int Refusals() const { return m_refusals; }
    const CString& RefusalReason() const { return m_reason; }
    bool IsPending(int page) const { return m_pending.at(size_t(page - GROOVE_PAGE_FIRST)); }
    const std::vector<int>& Tabs() const { return m_tabs; }
    const std::vector<int>& PanelPositions() const { return m_panelPositions; }
    CGrooveCellList& List() { return m_list; }
    CKaliberplan& Working() { return m_working; }
    // The pass of a column of the per-position pages.
    int ColumnPass(int column) const;
    // Used pass columns u.
    int UsedColumns() const;
    bool IsPassEditable(int pass) const;
    // Parameter ids re-texted by the last copy (4689-4692).
    const std::set<int>& LastCopiedIds() const { return m_copied; }
    // The cells the last copy visited.
    const std::vector<std::pair<int, int>>& LastCopiedCells() const { return m_copyCells; }

private:
    class CPassScope;
    void Accepted(int page);
    void ShowRefusal(const CString& reason);
    // After an accepted change: the passes of the position that lie
    // outside their limit reductions (all but a typed pass), with the
    // limit; empty when there are none.
    CString DescribePassesOutsideLimits(int typedPass) const;
    // After an accepted change: the reductions typed earlier at the
    // position (all but a typed pass) that the change replaced, each with
    // its new value; they count as typed no longer.
    CString DescribeReplacedTyped(int typedPass);
    void ClearRefusal();
    void MarkPage(int page);
    void Retext(int id, int extra);
    void ShowModeControls();
    void ApplyEnabling();
    void HideUnusedColumns();
    void FillPage(int page);
    void CommitPage(int page);
    void TakeEdit(int edit, bool stepped, double steppedValue, bool& accepted);
    bool ReadEdit(int edit, bool stepped, double steppedValue, double& x);
    void ShowValue(int edit, double x);
    void FillPanel();
    void CopyValues(int button);
    bool PassCondition(int r, int q) const;
    int ScaleMode() const;
    double Combined(const std::vector<double>& v) const;
    CQuerschnitt* Section() const;

    // pages
    void FillReduction();
    void FillCellShape();
    void FillCellSegment();
    void FillOffsets();
    void FillTapers();
    void FillCoupled();
    void TakeReduction(int column, double x, bool& accepted);
    void TakeCellShape(int row, double x, bool& accepted);
    void TakeCellSegment(int edit, double x, bool& accepted);
    void CellShapeCheck(int row);
    void OwnRadiiCheck();
    void ReductionCheck(int index);
    void CommitCellShape();
    void CommitCellSegment();

    IDialogControls& m_controls;
    IGrooveEditorWindow& m_window;
    CKaliberplan& m_documentPlan;
    CKaliberplan& m_working;
    CString m_caption;
    int m_n = 0, m_m = 0, m_c = 0;
    int m_p = 0, m_q = 0;
    int m_page = PAGE_REDUCTION;
    std::array<bool, GROOVE_PAGE_COUNT> m_pending{};
    bool m_pendingGeneral = false;
    bool m_modified = false;
    int m_refusals = 0;
    bool m_refusalOpen = false;
    CString m_reason;
    // The reductions typed in this editor, by (position, pass).
    std::map<std::pair<int, int>, double> m_typed;
    int m_mode = 0;
    int m_scaleMode = 0;
    std::vector<int> m_tabs;
    std::map<int, double> m_cache;    // last accepted value of each edit
    std::vector<double> m_offsets;    // page 12063: w[0..n]
    std::vector<double> m_tapers;     // page 12064: s[0..n]
    std::vector<int> m_panelPositions; // positions of list 4688
    std::set<int> m_copied;
    std::vector<std::pair<int, int>> m_copyCells;
    CGrooveCellList m_list;
};

} // namespace brontal
