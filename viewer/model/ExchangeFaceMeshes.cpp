/*
 * Walks the tree under the root for visible faces that carry shared edge sampling and hands them
 * to MeshFacesWithWeldedSeams, one list per direct member, so seams are welded within a member but
 * not between two.
 */
#include "viewer/model/ExchangeFaceMeshes.h"

#include "geometry/containers/CGroup.h"
#include "geometry/mesh/FaceSeams.h"
#include "geometry/surfaces/CSurface.h"

#include <vector>

namespace qap {

namespace {

// The visible exchange-file faces under the object, in drawing order.
void CollectExchangeFaces(CGeo& object, std::vector<CSurface*>& faces)
{
    // A group's own m_Visible is not tested; bit 0 of each surface decides.
    if (auto* group = dynamic_cast<CGroup*>(&object)) {
        group->VisitMembers([&faces](CGeo& member) {
            CollectExchangeFaces(member, faces);
            return true;
        });
        return;
    }
    auto* surface = dynamic_cast<CSurface*>(&object);
    if (surface && surface->m_SharedEdgeSampling && (surface->m_Visible & 1) != 0)
        faces.push_back(surface);
}

} // namespace

void MeshExchangeFaces(CGeo& root, const CTriParams& params)
{
    auto* group = dynamic_cast<CGroup*>(&root);
    if (!group)
        return;
    std::vector<CSurface*> faces;
    group->VisitMembers([&](CGeo& model) {
        // The list is reused for each model, so without this the faces of earlier models would be
        // welded to this one's.
        faces.clear();
        CollectExchangeFaces(model, faces);
        if (!faces.empty())
            MeshFacesWithWeldedSeams(faces, params);
        return true;
    });
}

} // namespace qap
