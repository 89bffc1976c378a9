// The design document's commands: each opens its dialog on the document's
// members (working copies where the dialog edits part of the plan), hands
// the result back, marks the document modified and redraws the views.
#include "designapp/document/CDesignDocument.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CMarkArray.h"
#include "rolldesign/pass/PlanTexts.h"
#include "rolldesign/sheets/CDocOptions.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <algorithm>
#include <iterator>

namespace brontal {

namespace {

// The title block's pages: the four flag bytes; texts 0 to 8 and the date;
// texts 9 to 16.
constexpr int kTitlePageTextsEnd = CTitleBlock::Usage;

// When a command of the document is enabled, by the state of its design.
enum class EEnable {
    Free,             // not the document's business: nothing to say
    Plan,             // while the document holds a pass plan
    Plan3D,           // the plan's 3D groups exist
    NotOffered,       // a function this program does not have: always greyed
    Schedule,         // the plan has a pass schedule or can lay one out
    TemplatesBuilt,   // the templates have been laid out
};

struct SDocCommand {
    UINT id;
    void (CDesignDocument::*handler)();
    EEnable enable;
};

// The document's commands: number, handler, enabling rule.
constexpr SDocCommand kDocCommands[] = {
    {ID_CAD_IMPORT, &CDesignDocument::OnImportCad, EEnable::Plan},
    {ID_EXPORT_3D, &CDesignDocument::OnExport3D, EEnable::Plan3D},
    {ID_EXPORT_TEMPLATES_IGES, &CDesignDocument::OnExportTemplatesIges, EEnable::TemplatesBuilt},
    {ID_DERIVE_MASS, &CDesignDocument::OnDeriveMass, EEnable::Free},
    {ID_MASS_LIST, &CDesignDocument::OnMassList, EEnable::Free},
    {ID_NOT_AVAILABLE, &CDesignDocument::OnNotAvailable, EEnable::Free},
    {ID_MASS_STANDARD, &CDesignDocument::OnMassStandard, EEnable::Free},
    {ID_RECOMPUTE_MASS, &CDesignDocument::OnRecomputeMass, EEnable::Free},
    {ID_FINISHED_PRODUCT, &CDesignDocument::OnFinishedProduct, EEnable::Free},
    {ID_POSITION_SEQUENCE, &CDesignDocument::OnNotAvailable, EEnable::NotOffered},
    // A design without a schedule lays one out on the first of these two.
    {ID_EDIT_GROOVE, &CDesignDocument::OnEditGroove, EEnable::Schedule},
    {ID_GENERATE, &CDesignDocument::OnGenerate, EEnable::Schedule},
    {ID_STARTING_MATERIAL, &CDesignDocument::OnStartingMaterial, EEnable::Free},
    {ID_LIMIT_REDUCTION, &CDesignDocument::OnLimitReduction, EEnable::Free},
    {ID_ROLL_SEGMENTS, &CDesignDocument::OnRollSegments, EEnable::Free},
    {ID_DRAWING_LAYOUT, &CDesignDocument::OnDrawingLayout, EEnable::Free},
    {ID_TITLE_BLOCK, &CDesignDocument::OnTitleBlock, EEnable::Free},
    {ID_EXCHANGE_INTERFACE, &CDesignDocument::OnExchangeInterface, EEnable::Free},
    {ID_PROCESS_CONTROL, &CDesignDocument::OnProcessControl, EEnable::Free},
    {ID_MASS_POLYGON, &CDesignDocument::OnMassPolygon, EEnable::Free},
    {ID_SURFACE_CHECK, &CDesignDocument::OnSurfaceCheck, EEnable::Plan3D},
    {ID_FIRST_CONTACT, &CDesignDocument::OnFirstContact, EEnable::Plan3D},
};

const SDocCommand* FindDocCommand(UINT id)
{
    const auto* row = std::find_if(std::begin(kDocCommands), std::end(kDocCommands),
                                   [id](const SDocCommand& c) { return c.id == id; });
    return row == std::end(kDocCommands) ? nullptr : row;
}

} // namespace

bool CDesignDocument::OnCommand(UINT id)
{
    const SDocCommand* row = FindDocCommand(id);
    if (!row)
        return false;
    if (const std::optional<bool> enabled = IsCommandEnabled(id); enabled && !*enabled)
        return true; // a greyed command does nothing
    try {
        (this->*(row->handler))();
    } catch (const CException& e) {
        // A computation that met values it cannot use: said, not fatal.
        AfxMessageBox(e.what(), MB_OK | MB_ICONERROR);
    }
    return true;
}

std::optional<bool> CDesignDocument::IsCommandEnabled(UINT id) const
{
    const SDocCommand* row = FindDocCommand(id);
    if (!row || row->enable == EEnable::Free)
        return std::nullopt;
    const CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan)
        return false;
    switch (row->enable) {
    // 3D groups of a plan that no longer passes its checks are not offered.
    case EEnable::Plan3D: return plan->HasCurrent3D();
    case EEnable::NotOffered: return false;
    case EEnable::Schedule: return plan->HasPlan() != 0 || plan->CanBuildPassTable();
    case EEnable::TemplatesBuilt: return m_pSchablonenbau && m_pSchablonenbau->Built != 0 && !plan->Is3DStale();
    case EEnable::Plan:
    case EEnable::Free: break;
    }
    return true;
}

