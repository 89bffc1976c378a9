// An object array that owns its elements, archived exactly as the
// framework's CObArray (it answers CObArray's runtime class, so the class
// tag names "CObArray"), and the reader that loads one as a new, owned
// array without trusting the file's back-references.
#pragma once

#include "platform/CArchive.h"
#include "platform/CObArray.h"
#include "platform/HandOver.h"

#include <memory>

class COwnedObArray : public CObArray {
public:
    COwnedObArray() = default;
    COwnedObArray(const COwnedObArray&) = delete;
    COwnedObArray& operator=(const COwnedObArray&) = delete;
    // Deletes every element.
    ~COwnedObArray() override;

    using CObArray::Add;
    using CObArray::InsertAt;
    // Appends the object and takes it over; when the array cannot grow the
    // object is deleted and the exception passes on. Answers its index.
    INT_PTR Add(std::unique_ptr<CObject> element)
    {
        return HandOver(std::move(element), [this](CObject* p) { return Add(p); });
    }
    // Inserts the object at index and takes it over, as Add does.
    void InsertAt(INT_PTR index, std::unique_ptr<CObject> element)
    {
        HandOver(std::move(element), [this, index](CObject* p) { InsertAt(index, p); });
    }

    // Deletes every element and empties the array.
    void DeleteAll();
};

// Reads an array written as a CObArray object: null for the null tag, else
// a new array whose elements are new objects of elementClass (or derived).
// A back-reference (to the array or to an element), a null element or an
// element of another class raises CArchiveException; the objects read so
// far are then deleted.
std::unique_ptr<COwnedObArray> ReadOwnedObArray(CArchive& ar, const CRuntimeClass* elementClass);
