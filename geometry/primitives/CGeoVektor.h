// A vector as a geometry object.
//
// Archive (schema 1 of the class): the vector (three doubles); schema 0
// carries no data.
#pragma once

#include "geometry/core/CGeo.h"

class CGeoVektor : public CGeo {
    DECLARE_SERIAL(CGeoVektor)
public:
    CVektor m_Vektor;

    CGeoVektor() = default;
    explicit CGeoVektor(const CVektor& v);
    CGeoVektor(const CGeoVektor& src);
    CGeoVektor& operator=(const CGeoVektor& src);

    void Serialize(CArchive& ar) override;

    int IsVektor() const override;
    CVektor GetStartDirection() const override;
    CVektor GetEndDirection() const override;
    void Transform(const CTransMatrix& m) override;
    // The deviation that a segment or arc reports for this vector; 0 for
    // other objects.
    double DeviationFrom(const CGeo& other) const override;
};
