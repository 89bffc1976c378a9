// Entry point: the archive's round trip.
//
// The input is loaded as archive_fuzz loads it. What loads must store; the
// stored archive must load, and storing that gives the same bytes. A class
// that is only read (it names no current class) refuses to store with the
// archive exception of cause readOnly, which passes. Any other outcome, a
// crash, a sanitizer report or a leak is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CMap.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

namespace {

bool IsNonOwningContainer(const CRuntimeClass* cls)
{
    return cls == RUNTIME_CLASS(CObArray) || cls == RUNTIME_CLASS(CObList) || cls == RUNTIME_CLASS(CMapStringToOb);
}

const CRuntimeClass* RootClass(const BYTE* data, size_t size)
{
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        UINT schema = 0;
        DWORD tag = 0;
        return ar.ReadClass(nullptr, &schema, &tag);
    } catch (const CArchiveException&) {
        return nullptr;
    }
}

std::unique_ptr<CObject> Load(const BYTE* data, size_t size)
{
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    return std::unique_ptr<CObject>(ar.ReadObject(nullptr));
}

// The stored bytes; false when a read-only class refused to store.
bool Store(const CObject* root, std::vector<BYTE>& bytes)
{
    try {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar << root;
        ar.Close();
        bytes = file.Detach();
        return true;
    } catch (const CArchiveException& e) {
        if (e.m_cause == CArchiveException::readOnly)
            return false;
        throw;
    }
}

[[noreturn]] void Fault(const char* what)
{
    std::fprintf(stderr, "archive round trip: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    if (IsNonOwningContainer(RootClass(data, size)))
        return 0;
    std::unique_ptr<CObject> first;
    try {
        first = Load(data, size);
    } catch (const CArchiveException&) {
        return 0;
    }
    if (!first)
        return 0;
    std::vector<BYTE> stored;
    if (!Store(first.get(), stored))
        return 0;
    std::unique_ptr<CObject> second;
    try {
        second = Load(stored.data(), stored.size());
    } catch (const CArchiveException& e) {
        std::fprintf(stderr, "cause %d\n", e.m_cause);
        Fault("what was stored does not load");
    }
    if (!second || second->GetRuntimeClass() != first->GetRuntimeClass())
        Fault("what was stored loads as another object");
    std::vector<BYTE> again;
    if (!Store(second.get(), again) || again != stored)
        Fault("storing what was stored and loaded gives other bytes");
    return 0;
}
