// CPoint3DArray: an array of points (three doubles each) that a document
// file may hold inside its geometry tree; the archive creates it by class
// name. Nothing else of the viewer makes one.
//
// Archive layout: int32 count, int32 grow-by, then count x 24 bytes of
// points. Storing writes the same layout, so that a document holding one
// can be saved and read back. Loading checks the count against the bytes
// left, rejects negative numbers and non-finite coordinates, and changes
// the array only when everything was read.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/CArray.h"

class CPoint3DArray : public CArray<CVertex, const CVertex&> {
    DECLARE_SERIAL(CPoint3DArray)
public:
    // The largest grow-by that loading keeps: it only sizes later growth.
    static constexpr int kMaxLoadedGrowBy = 1 << 16;

    CPoint3DArray() = default;
    void Serialize(CArchive& ar) override;
};
