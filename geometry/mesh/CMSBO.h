// The solid boundary model: the faces of a body (trimmed surfaces) sewn
// together along their boundary loops within a tolerance. Every edge shared
// by two faces, and every free run of a boundary, gets an edge index with a
// model-space curve (or a point object when it collapses), and every use of
// an edge by a face's loop gets an edge-use index with a polyline in the
// face's parameter space. The IGES writer turns a model into a manifold
// solid (shell, faces, loops, edge list, vertex lists).
//
// The model is built completely by its constructor and only read
// afterwards. It owns its face array (not the faces), its node list, the
// edge curves and the parameter curves. An archived model stores only its
// CGeo part.
//
// CMSBOList archive layout: int32 node count, then one 80-byte record per
// node: face, loop, flags (int16 each), 2 reserved bytes, the parameter point
// and the model point (3 doubles each), four 4-byte link fields written as
// zeros, then the sweep key (double). Links are never read from a file: a
// loaded list has every link cleared, and its count is checked against the
// bytes left in the archive.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CVertex.h"
#include "platform/CObList.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeoArray;
class CObArray;
class CSurface;
class CVertexMatrix;

// Flags of a boundary node.
enum MSBONodeFlag : int16_t {
    MSBO_TRIM_CORNER = 0x001,  // a point of the face's own trim loop
    MSBO_LOOP_FIRST = 0x002,   // first point of a loop (its closing point, not an edge point)
    MSBO_LOOP_LAST = 0x004,    // last point of a loop
    MSBO_EDGE_POINT = 0x008,   // every point of a loop but the first
    MSBO_SECOND_USE = 0x010,   // the orientation mark: second use of a shared edge
    MSBO_PAIR_LINKED = 0x020,  // provisionally linked to a node of another face
    MSBO_MATCHED = 0x040,      // matched to a partner on another face
    MSBO_NEIGHBOUR = 0x080,    // a neighbour of a matched node
    MSBO_SETTLED = 0x100,      // no further matching
};

// One boundary point of one face's loop. The sort links order the nodes along
// the sweep direction; partner and pair link point at nodes of other faces.
// After sewing, the two halves of the sweep key hold the edge-use index
// (first) and the edge index (second).
struct CMSBOnode {
    int16_t face = 0;
    int16_t loop = 0;
    int16_t flags = 0;
    int16_t reserved = 0;
    CVertex param;
    CVertex point;
    CMSBOnode* sortPrev = nullptr;
    CMSBOnode* sortNext = nullptr;
    CMSBOnode* partner = nullptr;
    CMSBOnode* pairLink = nullptr;
    union {
        double sweepKey;
        struct {
            int32_t edgeUse;
            int32_t edge;
        } index;
    };

    CMSBOnode() : sweepKey(0.0) {}
};

class CMSBOList : public CList<CMSBOnode, const CMSBOnode&> {
    DECLARE_SERIAL(CMSBOList)
public:
    CMSBOList();

    // Node count, then the 80-byte records (see the file comment).
    void Serialize(CArchive& ar) override;

    // The number of edges with only one use (a seam that one face uses on
    // both sides is closed, and so is an edge whose use stays within the
    // point-edge tolerance of its start, such as a loop's run along a pole).
    int CountFreeEdges() const;
    // The box of all node model points.
    CBox3D GetBoundingBox() const;

    // Nearest-node searches around `from`, a node of this list. They need
    // the list in sweep order: every sweep key holding the node's position
    // along the sweep direction (a unit vector) and the sort links joining
    // the nodes by ascending key, as the construction keeps them while it
    // sews. A built model's list is no longer in that state (its keys hold
    // the edge indices): searched, it answers nodes by chance, never a fault.
    // Each search walks the sort links both ways from `from` and stops once
    // the key difference exceeds `distance`; it answers the node nearest to
    // `from` (model points, `from` itself left out) within `distance` that
    // lies on the faces asked for, the first one met on a tie, or null.
    // The nearest node of face `face`.
    const CMSBOnode* FindNearestOnFace(const CMSBOnode& from, int face, double distance) const;
    // The nearest node of any face but `from`'s.
    const CMSBOnode* FindNearestOnOtherFace(const CMSBOnode& from, double distance) const;
    // The nearest node of any face but `face1` and `face2` (`from`'s own
    // face counts unless it is one of them).
    const CMSBOnode* FindNearestOffFaces(const CMSBOnode& from, int face1, int face2, double distance) const;

