// The meshes that the views draw of the faces of imported exchange files.
#pragma once

class CGeo;
class CTriParams;

namespace qap {

// Meshes the visible faces of the tree that came from an exchange file
// (m_SharedEdgeSampling) with the parameters and welds the seams between
// the faces of each model (MeshFacesWithWeldedSeams): each member of the
// root, an import or a copy of a selection, is one model. Meshes that are
// fine enough and welded are kept: the work is done for new meshes only,
// after an import, a change of the tolerance or of the geometry, and the
// new meshes of a model take the points of its kept ones. The views call
// it before they draw meshes, which they then find built.
void MeshExchangeFaces(CGeo& root, const CTriParams& params);

} // namespace qap
