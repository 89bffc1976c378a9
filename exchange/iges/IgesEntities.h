// Entity records of the IGES reader, one class per entity type read. Each
// parameter reader (CIGSFile::ReadTnnn) fills its record from the entity's
// parameter data; BuildGeometry makes the kernel object.
#pragma once

#include "exchange/iges/CIgesDirectory.h"
#include "geometry/CTransMatrix.h"

// 110 line: the segment is made while parsing.
class CIgesT110 : public CIgesItem {
};

// 124 transformation matrix: R and T in the first three rows of a 4x4
// matrix (a point p maps to R p + T); builds nothing.
class CIgesT124 : public CIgesItem {
public:
    CTransMatrix GetMatrix() const { return m_Matrix; }

    CTransMatrix m_Matrix;
};

// 314 colour definition: the colour that entities with a negated pointer
// to this entity in their colour field take; builds nothing.
class CIgesT314 : public CIgesItem {
public:
    COLORREF m_Color = 0;
};