    // The most nodes of one partner cycle that MoveMatchedToMean moves.
    static constexpr int MAX_MATCHED_CYCLE = 100;
    // Moves the model points of each cycle of matched nodes to the cycle's
    // mean point: a cycle is a node that carries the matched flag, its
    // partner, that one's partner and so on back to the first, every one
    // matched, two to MAX_MATCHED_CYCLE nodes (a mutual pair is a cycle of
    // two). Chains that do not close, or close on another node, and longer
    // cycles keep their points. Works on the partner links of any list (a
    // built model's included); the sweep keys are not updated. Answers the
    // number of cycles moved.
    int MoveMatchedToMean();
};

class CMSBO : public CGeo {
    DECLARE_SERIAL(CMSBO)
public:
    // An empty model.
    CMSBO();
    // Builds the model from every CSurface that the source collects, sewn
    // with the tolerance; a tolerance that is not a positive number raises
    // the invalid-argument exception.
    CMSBO(CGeo& source, double tolerance);
    ~CMSBO() override;

    CMSBO(const CMSBO&) = delete;
    CMSBO& operator=(const CMSBO&) = delete;

    int IsMSBO() const override;
    // The united boxes of the faces.
    CBox3D GetBoundingBox() const override;

    // 1: the shell is open (the model always sets it).
    int GetOpenShellFlag() const { return m_OpenShell; }
    double GetTolerance() const { return m_Tolerance; }
    int GetFaceCount() const;
    CSurface* GetFace(int i) const;
    // Whether face i's surface points the other way round in the shell: its
    // loops, edge uses and parameter curves are in the order of the shell,
    // which is the reverse of the surface's own (1), or not (0).
    int IsFaceReversed(int i) const;
    // One entry per edge index: the edge's model-space curve, or a
    // CGeoVertex for an edge that collapses to a point. Null for an empty model.
    const CGeoArray* GetEdgeCurves() const { return m_pEdgeCurves.get(); }
    // One row per edge-use index: the use's polyline in its face's parameter
    // space. Null for an empty model.
    const CVertexMatrix* GetParameterCurves() const { return m_pParameterCurves.get(); }
    const CMSBOList* GetNodes() const { return m_pNodes.get(); }

    // The number of edge uses of loop `loop` of face `face`.
    int CountLoopEdgeUses(int face, int loop) const;
    // The edge-use index (row of the parameter curves) of the loop's n-th use.
    int GetEdgeUseCurve(int face, int loop, int n) const;
    // The edge index (entry of the edge curves) of the loop's n-th use.
    int GetEdgeUseEdge(int face, int loop, int n) const;
    // Non-zero when the loop's n-th use carries the orientation mark.
    int GetEdgeUseOrientation(int face, int loop, int n) const;
    // The number of edge uses from face i's second loop onwards.
    int CountInnerEdgeUses(int face) const;
    // The points of the faces' sampled boundary loops that the sewing
    // started from (its work and memory grow with them).
    int GetLoopPointCount() const { return m_LoopPoints; }

private:
    // The first node of every edge use, per face and loop (built once).
    struct UseTable;

    int m_OpenShell = 1;
    double m_Tolerance = 0.0;
    int m_LoopPoints = 0;
    std::vector<char> m_ReversedFaces; // one flag per face
    std::unique_ptr<CObArray> m_pFaces;
    std::unique_ptr<CMSBOList> m_pNodes;
    std::unique_ptr<CGeoArray> m_pEdgeCurves;
    std::unique_ptr<CVertexMatrix> m_pParameterCurves;
    std::unique_ptr<UseTable> m_pUses;

    const CMSBOnode* FindUse(int face, int loop, int n) const;
};
