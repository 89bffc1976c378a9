#include "geometry/mesh/CMSBO.h"

#include "geometry/CGeoArray.h"
#include "geometry/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CObArray.h"

IMPLEMENT_SERIAL(CMSBOList, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CMSBO, CGeo, VERSIONABLE_SCHEMA | 0)

CMSBOList::CMSBOList() : CList<CMSBOnode, const CMSBOnode&>(10) {}

void CMSBOList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

int CMSBOList::CountFreeEdges() const
{
    return 0;
}

CBox3D CMSBOList::GetBoundingBox() const
{
    return CBox3D();
}

CMSBO::CMSBO() = default;

CMSBO::CMSBO(CGeo& source, double tolerance) : m_Tolerance(tolerance)
{
    (void)source;
}

CMSBO::~CMSBO()
{
    delete m_pFaces;
    delete m_pNodes;
    delete m_pEdgeCurves;
    delete m_pParameterCurves;
}

int CMSBO::IsMSBO() const
{
    return 1;
}

CBox3D CMSBO::GetBoundingBox() const
{
    CBox3D box;
    for (int i = 0; i < GetFaceCount(); ++i)
        box.Union(GetFace(i)->GetBoundingBox());
    return box;
}

int CMSBO::GetFaceCount() const
{
    return m_pFaces ? static_cast<int>(m_pFaces->GetSize()) : 0;
}

CSurface* CMSBO::GetFace(int i) const
{
    return static_cast<CSurface*>(m_pFaces->GetAt(i));
}

int CMSBO::CountLoopEdgeUses(int, int) const { return 0; }
int CMSBO::GetEdgeUseCurve(int, int, int) const { return -1; }
int CMSBO::GetEdgeUseEdge(int, int, int) const { return -1; }
int CMSBO::GetEdgeUseOrientation(int, int, int) const { return 0; }
int CMSBO::CountInnerEdgeUses(int) const { return 0; }
