/*
 * Builds the geometry of directory entries on demand and finishes it with each entry's own
 * attributes. A request for a copy, a point or a direction passes through EnsureBuilt, which runs
 * the record's BuildGeometry; that may ask the directory for further entries and so recurse. The
 * entry's m_Building flag and the directory's shared m_BuildDepth end cycles and overlong chains.
 * Matrix, colour, name and visibility are applied before m_Built is set, so copies already carry
 * them. TakeGeometry gives the original away, so it has to follow the last copy.
 */
#include "exchange/iges/CIgesDirectory.h"

#include <cstring>

#include "exchange/iges/IgesColor.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CTransMatrix.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
} // namespace

// ---------------------------------------------------------------------------
// CIgesItem
// ---------------------------------------------------------------------------

CIgesItem::~CIgesItem()
{
    delete m_pGeometry;
}

void CIgesItem::BuildGeometry(CIgesDirectory*) {}

void CIgesItem::TransformGeometry(const CTransMatrix& m)
{
    if (m_pGeometry)
        m_pGeometry->Transform(m);
}

// ---------------------------------------------------------------------------
// CIgesDirEntry
// ---------------------------------------------------------------------------

int CIgesDirEntry::IsKnownType() const
{
    const IgesEntityTypeRow* row = FindIgesEntityType(m_Type);
    return row && row->reader ? 1 : 0;
}

int CIgesDirEntry::IsTopLevel() const
{
    const IgesEntityTypeRow* row = FindIgesEntityType(m_Type);
    // A type without a table row is judged as an independent entity.
    const IgesTopLevelRule rule = row ? row->topLevel : IgesTopLevelRule::Independent;
    return IgesIsTopLevel(rule, m_SubordinateSwitch, m_EntityUse) ? 1 : 0;
}

int CIgesDirEntry::GetProgressWeight() const
{
    const IgesEntityTypeRow* row = FindIgesEntityType(m_Type);
    return row && row->reader ? row->weight : 0;
}

int CIgesDirEntry::IsHierarchyGlobal() const
{
    return m_Hierarchy == 0 && m_Type != IGES_ASSOCIATIVITY_INSTANCE ? 1 : 0;
}

void CIgesDirEntry::EnsureBuilt(CIgesDirectory* directory)
{
    if (m_Built || !m_pItem || !directory)
        return;
    // A reference back into a build in progress, or a chain of references
    // deeper than the limit, counts as absent.
    if (m_Building || directory->m_BuildDepth >= CIgesDirectory::MaxBuildDepth)
        return;
    m_Building = 1;
    ++directory->m_BuildDepth;
    try {
        m_pItem->BuildGeometry(directory);
    } catch (const CException&) {
        // A builder that ran into damaged data keeps what it made.
    }
    --directory->m_BuildDepth;
    // The builder of a 408 already applies the entry's matrix, ahead of its scale and translation;
    // applying it here too would transform the copy twice.
    if (m_Type != IGES_SINGULAR_SUBFIGURE_INSTANCE)
        ApplyMatrix(directory);
    ApplyColor(directory);
    ApplyName();
    ApplyVisibility();
    m_Building = 0;
    m_Built = 1;
    g_Progress.Command(PROGRESS_ADVANCE, GetProgressWeight());
}

CGeo* CIgesDirEntry::GetGeometryCopy(CIgesDirectory* directory)
{
    if (!m_pItem)
        return nullptr;
    EnsureBuilt(directory);
    // While the entry is still being built m_Built is 0, so a circular reference gets null and not
    // a half-made object.
    if (!m_Built || !m_pItem->m_pGeometry)
        return nullptr;
    return CopyGeo(*m_pItem->m_pGeometry);
}

std::unique_ptr<CGeo> CIgesDirEntry::TakeGeometry()
{
    if (!m_Built || !m_pItem)
        return nullptr;
    std::unique_ptr<CGeo> geometry(m_pItem->m_pGeometry);
    // Clearing the pointer keeps the record's destructor from deleting what the caller now owns.
    // m_Built stays 1, so nothing is rebuilt and later copies are null.
    m_pItem->m_pGeometry = nullptr;
    return geometry;
}

