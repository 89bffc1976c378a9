// Legacy surface records of old documents.
//
// CSurface1 (schema 1, versionable) is the Bezier surface record of old
// documents: int patch count, int m_nV, int m_nU (v before u), the patches
// as CPatch objects, int m and m boundary polylines as CVertexArray objects
// (read and dropped), then the name. Loading checks that the patch count is
// m_nU x m_nV and that no count exceeds what the archive still holds; every
// object read and deleted is released from the archive's object map.
//
// CSurfaceList (schema 0, versionable) is the list of such records: int
// count, then per record its class tag and the record, entered in the
// object map before its data. Loading turns each record into a new
// CBezSurf; storing writes each surface back as a record with m = 0.
#pragma once

#include "CPatch.h"
#include "platform/CObList.h"
#include "platform/HandOver.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class CBezSurf;

class CSurface1 : public CObject {
    DECLARE_SERIAL(CSurface1)

public:
    CSurface1();
    // The record of a surface: counts, copies of its patches, its name.
    explicit CSurface1(const CBezSurf& surface);
    ~CSurface1() override;

    // Leaves the record unchanged when loading fails.
    void Serialize(CArchive& ar) override;

    int m_PatchCount = 0;
    int m_nU = 0;
    int m_nV = 0;
    std::unique_ptr<CPatch[]> m_pPatches; // may be null
    CString m_Name;
};

class CSurfaceList : public CTypedPtrList<CPtrList, CBezSurf*> {
    DECLARE_SERIAL(CSurfaceList)

public:
    CSurfaceList() : CTypedPtrList(10) {}
    CSurfaceList(const CSurfaceList&) = delete;
    CSurfaceList& operator=(const CSurfaceList&) = delete;
    // Deletes every member.
    ~CSurfaceList() override;

    using CTypedPtrList<CPtrList, CBezSurf*>::AddTail;
    // Appends the surface and takes it over; when the list cannot grow the
    // surface is deleted and the exception passes on.
    POSITION AddTail(std::unique_ptr<CBezSurf> surface)
    {
        return HandOver(std::move(surface), [this](CBezSurf* s) { return AddTail(s); });
    }

    // Loading appends the surfaces read, or nothing when the list is bad.
    void Serialize(CArchive& ar) override;

private:
    // The records of the last store: the archive's object map refers to
    // them, so they live as long as the list.
    std::vector<std::unique_ptr<CSurface1>> m_StoredRecords;
};
