// The triangle mesh and its records, as far as the geometry kernel uses them:
// the triangulation parameters, the triangle record, the owning triangle
// array, the triangle search tree and the mesh itself (a CGeo that answers
// IsTrirep). The algorithms that build, cut, clean and draw meshes come with
// the mesh code; until then a mesh is an empty mesh.
#pragma once

#include "geometry/CBox3D.h"
#include "geometry/CGeo.h"
#include "platform/CObArray.h"

class CCutSeries;
class CDrawParams;
class CSurface;
class CTrirep;
class CVektorArray;
class CVertexArray;
class CVertexMatrix;

// Triangulation parameters, passed unchanged through CGeo::Triangulate and
// embedded in every mesh (where flags holds the mesh's state bits).
class CTriParams {
public:
    double tolerance = 0.1;  // chord tolerance
    double length = 1000.0;  // largest edge length; above 999 no length limit
    double step = 0.0;       // sample spacing of section sampling
    int minSteps = 1;        // least number of subdivisions of a cell edge
    DWORD flags = 0;

    CTriParams() = default;
    CTriParams(double tol, double len, int steps) : tolerance(tol), length(len), minSteps(steps) {}
};

// One triangle of a mesh; the indices refer to its owner's arrays.
class CTripel : public CObject {
    DECLARE_SERIAL(CTripel)
public:
    CTrirep* m_pOwner = nullptr; // not owned
    int m_Index = 0;
    int m_Face = 0;
    BYTE m_Mark = 0;
    BYTE m_Active = 1;
    double m_Scale = 1.0;
    int m_ParamCorners[3] = {0, 0, 0};
    int m_VertexCorners[3] = {0, 0, 0};
    int m_NormalCorners[3] = {0, 0, 0};
    int m_Neighbours[3] = {-1, -1, -1};
    BYTE m_EdgeMarks[3] = {0, 0, 0};
    CBox3D m_Box;

    CTripel() = default;
    CTripel(const CTripel& other);
    CTripel& operator=(const CTripel& other);

    // The unnormalised normal: the cross product of the two edge vectors
    // from the first corner, from the owner's vertices; the zero vector
    // when the owner or its vertices are missing or an index is bad.
    CVektor GetNormal() const;
    // A drawing hook for diagnostics; draws nothing (display code).
    void Draw(const CDrawParams& params) const;
};

// The triangle array of a mesh; owns its triangles.
class CTripelArray : public CTypedPtrArray<CObArray, CTripel*> {
    DECLARE_SERIAL(CTripelArray)
public:
    CTripelArray() = default;
    // Deep copy: each triangle copied (the copies keep the owner pointer).
    CTripelArray(const CTripelArray& other);
    CTripelArray& operator=(const CTripelArray& other);
    ~CTripelArray() override;

    // Deletes every triangle and empties the array.
    void DeleteAll();
    // The layout of an object array. Loading takes only triangles (or
    // null), each a new object, and replaces the old ones only when all
    // were read: a damaged archive leaves the array as it was.
    void Serialize(CArchive& ar) override;
};

// The triangle search tree over a triangle array (a surface keeps one built
// over a copy of its mesh's triangles). The tree owns the array.
class CTriTree {
public:
    explicit CTriTree(CTripelArray* pTriangles);
    ~CTriTree();
    CTriTree(const CTriTree&) = delete;
    CTriTree& operator=(const CTriTree&) = delete;

    const CTripelArray* GetTriangles() const { return m_pTriangles; }

private:
    CTripelArray* m_pTriangles; // owned
};

// The triangle mesh.
class CTrirep : public CGeo {
    DECLARE_SERIAL(CTrirep)
public:
    CSurface* m_pSourceSurface;    // not owned; null for meshes read or appended
    CTriParams m_Params;           // parameters; flags holds the state bits
    CBox3D m_Box;                  // box of the active triangles
    CBox2D m_ParamBox;             // box of the parameter points
    CVertexArray* m_pParamPoints;  // owned, may be null
    CVertexArray* m_pVertices;     // owned, may be null
    CVektorArray* m_pNormals;      // owned, may be null
    CTripelArray* m_pTriangles;    // owned, may be null
    CCutSeries* m_pCutSeries;      // owned, may be null

    CTrirep();
    // Deep copy: the CGeo part (by its copy rules), parameters, boxes and the
    // source-surface pointer; the arrays copied when present and the copied
    // triangles owned by the copy. The cut series is not copied.
    CTrirep(const CTrirep& other);
    CTrirep& operator=(const CTrirep&) = delete;
    ~CTrirep() override;

    // Sets the source-surface pointer and the five owned pointers to null
    // (without freeing anything).
    void ZeroMembers();
    // Sets every triangle's owner to this mesh.
    void SetTriangleOwner();

    // ---- services of the mesh code (the stand-ins of an empty mesh answer
    // "nothing": no boundary, no hit, nothing to change) ----
    // The boundary loops as closed polylines of parameter points, one row
    // per loop; null when the mesh has no boundary. Owned by the caller.
    CVertexMatrix* GetBoundaryPolylines() const;
    // Adds the points to the parameter points and inserts the segments as
    // constraint edges; null does nothing.
    void InsertConstraintPolyline(CVertexArray* polyline);
    // InsertConstraintPolyline for every row; null does nothing.
    void AddConstraintPolylines(CVertexMatrix* polylines);
    // 1 when the line or segment meets an active triangle, else 0.
    int HitsLine(const CGeo& line);
    // The first positive line parameter of a hit; -1 when none.
    double IntersectLine(const CGeo& line);
    // Recomputes the box from the active triangles unless it is marked
    // valid.
    void UpdateBoundingBox();
    // Moves every corner along its normal by the distance.
    void OffsetAlongNormals(double distance);
    // Keeps bit 0 of every triangle's flag byte.
    void ClearTriangleFlags();

    int IsTrirep() const override;
    void FreeCutSeries() override;
    // The facet count.
    int GetObjectCount() const override;
    // The stored box (refreshing it from the triangles comes with the mesh
    // code).
    CBox3D GetBoundingBox() const override;
    // The number of active triangles; 0 without a triangle array.
    int GetFacetCount() const override;
    CTrirep* GetMesh() override;
    // One closed outline per active triangle (display code).
    void UpdateDisplayCache() override;
};
