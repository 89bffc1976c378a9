// Algorithms that clean, measure, close and fit polylines and point sets.
//
// Most of them are members of the point containers (CVertexArray,
// CPoint2DArray, CVertexMatrix, CPolygon in CVertexArray.h) and are defined
// in PolylineAlgorithms.cpp; the loose forms over plain point arrays and
// object arrays are declared here.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

class CObArray;

// Sum of |p(i + 1) - p(i)| over n points; 0 for n <= 1.
double PolylineLength(const CVertex* pts, int n);
// The mean of n points.
CVertex CentroidOf(const CVertex* pts, int n);
// The largest angle between the end direction of one curve and the start
// direction of the next over an array of CGeo curves; 0 for fewer than two.
// Entries that are not geometry objects are skipped.
double MaxKinkAngle(const CObArray& curves);

// The element count of an array; a null array raises CInvalidArgException.
template <class ARRAY>
int GetCountChecked(const ARRAY* array)
{
    if (array == nullptr)
        AfxThrowInvalidArgException();
    return int(array->GetSize());
}
