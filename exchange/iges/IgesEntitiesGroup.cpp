// Parameter readers and builders of the grouping, instance and annotation
// entities.
#include <cmath>
#include <memory>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/algorithms/ObjectTransforms.h"

static const IgesEntityTypeRegistration s_GeneralNote({IGES_GENERAL_NOTE, "general note", 1, &CIGSFile::ReadT212});
static const IgesEntityTypeRegistration s_SubfigureDefinition({IGES_SUBFIGURE_DEFINITION, "subfigure definition", 1,
                                                               &CIGSFile::ReadT308,
                                                               IgesTopLevelRule::IndependentOrDefinition});
static const IgesEntityTypeRegistration s_ColourDefinition({IGES_COLOR_DEFINITION, "colour definition", 1,
                                                            &CIGSFile::ReadT314});
static const IgesEntityTypeRegistration s_Associativity({IGES_ASSOCIATIVITY_INSTANCE, "associativity instance", 1,
                                                         &CIGSFile::ReadT402});
static const IgesEntityTypeRegistration s_Property({IGES_PROPERTY, "property", 1, &CIGSFile::ReadT406});
static const IgesEntityTypeRegistration s_SubfigureInstance({IGES_SINGULAR_SUBFIGURE_INSTANCE,
                                                             "singular subfigure instance", 1, &CIGSFile::ReadT408});

namespace {
// Associativity forms: unordered groups (with and without back pointers),
// views visible, and the form with a leading value before its list.
enum IgesAssociativityForm : int {
    IGES_ASSOC_GROUP = 1,
    IGES_ASSOC_VIEWS_VISIBLE = 3,
    IGES_ASSOC_GROUP_UNORDERED = 7,
    IGES_ASSOC_LEADING_VALUE = 16,
};

// Property forms above this carry no value list.
constexpr int kPropertyLastListForm = 5000;

// A percentage of full intensity as 0 to 255, truncated towards zero.
int ColourComponent(double percent)
{
    const double v = percent * 255.0 / 100.0;
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return int(v);
}

// Copies of the entities' geometry in order, those without geometry left
// out, and those that the import leaves out at the top level (a surface
// without a sound outer loop) left out here too, so that a group's member
// reads the same whether the file holds it in the group or on its own;
// null when none is left.
std::unique_ptr<CGeoArray> MemberCopies(CIgesDirectory* directory, const std::vector<int>& members)
{
    auto copies = std::make_unique<CGeoArray>();
    for (int index : members) {
        std::unique_ptr<CGeo> copy(IgesCopyOfEntry(directory, index));
        if (copy && !IgesIsDroppedFromResult(*copy))
            copies->Add(std::move(copy));
    }
    if (copies->GetSize() == 0)
        return nullptr;
    return copies;
}
} // namespace

// ---------------------------------------------------------------------------
// 212 general note
// ---------------------------------------------------------------------------

int CIGSFile::ReadT212(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int strings = 0;
    if (!ReadInteger(strings) || strings < 0)
        return 0;
    // Only the first string is read: NC, WT, HT, FC, SL, A, M, VH, XS, YS,
    // ZS and the text.
    if (strings > 0) {
        int nc = 0, fc = 0, m = 0, vh = 0;
        double wt = 0.0, ht = 0.0, sl = 0.0, a = 0.0, xyz[3];
        CString text;
        if (!ReadInteger(nc) || !ReadReal(wt) || !ReadReal(ht) || !ReadInteger(fc) || !ReadReal(sl) ||
            !ReadReal(a) || !ReadInteger(m) || !ReadInteger(vh) || !ReadReals(xyz, 3) || !ReadString(text))
            return 0;
    }
    entry.m_pItem = new CIgesT212;
    return 1;
}

// ---------------------------------------------------------------------------
// 308 subfigure definition
// ---------------------------------------------------------------------------

