// The collect defaults of CGeo: a leaf object answers with a new container
// holding itself (not a copy) when it matches. The array forms answer
// "nothing" with null, the list forms with an empty list.
#include "geometry/core/CGeo.h"

#include "geometry/containers/CGeoArray.h"

namespace {

CGeoArray* ArrayOf(CGeo* geo)
{
    CBorrowedPtr<CGeoArray> array(new CGeoArray);
    array->Add(geo);
    return array.release();
}

CGeoList* ListOf(CGeo* geo, bool matches)
{
    CBorrowedPtr<CGeoList> list(new CGeoList);
    if (matches)
        list->AddHead(geo);
    return list.release();
}

} // namespace

CGeoArray* CGeo::CollectKindOf(const CRuntimeClass* pClass)
{
    return IsKindOf(pClass) ? ArrayOf(this) : nullptr;
}

CGeoList* CGeo::CollectKindOfList(const CRuntimeClass* pClass)
{
    return ListOf(this, IsKindOf(pClass));
}

CGeoArray* CGeo::CollectTypeCode(int code)
{
    return GetTypeCode() == code ? ArrayOf(this) : nullptr;
}

CGeoList* CGeo::CollectTypeCodeList(int code)
{
    return ListOf(this, GetTypeCode() == code);
}

CGeoArray* CGeo::CollectAll()
{
    return ArrayOf(this);
}

CGeoList* CGeo::CollectAllList()
{
    return ListOf(this, true);
}
