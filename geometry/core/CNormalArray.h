// The normals of a mesh, each kept as three floats (12 bytes instead of a
// CVektor's 24).
//
// Normals are unit directions used for shading, feature angles and
// orientation, where single precision (a relative error of about 6e-8) is
// ample; a mesh read from an STL file keeps about one normal per facet until
// equal ones are merged, and at double precision they were a quarter of the
// mesh's memory at the peak of the read. Callers read and write CVektor
// values: a value is rounded to the nearest float when it is stored and read
// back exactly as stored.
//
// Archive layout (Serialize): that of CVektorArray, so that a mesh writes the
// same bytes as before: int32 count, int32 grow-by, then count x 24 raw
// bytes (x, y, z doubles, each the float widened). Loading rejects negative
// numbers and coordinates that are not finite or lie beyond the float
// range, and changes the array only when everything was read.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/CArray.h"

// One normal as stored: x, y, z floats, no padding.
struct SNormal3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr SNormal3f() = default;
    constexpr SNormal3f(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    // Each component rounded to the nearest float.
    explicit constexpr SNormal3f(const CVektor& v) : x(float(v.x)), y(float(v.y)), z(float(v.z)) {}
    constexpr CVektor ToVektor() const { return CVektor(double(x), double(y), double(z)); }
};
static_assert(sizeof(SNormal3f) == 3 * sizeof(float), "normals are packed float triples");

// The array keeps CArray's rules for indices, growth and allocation
// failures (CInvalidArgException, CMemoryException).
class CNormalArray : protected CArray<SNormal3f, const SNormal3f&> {
    using Base = CArray<SNormal3f, const SNormal3f&>;

public:
    CNormalArray() = default;
    CNormalArray(const CNormalArray& src) : Base(src) {}
    CNormalArray& operator=(const CNormalArray& src)
    {
        Copy(src);
        return *this;
    }

    using Base::FreeExtra;
    using Base::GetCapacity;
    using Base::GetCount;
    using Base::GetGrowBy;
    using Base::GetSize;
    using Base::GetUpperBound;
    using Base::IsEmpty;
    using Base::RemoveAll;
    using Base::RemoveAt;
    using Base::SetCapacity;
    using Base::SetSize;

    CVektor GetAt(INT_PTR nIndex) const { return Base::GetAt(nIndex).ToVektor(); }
    CVektor operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    void SetAt(INT_PTR nIndex, const CVektor& v) { Base::SetAt(nIndex, SNormal3f(v)); }
    void SetAtGrow(INT_PTR nIndex, const CVektor& v) { Base::SetAtGrow(nIndex, SNormal3f(v)); }
    INT_PTR Add(const CVektor& v) { return Base::Add(SNormal3f(v)); }
    // Appends the normals of src (which may be this array); answers the old
    // size.
    INT_PTR Append(const CNormalArray& src) { return Base::Append(src); }
    // Makes this array a copy of src's normals (the grow-by stays).
    void Copy(const CNormalArray& src) { Base::Copy(src); }

    // The block of stored normals, for the code that reserves, fills, gives
    // back or compacts it as a whole (the mesh's growth helpers, the page
    // filler of a read, the merge of equal normals). Null or dangling after
    // the array shrinks to 0 or grows.
    const SNormal3f* GetData() const { return Base::GetData(); }
    SNormal3f* GetData() { return Base::GetData(); }
    // x, y, z of every normal in turn (3 * GetSize() floats), read-only: the
    // display copies them straight into its float arrays.
    const float* GetFloats() const { return IsEmpty() ? nullptr : &Base::GetData()->x; }

    // ---- transforms (in place) ----
    // Flips the sign of every normal (exact in float).
    void Negate();

    // The CVektorArray layout (see above).
    void Serialize(CArchive& ar) override;
};
