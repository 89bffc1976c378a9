/*
 * Holds the outline parts of a template with their style words and annotations, and moves them to
 * and from an archive. Builders append through AddPart, which keeps parts and styles at the same
 * index; loading refuses a record in which the two lists differ in length. The virtual methods for
 * marks, dimensions, number and station do nothing or give zero here, so callers can ask a plain
 * template the same questions as a specialised one.
 */
#include "CSchablone.h"
#include "CAnnotationPlacer.h"

#include "geometry/core/CGeo.h"
#include "geometry/display/CBem.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

IMPLEMENT_SERIAL(CSchablone, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// The first int32 of the record; read and ignored.
constexpr int TEMPLATE_RECORD_MARK = 1;

} // namespace

bool IsMidSectionKind(int kind)
{
    return kind == TEMPLATE_MID_SECTION || kind == TEMPLATE_MID_SECTION_A || kind == TEMPLATE_MID_SECTION_B;
}

bool IsPositionKind(int kind)
{
    return kind == TEMPLATE_AT_POSITION || kind == TEMPLATE_AT_POSITION_A || kind == TEMPLATE_AT_POSITION_B;
}

bool IsEndStationKind(int kind)
{
    return kind == TEMPLATE_AT_END_STATION || kind == TEMPLATE_AT_END_STATION_A ||
           kind == TEMPLATE_AT_END_STATION_B;
}

bool IsMidWayKind(int kind)
{
    return kind == TEMPLATE_MID_WAY || kind == TEMPLATE_MID_WAY_A || kind == TEMPLATE_MID_WAY_B;
}

// The three groups share no kind: 18 passes the end-station test alone, while the mid-section
// kinds 0, 13 and 14 fail all three.
bool IsCrossSectionKind(int kind) { return IsPositionKind(kind) || IsEndStationKind(kind) || IsMidWayKind(kind); }

CSchablone::CSchablone() = default;

CSchablone::~CSchablone() = default;

void CSchablone::Serialize(CArchive& ar)
{
    ar.GetObjectSchema();
    SerializeTemplate(ar);
}

// Kept apart from Serialize so that a subclass can write this record under its own schema number
// and add its fields behind it.
void CSchablone::SerializeTemplate(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int count = Parts ? int(Parts->GetSize()) : 0;
        ar << TEMPLATE_RECORD_MARK << count;
        // An empty template ends here, so its kind, name and numbers are not stored. On loading a
        // count of 0, those members keep the values they had.
        if (count == 0)
            return;
        ar << Kind << Name << PassNumber << StandNumber << SetIndex << Number;
        ar << static_cast<const CObject*>(Parts.get()) << static_cast<const CObject*>(PartStyles.get())
           << static_cast<const CObject*>(Annotations.get());
        return;
    }

    int mark = 0, count = 0;
    ar >> mark >> count;
    if (count != 0) {
        BYTE kind = 0;
        CString name;
        int pass = 0, stand = 0, set = 0, number = 0;
        ar >> kind >> name >> pass >> stand >> set >> number;
        std::unique_ptr<COwnedObArray> parts = ReadOwnedObArray(ar, RUNTIME_CLASS(CGeo));
        std::unique_ptr<CWordArray> styles(
            static_cast<CWordArray*>(ar.ReadOwnedObject(RUNTIME_CLASS(CWordArray))));
        // Annotations may come back null, which GetAnnotationCount reports as 0, so the check
        // below leaves them out.
        std::unique_ptr<COwnedObArray> annotations = ReadOwnedObArray(ar, RUNTIME_CLASS(CBem));
        // Every part is drawn with its style word: the two lists go together.
        if (!parts || parts->GetSize() == 0 || !styles || styles->GetSize() != parts->GetSize())
            AfxThrowArchiveException(CArchiveException::genericException);
        Kind = kind;
        Name = name;
        PassNumber = pass;
        StandNumber = stand;
        SetIndex = set;
        Number = number;
        Parts = std::move(parts);
        PartStyles = std::move(styles);
        Annotations = std::move(annotations);
    }
    Origin = CVertex();
}

void CSchablone::BuildFromPositions(int, const double*, const CString*) {}

void CSchablone::BuildDimensions() {}

int CSchablone::GetNumber() const { return 0; }

void CSchablone::SetNumber(int) {}

double CSchablone::GetStation() const { return 0.0; }

CBox2D CSchablone::GetBoundingBox(int withAnnotations, double scale) const
{
    if (GetPartCount() == 0)
        AfxThrowInvalidArgException();
    CBox2D box;
    for (int i = 0; i < GetPartCount(); ++i)
        box.Union(CBox2D(GetPart(i)->GetBoundingBox()));
    // Annotations count for the value 1 alone; any other value gives the box of the outline.
    if (withAnnotations == 1) {
        // As drawn: a text that the drawing moves clear of the others
        // widens the box where it lands.
        for (const SPlacedAnnotation& p : PlaceAnnotations(scale, nullptr, nullptr)) {
            // The stored place is joined even when the text has moved, so the box then covers both
            // places.
            box.Union(GetAnnotation(p.index)->GetExtent(scale));
            if (p.moved)
                box.Union(p.moved->GetExtent(scale));
        }
    }
    return box;
}

void CSchablone::AddPart(std::unique_ptr<CGeo> part, WORD style)
{
    if (!Parts)
        Parts = std::make_unique<COwnedObArray>();
    if (!PartStyles)
        PartStyles = std::make_unique<CWordArray>();
    Parts->Add(std::move(part));
    PartStyles->Add(style);
}

void CSchablone::AddAnnotation(std::unique_ptr<CBem> annotation)
{
    if (!Annotations)
        Annotations = std::make_unique<COwnedObArray>();
    Annotations->Add(std::move(annotation));
}

int CSchablone::GetPartCount() const { return Parts ? int(Parts->GetSize()) : 0; }

// The index is not tested here: the caller keeps it from 0 to GetPartCount() - 1, which also rules
// out a missing part array.
CGeo* CSchablone::GetPart(int i) const { return static_cast<CGeo*>(Parts->GetAt(i)); }

WORD CSchablone::GetPartStyle(int i) const
{
    // A part without a style word reads as 0, with no style bit set.
    return PartStyles && i < PartStyles->GetSize() ? PartStyles->GetAt(i) : WORD(0);
}

int CSchablone::GetAnnotationCount() const { return Annotations ? int(Annotations->GetSize()) : 0; }

CBem* CSchablone::GetAnnotation(int i) const { return static_cast<CBem*>(Annotations->GetAt(i)); }
