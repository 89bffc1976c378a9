/*
 * Keeps the settings, the outline polygon and the area curves of a mass distribution together and
 * moves the stored part of them through an archive. The item list exists from construction on, and
 * loading puts either the list that was read or an empty one in its place, so the methods that
 * walk it need no null test. The outline polygon may be absent instead: there is none until
 * InitDefaults or SetPolygon has run. Methods that change items work on the list's elements in
 * place.
 */
#include "rolldesign/mass/CMassenverteilung.h"

#include "geometry/core/CProgressReporter.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/MassProgress.h"
#include "rolldesign/pass/ShapeNames.h"

#include <cmath>

IMPLEMENT_SERIAL(CMassenverteilung, CObject, VERSIONABLE_SCHEMA | 0)

CMassenverteilung::CMassenverteilung() : m_pItems(std::make_unique<CMasListArray>()) {}

CMassenverteilung::~CMassenverteilung() = default;

void CMassenverteilung::InitDefaults()
{
    // Only the outline and the three stored settings are reset here; the item list and the derive
    // settings keep what they hold.
    m_pPolygon = std::make_unique<CVertexArray>();
    m_bDimensionState = 1;
    m_dStepLength = MASS_DEFAULT_STEP;
    const CString name = AfxGetProfile().GetProfileString(AfxLoadString(IDS_MASS_DISTRIBUTION),
                                                          AfxLoadString(IDS_MASS_SHAPE_KEY),
                                                          ShapeTypeName(MASS_DEFAULT_SHAPE));
    const int shape = ShapeTypeFromName(name);
    m_nShape = shape == 0 ? MASS_DEFAULT_SHAPE : BYTE(shape);
}

void CMassenverteilung::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bDimensionState << m_dStepLength << m_nShape;
        ar.WriteObject(m_pItems.get());
        return;
    }
    ar.GetObjectSchema(); // schema 0 is the only layout
    // Values are read into locals and the members assigned after the last read, because a read may
    // throw and a half-read record must not mix with the old state.
    BYTE flag = 0;
    double step = 0.0;
    BYTE shape = 0;
    ar >> flag >> step >> shape;
    if (!std::isfinite(step))
        AfxThrowArchiveException(CArchiveException::genericException);
    std::unique_ptr<CMasListArray> items(
        static_cast<CMasListArray*>(ar.ReadOwnedObject(RUNTIME_CLASS(CMasListArray))));
    // A null list in the archive becomes an empty one, which keeps m_pItems usable without a test.
    if (!items)
        items = std::make_unique<CMasListArray>();
    m_bDimensionState = flag;
    m_dStepLength = step;
    m_nShape = shape == 0 ? MASS_DEFAULT_SHAPE : shape;
    m_pItems = std::move(items);
}

void CMassenverteilung::GetSettings(BYTE& dimensionState, double& step, BYTE& shape) const
{
    dimensionState = m_bDimensionState;
    step = m_dStepLength;
    shape = m_nShape;
}

void CMassenverteilung::SetSettings(BYTE dimensionState, double step, BYTE shape)
{
    m_bDimensionState = dimensionState;
    m_dStepLength = step;
    m_nShape = shape;
}

void CMassenverteilung::GetDeriveSettings(BYTE& envelope, int& sideSelection, int& sectionCount,
                                          BYTE& axisPolygon, BYTE& directAssignment) const
{
    envelope = m_bEnvelope;
    sideSelection = m_nSideSelection;
    sectionCount = m_nSectionCount;
    axisPolygon = m_bAxisPolygon;
    directAssignment = m_bDirectAssignment;
}

void CMassenverteilung::SetDeriveSettings(BYTE envelope, int sideSelection, int sectionCount, BYTE axisPolygon,
                                          BYTE directAssignment)
{
    m_bEnvelope = envelope;
    m_nSideSelection = sideSelection;
    m_nSectionCount = sectionCount;
    m_bAxisPolygon = axisPolygon;
    m_bDirectAssignment = directAssignment;
}

void CMassenverteilung::SetPolygon(const CVertexArray& points)
{
    // The copy is complete before the old outline is released, so the points may come from this
    // object's own polygon, and a copy that throws leaves the outline unchanged.
    auto copy = std::make_unique<CVertexArray>(points);
    m_pPolygon = std::move(copy);
}

int CMassenverteilung::GetPolygonPointCount() const { return m_pPolygon ? int(m_pPolygon->GetSize()) : 0; }

void CMassenverteilung::InsertItem(int index, const CMasListItem& item) { m_pItems->InsertAt(index, item); }

bool CMassenverteilung::IsEmpty() const
{
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (item.m_pCurve && item.m_pCurve->GetSize() > 0)
            return false;
    }
    return true;
}

void CMassenverteilung::RecomputeItems()
{
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i)
        m_pItems->ElementAt(i).Recompute();
}

void CMassenverteilung::TruncateItemLists(int n)
{
    if (n < 0)
        n = 0;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        CMasListItem& item = m_pItems->ElementAt(i);
        // With n = 3 a list of 5 groups keeps entries 0 to 2 and entry 2 becomes 0; a list of
        // exactly 3 stays untouched, its last entry included.
        if (!item.m_bHasGroups || !item.m_pGroups || item.m_pGroups->GetSize() <= n)
            continue;
        item.m_pGroups->SetSize(n);
        if (n > 0)
            item.m_pGroups->SetAt(n - 1, 0);
    }
}

int CMassenverteilung::PollCancel() { return MassProgress(PROGRESS_QUERY_CANCEL); }
