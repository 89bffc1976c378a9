// CGeo: the root of every geometric object (points, vectors, lines, planes,
// segments, arcs, conics, splines, surfaces, meshes, groups).
//
// It carries a few display attributes, owns the object's display cache and
// declares the virtual operations through which the rest of the system talks
// to any geometric object without knowing its class. Every operation has a
// neutral default here (0, 0.0, -1.0 for "no parameter", null, ORIGIN, the
// zero vector, the empty box), so a derived class overrides only what it
// supports. Type questions go through the virtual type tests, not through
// run-time class comparison.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/GeoConst.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CArchive;
class CDisplayCache;
class CDrawParams;
class CGeoArray;
class CGeoList;
class CKantenNode;
class CLine;
class CTransMatrix;
class CTriParams;
class CTrirep;
class CVertexArray;
class CVertexMatrix;

// Colour value meaning "no colour of its own".
inline constexpr COLORREF GEO_NO_COLOR = 0x01000000;

class CGeo : public CObject {
    DECLARE_SERIAL(CGeo)

public:
    // ---- attributes (read directly; there are no virtual getters) ----
    COLORREF m_Color;            // GEO_NO_COLOR when none is set
    int m_Visible;               // only bit 0 is stored
    int m_Tag;                   // element tag, carried by copies
    int m_RemoveMark;            // non-zero: the owning group's RemoveMarked deletes the object
    int m_ExtraAttribute;        // a second integer attribute (SetExtraAttribute)
    CDisplayCache* m_pDisplayCache; // owned; built by UpdateDisplayCache

    CGeo();
    // Copies colour, visible flag and tag; remove mark and extra attribute
    // stay 0 and the display cache is not copied.
    CGeo(const CGeo& other);
    // Frees the own display cache, then copies colour, visible flag, tag,
    // remove mark and extra attribute.
    CGeo& operator=(const CGeo& other);
    ~CGeo() override;

    // Sets the attributes to their initial values (no display cache); 0.
    int InitAttributes();
    // Destroys and deletes the display cache, if any; 0.
    int FreeDisplayCache();

    // Stores and loads nothing.
    void Serialize(CArchive& ar) override;

    // An edge search tree over the object's polyline (ToPolyline with 2,
    // 0.1, 1000.0); the caller owns it. Defined with the edge search tree.
    CKantenNode* BuildEdgeTree() const;
    // Hatch segments across the element's area as point pairs: lines at the
    // angle (radians) and spacing through ref. New array, the caller owns
    // it. Defined with the spline queries.
    CVertexArray* HatchLines(const CVertex& ref, double angle, double step) const;

    // ---- type tests ----
    virtual int IsVertex() const;
    virtual int IsVektor() const;
    virtual int IsEdge() const;
    virtual int IsLine() const;
    virtual int IsCircle() const;
    virtual int IsPlane() const;
    virtual int IsSpline() const;
    virtual int IsCnurb() const;
    virtual int IsCpoly() const;
    virtual int IsCseg() const;
    virtual int IsSurface() const;
    virtual int IsBezSurf() const;
    virtual int IsNurbsSurf() const;
    virtual int IsTrirep() const;
    virtual int IsComposite() const;
    virtual int IsMSBO() const;
    virtual int IsGroup() const;
    virtual int IsGroupArray() const;
    virtual int IsGroupList() const;

    // ---- end marks ----
    virtual int GetStartMark() const;
    virtual int GetEndMark() const;
    virtual void SetStartMark(int mark);
    virtual void SetEndMark(int mark);

    virtual void FreeMesh();
    virtual void FreeCutSeries();
    virtual void Reverse();

    // ---- measures ----
    virtual double GetAreaBetween(double x0, double x1) const;
    virtual double GetArea() const;
    virtual double GetRevolvedVolumeBetween(double x0, double x1) const;
    virtual double GetRevolvedVolume() const;
    // Writes the degree of each Bezier segment and its points; returns the
    // number of segments.
    virtual int GetBezierSegments(BYTE* degrees, CVertex* points) const;
    virtual int IsRational() const;

    // ---- points and tangents ----
    virtual CVektor GetStartDirection() const;
    virtual CVektor GetEndDirection() const;
    virtual CVertex GetStartPoint() const;
    virtual CVertex GetEndPoint() const;
    virtual CVertex GetCenterPoint() const;
    virtual CVertex GetPointAt(double t) const;
    virtual CVektor GetTangentAt(double t) const;
    virtual void SetStartParam(double t);
    virtual void SetStartPoint(const CVertex& p);
    virtual void SetEndParam(double t);
    virtual void SetEndPoint(const CVertex& p);
    // Default: SetStartPoint / SetEndPoint with the point.
    virtual void TrimStartTo(const CVertex& p);
    virtual void TrimEndTo(const CVertex& p);

    // ---- attributes through the virtual table (groups forward them) ----
    virtual int GetObjectCount() const;
    virtual void SetName(const CString& name);
    virtual void SetColor(COLORREF color);
    // Stores bit 0 of flags.
    virtual void SetVisible(int flags);
    virtual void SetRemoveMark(int mark);
    virtual void SetExtraAttribute(int value);

    // ---- display, meshes ----
    // Draws the object by the record's mode: a group its members, any other
    // object only when visible. Defined with the display code.
    void Draw(const CDrawParams& params);
    virtual void UpdateDisplayCache();
    virtual void BuildTriangleTree();
    virtual void FreeTriangleTree();
    virtual void Triangulate(const CTriParams& params);
    virtual void DrawControlNet(CDrawParams* params);
    // The box of the object's points. The empty box by default, and for
    // objects without a finite extent (lines, planes, free vectors), so that
    // a group's box stays the box of what can be shown.
    virtual CBox3D GetBoundingBox() const;
    virtual int GetPatchCount() const;
    virtual int GetFacetCount() const;

