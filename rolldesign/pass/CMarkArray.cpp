#include "rolldesign/pass/CMarkArray.h"

#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The largest grow-by kept from a file.
constexpr std::int32_t MAX_LOADED_GROW_BY = 1 << 16;

} // namespace

IMPLEMENT_SERIAL(CMarkArray, CObject, 0)

CMarkArray::CMarkArray(const CMarkArray& src) : CArray<CMarkitem>()
{
    *this = src;
}

CMarkArray& CMarkArray::operator=(const CMarkArray& src)
{
    if (this != &src) {
        SetSize(src.GetSize(), src.GetGrowBy());
        for (INT_PTR i = 0; i < src.GetSize(); ++i)
            SetAt(i, src.GetAt(i));
    }
    return *this;
}

void CMarkArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << std::int32_t(GetSize()) << std::int32_t(GetGrowBy());
        for (INT_PTR i = 0; i < GetSize(); ++i) {
            const CMarkitem& m = GetAt(i);
            ar << m.m_crColor << m.m_nKind << m.m_dFrom << m.m_dTo;
        }
        return;
    }
    std::int32_t count = 0;
    std::int32_t growBy = 0;
    ar >> count >> growBy;
    if (count < 0 || growBy < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    ar.CheckCount(ULONGLONG(count), sizeof(CMarkitem));
    const std::string bytes = ar.ReadExact(ULONGLONG(count), sizeof(CMarkitem));
    // The grow-by is room taken at once when the array grows: one read
    // from a file is kept only up to a limit, so that a damaged one cannot
    // make the load (or the next mark added) ask for gigabytes.
    CMarkArray loaded;
    loaded.SetSize(count, std::min(growBy, MAX_LOADED_GROW_BY));
    for (std::int32_t i = 0; i < count; ++i) {
        CMarkitem m;
        const char* p = bytes.data() + std::size_t(i) * sizeof(CMarkitem);
        std::memcpy(&m.m_crColor, p, 4);
        std::memcpy(&m.m_nKind, p + 4, 4);
        std::memcpy(&m.m_dFrom, p + 8, 8);
        std::memcpy(&m.m_dTo, p + 16, 8);
        loaded.SetAt(i, m);
    }
    *this = loaded;
}
