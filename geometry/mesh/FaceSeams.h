// The seams between the faces of one exchange file. Neighbouring faces
// sample their common edges at the same parameters (EdgeSampling.h), but
// a file's neighbouring surfaces may part by a few millionths along those
// edges, and so do the points: a pixel's centre can fall between the two
// faces. After meshing, the boundary vertices of different faces that lie
// that close are made one point of both meshes.
#pragma once

#include <vector>

class CSurface;
class CTriParams;

// Boundary vertices of two faces closer than this share of the diagonal of
// the faces' box are one point. The surfaces of a file part by up to a few
// parts in 1e5 of the model's size along their common edges (2e-6 to 4e-6
// in a model 0.16 across); a chord of 1.5 degrees (EDGE_CHORD_TURN) of a
// fillet a hundredth of the model's size is 2.6e-4 of it. Points of one
// face may lie closer (where its trim loop turns sharply): only vertices
// that are each other's nearest are welded, never two of one face.
inline constexpr double FACE_SEAM_WELD_SHARE = 1e-4;

// Meshes every face with the parameters (CSurface::Triangulate: a mesh at
// least as fine is kept) and welds the boundary vertices of the faces with
// m_SharedEdgeSampling set (the others are only meshed): a vertex on the
// edges that bound a face's active triangles and the nearest such vertex of
// another face, when each is the other's nearest on its face and they lie
// within FACE_SEAM_WELD_SHARE of the faces' diagonal, take one position,
// bit for bit; a group never holds two vertices of one face. A mesh welded
// before (MESH_SEAMS_WELDED) keeps its vertices, and the new meshes of its
// neighbours take its points; a new mesh's group without such a vertex
// takes the position of its first vertex (faces in the given order).
// Where two faces placed their points along an edge apart, a boundary
// vertex without a partner lies on a boundary edge of the other face (a
// T-junction): the nearest such edge within that distance of each new mesh
// is split at the vertex (its triangle becomes two, the new corner with a
// parameter point between those of the edge's ends), so that both faces
// hold it; a new mesh's vertex moves onto a kept mesh's edge instead. The
// welded meshes get MESH_SEAMS_WELDED. Nothing is done unless a mesh of
// such a face lacks that flag.
void MeshFacesWithWeldedSeams(const std::vector<CSurface*>& faces, const CTriParams& params);
