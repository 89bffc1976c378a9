#include "OwnedObArray.h"


COwnedObArray::~COwnedObArray() { DeleteAll(); }

void COwnedObArray::DeleteAll()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

namespace {

// Bytes of the smallest element: its object tag.
constexpr ULONGLONG MIN_ELEMENT_BYTES = 2;

} // namespace

std::unique_ptr<COwnedObArray> ReadOwnedObArray(CArchive& ar, const CRuntimeClass* elementClass)
{
    UINT schema = 0;
    DWORD obTag = 0;
    const CRuntimeClass* cls = ar.ReadClass(RUNTIME_CLASS(CObArray), &schema, &obTag);
    if (!cls) {
        if (obTag == 0)
            return nullptr;
        // The array would have two owners.
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    if (cls != RUNTIME_CLASS(CObArray))
        AfxThrowArchiveException(CArchiveException::badClass);

    auto array = std::make_unique<COwnedObArray>();
    // The array takes its index in the archive's map, as the framework's
    // reader enters it, so that later indices stay in step.
    ar.MapObject(array.get());
    try {
        const DWORD_PTR count = ar.ReadCount();
        ar.CheckCount(count, MIN_ELEMENT_BYTES);
        for (DWORD_PTR i = 0; i < count; ++i) {
            std::unique_ptr<CObject> element(ar.ReadOwnedObject(elementClass));
            if (!element)
                AfxThrowArchiveException(CArchiveException::genericException);
            array->Add(std::move(element));
        }
    } catch (...) {
        ar.ReleaseObject(array.get());
        throw;
    }
    return array;
}
