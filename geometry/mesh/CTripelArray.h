// The owning triangle array of a mesh.
#pragma once

#include "geometry/mesh/CTripel.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/HandOver.h"

#include <memory>

// The triangle array of a mesh; owns its triangles.
class CTripelArray : public CTypedPtrArray<CObArray, CTripel*> {
    DECLARE_SERIAL(CTripelArray)
public:
    CTripelArray() = default;
    // Deep copy: each triangle copied (the copies keep the owner pointer).
    CTripelArray(const CTripelArray& other);
    CTripelArray& operator=(const CTripelArray& other);
    ~CTripelArray() override;

    using CTypedPtrArray<CObArray, CTripel*>::Add;
    // Appends the triangle and takes it over; when the array cannot grow
    // the triangle is deleted and the exception passes on.
    INT_PTR Add(std::unique_ptr<CTripel> t)
    {
        return HandOver(std::move(t), [this](CTripel* p) { return Add(p); });
    }

    // Deletes every triangle and empties the array.
    void DeleteAll();
    // The layout of an object array. Loading takes only triangles (or
    // null), each a new object, and replaces the old ones only when all
    // were read: a damaged archive leaves the array as it was.
    void Serialize(CArchive& ar) override;
};
