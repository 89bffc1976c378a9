// Parameter readers of the curve and matrix entities.
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/CEdge.h"

static const IgesEntityTypeRegistration s_Line({IGES_LINE, "line", 1, &CIGSFile::ReadT110});
static const IgesEntityTypeRegistration s_Matrix({IGES_TRANSFORMATION_MATRIX, "transformation matrix", 1,
                                                  &CIGSFile::ReadT124});

int CIGSFile::ReadT110(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    double v[6];
    for (double& x : v)
        if (!ReadReal(x))
            return 0;
    auto* item = new CIgesT110;
    item->m_pGeometry = new CEdge(CVertex(v[0], v[1], v[2]), CVertex(v[3], v[4], v[5]));
    entry.m_pItem = item;
    return 1;
}

int CIGSFile::ReadT124(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    // R11 R12 R13 T1, R21 R22 R23 T2, R31 R32 R33 T3: rows 0 to 2.
    double v[12];
    for (double& x : v)
        if (!ReadReal(x))
            return 0;
    auto* item = new CIgesT124;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            item->m_Matrix.SetAt(row, col, v[row * 4 + col]);
    entry.m_pItem = item;
    return 1;
}