void CDesignDocument::ClearTemplates()
{
    if (m_pSchablonenbau)
        m_pSchablonenbau->Clear();
}

// ---- generation and the groove editor ----

void CDesignDocument::OnGenerate()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || !m_pDialogs)
        return;
    if (LayOutScheduleIfNone())
        UpdateAllViews();
    if (!plan->HasPlan())
        return;
    // Positions left undistributed under earlier limits are laid out
    // again where the limits now let the passes reach them.
    if (plan->LayOutUndistributedPositions()) {
        ClearTemplates();
        SetModifiedFlag();
        UpdateAllViews();
    }
    CStringArray list;
    if (plan->CheckErrors(list, 1)) {
        // The status line no longer reports an earlier generation.
        if (m_pViews)
            m_pViews->ShowStatusText(CString());
        // What was generated before no longer follows from the plan: the
        // exports and the tables say so until the next generation.
        if (plan->Has3D() && !plan->Is3DStale()) {
            plan->Mark3DStale();
            UpdateAllViews();
        }
        m_pDialogs->GenerationErrors(list);
        return;
    }
    if (plan->CheckWarnings(list, 1) && m_pDialogs->GenerationWarnings(list) == WARNINGS_CANCEL)
        return;

    const CString status = AfxLoadString(IDS_GENERATE_STATUS);
    const CString question = AfxLoadString(IDS_PROGRESS_CANCEL) + "\n" + status;
    Progress(PROGRESS_RESET);
    Progress(PROGRESS_SET_KIND, ID_GENERATE);
    Progress(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>(status.GetString()));
    Progress(PROGRESS_SET_CANCEL_TEXT, reinterpret_cast<INT_PTR>(question.GetString()));
    Progress(PROGRESS_SET_PHASE_COUNT, int(std::size(GENERATE_PHASE_WEIGHTS)));
    Progress(PROGRESS_SELECT_PHASE, 0);
    bool first = true;
    for (int weight : GENERATE_PHASE_WEIGHTS) {
        if (!first)
            Progress(PROGRESS_NEXT_PHASE);
        first = false;
        Progress(PROGRESS_SET_PHASE_WEIGHT, weight);
    }
    Progress(PROGRESS_COMPUTE_PHASE_STARTS);
    Progress(PROGRESS_START);
    {
        // The progress display stops however the generation ends.
        struct SStopProgress {
            CDesignDocument& doc;
            ~SStopProgress() { doc.Progress(PROGRESS_STOP); }
        } stop{*this};
        // 3D groups that follow from the plan as it is are what a new build
        // would give: they are kept, so that Generate again changes nothing
        // (the build fits the earlier passes' lengths by iteration, which
        // would move them in their last digits).
        if (!plan->HasCurrent3D())
            plan->Build3DGroups();
        if (plan->Has3D() && m_pSchablonenbau)
            m_pSchablonenbau->BuildTemplates(*plan);
    }
    SetModifiedFlag();
    UpdateAllViews();
    if (plan->HasCurrent3D() && m_pViews) {
        m_pViews->ShowStatusText(FormatPlanText(IDS_GENERATE_DONE, "d", plan->GetPassCount()));
    }
    MessageBeep(MB_OK);
}

