// A plane: a point and a unit normal; and the six principal planes.
//
// Archive (schema 1 of the class): the point, then the normal (three doubles
// each); schema 0 carries no data.
#pragma once

#include "geometry/core/CGeo.h"

class CTripel;

class CPlane : public CGeo {
    DECLARE_SERIAL(CPlane)
public:
    CVertex m_Point;
    CVektor m_Normal; // unit length, or the zero vector for degenerate input

    // ORIGIN with the zero normal.
    CPlane() = default;
    CPlane(const CVertex& p, const CVektor& n);
    // Through a, b and c; the zero normal when they are collinear.
    CPlane(const CVertex& a, const CVertex& b, const CVertex& c);
    // Through a, holding the line a-b and the direction v.
    CPlane(const CVertex& a, const CVertex& b, const CVektor& v);
    // Through p, spanned by the directions u and v.
    CPlane(const CVertex& p, const CVektor& u, const CVektor& v);
    // Through the object's start point, holding its start direction and v.
    CPlane(const CGeo& g, const CVektor& v);
    // Through the object's start point, holding its start direction and the
    // point p; VEC_X as normal when p lies on the object's line.
    CPlane(const CGeo& g, const CVertex& p);
    // The plane of a mesh triangle: its first corner and its unit normal;
    // the zero normal for a degenerate triangle (normal not longer than
    // 1e-10), ORIGIN as point when the triangle has no valid corner.
    // Defined with the mesh (MeshQueries.cpp).
    explicit CPlane(const CTripel& triangle);
    CPlane(const CPlane& src);
    CPlane& operator=(const CPlane& src);

    // The same from a corner and a raw (unnormalised) normal.
    static CPlane FromTriangle(const CVertex& corner, const CVektor& rawNormal);

    void Serialize(CArchive& ar) override;

    int IsPlane() const override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    void SetStartPoint(const CVertex& p) override;
    // (p - point) . normal.
    double SignedDistance(const CVertex& p) const override;
    // normal := -normal.
    void Reverse() override;
    void Transform(const CTransMatrix& m) override;
    void UpdateDisplayCache() override;

    // 1 below (s < 0), 2 above (s > 0), 0 exactly on the plane.
    int Side(const CVertex& p) const;
    // normal . point: the plane's signed distance from ORIGIN.
    double GetOffset() const;
    // The foot of p on the plane.
    CVertex ProjectPoint(const CVertex& p) const;
    // normal := Normalize(v).
    void SetNormal(const CVektor& v);
    // Defined with the object transforms (ObjectTransforms.cpp): normal
    // components within 1e-12 of an integer become that integer.
    void SnapDirection();
};

// The principal planes through ORIGIN.
inline const CPlane PLANE_X(ORIGIN, VEC_X);
inline const CPlane PLANE_Y(ORIGIN, VEC_Y);
inline const CPlane PLANE_Z(ORIGIN, VEC_Z);
inline const CPlane PLANE_MX(ORIGIN, VEC_MX);
inline const CPlane PLANE_MY(ORIGIN, VEC_MY);
inline const CPlane PLANE_MZ(ORIGIN, VEC_MZ);