int CIGSFile::ReadT308(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int depth = 0;
    int count = 0;
    auto item = std::make_unique<CIgesT308>();
    if (!ReadInteger(depth) || !ReadString(item->m_Name) || !ReadPointerList(count, item->m_Members))
        return 0;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT308::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    if (std::unique_ptr<CGeoArray> copies = MemberCopies(directory, m_Members))
        m_pGeometry = new CGroupArray(std::move(copies), m_Name);
}

// ---------------------------------------------------------------------------
// 314 colour definition
// ---------------------------------------------------------------------------

int CIGSFile::ReadT314(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    double c[3];
    for (double& x : c)
        if (!ReadReal(x))
            return 0;
    auto* item = new CIgesT314;
    item->m_Color = RGB(ColourComponent(c[0]), ColourComponent(c[1]), ColourComponent(c[2]));
    entry.m_pItem = item;
    return 1;
}

// ---------------------------------------------------------------------------
// 402 associativity instance
// ---------------------------------------------------------------------------

int CIGSFile::ReadT402(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT402>();
    int count = 0;
    switch (entry.m_Form) {
    case IGES_ASSOC_GROUP:
    case IGES_ASSOC_GROUP_UNORDERED:
        if (!ReadPointerList(count, item->m_Members))
            return 0;
        break;
    case IGES_ASSOC_VIEWS_VISIBLE: {
        int views = 0;
        if (!ReadInteger(views) || !ReadInteger(count) || views < 0 || count < 0)
            return 0;
        // Each view pointer takes a digit and a delimiter at least.
        if (!IsCountPlausible(views, 2))
            return 0;
        for (int i = 0; i < views; ++i) {
            int view = 0;
            if (!ReadInteger(view))
                return 0;
        }
        if (!ReadPointerArray(count, item->m_Members))
            return 0;
        break;
    }
    case IGES_ASSOC_LEADING_VALUE: {
        int value = 0;
        if (!ReadInteger(value) || value < 0 || !ReadPointerList(count, item->m_Members))
            return 0;
        break;
    }
    default:
        // Other forms: nothing beyond the type number.
        break;
    }
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT402::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    if (std::unique_ptr<CGeoArray> copies = MemberCopies(directory, m_Members))
        m_pGeometry = new CGroupArray(std::move(copies));
}

// ---------------------------------------------------------------------------
// 406 property
// ---------------------------------------------------------------------------

int CIGSFile::ReadT406(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    if (entry.m_Form <= kPropertyLastListForm) {
        int count = 0;
        if (!ReadInteger(count) || count < 1 || !IsCountPlausible(count, 2))
            return 0;
        for (int i = 0; i < count; ++i) {
            int value = 0;
            if (!ReadInteger(value))
                return 0;
        }
    }
    entry.m_pItem = new CIgesT406;
    return 1;
}

// ---------------------------------------------------------------------------
// 408 singular subfigure instance
// ---------------------------------------------------------------------------

int CIGSFile::ReadT408(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int pointer = 0;
    double values[4];
    if (!ReadInteger(pointer) || pointer <= 0 || !ReadReals(values, 4))
        return 0;
    auto item = std::make_unique<CIgesT408>();
    // A pointer beyond the directory names no definition: no geometry.
    item->m_Definition = PointerToIndex(pointer);
    item->m_Translation = CVertex(values[0], values[1], values[2]);
    item->m_Scale = values[3] == 0.0 ? 1.0 : values[3];
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT408::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    m_pGeometry = IgesCopyOfEntry(directory, m_Definition);
    if (!m_pGeometry)
        return;
    // The entry's own matrix first (the build skips it for instances), then
    // the scaling about the origin, then the translation.
    if (m_pEntry)
        m_pEntry->ApplyMatrix(directory);
    if (std::fabs(1.0 - m_Scale) >= TRANSFORM_NOOP_TOL)
        ScaleGeo(m_pGeometry, ORIGIN, m_Scale);
    TranslateGeo(m_pGeometry, CVektor(m_Translation.x, m_Translation.y, m_Translation.z));
}
