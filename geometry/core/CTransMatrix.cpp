/*
 * Holds dense matrices of doubles and composes 4 by 4 affine transforms that act on column
 * vectors, with the translation in column 3. The Apply members build a factor and multiply it on
 * the right, so the factor added last acts on a point first; the about-a-point members rely on
 * this order. Point, vector and projection members read the upper rows only and do not divide by a
 * fourth coordinate. Storage comes from one helper that zeroes the elements.
 */
#include "geometry/core/CTransMatrix.h"

#include "geometry/core/CommonHelpers.h"
#include "geometry/core/GeoConst.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Negative sizes count as 0, and an empty matrix still gets one element, so the pointer is not
// null. The trailing parentheses zero the block, which SetIdentity relies on for the elements off
// the diagonal.
void CTransMatrix::Allocate(int rows, int cols)
{
    m_Rows = std::max(rows, 0);
    m_Cols = std::max(cols, 0);
    const size_t n = static_cast<size_t>(m_Rows) * static_cast<size_t>(m_Cols);
    m_pData.reset(new double[n > 0 ? n : 1]());
}

CTransMatrix::CTransMatrix()
{
    SetIdentity();
}

CTransMatrix::CTransMatrix(int rows, int cols)
{
    Allocate(rows, cols);
}

CTransMatrix::CTransMatrix(const CTransMatrix& other)
{
    CopyFrom(other);
}

CTransMatrix::CTransMatrix(CTransMatrix&& other) noexcept
    : m_Rows(other.m_Rows), m_Cols(other.m_Cols), m_pData(std::move(other.m_pData))
{
    other.m_Rows = 0;
    other.m_Cols = 0;
}

