// temporary debug, not committed
#include <cstdio>
#include <cstdlib>
#include <memory>
#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"
// Reads an IGES file named by the first argument, builds a CMSBO from the imported group and the
// number in the second, and prints the trim data of the faces whose indices follow. It goes from
// face to trim loop to edge use, so that the edge curve and the parameter curve of one use are
// printed together.
int main(int argc, char** argv)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile reader;
    std::unique_ptr<CGroupList> part(reader.Import(argv[1]));
    const CMSBO model(*part, atof(argv[2]));
    for (int f = 3; f < argc; ++f) {
        int i = atoi(argv[f]);
        const CSurface* s = model.GetFace(i);
        CBox3D b = s->GetBoundingBox();
        printf("face %d %s loops %d box y %.2f..%.2f\n", i, (const char*)s->GetName(), s->GetTrimLoopCount(), b.ymin, b.ymax);
        for (int l = 0; l < s->GetTrimLoopCount(); ++l) {
            const CVertexArray& loop = *s->GetTrimLoop(l);
            printf(" trim loop %d: %d points:", l, int(loop.GetSize()));
            // The count printed above is the full one, but at most 30 points follow: a loop of 129
            // points shows its first 30.
            for (int k = 0; k < loop.GetSize() && k < 30; ++k) printf(" (%.4g,%.4g)", loop[k].x, loop[k].y);
            printf("\n");
            int uses = model.CountLoopEdgeUses(i, l);
            for (int n = 0; n < uses; ++n) {
                // A use leads to two separate indices, one into the parameter curves and one into
                // the edge curves.
                int c = model.GetEdgeUseCurve(i, l, n);
                const CVertexArray& row = *model.GetParameterCurves()->GetAt(c);
                const CGeo* e = model.GetEdgeCurves()->GetAt(model.GetEdgeUseEdge(i, l, n));
                CBox3D eb = e->GetBoundingBox(); CVertex a = e->GetStartPoint(), z = e->GetEndPoint();
                printf("   curve %s y %.2f..%.2f start (%.1f,%.1f,%.1f) end (%.1f,%.1f,%.1f)\n", (const char*)e->GetName(), eb.ymin, eb.ymax, a.x,a.y,a.z,z.x,z.y,z.z);
                printf("  use %d edge %d or %d: %d pts (%.4g,%.4g) -> (%.4g,%.4g)\n", n, model.GetEdgeUseEdge(i, l, n), model.GetEdgeUseOrientation(i,l,n), int(row.GetSize()), row[0].x, row[0].y, row[row.GetSize()-1].x, row[row.GetSize()-1].y);
            }
        }
    }
}
