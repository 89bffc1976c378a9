// CKaliberplan::CheckSurfaces: the marks of the surface-check dialog run
// over the roll-segment surfaces; the kernel finds the points of one
// surface for one mark (CSurface::IsoCurve).
#include "rolldesign/pass/SurfaceCheck.h"

#include "exchange/ReaderMessages.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CMarkArray.h"

#include <memory>
#include <vector>

namespace {

// The surfaces of the group in member order.
std::vector<const CSurface*> CollectSurfaces(CGroupList* group)
{
    // The pointers are borrowed from the group, so they hold only as long as its members do. A
    // null group gives an empty list.
    std::vector<const CSurface*> out;
    if (!group)
        return out;
    group->VisitMembers([&out](CGeo& member) {
        if (member.IsSurface())
            out.push_back(static_cast<const CSurface*>(&member));
        return true;
    });
    return out;
}

} // namespace

void CKaliberplan::CheckSurfaces(CMarkArray* marks)
{
    // The old result goes before the marks are looked at, so an empty list or a cancelled run
    // leaves the plan without points instead of with those of an earlier run.
    m_pCheckResult.reset();
    if (!marks || marks->GetSize() < 1)
        return;

    const std::vector<const CSurface*> surfaces = CollectSurfaces(m_p3DSegments.get());
    const int markCount = int(marks->GetSize());
    m_bCancelled = 0;
    g_Progress.BeginSteps(PROGRESS_KIND_SURFACE_CHECK, AfxLoadString(IDS_SURFACE_CHECK_STATUS), IDS_PROGRESS_CANCEL,
                          markCount * int(surfaces.size()));

    auto result = std::make_unique<CVertexMatrix>();
    bool cancelled = false;
    for (size_t s = 0; s < surfaces.size() && !cancelled; ++s) {
        for (int m = 0; m < markCount; ++m) {
            const CMarkitem& mark = marks->GetAt(m);
            double from = mark.m_dFrom;
            double to = mark.m_dTo;
            // Kinds below the limit carry angles, which IsoCurve gets in radians: 90 becomes about
            // 1.5708. Bounds of the other kinds pass unchanged.
            if (mark.m_nKind < SURFACE_CHECK_FIRST_LENGTH_KIND) {
                from *= DEG_TO_RAD;
                to *= DEG_TO_RAD;
            }
            result->Add(std::unique_ptr<CVertexArray>(surfaces[s]->IsoCurve(mark.m_nKind, from, to)));
            g_Progress.Command(PROGRESS_STEP);
            // The break leaves only the loop over the marks; the flag is what ends the loop over
            // the surfaces.
            if (PollCancel()) {
                cancelled = true;
                break;
            }
        }
    }

    if (!cancelled) {
        // The count is taken before the move, since result is null afterwards.
        const int n = result->GetPointCount();
        m_pCheckResult = std::move(result);
        AfxMessageBox(FormatMessageText(IDS_SURFACE_CHECK_COUNT, "d", n), n < 1 ? MB_ICONINFORMATION : MB_ICONERROR);
    }
    // Both the finished and the cancelled run end the display here. The early return above comes
    // before BeginSteps and has nothing to stop.
    g_Progress.Command(PROGRESS_STOP);
}
