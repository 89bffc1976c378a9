/*
 * Converts between Bezier surfaces and the record format of old documents. Storing a list copies
 * each surface into a temporary CSurface1 and writes that; loading reads each record, builds a
 * CBezSurf from it and appends the surfaces once every record has been read. Both directions go
 * through the archive's object map, so the order of class tag, map entry and data must match, and
 * a mapped record must outlive its entry.
 */
#include "CSurface1.h"

#include "CBezSurf.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <utility>

IMPLEMENT_SERIAL(CSurface1, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSurfaceList, CPtrList, VERSIONABLE_SCHEMA | 0)

namespace {

// Smallest stored boundary object: a class reference and a count.
constexpr ULONGLONG MIN_BOUNDARY_OBJECT_BYTES = 2 + 2;
// Smallest stored list entry: a class reference, four ints and an empty
// name.
constexpr ULONGLONG MIN_RECORD_BYTES = 2 + 4 * 4 + 1;

[[noreturn]] void BadRecord()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

// Releases an object from a loading archive's map when it goes out of
// scope, whether its reading succeeded or not.
class ReleaseGuard {
public:
    ReleaseGuard(CArchive& ar, const CObject* object) : m_ar(ar), m_object(object) {}
    ~ReleaseGuard() { m_ar.ReleaseObject(m_object); }
    ReleaseGuard(const ReleaseGuard&) = delete;
    ReleaseGuard& operator=(const ReleaseGuard&) = delete;

private:
    CArchive& m_ar;
    const CObject* m_object;
};

} // namespace

// ------------------------------------------------------------- CSurface1

CSurface1::CSurface1() = default;

// Each index below m_PatchCount must have a patch, as the pointer from GetPatch is dereferenced;
// with a count of zero m_pPatches stays null.
CSurface1::CSurface1(const CBezSurf& surface)
    : m_PatchCount(surface.m_PatchCount), m_nU(surface.m_nU), m_nV(surface.m_nV), m_Name(surface.m_Name)
{
    if (m_PatchCount > 0) {
        m_pPatches = std::make_unique<CPatch[]>(size_t(m_PatchCount));
        for (int i = 0; i < m_PatchCount; ++i)
            m_pPatches[i] = *surface.GetPatch(i);
    }
}

CSurface1::~CSurface1() = default;

void CSurface1::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << INT(m_PatchCount) << INT(m_nV) << INT(m_nU);
        for (int i = 0; i < m_PatchCount; ++i)
            ar.WriteObject(&m_pPatches[i]);
        ar << INT(0); // no boundary polylines
        ar << m_Name;
        return;
    }
    (void)ar.GetObjectSchema();
    INT patches = 0;
    INT nv = 0;
    INT nu = 0;
    ar >> patches >> nv >> nu;
    // The product is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass as a
    // patch count of 0. With nu and nv not negative, a negative patch count fails here too.
    if (nu < 0 || nv < 0 || LONGLONG(patches) != LONGLONG(nu) * LONGLONG(nv))
        BadRecord();
    std::unique_ptr<CPatch[]> read = ReadPatchObjects(ar, patches);
    INT boundaries = 0;
    ar >> boundaries;
    if (boundaries < 0)
        BadRecord();
    ar.CheckCount(ULONGLONG(boundaries), MIN_BOUNDARY_OBJECT_BYTES);
    // The boundary polylines of old documents are not used any more.
    for (INT i = 0; i < boundaries; ++i) {
        std::unique_ptr<CObject> polyline(ar.ReadOwnedObject(RUNTIME_CLASS(CVertexArray)));
        ar.ReleaseObject(polyline.get());
    }
    CString name;
    ar >> name;

    // Members change only after the last read, so an exception while reading leaves the old values
    // in place.
    m_PatchCount = patches;
    m_nV = nv;
    m_nU = nu;
    m_pPatches = patches > 0 ? std::move(read) : nullptr;
    m_Name = name;
}

// ---------------------------------------------------------- CSurfaceList

CSurfaceList::~CSurfaceList()
{
    POSITION pos = GetHeadPosition();
    // GetNext moves pos on before the surface is deleted; RemoveAll then drops the dangling
    // pointers.
    while (pos)
        delete GetNext(pos);
    RemoveAll();
}

void CSurfaceList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_StoredRecords.clear();
        ar << INT(GetCount());
        POSITION pos = GetHeadPosition();
        while (pos) {
            const CBezSurf* surface = GetNext(pos);
            // A null entry is stored as an empty record, so the number of records still equals the
            // count written above.
            auto record = surface ? std::make_unique<CSurface1>(*surface) : std::make_unique<CSurface1>();
            ar.WriteClass(RUNTIME_CLASS(CSurface1));
            ar.MapObject(record.get());
            record->Serialize(ar);
            // Moving the pointer leaves the record at its mapped address; if it were freed here, a
            // later record could reuse that address and be taken for this one.
            m_StoredRecords.push_back(std::move(record));
        }
        return;
    }
    INT count = 0;
    ar >> count;
    if (count < 0)
        BadRecord();
    ar.CheckCount(ULONGLONG(count), MIN_RECORD_BYTES);
    std::vector<std::unique_ptr<CBezSurf>> surfaces;
    surfaces.reserve(size_t(count));
    for (INT i = 0; i < count; ++i) {
        ar.SerializeClass(RUNTIME_CLASS(CSurface1));
        auto record = std::make_unique<CSurface1>();
        ar.MapObject(record.get());
        // Declared after record and so destroyed before it: the map entry goes while the object
        // still exists, also when Serialize throws.
        const ReleaseGuard release(ar, record.get());
        record->Serialize(ar);
        surfaces.push_back(std::make_unique<CBezSurf>(*record));
    }
    for (auto& surface : surfaces)
        AddTail(std::move(surface));
}

// Defined here, with the list it reads, so that the containers need not
// know the surface classes.
CGeoList::CGeoList(const CSurfaceList& surfaces) : CTypedPtrList(10)
{
    POSITION pos = surfaces.GetHeadPosition();
    while (pos) {
        // Null entries are skipped, so the new list can be shorter than the source.
        if (const CBezSurf* surface = surfaces.GetNext(pos)) {
            auto copy = std::make_unique<CBezSurf>(*surface);
            AddTail(std::move(copy));
        }
    }
}