    // ---- counting, searching, collecting ----
    // 1 when the object IsKindOf the class, else 0.
    virtual int CountKindOf(const CRuntimeClass* pClass) const;
    virtual CGeo* GetNthKindOf(const CRuntimeClass* pClass, int n);
    virtual CVertex GetClosestPointTo(const CGeo& other) const;
    // The mesh (not owned by the caller), or null.
    virtual CTrirep* GetMesh();
    virtual double GetMeasure(int kind, double a, double b, double c) const;
    // The collect operations return new containers that the caller owns and
    // that hold (do not copy) the collected objects. The array forms answer
    // "nothing found" with null, the list forms with an empty list.
    // The CGeo defaults of these six are defined with the containers
    // (CGeoCollect.cpp).
    virtual CGeoArray* CollectKindOf(const CRuntimeClass* pClass);
    virtual CGeoList* CollectKindOfList(const CRuntimeClass* pClass);
    virtual CGeoArray* CollectTypeCode(int code);
    virtual CGeoList* CollectTypeCodeList(int code);
    virtual CGeoArray* CollectAll();
    virtual CGeoList* CollectAllList();

    virtual CVertex GetCentroid() const;
    virtual int Intersects(const CGeo& other) const;
    virtual void RemoveMarked();
    virtual void FlipNormal();
    virtual void Transform(const CTransMatrix& m);
    virtual void ReduceDegree();

    // ---- trim loops of surfaces ----
    virtual void CropToTrimLoops();
    virtual void NormalizeTrimLoops();
    virtual void ResetTrimLoops();
    virtual void ClampTrimLoops();
    virtual void ReverseU();
    virtual void ReverseV();

    virtual void SetTypeCode(int code);
    virtual void CutByPlanes(const CVertexArray& points, const CVektor& normal);
    virtual void MapDistanceFromLine(const CLine& line, const CVektor& direction);

    // ---- conversions (new objects owned by the caller, or null) ----
    virtual CGeo* ToBezier(double tolerance) const;
    virtual CGeo* ToNurbs() const;

    virtual CString GetName() const;
    virtual int GetTypeCode() const;
    // Gives the object a unique name: its own name (else the prefix, else
    // "Id") followed by "_<index>"; returns index + 1.
    virtual int NumberName(const CString& prefix, int index);

    // ---- parameters, lengths, distances ----
    virtual double GetParamOfPoint(const CVertex& p) const;
    virtual double GetLength() const;
    virtual double GetRadius() const;
    // +DBL_MAX / -DBL_MAX by default, so that a minimum or maximum over
    // mixed objects ignores objects without a y range.
    virtual double GetMinY() const;
    virtual double GetMaxY() const;
    virtual double DistanceFrom(const CGeo& other) const;
    virtual double SignedDistance(const CVertex& p) const;
    // -1.0 when there is no intersection.
    virtual double IntersectParam(const CGeo& line) const;
    virtual double Classify(const CGeo& segment) const;
    virtual double DeviationFrom(const CGeo& other) const;

    // ---- polylines (new objects owned by the caller, or null) ----
    // count: least number of pieces; step: largest piece length for
    // segments (1000 or more means no limit).
    virtual CVertexArray* ToPolyline(int count, double tolerance, double step) const;
    virtual CVertexMatrix* ToPolylineMatrix(int count, double tolerance, double step) const;
    virtual CVertexMatrix* GetCutPolylines(int plane) const;
};

// A new object of the same class made with that class's copy constructor,
// or null for a class that is not copied (conics, plain splines, plain
// surfaces, solids, plain groups).
//
// The dispatch asks the type tests in a fixed order and copies with the
// first that matches. Each copyable class adds its own row from its own
// source file with a static CopyGeoRegistration, at the position that
// CopyGeoOrder gives it, e.g. in CEdge.cpp:
//
//   static const CopyGeoRegistration<CEdge> s_CopyEdge(
//       COPYGEO_EDGE, [](const CGeo& g) { return g.IsEdge() != 0; });
CGeo* CopyGeo(const CGeo& geo);

// The fixed order in which CopyGeo asks.
enum CopyGeoOrder {
    COPYGEO_VERTEX = 1,
    COPYGEO_VEKTOR = 2,
    COPYGEO_EDGE = 3,
    COPYGEO_LINE = 4,
    COPYGEO_PLANE = 5,
    COPYGEO_CIRCLE = 6,
    COPYGEO_CSEG = 7,
    COPYGEO_CPOLY = 8,
    COPYGEO_CNURB = 9,
    COPYGEO_TRIREP = 10,
    COPYGEO_BEZSURF = 11,
    COPYGEO_NURBSSURF = 12,
    COPYGEO_GROUPARRAY = 13, // IsKindOf CGroupArray, deep copy
    COPYGEO_GROUPLIST = 14   // IsKindOf CGroupList, deep copy
};

using CopyGeoTest = bool (*)(const CGeo&);
using CopyGeoFunc = CGeo* (*)(const CGeo&);

// Adds (or replaces) the row at the given position.
void RegisterCopyGeoRow(int order, CopyGeoTest test, CopyGeoFunc copy);

// Registers a row that copies with T's copy constructor.
template <class T>
struct CopyGeoRegistration {
    CopyGeoRegistration(int order, CopyGeoTest test)
    {
        RegisterCopyGeoRow(order, test, [](const CGeo& g) -> CGeo* {
            // A class that answers the type test without being a T is not
            // copied (null) rather than sliced through a wrong cast.
            const T* p = dynamic_cast<const T*>(&g);
            return p ? new T(*p) : nullptr;
        });
    }
};