CTransMatrix& CTransMatrix::operator=(const CTransMatrix& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CTransMatrix& CTransMatrix::operator=(CTransMatrix&& other) noexcept
{
    if (this != &other) {
        m_Rows = other.m_Rows;
        m_Cols = other.m_Cols;
        m_pData = std::move(other.m_pData);
        other.m_Rows = 0;
        other.m_Cols = 0;
    }
    return *this;
}

CTransMatrix::~CTransMatrix() = default;

void CTransMatrix::CopyFrom(const CTransMatrix& other)
{
    if (this == &other)
        return;
    Allocate(other.m_Rows, other.m_Cols);
    const size_t n = static_cast<size_t>(m_Rows) * static_cast<size_t>(m_Cols);
    if (n > 0)
        std::memcpy(m_pData.get(), other.m_pData.get(), n * sizeof(double));
}

// Old elements are not kept: the result is all zeros, even when the size stays the same.
void CTransMatrix::Resize(int rows, int cols)
{
    Allocate(rows, cols);
}

void CTransMatrix::SetIdentity()
{
    Allocate(4, 4);
    for (int i = 0; i < 4; ++i)
        SetAt(i, i, 1.0);
}

void CTransMatrix::Transpose()
{
    CTransMatrix t(m_Cols, m_Rows);
    for (int i = 0; i < m_Rows; ++i)
        for (int j = 0; j < m_Cols; ++j)
            t.SetAt(j, i, GetAt(i, j));
    *this = std::move(t);
}

CTransMatrix CTransMatrix::operator*(const CTransMatrix& other) const
{
    CTransMatrix r(m_Rows, other.m_Cols);
    // Sizes that do not match are not rejected; the sum runs over the shared length, so a 4 by 4
    // times a 3 by 1 uses the first three columns and gives a 4 by 1.
    const int inner = std::min(m_Cols, other.m_Rows);
    for (int i = 0; i < m_Rows; ++i) {
        for (int j = 0; j < other.m_Cols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += GetAt(i, k) * other.GetAt(k, j);
            r.SetAt(i, j, sum);
        }
    }
    return r;
}

// The product is complete before it replaces this matrix, so other may be the matrix itself.
CTransMatrix& CTransMatrix::operator*=(const CTransMatrix& other)
{
    *this = *this * other;
    return *this;
}

CTransMatrix CTransMatrix::operator+(const CTransMatrix& other) const
{
    CTransMatrix r(*this);
    r += other;
    return r;
}

CTransMatrix CTransMatrix::operator-(const CTransMatrix& other) const
{
    CTransMatrix r(*this);
    r -= other;
    return r;
}

CTransMatrix& CTransMatrix::operator+=(const CTransMatrix& other)
{
    const int rows = std::min(m_Rows, other.m_Rows);
    const int cols = std::min(m_Cols, other.m_Cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            (*this)[i][j] += other.GetAt(i, j);
    return *this;
}

CTransMatrix& CTransMatrix::operator-=(const CTransMatrix& other)
{
    const int rows = std::min(m_Rows, other.m_Rows);
    const int cols = std::min(m_Cols, other.m_Cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            (*this)[i][j] -= other.GetAt(i, j);
    return *this;
}

CTransMatrix CTransMatrix::operator*(double s) const
{
    CTransMatrix r(*this);
    r.Scale(s);
    return r;
}

CTransMatrix operator*(double s, const CTransMatrix& m)
{
    return m * s;
}

void CTransMatrix::Scale(double s)
{
    const size_t n = static_cast<size_t>(m_Rows) * static_cast<size_t>(m_Cols);
    for (size_t k = 0; k < n; ++k)
        m_pData[k] *= s;
}

CTransMatrix MultiplyTransforms(const CTransMatrix& a, const CTransMatrix& b)
{
    return a * b;
}

CVertex CTransMatrix::TransformPoint(const CVertex& p) const
{
    const CTransMatrix& m = *this;
    return CVertex(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

// Column 3 is left out, so a translation does not alter a direction. Scaling changes the length,
// and an uneven scale does not keep a surface normal perpendicular.
CVektor CTransMatrix::TransformVector(const CVektor& v) const
{
    const CTransMatrix& m = *this;
    return CVektor(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                   m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

CVertex CTransMatrix::TransformPoint2D(const POINT& p) const
{
    const CTransMatrix& m = *this;
    const double x = p.x;
    const double y = p.y;
    return CVertex(x * m[0][0] + y * m[0][1] + m[0][3],
                   x * m[1][0] + y * m[1][1] + m[1][3],
                   x * m[2][0] + y * m[2][1] + m[2][3]);
}

void CTransMatrix::ProjectTo(const CVertex& p, POINT& out) const
{
    const CTransMatrix& m = *this;
    out.x = RoundToInt(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]);
    out.y = RoundToInt(m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]);
}

CPoint CTransMatrix::Project(const CVertex& p) const
{
    CPoint out;
    ProjectTo(p, out);
    return out;
}

void CTransMatrix::SetTranslation(const CVektor& v)
{
    (*this)[0][3] = v.x;
    (*this)[1][3] = v.y;
    (*this)[2][3] = v.z;
}

// Moves the result of the present transform, while ApplyTranslation moves its input. With a scale
// of 2 and v = (5, 0, 0), this adds 5 to the x result and ApplyTranslation adds 10.
void CTransMatrix::AddTranslation(const CVektor& v)
{
    (*this)[0][3] += v.x;
    (*this)[1][3] += v.y;
    (*this)[2][3] += v.z;
}

void CTransMatrix::ApplyTranslation(const CVektor& v)
{
    if (VectorLength(v) < ZERO_TOL)
        return;
    CTransMatrix t;
    t.SetTranslation(v);
    *this *= t;
}

// Axis-angle rotation in radians, right-handed: a quarter turn about z gives r[0][1] = -1 and
// r[1][0] = 1, taking x to y. The axis is normalised here, so it needs a direction but not unit
// length.
void CTransMatrix::ApplyRotation(const CVektor& axis, double angle)
{
    if (angle == 0.0)
        return;
    const CVektor n = Normalize(axis);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    CTransMatrix r;
    r[0][0] = t * n.x * n.x + c;
    r[0][1] = t * n.x * n.y - s * n.z;
    r[0][2] = t * n.x * n.z + s * n.y;
    r[1][0] = t * n.x * n.y + s * n.z;
    r[1][1] = t * n.y * n.y + c;
    r[1][2] = t * n.y * n.z - s * n.x;
    r[2][0] = t * n.x * n.z - s * n.y;
    r[2][1] = t * n.y * n.z + s * n.x;
    r[2][2] = t * n.z * n.z + c;
    *this *= r;
}

void CTransMatrix::ApplyRotationAbout(const CVertex& point, const CVektor& axis, double angle)
{
    if (angle == 0.0)
        return;
    const CVektor p(point);
    // Read backwards for a point: p goes to the origin, the rotation acts, and p goes back, so p
    // itself stays fixed.
    ApplyTranslation(p);
    ApplyRotation(axis, angle);
    ApplyTranslation(-p);
}

void CTransMatrix::ApplyScale(const CVektor& f)
{
    if (f.x == 1.0 && f.y == 1.0 && f.z == 1.0)
        return;
    CTransMatrix s;
    s[0][0] = f.x;
    s[1][1] = f.y;
    s[2][2] = f.z;
    *this *= s;
}

void CTransMatrix::ApplyUniformScale(double s)
{
    ApplyScale(CVektor(s, s, s));
}

void CTransMatrix::ApplyScaleAbout(const CVektor& f, const CVertex& point)
{
    const CVektor p(point);
    ApplyTranslation(p);
    ApplyScale(f);
    ApplyTranslation(-p);
}

// Mirrors at the plane through the origin with normal n, as I - 2nn^T. n must have unit length,
// since it is not normalised here; n = (0, 0, 1) only turns [2][2] into -1.
void CTransMatrix::ApplyReflection(const CVektor& n)
{
    CTransMatrix r;
    const double c[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * c[i] * c[j];
    *this *= r;
}

// The new coordinates are the dot products with a, b and c, so for orthonormal rows this goes from
// the outer system into the frame, not back.
void CTransMatrix::ApplyRows(const CVektor& a, const CVektor& b, const CVektor& c)
{
    CTransMatrix r;
    const CVektor* rows[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        r[i][0] = rows[i]->x;
        r[i][1] = rows[i]->y;
        r[i][2] = rows[i]->z;
    }
    *this *= r;
}

// z follows a, y is perpendicular to both, and x completes a right-handed frame on b's side. a and
// b must not be parallel, as their cross product would vanish. a along z with b along x gives the
// identity.
void CTransMatrix::ApplyFrameZ(const CVektor& a, const CVektor& b)
{
    const CVektor z = Normalize(a);
    const CVektor y = Normalize(CrossProduct(a, b));
    const CVektor x = CrossProduct(y, z);
    ApplyRows(x, y, z);
}

void CTransMatrix::ApplyFrameX(const CVektor& a, const CVektor& b)
{
    const CVektor x = Normalize(a);
    const CVektor z = Normalize(CrossProduct(a, b));
    const CVektor y = CrossProduct(z, x);
    ApplyRows(x, y, z);
}

CTransMatrix::CTransMatrix(const CVektor& d)
{
    SetIdentity();
    const CVektor u = Normalize(d);
    if (std::fabs(u.x) <= ZERO_TOL && std::fabs(u.y) <= ZERO_TOL) {
        // Along the z axis: -Z needs a half turn (about the diagonal (1, 1, 0),
        // which also swaps x and y); +Z needs nothing.
        if (u.z < 0.0)
            ApplyRows(CVektor(0.0, 1.0, 0.0), CVektor(1.0, 0.0, 0.0), CVektor(0.0, 0.0, -1.0));
        return;
    }
    // u is off the z axis here, so the cross product does not vanish, and q, r, u is right-handed.
    // For d = (1, 0, 0), q is (0, -1, 0) and r is (0, 0, -1), and d maps to (0, 0, 1).
    const CVektor q = Normalize(CrossProduct(u, VEC_Z));
    const CVektor r = CrossProduct(u, q);
    ApplyRows(q, r, u);
}

void CTransMatrix::ApplyAlignToZ(const CVektor& d)
{
    if (d.x == 0.0 && d.y == 0.0 && d.z > 0.0)
        return;
    *this *= CTransMatrix(d);
}

// Starts with the axes numbered i and j as the first two rows, then tilts the view: a point turns
// by a1 about r first, then by -a2 about p. The angles are radians, while GetViewOrientation
// answers degrees.
CTransMatrix::CTransMatrix(int i, int j, double a1, double a2)
{
    SetIdentity();
    const CVektor p(i);
    const CVektor r(j);
    const CVektor pr = CrossProduct(p, r);
    const CVektor* rows[3] = {&p, &r, &pr};
    for (int k = 0; k < 3; ++k) {
        (*this)[k][0] = rows[k]->x;
        (*this)[k][1] = rows[k]->y;
        (*this)[k][2] = rows[k]->z;
    }
    ApplyRotation(p, -a2);
    ApplyRotation(r, a1);
}

void CTransMatrix::ApplyViewRotation(int i, int j, double a1, double a2)
{
    *this *= CTransMatrix(i, j, a1, a2);
}

namespace {

// The principal axis (0 to 5) nearest to a row: the component of largest
// magnitude (strictly larger replaces, first wins), negative ones as 3 to 5.
int NearestAxis(const CVektor& v)
{
    const double c[3] = {v.x, v.y, v.z};
    int index = 0;
    double m = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(c[k]) > m) {
            m = std::fabs(c[k]);
            index = k;
        }
    }
    return c[index] < 0.0 ? index + 3 : index;
}

} // namespace

void CTransMatrix::GetViewOrientation(int* i, int* j, double* a1, double* a2) const
{
    const CTransMatrix& m = *this;
    const CVektor p(m[0][0], m[0][1], m[0][2]);
    const CVektor q(m[1][0], m[1][1], m[1][2]);
    const int ii = NearestAxis(p);
    const int jj = NearestAxis(q);
    const CVektor ai(ii);
    const CVektor aj(jj);

    // The signs match the view constructor: for axes 0 and 1 with a1 = 30 degrees and a2 = 0, row
    // 0 is (0.87, 0, 0.5) and the answer is +30. Past 45 degrees another axis can be nearer, so
    // other codes and angles come back.
    double angle1 = VectorAngle(p, ai);
    if (DotProduct(CrossProduct(p, ai), aj) < 0.0)
        angle1 = -angle1;
    double angle2 = VectorAngle(q, aj);
    if (DotProduct(CrossProduct(q, aj), ai) > 0.0)
        angle2 = -angle2;

    if (i)
        *i = ii;
    if (j)
        *j = jj;
    if (a1)
        *a1 = angle1 * 180.0 / PI;
    if (a2)
        *a2 = angle2 * 180.0 / PI;
}

// Replaces the matrix by the OpenGL-style orthographic projection onto -1 to 1, looking along -z:
// z = -nearZ gives -1 and z = -farZ gives 1. With left 0 and right 800, x = 800 gives 2 - 1 = 1.
// The limits of each pair must differ, as their difference is a divisor.
void CTransMatrix::SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    if (m_Rows != 4 || m_Cols != 4)
        Allocate(4, 4);
    const double l = left, r = right, b = bottom, t = top, n = nearZ, f = farZ;
    CTransMatrix& m = *this;
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            m[k][c] = 0.0;
    m[0][0] = 2.0 / (r - l);
    m[0][3] = -(l + r) / (r - l);
    m[1][1] = 2.0 / (t - b);
    m[1][3] = -(b + t) / (t - b);
    m[2][2] = -2.0 / (f - n);
    m[2][3] = -(f + n) / (f - n);
    m[3][3] = 1.0;
}
