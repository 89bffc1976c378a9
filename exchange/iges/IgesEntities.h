// Entity records of the IGES reader, one class per entity type read. Each
// parameter reader (CIGSFile::ReadTnnn) fills its record from the entity's
// parameter data; BuildGeometry makes the kernel object. Pointers to other
// entities are kept as directory indices (-1 for none); builders take
// copies of the geometry those entities built.
#pragma once

#include <memory>
#include <vector>

#include "exchange/iges/CIgesDirectory.h"
#include "geometry/primitives/CConic.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertex.h"

class CBezSurf;
class CCseg;
class CPatch;
class CSurface;
class CVertexArray;

// The highest degree of a B-spline curve or surface that the kernel builds.
constexpr int IGES_MAX_SPLINE_DEGREE = 15;

// The fewest points of a sound outer trim loop (a closed triangle).
constexpr int kLeastOuterLoopPoints = 4;

// Whether the import leaves a built object out of its result: a surface
// whose outer trim loop has fewer than kLeastOuterLoopPoints points or
// encloses (in either direction) less than the surface's degenerate area.
bool IgesIsDroppedFromResult(const CGeo& geo);

// Curves joined end to end where they meet within the chaining gap (lines
// as straight Bezier chains): the chain the joins built last, or the first
// curve when none joined (caller owns); the rest are dropped.
CGeo* JoinCompositeMembers(std::vector<std::unique_ptr<CGeo>>& members);

// A copy of the geometry of the entry at the index (built on first use;
// caller owns), or null when there is no such entry or it has none.
CGeo* IgesCopyOfEntry(CIgesDirectory* directory, int index);

// Whether every value is at least the one before it (knots, breakpoints).
bool IgesIsNonDecreasing(const std::vector<double>& values);

// The surface of a 114 entity: m x n patches (patch (i, j) at i + j m) in
// power form over the spans of the breakpoints tu (m + 1) and tv (n + 1),
// each turned into Bezier form, with the degrees lowered where the higher
// powers vanish. The reader builds its surfaces with it, and the writer
// checks with it that the power form it writes reads back as its surface.
std::unique_ptr<CBezSurf> IgesSurfaceFromPowerPatches(std::unique_ptr<CPatch[]> patches, int m, int n,
                                                      const double* tu, const double* tv);

// ---------------------------------------------------------------------------
// Curves, points, directions and matrices
// ---------------------------------------------------------------------------

// 100 circular arc: centre (X1, Y1, ZT), start and end in the plane z = 0
// (coordinates within the snap tolerance of the centre's taken as the
// centre's). Builds the rational arc counter-clockwise about +Z.
class CIgesT100 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    CVertex m_Centre;
    CVertex m_Start;
    CVertex m_End;
};

// 102 composite curve: its members joined into one curve (the first chain
// of the joined members).
class CIgesT102 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    std::vector<int> m_Members;
};

// 104 conic arc: the conic in the plane z = 0 and its height ZT.
class CIgesT104 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    double m_ZT = 0.0;
    CConic m_Conic;
};

// 106 copious data: points, segments or a polyline by the entry's form.
class CIgesT106 : public CIgesItem {
public:
    CIgesT106();
    ~CIgesT106() override;
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_IP = 0;
    std::unique_ptr<CVertexArray> m_pPoints;
};

// 110 line: the segment is made while parsing.
class CIgesT110 : public CIgesItem {
};

// The curve of a 112 entity: n segments in power form over the spans of the
// breakpoints t (n + 1), degree + 1 coefficients each (at i * (degree + 1)
// + k, of the span parameter s = t - T(i)), turned into a Bezier chain, with
// a segment's degree lowered where its higher powers vanish. The reader
// builds its curves with it, and the writer checks with it that the power
// form it writes reads back as its curve.
std::unique_ptr<CCseg> IgesChainFromPowerSegments(int n, int degree, const double* t, const CVertex* coefficients);

// 112 parametric spline curve: N segments of one degree over the N + 1
// breakpoints; coefficient k of segment i (power of the local parameter
// s = t - T(i)) at m_Coefficients[i * (degree + 1) + k].
class CIgesT112 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Degree = 0;
    std::vector<double> m_Breakpoints;
    std::vector<CVertex> m_Coefficients;
};

// 116 point.
class CIgesT116 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    CVertex m_Point;
};

// 123 direction.
class CIgesT123 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    CVektor m_Direction;
};

