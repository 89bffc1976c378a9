// The design document's mass-distribution commands and the mass-list items
// that it takes from the pass plan.
#include "designapp/document/CDesignDocument.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CTime.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include <cmath>

namespace brontal {

namespace {

// The two chart colours of the standard-settings dialog, its own defaults.
constexpr COLORREF kMassDefaultColor1 = 0xFAFAFA; // RGB(250, 250, 250)
// A COLORREF keeps red in its low byte, so the leading 0xF0 is the blue part.
constexpr COLORREF kMassDefaultColor2 = 0xF0E6E6; // RGB(230, 230, 240)

// The last pass row whose kind follows the stock's directly (6 + row).
constexpr int kLastNearRow = MASS_ITEM_KIND_PASS_LAST - MASS_ITEM_KIND_PASS;

// Used only for newly inserted items; an item that merely takes a new curve keeps the colour it
// has. Row 0 carries the first pass kind and gets the stock colour, later rows share the pass
// colour.
COLORREF MassItemColor(int kind)
{
    if (kind == MASS_ITEM_KIND_FINISHED)
        return MASS_COLOR_FINISHED;
    if (kind == MASS_ITEM_KIND_PASS)
        return MASS_COLOR_STOCK;
    return MASS_COLOR_PASS;
}

} // namespace

// The first seven rows map straight on: row 0 gives kind 6, row 6 gives kind 12. Row 7 would land
// on 13, so it takes MASS_ITEM_KIND_PASS_FAR itself and row 8 the one after it. RecomputeMassItems
// finds a row's existing item through this kind, so the mapping must stay stable and free of
// duplicates.
int MassItemKindOfRow(int row)
{
    // Kind 13 marks a superseded curve, so rows from 7 on skip it.
    return row <= kLastNearRow ? MASS_ITEM_KIND_PASS + row : MASS_ITEM_KIND_PASS_FAR + (row - kLastNearRow - 1);
}

void CDesignDocument::RecomputeMassDistribution()
{
    if (m_pMassenverteilung)
        m_pMassenverteilung->RecomputeItems();
}

// Rebuilds the mass curves from the pass plan. Pass items are updated in place, while the finished
// product's previous curve stays in the list as superseded until the next run removes it. With
// flag 0 the curves start where the finished item started, otherwise at the chart item's start;
// without either item the start is 0.
void CDesignDocument::RecomputeMassItems(int flag)
{
    CKaliberplan* plan = m_pKaliberplan.get();
    if (!plan)
        return;
    if (!m_pMassenverteilung)
        return;
    CMassenverteilung& mass = *m_pMassenverteilung;
    CMasListArray& items = mass.GetItems();

    // 1. Superseded curves of earlier recomputations go.
    for (INT_PTR i = items.GetSize() - 1; i >= 0; --i)
        if (items[i].m_nKind == MASS_ITEM_KIND_SUPERSEDED)
            items.RemoveAt(i);

    // 2. The start position; the finished product's curve is superseded.
    double start = 0.0;
    if (const int chart = items.FindById(0, MASS_ITEM_KIND_CHART); chart >= 0)
        start = items[chart].GetStartX();
    if (const int finished = items.FindById(0, MASS_ITEM_KIND_FINISHED); finished >= 0) {
        CMasListItem& item = items[finished];
        if (flag == 0)
            start = item.m_dStartX;
        // Changing the kind hides this item from the search in step 7, so the finished product
        // gets a new item instead of overwriting this curve.
        item.m_nKind = MASS_ITEM_KIND_SUPERSEDED;
        item.m_color = MASS_COLOR_SUPERSEDED;
        item.m_bLabelled = 0;
        item.m_strName += MASS_SUPERSEDED_SUFFIX;
    }

    // 3. New items go after the first superseded one.
    int at = items.FindById(0, MASS_ITEM_KIND_SUPERSEDED);
    // Without a superseded item the new ones go to the head of the list.
    at = at >= 0 ? at + 1 : 0;

    BYTE massState = 0;
    double step = 0.0;
    BYTE shape = 0;
    mass.GetSettings(massState, step, shape);
    // 1 stands for the cold state, 0 for the hot one; it decides both the scaling and the name
    // suffix.
    const int m = massState ? 1 : 0;
    double expansion = 0.0, shrink = 0.0, surfaceLoss = 0.0;
    const bool hasStock = plan->GetStartingStock() != nullptr;
    if (hasStock)
        plan->GetStartingStock()->GetParameters(expansion, shrink, surfaceLoss);
    // A sampler set on the document goes before the default one. The conditional yields a
    // temporary, which the const reference keeps alive to the end of the method.
    const OutlineSampler& sample = m_outlineSampler ? m_outlineSampler : OutlineSampler(SampleRowOutline);
    const int passCount = plan->GetPassCount();
    const bool fromTable = plan->IsTableCalculated();

    // The upper bound is included because index passCount stands for the finished product: with
    // three passes, i runs from 0 to 3 and 3 takes the finished kind.
    for (int i = 0; i <= passCount; ++i) {
        // 4. The outline of the row, or of the finished product.
        CWalzprodukt* source = nullptr;
        bool passRow = false;
        if (fromTable && i < plan->GetRowCount()) {
            source = &plan->GetRow(i);
            passRow = true;
        } else {
            source = plan->GetFinishedProduct();
        }
        if (!source)
            continue;
        std::unique_ptr<CVertexArray> outline = sample(*source);
        // A single point makes no curve. A skipped pass leaves an existing item of its kind with
        // the curve it had.
        if (!outline || outline->GetSize() < 2)
            continue;

        // 5. Thinned, and scaled between the hot and the cold state when the
        // distribution refers to the other one.
        outline->Thin(MASS_OUTLINE_THIN_TOL);
        // Scaling happens only when d equals m: 1 and 1 divides by the factor, 0 and 0 multiplies
        // by it. Pass rows always have d = 1.
        const int d = passRow ? 1 : (plan->GetFinishedProduct()->m_bHot == 0 ? 1 : 0);
        if (d == m && hasStock) {
            // With expansion 0.015, shrink 0 and d = 1, f is 1.015 and becomes about 0.9852; x is
            // scaled by that and y by its square, about 0.9707.
            double f = expansion + 1.0 - shrink;
            if (d == 1)
                f = 1.0 / f;
            // A factor of 0 turns infinite when inverted; the outline then stays unscaled.
            if (std::isfinite(f))
                outline->Scale(CVektor(f, f * f, 0.0));
        }
        CPoint2DArray points(*outline);

        // 6. Kind and name.
        const int kind = i == passCount ? MASS_ITEM_KIND_FINISHED : MassItemKindOfRow(i);
        CString name;
        if (kind == MASS_ITEM_KIND_FINISHED)
            name = AfxLoadString(IDS_FINISHED_PRODUCT);
        else
            name.Format(IDS_MASS_ITEM_PASS_FORMAT, source->GetName().GetString());
        name += AfxLoadString(m ? IDS_MASS_SUFFIX_COLD : IDS_MASS_SUFFIX_HOT);

        // 7. A new item, or the one of that kind takes the new curve.
        if (const int index = items.FindById(0, kind); index >= 0) {
            CMasListItem& item = items[index];
            item.m_pCurve = std::make_unique<CPoint2DArray>(points);
            item.m_created = CTime::GetCurrentTime();
            item.m_dStartX = start;
            item.m_strName = name;
            item.Recompute();
        } else {
            CMasListItem item(name, MassItemColor(kind), kind);
            item.m_bLabelled = kind == MASS_ITEM_KIND_FINISHED ? 1 : 0;
            item.m_created = CTime::GetCurrentTime();
            item.m_pCurve = std::make_unique<CPoint2DArray>(points);
            item.m_dStartX = start;
            item.Recompute();
            mass.InsertItem(at, item);
            // Moves on so that new items stand in pass order, with the finished product last.
            ++at;
        }
    }
    SetModifiedFlag();
    UpdateAllViews();
}

void CDesignDocument::OnRecomputeMass()
{
    RecomputeMassItems(0);
    SetModifiedFlag();
    UpdateAllViews();
}

void CDesignDocument::OnMassList()
{
    if (!m_pMassenverteilung || !m_pDialogs)
        return;
    // Without a plan or a finished product the dialog gets a position count of 0.
    const CFertigprodukt* product = m_pKaliberplan ? m_pKaliberplan->GetFinishedProduct() : nullptr;
    // The dialog edits a copy; OK takes it over, Cancel leaves the list.
    CMasListArray copy(m_pMassenverteilung->GetItems());
    if (m_pDialogs->MassList(copy, product ? product->GetPositionCount() : 0) != DIALOG_OK)
        return;
    m_pMassenverteilung->GetItems() = copy;
    SetModifiedFlag();
    UpdateAllViews();
}

void CDesignDocument::OnMassStandard()
{
    if (!m_pMassenverteilung || !m_pDialogs)
        return;
    SMassStandardValues values;
    const CString section = AfxLoadString(IDS_MASS_DISTRIBUTION);
    // The colours come from the profile, with the defaults for absent entries; of the dialog's
    // values, only state, step and shape are written back here.
    values.color1 = COLORREF(AfxGetProfile().GetProfileInt(section, MASS_COLOR1_KEY, int(kMassDefaultColor1)));
    values.color2 = COLORREF(AfxGetProfile().GetProfileInt(section, MASS_COLOR2_KEY, int(kMassDefaultColor2)));
    m_pMassenverteilung->GetSettings(values.dimensionState, values.step, values.shape);
    if (m_pDialogs->MassStandard(values) != DIALOG_OK)
        return;
    m_pMassenverteilung->SetSettings(values.dimensionState, values.step, values.shape);
    UpdateAllViews();
    SetModifiedFlag();
}

void CDesignDocument::OnDeriveMass()
{
    if (!m_pMassenverteilung || !m_pDialogs)
        return;
    CMassenverteilung& mass = *m_pMassenverteilung;
    SDeriveMassValues values;
    mass.GetDeriveSettings(values.envelope, values.sideSelection, values.sectionCount, values.axisPolygon,
                           values.directAssignment);
    values.polygonHasPoints = mass.GetPolygonPointCount() > 1;
    if (m_pDialogs->DeriveMass(values) != DIALOG_OK)
        return;
    // Stored before the checks below, so the choices are kept even when the derivation cannot run.
    mass.SetDeriveSettings(values.envelope, values.sideSelection, values.sectionCount, values.axisPolygon,
                           values.directAssignment);
    // Curves alone give no section areas: the one message says so.
    if (!m_pCadGeometry || !CMassenverteilung::HasDerivableGeometry(*m_pCadGeometry)) {
        AfxMessageBox(::IDS_MASS_NO_GEOMETRY);
        return;
    }
    const bool alongPolygon = values.axisPolygon == 1;
    // The axis needs at least one segment, hence two points, the same limit the dialog was told
    // through polygonHasPoints.
    if (alongPolygon && mass.GetPolygonPointCount() < 2) {
        AfxMessageBox(IDS_MASS_NO_POLYGON);
        return;
    }
    // Taken before the build so that the growth of the list shows whether a curve was added.
    const INT_PTR itemsBefore = mass.GetItems().GetSize();
    if (alongPolygon)
        mass.BuildMassDistribution(*m_pCadGeometry);
    else
        mass.BuildMassDistributionX(*m_pCadGeometry);
    SetModifiedFlag();
    UpdateAllViews();
    // The notice tells of a derivation that has run and added its curve.
    if (mass.GetItems().GetSize() > itemsBefore)
        AfxMessageBox(IDS_MASS_DERIVE_NOTICE);
}

void CDesignDocument::OnMassPolygon()
{
    if (!m_pMassenverteilung || !m_pDialogs)
        return;
    const CVertexArray* polygon = m_pMassenverteilung->GetPolygon();
    // A distribution without a polygon starts the dialog on an empty one.
    CVertexArray copy = polygon ? CVertexArray(*polygon) : CVertexArray();
    bool pickInView = false;
    if (m_pDialogs->MassPolygon(copy, pickInView) == 0)
        return;
    // Picking in the view replaces the dialog's edits: the copy is dropped and the stored polygon
    // is left alone here.
    if (pickInView) {
        if (!m_pViews || !m_pViews->StartModelPolygon())
            AfxMessageBox(IDS_MASS_NO_PICKING_VIEW);
        return;
    }
    m_pMassenverteilung->SetPolygon(copy);
    UpdateAllViews();
}

} // namespace brontal
