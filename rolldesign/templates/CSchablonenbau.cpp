/*
 * Keeps the template lists of a construction set together with its sheet settings, archives them
 * and looks templates up by set. The first list is indexed by the set number. The second is one
 * flat row in which SetIndex tells the set of each template, so lookups there scan for that value.
 * FindTemplate and the counts per set answer null or 0 until Built is set.
 */
#include "CSchablonenbau.h"

#include "geometry/display/CBem.h"
#include "platform/CArchive.h"

#include <algorithm>

IMPLEMENT_SERIAL(CSchablonenbau, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// The alphabet of template names: 24 letters, no I and no O.
constexpr char NAME_ALPHABET[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
// Must match the number of letters above without the closing zero character, as it limits the
// index into them.
constexpr int NAME_ALPHABET_SIZE = 24;

} // namespace

CSchablonenbau::CSchablonenbau() = default;

CSchablonenbau::~CSchablonenbau() = default;

void CSchablonenbau::Serialize(CArchive& ar)
{
    ar.GetObjectSchema();
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT);
    if (ar.IsStoring()) {
        DrawingSetting.Serialize(ar);
        TitleBlock.Serialize(ar);
        InterfaceSettings.Serialize(ar);
        ar << Built;
        if (Built) {
            ar << static_cast<const CObject*>(MidSections.get()) << static_cast<const CObject*>(Sections.get());
        }
        return;
    }

    CDrawingSetting drawing = DrawingSetting;
    CTitleBlock titleBlock = TitleBlock;
    CInterfaceSettings iface = InterfaceSettings;
    drawing.Serialize(ar);
    titleBlock.Serialize(ar);
    iface.Serialize(ar);
    BYTE built = 0;
    ar >> built;
    std::unique_ptr<COwnedObArray> midSections;
    std::unique_ptr<COwnedObArray> sections;
    if (built) {
        midSections = ReadOwnedObArray(ar, RUNTIME_CLASS(CSchablone));
        sections = ReadOwnedObArray(ar, RUNTIME_CLASS(CSchablone));
        // A built set has both lists.
        if (!midSections || !sections)
            AfxThrowArchiveException(CArchiveException::genericException);
    }

    // Reading is complete, so the old set can go. Clear must come before the assignments below,
    // because it empties both lists and sets Built to 0.
    Clear();
    DrawingSetting = drawing;
    TitleBlock = titleBlock;
    InterfaceSettings = iface;
    MidSections = std::move(midSections);
    Sections = std::move(sections);
    Built = built ? 1 : 0;
}

void CSchablonenbau::Clear()
{
    // The placements point at the templates.
    SheetEntries.clear();
    MidSections.reset();
    Sections.reset();
    Built = 0;
}

int CSchablonenbau::GetTemplateCount() const { return Built && MidSections ? int(MidSections->GetSize()) : 0; }

CSchablone* CSchablonenbau::FindTemplate(int set, int k) const
{
    if (!Built || !MidSections || !Sections || set < 0 || set >= GetMidSectionCount())
        return nullptr;
    if (k <= 0)
        return GetMidSection(set);
    const int first = FirstIndexOf(set);
    if (first < 0)
        return nullptr;
    // With the set's first template at index 5 in a list of 8, k = 1 gives index 5 and k = 4 is
    // held at 7. The limit is the end of the whole list, not of the set, so a caller who wants
    // this set alone keeps k within CountTemplatesOf(set). Counting on from the first index also
    // needs the templates of a set to stand side by side.
    const int index = std::min(first + k - 1, GetSectionCount() - 1);
    return GetSection(index);
}

int CSchablonenbau::CountTemplatesOf(int set) const
{
    if (!Built || !Sections)
        return 0;
    int n = 0;
    for (int i = 0; i < GetSectionCount(); ++i)
        n += GetSection(i)->SetIndex == set ? 1 : 0;
    return n;
}

// Compares with the exact kind 1, so the flagged position kinds 17 and 20 are not counted, unlike
// in IsPositionKind.
int CSchablonenbau::CountKind1Of(int set) const
{
    if (!Built || !Sections)
        return 0;
    int n = 0;
    for (int i = 0; i < GetSectionCount(); ++i)
        n += GetSection(i)->SetIndex == set && GetSection(i)->Kind == TEMPLATE_AT_POSITION ? 1 : 0;
    return n;
}

int CSchablonenbau::CountKind2Of(int set) const
{
    if (!Built || !Sections)
        return 0;
    int n = 0;
    for (int i = 0; i < GetSectionCount(); ++i)
        n += GetSection(i)->SetIndex == set && GetSection(i)->Kind == TEMPLATE_AT_END_STATION ? 1 : 0;
    return n;
}

int CSchablonenbau::FirstIndexOf(int set) const
{
    if (!Sections)
        return -1;
    for (int i = 0; i < GetSectionCount(); ++i) {
        if (GetSection(i)->SetIndex == set)
            return i;
    }
    return -1;
}

int CSchablonenbau::GetSheetCount() const
{
    int n = 0;
    // Takes the largest sheet number and not the number of entries, since several entries can
    // share a sheet.
    for (const auto& entry : SheetEntries)
        n = std::max(n, entry->Sheet);
    return n;
}

CBox2D CSchablonenbau::GetPaperBox() const
{
    return CBox2D(0.0, DrawingSetting.PaperWidth, 0.0, DrawingSetting.PaperHeight);
}

void CSchablonenbau::ApplyTextHeights()
{
    if (!Built)
        return;
    const auto apply = [this](const COwnedObArray* list) {
        if (!list)
            return;
        for (INT_PTR i = 0; i < list->GetSize(); ++i) {
            const auto* t = static_cast<const CSchablone*>(list->GetAt(i));
            for (int a = 0; a < t->GetAnnotationCount(); ++a) {
                CBem* bem = t->GetAnnotation(a);
                // The height is copied into the annotation, so a later change of DrawingSetting
                // does not show there until this method runs again.
                bem->m_dTextHeight = bem->m_nKind == BEM_TEXT ? DrawingSetting.TextHeight[TEXT_HEIGHT_PLAIN]
                                                              : DrawingSetting.TextHeight[TEXT_HEIGHT_DIMENSION];
            }
        }
    };
    apply(MidSections.get());
    apply(Sections.get());
}

void CSchablonenbau::LoadDefaults(CProfile& profile)
{
    DrawingSetting.LoadDefaults(profile);
    TitleBlock.LoadDefaults(profile);
    InterfaceSettings.LoadDefaults(profile);
}

void CSchablonenbau::LoadDefaults()
{
    DrawingSetting.LoadDefaults();
    TitleBlock.LoadDefaults();
    InterfaceSettings.LoadDefaults();
}

CString TemplateLetters(int value)
{
    // Bijective base 24: each step takes a letter and moves to the next
    // longer block of names.
    std::string letters;
    // A negative counter is treated as 0 and gives "A".
    int v = std::max(value, 0);
    for (;;) {
        letters.insert(letters.begin(), NAME_ALPHABET[v % NAME_ALPHABET_SIZE]);
        // The letters come out last one first, hence the insertion at the front. For 50, 50 % 24 =
        // 2 gives "C", then 50 / 24 - 1 = 1 gives "B", then 1 / 24 - 1 = -1 ends the loop with
        // "BC". Without the subtraction v would stay at 0 and the loop would not end.
        v = v / NAME_ALPHABET_SIZE - 1;
        if (v < 0)
            break;
    }
    return CString(letters.c_str());
}