bool CDesignDocument::LayOutScheduleIfNone()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || plan->HasPlan())
        return false;
    if (!plan->BuildPassTable())
        return false;
    ClearTemplates();
    SetModifiedFlag();
    return true;
}

void CDesignDocument::OnEditGroove()
{
    if (!m_pKaliberplan || !m_pDialogs)
        return;
    const bool laidOut = LayOutScheduleIfNone();
    if (!m_pKaliberplan->HasPlan())
        return;
    auto working = std::make_unique<CKaliberplan>(*m_pKaliberplan);
    working->Clear3DGroups();
    if (m_pDialogs->EditGroove(*m_pKaliberplan, *working) == GROOVE_EDITOR_INSTALL)
        m_pKaliberplan = std::move(working);
    working.reset();

    // Whatever the editor answered: the plan's table and the templates
    // follow what the plan now holds.
    bool changed = laidOut;
    if (!m_pKaliberplan->IsTableCalculated()) {
        m_pKaliberplan->Recalculate();
        changed = true;
    }
    if (!m_pKaliberplan->Has3D()) {
        ClearTemplates();
        changed = true;
    }
    if (changed) {
        SetModifiedFlag();
        UpdateAllViews();
    }
}

// ---- the plan's parts ----

void CDesignDocument::OnFinishedProduct()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || !plan->GetFinishedProduct() || !m_pDialogs)
        return;
    CFertigprodukt copy(*plan->GetFinishedProduct());
    if (m_pDialogs->FinishedProduct(copy, plan->GetStartingStock()) != 0 && ApplyFinishedProduct(copy, 0))
        UpdateAllViews();
}

int CDesignDocument::ApplyFinishedProduct(const CFertigprodukt& product, int flag)
{
    if (!m_pKaliberplan || !m_pKaliberplan->RebuildPassTable(product))
        return 0;
    if (m_pMassenverteilung)
        m_pMassenverteilung->TruncateItemLists(product.GetPositionCount());
    RecomputeMassItems(flag);
    RecomputeMassDistribution();
    ClearTemplates();
    SetModifiedFlag();
    return 1;
}

void CDesignDocument::OnStartingMaterial()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || !plan->GetStartingStock() || !m_pDialogs)
        return;
    auto copy = std::make_unique<CAusgangsmaterial>(*plan->GetStartingStock());
    SSheetReport report;
    const int result = m_pDialogs->StartingMaterial(*copy, report);
    if (report.saveAsDefault)
        copy->SaveDefaults();
    if (result == DIALOG_OK && report.changed) {
        // A new stock lays the passes out anew: the shapes and the typed
        // reductions of a laid-out plan would be lost without a word.
        if (plan->HasPlan() && AfxMessageBox(IDS_STOCK_REPLACES_PLAN, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        plan->SetStartingMaterial(std::move(copy));
        ClearTemplates();
        SetModifiedFlag();
        UpdateAllViews();
    }
}

void CDesignDocument::OnLimitReduction()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || !m_pDialogs)
        return;
    auto copy = plan->GetGrenzabnahme() ? std::make_unique<CGrenzabnahme>(*plan->GetGrenzabnahme())
                                      : std::make_unique<CGrenzabnahme>();
    if (m_pDialogs->LimitReduction(*copy) != DIALOG_OK)
        return;
    plan->SetGrenzabnahme(std::move(copy));
    ClearTemplates();
    SetModifiedFlag();
    UpdateAllViews();
}

void CDesignDocument::OnRollSegments()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || !plan->GetRollDimensions() || !m_pDialogs)
        return;
    CWalzenabmessung copy(*plan->GetRollDimensions());
    SSheetReport report;
    if (m_pDialogs->RollSegments(copy, report) == DIALOG_OK && report.changed && plan->SetRollDimensions(copy)) {
        ClearTemplates();
        SetModifiedFlag();
        UpdateAllViews();
    }
}

void CDesignDocument::OnProcessControl()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || !m_pDialogs)
        return;
    SProcessControlValues values;
    values.coupledPasses = plan->GetFirstStandPassCount();
    values.fixedPassCount = plan->GetPlanKind();
    values.passCount = plan->GetRequestedPassCount();
    if (m_pDialogs->ProcessControl(values) != DIALOG_OK)
        return;
    plan->SetProcessMode(values.coupledPasses);
    plan->SetPassCount(values.fixedPassCount, values.passCount);
    SetModifiedFlag();
    UpdateAllViews();
}

