// A point as a geometry object, with the two end marks that contours use to
// tag the ends of an element.
//
// Archive (schema 1 of the class): start mark, end mark (int32 each), then
// the point (three doubles). A class tag with schema 0 (files of the older
// layout) carries no data: the object loads with its default values.
#pragma once

#include "geometry/core/CGeo.h"

class CArchive;

// Helpers shared by the primitives' serialisers: three doubles per point or
// vector; loading refuses non-finite coordinates.
void SerializeTriple(CArchive& ar, double& x, double& y, double& z);
inline void SerializeVertex(CArchive& ar, CVertex& p) { SerializeTriple(ar, p.x, p.y, p.z); }
inline void SerializeVektor(CArchive& ar, CVektor& v) { SerializeTriple(ar, v.x, v.y, v.z); }
// Schema of a primitive being loaded: false for the older data-less layout
// (schema 0), true for the layout with fields; an unknown schema raises
// CArchiveException(badSchema).
bool PrimitiveHasData(CArchive& ar);

class CGeoVertex : public CGeo {
    DECLARE_SERIAL(CGeoVertex)
public:
    int m_StartMark = -1;
    int m_EndMark = -1;
    CVertex m_Point;

    CGeoVertex() = default;
    // Marks -1.
    explicit CGeoVertex(const CVertex& p);
    // CGeo copy (colour, visible flag, tag), both marks, the point.
    CGeoVertex(const CGeoVertex& src);
    CGeoVertex& operator=(const CGeoVertex& src);

    void Serialize(CArchive& ar) override;

    int IsVertex() const override;
    int GetStartMark() const override;
    int GetEndMark() const override;
    void SetStartMark(int mark) override;
    void SetEndMark(int mark) override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    CVertex GetCenterPoint() const override;
    // The box of the point (its minimum and maximum are equal).
    CBox3D GetBoundingBox() const override;
    // The point, whatever t.
    CVertex GetPointAt(double t) const override;
    // Both free the display cache, then set the point.
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;
    void Transform(const CTransMatrix& m) override;
    // A degenerate Bezier chain from the point to itself. The body comes
    // with the Bezier chains; until they are linked it answers null.
    CGeo* ToBezier(double tolerance) const override;
};
