#include "platform/CArray.h"

#include <bit>

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)

// The element types are the archive's own little-endian integers, so the
// raw layout of the template is the stored layout on this (little-endian)
// machine.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(UINT) == 4);

void CByteArray::Serialize(CArchive& ar) { CArray::Serialize(ar); }
void CWordArray::Serialize(CArchive& ar) { CArray::Serialize(ar); }
void CDWordArray::Serialize(CArchive& ar) { CArray::Serialize(ar); }
void CUIntArray::Serialize(CArchive& ar) { CArray::Serialize(ar); }
