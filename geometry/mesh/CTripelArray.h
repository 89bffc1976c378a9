// The owning triangle array of a mesh.
#pragma once

#include "geometry/mesh/CTripel.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/HandOver.h"

#include <memory>

// The triangle array of a mesh; owns its triangles. A triangle is no
// CObject, so the array is one of plain pointers.
class CTripelArray : public CTypedPtrArray<CPtrArray, CTripel*> {
    DECLARE_SERIAL(CTripelArray)
public:
    CTripelArray() = default;
    // Deep copy: each triangle copied (the copies keep the owner pointer).
    CTripelArray(const CTripelArray& other);
    CTripelArray& operator=(const CTripelArray& other);
    ~CTripelArray() override;

    using CTypedPtrArray<CPtrArray, CTripel*>::Add;
    // Appends the triangle and takes it over; when the array cannot grow
    // the triangle is deleted and the exception passes on.
    INT_PTR Add(std::unique_ptr<CTripel> t)
    {
        return HandOver(std::move(t), [this](CTripel* p) { return Add(p); });
    }

    // The slots, each a triangle or null.
    CTripel** GetData() { return reinterpret_cast<CTripel**>(CPtrArray::GetData()); }
    CTripel* const* GetData() const { return reinterpret_cast<CTripel* const*>(CPtrArray::GetData()); }

    // Deletes every triangle and empties the array.
    void DeleteAll();
    // The layout of an object array whose elements are objects of the
    // class CTripel without data (or null). Loading takes only triangles
    // (or null), each a new one, and replaces the old ones only when all
    // were read: a damaged archive leaves the array as it was.
    void Serialize(CArchive& ar) override;
};