// 124 transformation matrix: R and T in the first three rows of a 4x4
// matrix (a point p maps to R p + T); builds nothing.
class CIgesT124 : public CIgesItem {
public:
    CTransMatrix GetMatrix() const { return m_Matrix; }

    CTransMatrix m_Matrix;
};

// 126 rational B-spline curve: the curve is made while parsing.
class CIgesT126 : public CIgesItem {
};

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

// 108 plane: A x + B y + C z = D; form 1 bounded by a boundary curve.
class CIgesT108 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    double m_A = 0.0, m_B = 0.0, m_C = 0.0, m_D = 0.0;
    int m_Boundary = -1;
};

// 114 parametric spline surface: M x N patches in power form (patch (i, j)
// at i + j M, point (q, p) the coefficient of u^p v^q), turned into Bezier
// form over the spans of TU and TV.
class CIgesT114 : public CIgesItem {
public:
    CIgesT114();
    ~CIgesT114() override;
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_M = 0;
    int m_N = 0;
    std::vector<double> m_TU;
    std::vector<double> m_TV;
    std::unique_ptr<CPatch[]> m_pPatches;
};

// 118 ruled surface between two curves.
class CIgesT118 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_First = -1;
    int m_Second = -1;
    int m_DirectionFlag = 0;
};

// 120 surface of revolution: a generatrix turned about a line.
class CIgesT120 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Axis = -1;
    int m_Generatrix = -1;
    double m_StartAngle = 0.0;
    double m_EndAngle = 0.0;
};

// 122 tabulated cylinder: a directrix swept to the terminate point.
class CIgesT122 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Directrix = -1;
    CVertex m_Terminate;
};

// 128 rational B-spline surface, as read: counts, knots, the weights and
// the x, y, z of the points in rows of K1 + 1 (u index fastest), and the
// parameter rectangle U0, U1, V0, V1.
class CIgesT128 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_K1 = 0, m_K2 = 0, m_M1 = 0, m_M2 = 0;
    std::vector<double> m_KnotsU;
    std::vector<double> m_KnotsV;
    std::vector<double> m_Weights;
    std::vector<double> m_Coordinates;
    double m_U0 = 0.0, m_U1 = 0.0, m_V0 = 0.0, m_V1 = 0.0;
};

// 140 offset surface: read as its base surface.
class CIgesT140 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Base = -1;
};

// 190 plane surface: location, normal and (form 1) reference direction,
// kept once built for the readers of faces.
class CIgesT190 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_LocationIndex = -1;
    int m_NormalIndex = -1;
    int m_ReferenceIndex = -1;
    CVertex m_Location;
    CVektor m_Normal;
    CVektor m_Reference;
};

// 192 cylinder, 194 cone, 196 sphere, 198 torus: a profile in the XZ plane
// turned about Z, placed at the location along the axis. m_Size holds the
// radius (192, 196), radius and semi-angle in radians (194), or minor and
// major radius (198). A sphere of form 0 has no axis (index -1): +Z.
class CIgesRevolvedAnalytic : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;
    // The surface at the location along the axis, framed by the reference
    // direction when there is one (its angle 0 lies along the reference's
    // part across the axis), else turned onto the axis the shortest way;
    // null without a directory entry or for a type of no surface.
    std::unique_ptr<CSurface> NewSurface(const CVektor& axis, const CVektor* reference) const;

    int m_LocationIndex = -1;
    int m_AxisIndex = -1;
    int m_ReferenceIndex = -1;
    double m_Size[2] = {0.0, 0.0};
    CVertex m_Location;
    CVektor m_Axis;
    CVektor m_Reference;
};

class CIgesT192 : public CIgesRevolvedAnalytic {
};
class CIgesT194 : public CIgesRevolvedAnalytic {
};
class CIgesT196 : public CIgesRevolvedAnalytic {
};
class CIgesT198 : public CIgesRevolvedAnalytic {
};

// ---------------------------------------------------------------------------
// Grouping and attributes
// ---------------------------------------------------------------------------

// 314 colour definition: the colour that entities with a negated pointer
// to this entity in their colour field take; builds nothing.
class CIgesT314 : public CIgesItem {
public:
    COLORREF m_Color = 0;
};

// 212 general note and 406 property: read, nothing kept or built.
class CIgesT212 : public CIgesItem {
};
class CIgesT406 : public CIgesItem {
};

// 308 subfigure definition: a named group of copies of its members.
class CIgesT308 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    CString m_Name;
    std::vector<int> m_Members;
};

