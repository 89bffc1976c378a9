// Parameter readers of the grouping, instance and annotation entities.
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"

static const IgesEntityTypeRegistration s_ColourDefinition({IGES_COLOR_DEFINITION, "colour definition", 1,
                                                            &CIGSFile::ReadT314});

namespace {
// A percentage of full intensity as 0 to 255, truncated towards zero.
int ColourComponent(double percent)
{
    const double v = percent * 255.0 / 100.0;
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return int(v);
}
} // namespace

int CIGSFile::ReadT314(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    double c[3];
    for (double& x : c)
        if (!ReadReal(x))
            return 0;
    auto* item = new CIgesT314;
    item->m_Color = RGB(ColourComponent(c[0]), ColourComponent(c[1]), ColourComponent(c[2]));
    entry.m_pItem = item;
    return 1;
}
