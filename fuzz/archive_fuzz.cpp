// Entry point: the archive load of a geometry tree.
//
// The input is read the way a document reads its root: an archive over the
// file and one tagged object of whatever serial class the file names, with
// everything it holds. Loading must succeed or raise CArchiveException; any
// other exception, a crash, a sanitizer report or a leak is a fault. What
// was loaded must store again.
//
// The plain pointer containers of the platform (CObArray, CObList,
// CMapStringToOb) hold objects they do not own, as the framework's did, so
// they are no document root: a file whose root is one is passed over, since
// every object in it would be reported as leaked.
#include <cstddef>
#include <cstdint>
#include <memory>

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

// The class of the root object as its tag names it; null for a null root,
// a back-reference or a damaged tag.
const CRuntimeClass* RootClass(const uint8_t* data, size_t size)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    if (IsNonOwningContainer(RootClass(data, size)))
        return 0;
    std::unique_ptr<CObject> root;
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        root.reset(ar.ReadObject(nullptr));
    } catch (const CArchiveException&) {
        return 0;
    }
    if (root) {
        // A class that is only read refuses to store with an archive error
        // of its own; any other exception is a fault.
        try {
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            ar << root.get();
            ar.Close();
        } catch (const CArchiveException& e) {
            if (e.m_cause != CArchiveException::readOnly)
                throw;
        }
    }
    return 0;
}
