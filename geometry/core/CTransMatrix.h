// Dense matrix of doubles, used almost always as a 4x4 homogeneous transform.
//
// Points and vectors are column vectors: a point p maps to M p, the
// translation lives in column 3 of rows 0 to 2, and the fourth row is not
// used when transforming (no perspective division). Every Apply... operation
// post-multiplies (this = this x M), so for a transformed point the operation
// applied last acts first: a rotation about a point p is ApplyTranslation(p),
// the rotation, then ApplyTranslation(-p).
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/Types.h"

#include <memory>

class CPlane;

class CTransMatrix {
public:
    // The 4x4 identity.
    CTransMatrix();
    // rows x cols, all zero (a negative size counts as 0).
    CTransMatrix(int rows, int cols);
    // The rotation that turns direction d onto +Z.
    explicit CTransMatrix(const CVektor& d);
    // The view orientation: screen x along model axis i, screen y along
    // axis j (axis indices 0 to 5 as for CVektor(int)), then turned by a2
    // about axis i and by a1 about axis j (radians).
    CTransMatrix(int i, int j, double a1, double a2);
    CTransMatrix(const CTransMatrix& other);
    CTransMatrix(CTransMatrix&& other) noexcept;
    CTransMatrix& operator=(const CTransMatrix& other);
    CTransMatrix& operator=(CTransMatrix&& other) noexcept;
    ~CTransMatrix();

    int GetRows() const { return m_Rows; }
    int GetCols() const { return m_Cols; }

    void CopyFrom(const CTransMatrix& other);
    // Frees the elements and allocates rows x cols zeros.
    void Resize(int rows, int cols);
    // The 4x4 identity (a matrix of another size becomes 4x4).
    void SetIdentity();

    // Element access without range checks (the caller's responsibility).
    double GetAt(int row, int col) const { return m_pData[static_cast<size_t>(row) * m_Cols + col]; }
    void SetAt(int row, int col, double value) { m_pData[static_cast<size_t>(row) * m_Cols + col] = value; }
    double* operator[](int row) { return m_pData.get() + static_cast<size_t>(row) * m_Cols; }
    const double* operator[](int row) const { return m_pData.get() + static_cast<size_t>(row) * m_Cols; }

    // In place; rows and cols swap.
    void Transpose();

    // Matrix product over the common inner dimension.
    CTransMatrix operator*(const CTransMatrix& other) const;
    CTransMatrix& operator*=(const CTransMatrix& other);
    // Element-wise over the common rows and columns; the result has this
    // matrix's size.
    CTransMatrix operator+(const CTransMatrix& other) const;
    CTransMatrix operator-(const CTransMatrix& other) const;
    CTransMatrix& operator+=(const CTransMatrix& other);
    CTransMatrix& operator-=(const CTransMatrix& other);
    CTransMatrix operator*(double s) const;
    void Scale(double s);

    // Applying to geometry (the matrix must be at least 3x4).
    CVertex TransformPoint(const CVertex& p) const;
    CVektor TransformVector(const CVektor& v) const;
    // An integer 2D point through columns 0, 1 and 3 of rows 0 to 2.
    CVertex TransformPoint2D(const POINT& p) const;
    // The drawing projection: rows 0 and 1 applied to p, rounded half away
    // from zero to integer device coordinates.
    CPoint Project(const CVertex& p) const;
    void ProjectTo(const CVertex& p, POINT& out) const;

    // Column 3 of rows 0 to 2 := v (replaces, does not multiply).
    void SetTranslation(const CVektor& v);
    void AddTranslation(const CVektor& v);

    // Building transforms: each post-multiplies by one elementary matrix.
    // Nothing happens when |v| < 1e-12.
    void ApplyTranslation(const CVektor& v);
    // Counter-clockwise looking against the axis, about the unit axis through
    // the origin; nothing happens for an angle of exactly 0.
    void ApplyRotation(const CVektor& axis, double angle);
    void ApplyRotationAbout(const CVertex& point, const CVektor& axis, double angle);
    // Diagonal (f.x, f.y, f.z); skipped when all three are exactly 1.
    void ApplyScale(const CVektor& f);
    void ApplyUniformScale(double s);
    void ApplyScaleAbout(const CVektor& f, const CVertex& point);
    // I - 2 n n^T with n as given (callers pass a unit normal).
    void ApplyReflection(const CVektor& n);
    // The mirror in a plane; defined with the plane (CPlane.cpp).
    void ApplyMirror(const CPlane& plane);
    // The change to the basis a, b, c (rows 0 to 2, columns 0 to 2).
    void ApplyRows(const CVektor& a, const CVektor& b, const CVektor& c);
    // Rows x, y, z with z = unit(a), y = unit(a x b), x = y x z.
    void ApplyFrameZ(const CVektor& a, const CVektor& b);
    // Rows x, y, z with x = unit(a), z = unit(a x b), y = z x x.
    void ApplyFrameX(const CVektor& a, const CVektor& b);
    // The rotation onto +Z, unless d lies exactly along +Z.
    void ApplyAlignToZ(const CVektor& d);
    void ApplyViewRotation(int i, int j, double a1, double a2);
    // The inverse reading of a view orientation; angles in degrees.
    void GetViewOrientation(int* i, int* j, double* a1, double* a2) const;
    // Replaces all four rows by the usual orthographic projection.
    void SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);

private:
    int m_Rows = 0;
    int m_Cols = 0;
    // rows x cols doubles in one block, row by row.
    std::unique_ptr<double[]> m_pData;

    void Allocate(int rows, int cols);
};

CTransMatrix operator*(double s, const CTransMatrix& m);
// A new 4x4 a x b.
CTransMatrix MultiplyTransforms(const CTransMatrix& a, const CTransMatrix& b);