void CIgesDirEntry::ApplyMatrix(CIgesDirectory* directory)
{
    if (m_MatrixPointer == 0 || !directory || !m_pItem || !m_pItem->m_pGeometry)
        return;
    // Each entity takes two D records, so first records 1, 3, 5 give indices 0, 1, 2, and pointer
    // 7 gives 3. Since -1 / 2 is 0, a negative pointer could reach entry 0, hence the sign test
    // below.
    const CIgesDirEntry* matrix = directory->GetEntry(m_MatrixPointer / 2);
    if (m_MatrixPointer < 0 || !matrix || matrix->m_Type != IGES_TRANSFORMATION_MATRIX)
        return;
    const auto* record = dynamic_cast<const CIgesT124*>(matrix->m_pItem);
    if (record)
        m_pItem->TransformGeometry(record->GetMatrix());
}

COLORREF CIgesDirEntry::GetColor(const CIgesDirectory* directory) const
{
    if (m_Color >= 1 && m_Color <= 8)
        return IgesColorToRgb(m_Color);
    if (m_Color < 0 && directory) {
        // Widened before negating, because the lowest int has no positive counterpart. A colour
        // field of -5 gives index 2.
        const long long index = -static_cast<long long>(m_Color) / 2;
        const CIgesDirEntry* definition = index <= 0x7FFFFFFF ? directory->GetEntry(int(index)) : nullptr;
        if (definition && definition->m_Type == IGES_COLOR_DEFINITION) {
            if (const auto* record = dynamic_cast<const CIgesT314*>(definition->m_pItem))
                return record->m_Color;
        }
    }
    return kWhite;
}

void CIgesDirEntry::ApplyColor(const CIgesDirectory* directory)
{
    // Colour number 0 leaves the colours the builder gave, such as those of copied group members.
    if (m_Color != 0 && m_pItem && m_pItem->m_pGeometry)
        m_pItem->m_pGeometry->SetColor(GetColor(directory));
}

void CIgesDirEntry::ApplyName()
{
    if (!m_pItem || !m_pItem->m_pGeometry)
        return;
    CGeo* geo = m_pItem->m_pGeometry;
    // A name set by the builder wins over the label.
    if (!geo->GetName().IsEmpty())
        return;
    CString name;
    const size_t length = strnlen(m_Label, sizeof m_Label);
    if (length >= 1 && length <= 39)
        name = CString(Cp1252ToUtf8(std::string(m_Label, length)));
    else
        name.Format("T%d", m_Type);
    // Label "ARC" with subscript 2 gives "ARC[2]"; an unlabelled type 110 gives "T110[2]".
    name.AppendFormat("[%d]", m_Subscript);
    geo->SetName(name);
}

void CIgesDirEntry::ApplyVisibility()
{
    if (!m_pItem || !m_pItem->m_pGeometry)
        return;
    // Bit 0 means not blanked, 0x1000 that visibility passes to members: a shown line of hierarchy
    // 0 gets 0x1001, a blanked one 0x1000.
    const int flags = (m_BlankStatus == 0 ? 1 : 0) | (IsHierarchyGlobal() ? 0x1000 : 0);
    m_pItem->m_pGeometry->SetVisible(flags);
}

// ---------------------------------------------------------------------------
// CIgesDirectory
// ---------------------------------------------------------------------------

CIgesDirectory::~CIgesDirectory()
{
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        // Entries are plain values that don't free their record, so it's done here; the record in
        // turn deletes geometry that was not taken.
        delete ElementAt(i).m_pItem;
        ElementAt(i).m_pItem = nullptr;
    }
}

CIgesDirEntry* CIgesDirectory::GetEntry(int index)
{
    return index >= 0 && index < GetSize() ? &ElementAt(index) : nullptr;
}

const CIgesDirEntry* CIgesDirectory::GetEntry(int index) const
{
    return index >= 0 && index < GetSize() ? &ElementAt(index) : nullptr;
}

CVertex CIgesDirectory::GetPointAt(int index)
{
    CIgesDirEntry* entry = GetEntry(index);
    CGeo* copy = entry ? entry->GetGeometryCopy(this) : nullptr;
    if (!copy)
        return ORIGIN;
    const CVertex p = copy->GetStartPoint();
    delete copy;
    return p;
}

CVektor CIgesDirectory::GetUnitDirectionAt(int index)
{
    CIgesDirEntry* entry = GetEntry(index);
    CGeo* copy = entry ? entry->GetGeometryCopy(this) : nullptr;
    if (!copy)
        return CVektor(0.0, 0.0, 0.0);
    const CVektor d = Normalize(copy->GetStartDirection());
    delete copy;
    return d;
}