// 402 associativity instance (the forms that list entities): an unnamed
// group of copies of its entities.
class CIgesT402 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    std::vector<int> m_Members;
};

// 408 singular subfigure instance: a copy of the definition, transformed by
// the entry's own matrix, scaled by S about the origin and moved by the
// translation.
class CIgesT408 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Definition = -1;
    CVertex m_Translation;
    double m_Scale = 1.0;
};

// ---------------------------------------------------------------------------
// Trimmed and bounded surfaces
// ---------------------------------------------------------------------------

// 141 boundary: one closed curve, in the surface's parameter space (TYPE
// 1, from the parameter-space curves) or in model space (TYPE 0, from the
// model-space curves, each reversed when its SENSE is 2).
class CIgesT141 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    struct Curve {
        int model = -1;
        int sense = 1;
        std::vector<int> parameter;
    };
    int m_Type = 0;
    int m_Surface = -1;
    std::vector<Curve> m_Curves;
};

// 142 curve on a parametric surface: the parameter-space curve when there
// is one, else the model-space curve.
class CIgesT142 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Surface = -1;
    int m_ParameterCurve = -1;
    int m_ModelCurve = -1;
};

// 143 bounded surface: a copy of the surface trimmed by its 141 boundaries.
class CIgesT143 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Surface = -1;
    int m_Type = 0;
    std::vector<int> m_Boundaries;
};

// 144 trimmed surface: a copy of the surface trimmed by its 142 boundaries
// (N1 1: the first one is the outer boundary).
class CIgesT144 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_N1 = 0;
    int m_N2 = 0;
    int m_Surface = -1;
    int m_Outer = -1;
    std::vector<int> m_Inner;
};

// ---------------------------------------------------------------------------
// Boundary representation
// ---------------------------------------------------------------------------

// 502 vertex list: the points, nothing built.
class CIgesT502 : public CIgesItem {
public:
    std::vector<CVertex> m_Points;
};

// 504 edge list: a group of copies of the edges' curves. Each edge keeps
// its slot: m_Slots[i] is the group member of edge i, or -1 when the edge's
// curve has no geometry.
class CIgesT504 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;
    // The curve of edge i (0-based) in the built group, or null.
    const CGeo* GetEdgeCurve(int i) const;
    // The point of the start (or terminate) vertex of edge i (0-based) in
    // its vertex list; false when the edge or the vertex is not there.
    bool GetEdgeVertex(CIgesDirectory* directory, int i, bool terminate, CVertex& point) const;

    // Where a vertex of an edge is: the vertex list and the 1-based number
    // in it.
    struct VertexRef {
        int list = -1;
        int index = 0;
    };

    std::vector<int> m_Curves;
    std::vector<VertexRef> m_Starts;
    std::vector<VertexRef> m_Ends;
    std::vector<int> m_Slots;
};

// 508 loop: the edge uses joined into one curve, or a group of fragments.
class CIgesT508 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;
    // 1 when every edge use has parameter-space curves (also for none).
    int HasParameterCurves() const;
    // The edge uses' curves joined, from the parameter-space curves or from
    // the edge lists (model space): one curve, a group of fragments, or null
    // for none. New, owned by the caller.
    CGeo* NewLoopGeometry(CIgesDirectory* directory, bool parameterSpace) const;

    struct EdgeUse {
        int type = 0; // 0 edge, 1 vertex
        int edgeList = -1;
        int ndx = 0;  // 1-based edge number in the list
        int orientation = 0;
        std::vector<int> parameterCurves;
    };
    std::vector<EdgeUse> m_Uses;

    // Per use: it runs along an edge that the loop also runs along the
    // other way, a seam where a closed surface meets itself. In model space
    // the two uses cover each other and bound nothing; a loop that kept them
    // would cut the face apart along the seam.
    std::vector<bool> FindSeamUses() const;
};

// 510 face: a copy of the surface trimmed by its loops.
class CIgesT510 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Surface = -1;
    int m_OuterFlag = 0;
    std::vector<int> m_Loops;
};

// 514 shell: a group of its faces, those of flag 0 reversed in v.
class CIgesT514 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    std::vector<int> m_Faces;
    std::vector<int> m_Orientations;
};

// 186 manifold solid: a group of the outer shell and the void shells.
class CIgesT186 : public CIgesItem {
public:
    void BuildGeometry(CIgesDirectory* directory) override;

    int m_Shell = -1;
    int m_ShellOrientation = 1;
    std::vector<int> m_Voids;
    std::vector<int> m_VoidOrientations;
};