void CDesignDocument::OnSurfaceCheck()
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan || !plan->Has3D() || !m_pDialogs)
        return;
    if (!m_pSurfaceMarks)
        m_pSurfaceMarks = std::make_unique<CMarkArray>();
    if (m_pDialogs->SurfaceCheck(*m_pSurfaceMarks) != DIALOG_OK)
        return;
    plan->CheckSurfaces(m_pSurfaceMarks.get());
    SetModifiedFlag();
    UpdateAllViews();
}

void CDesignDocument::OnFirstContact()
{
    if (!m_pKaliberplan || !m_pDialogs)
        return;
    if (m_pDialogs->FirstContact(*m_pKaliberplan)) {
        SetModifiedFlag();
        UpdateAllViews();
    }
}

void CDesignDocument::OnNotAvailable()
{
    AfxMessageBox(IDS_NOT_AVAILABLE, MB_OK | MB_ICONERROR);
}

// ---- the template construction's settings ----

void CDesignDocument::OnDrawingLayout()
{
    if (!m_pSchablonenbau || !m_pDialogs)
        return;
    CDrawingSetting copy = m_pSchablonenbau->GetDrawingSetting();
    SSheetReport report;
    if (m_pDialogs->DrawingLayout(copy, report) != DIALOG_OK || !report.changed)
        return;
    m_pSchablonenbau->DrawingSetting = copy;
    if (report.annotationChanged)
        m_pSchablonenbau->ApplyTextHeights();
    SetModifiedFlag();
    UpdateAllViews();
}

void CDesignDocument::OnTitleBlock()
{
    if (!m_pSchablonenbau || !m_pDialogs)
        return;
    CTitleBlock copy = m_pSchablonenbau->TitleBlock;
    SSheetReport report;
    const int result = m_pDialogs->TitleBlock(copy, report);
    if (result == DIALOG_OK) {
        CTitleBlock& block = m_pSchablonenbau->TitleBlock;
        CTitleBlock taken = block;
        if (report.pageChanged[0]) {
            taken.LargeBlock = copy.LargeBlock;
            taken.WideBlock = copy.WideBlock;
            taken.LargeGrid = copy.LargeGrid;
            taken.Language = copy.Language;
        }
        if (report.pageChanged[1]) {
            for (int i = 0; i < kTitlePageTextsEnd; ++i)
                taken.Texts[size_t(i)] = copy.Texts[size_t(i)];
            taken.Texts[CTitleBlock::Date] = copy.Texts[CTitleBlock::Date];
        }
        if (report.pageChanged[2]) {
            for (int i = kTitlePageTextsEnd; i < CTitleBlock::Date; ++i)
                taken.Texts[size_t(i)] = copy.Texts[size_t(i)];
        }
        if (report.pageChanged[0] || report.pageChanged[1] || report.pageChanged[2]) {
            block = taken;
            SetModifiedFlag();
        }
    }
    if (report.saveAsDefault)
        copy.SaveDefaults();
}

void CDesignDocument::OnExchangeInterface()
{
    if (!m_pSchablonenbau || !m_pDialogs)
        return;
    CInterfaceSettings copy = m_pSchablonenbau->GetInterfaceSettings();
    SSheetReport report;
    const int result = m_pDialogs->ExchangeInterface(copy, report);
    if (result == DIALOG_OK) {
        CInterfaceSettings& settings = m_pSchablonenbau->InterfaceSettings;
        bool any = false;
        for (size_t page = 0; page < report.pageChanged.size(); ++page) {
            if (!report.pageChanged[page])
                continue;
            const size_t from = page * INTERFACE_BLOCK_SIZE;
            std::copy_n(copy.Bytes.begin() + std::ptrdiff_t(from), INTERFACE_BLOCK_SIZE,
                        settings.Bytes.begin() + std::ptrdiff_t(from));
            any = true;
        }
        if (any)
            SetModifiedFlag();
    }
    if (report.saveAsDefault)
        copy.SaveDefaults();
}

} // namespace brontal
