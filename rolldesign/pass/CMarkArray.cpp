#include "rolldesign/pass/CMarkArray.h"

#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <cstring>
#include <string>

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
    CMarkArray loaded;
    loaded.SetSize(count, growBy);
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
