#include "geometry/core/CVertexArray.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/RawArrayHead.h"
#include "platform/CArchive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

IMPLEMENT_SERIAL(CVertexArray, CObject, 0)
IMPLEMENT_SERIAL(CVektorArray, CObject, 0)
IMPLEMENT_SERIAL(CPoint2DArray, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CVertexMatrix, CObArray, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CPolygon, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// The raw layout of the value arrays: int32 count, int32 grow-by, then the
// elements' bytes. Loading checks the count against the data left, rejects
// negative numbers and non-finite coordinates, and changes the array only
// when everything was read.
template <class ARRAY, class T, int N>
void SerializeRawArray(ARRAY& array, CArchive& ar)
{
    static_assert(sizeof(T) == N * sizeof(double));
    if (ar.IsStoring()) {
        const INT_PTR size = array.GetSize();
        WriteRawArrayHead(ar, size, array.GetGrowBy());
        if (size > 0)
            ar.Write(array.GetData(), UINT(size_t(size) * sizeof(T)));
        return;
    }
    int count = 0;
    int growBy = 0;
    ReadRawArrayHead(ar, count, growBy);
    const std::string bytes = ar.ReadExact(ULONGLONG(count), sizeof(T));
    std::vector<T> values(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(values.data(), bytes.data(), bytes.size());
    for (const T& v : values) {
        const double* d = reinterpret_cast<const double*>(&v);
        for (int k = 0; k < N; ++k) {
            if (!std::isfinite(d[k]))
                AfxThrowArchiveException(CArchiveException::genericException);
        }
    }
    // Room for exactly the points read; the grow-by is recorded afterwards,
    // so that it decides only later growth.
    array.SetSize(0, 0);
    array.SetSize(count);
    std::copy(values.begin(), values.end(), array.GetData());
    array.SetSize(count, growBy);
}

// Orders by key with non-finite keys last, so that sorting stays well
// defined whatever the data.
bool KeyLess(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

// The row matrices own their rows: a new copy of every row of src appended
// to rows (null rows stay null); on failure every row goes.
template <class MATRIX>
void CopyRows(MATRIX& rows, const MATRIX& src)
{
    // The copies are made in a matrix of their own and move over when all
    // exist, so that a failure leaves rows as it was.
    MATRIX copies;
    for (INT_PTR r = 0; r < src.GetSize(); ++r) {
        const auto* row = src.GetAt(r);
        using Row = std::remove_const_t<std::remove_pointer_t<decltype(row)>>;
        std::unique_ptr<Row> copy(row ? new Row(*row) : nullptr);
        copies.Add(copy.get());
        copy.release();
    }
    rows.Append(copies);
    copies.RemoveAll();
}

// Copies first, so that a failed copy leaves the target as it was.
template <class MATRIX>
void AssignRows(MATRIX& rows, const MATRIX& src)
{
    if (&rows == &src)
        return;
    MATRIX copy(src);
    rows.DeleteRows();
    rows.Append(copy);
    copy.RemoveAll();
}

template <class MATRIX>
void DeleteAllRows(MATRIX& rows)
{
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        delete rows.GetAt(r);
    rows.RemoveAll();
}

} // namespace

// ---- CVertexArray ----

CVertexArray::CVertexArray(const CVertexArray& src) : CArray(src) {}

CVertexArray::CVertexArray(const CVertex* p, int n)
{
    if (n > 0) {
        SetSize(n);
        std::copy(p, p + n, GetData());
    }
}

CVertexArray::CVertexArray(const CPoint2DArray& src)
{
    SetSize(src.GetSize());
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
        ElementAt(i) = CVertex(src[i].x, src[i].y, 0.0);
}

CVertexArray::CVertexArray(const CVertexMatrix& src)
{
    for (INT_PTR r = 0; r < src.GetSize(); ++r) {
        if (const CVertexArray* row = src.GetAt(r))
            Append(*row);
    }
}

CVertexArray::CVertexArray(const CBox2D& box)
{
    SetSize(5);
    ElementAt(0) = CVertex(box.xmin, box.ymin, 0.0);
    ElementAt(1) = CVertex(box.xmax, box.ymin, 0.0);
    ElementAt(2) = CVertex(box.xmax, box.ymax, 0.0);
    ElementAt(3) = CVertex(box.xmin, box.ymax, 0.0);
    ElementAt(4) = ElementAt(0);
}

CVertexArray& CVertexArray::operator=(const CVertexArray& src)
{
    Copy(src);
    return *this;
}

void CVertexArray::CloseLoop()
{
    if (IsEmpty())
        AfxThrowInvalidArgException();
    ElementAt(GetUpperBound()) = GetAt(0);
}

void CVertexArray::Fill(const CVertex& p)
{
    std::fill(GetData(), GetData() + GetSize(), p);
}

double CVertexArray::GetMinCoordinate(int i) const
{
    if (i < 0 || i > 2)
        AfxThrowInvalidArgException();
    if (IsEmpty())
        return 0.0;
    auto coordinate = [i](const CVertex& p) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); };
    double m = coordinate(GetAt(0));
    for (INT_PTR k = 1; k < GetSize(); ++k)
        m = std::min(m, coordinate(GetAt(k)));
    return m;
}

void CVertexArray::InsertPointsBetween(int i, int count)
{
    const CVertex a = GetAt(i);
    const CVertex b = GetAt(i + 1);
    if (count <= 0)
        return;
    InsertAt(i + 1, a, count);
    for (int k = 1; k <= count; ++k)
        ElementAt(i + k) = CVertex(a, b, double(k) / (count + 1));
}

int CVertexArray::InsertGridCrossings(int i)
{
    const CVertex a = GetAt(i);
    const CVertex b = GetAt(i + 1);
    const double length = DistanceXY(a, b);
    if (!(length > 0.0) || !std::isfinite(length))
        return 0;
    // The parameters of the crossings with x = k and y = k.
    std::vector<double> ts;
    auto addCrossings = [&](double from, double to) {
        if (from == to)
            return;
        const double lo = std::min(from, to);
        const double hi = std::max(from, to);
        // Bounded: a segment spanning more grid lines than this is not a
        // parameter-space segment.
        if (hi - lo > 1e6)
            return;
        for (double k = std::ceil(lo); k <= hi; k += 1.0)
            ts.push_back((k - from) / (to - from));
    };
    addCrossings(a.x, b.x);
    addCrossings(a.y, b.y);
    std::sort(ts.begin(), ts.end());
    // Keep crossings that lie at least 1e-6 beyond the previous point and
    // before the segment's end.
    const double minStep = GEO_TOL / length;
    std::vector<CVertex> points;
    double previous = 0.0;
    for (double t : ts) {
        if (t - previous < minStep || 1.0 - t < minStep)
            continue;
        CVertex p(a, b, t);
        p.z = 0.0;
        points.push_back(p);
        previous = t;
    }
    if (points.empty())
        return 0;
    InsertAt(i + 1, points[0], INT_PTR(points.size()));
    for (size_t k = 0; k < points.size(); ++k)
        ElementAt(i + 1 + INT_PTR(k)) = points[k];
    return int(points.size());
}

void CVertexArray::RotateClosedStart(int k)
{
    const INT_PTR n = GetSize();
    if (k == 0 || n < 2 || PointDistance(GetAt(0), GetAt(n - 1)) > GEO_TOL)
        return;
    const INT_PTR m = n - 1;
    INT_PTR shift = k % m;
    if (shift < 0)
        shift += m;
    if (shift == 0)
        return;
    std::rotate(GetData(), GetData() + shift, GetData() + m);
    ElementAt(m) = GetAt(0);
}

void CVertexArray::Serialize(CArchive& ar)
{
    SerializeRawArray<CVertexArray, CVertex, 3>(*this, ar);
}

// ---- CVektorArray ----

CVektorArray::CVektorArray(const CVektorArray& src) : CArray(src) {}

CVektorArray& CVektorArray::operator=(const CVektorArray& src)
{
    Copy(src);
    return *this;
}

void CVektorArray::Serialize(CArchive& ar)
{
    SerializeRawArray<CVektorArray, CVektor, 3>(*this, ar);
}

// ---- CPoint2DArray ----

CPoint2DArray::CPoint2DArray(const CPoint2DArray& src) : CArray(src) {}

CPoint2DArray::CPoint2DArray(const CVertexArray& src)
{
    SetSize(src.GetSize());
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
        ElementAt(i) = CPoint2D(src[i].x, src[i].y);
}

CPoint2DArray& CPoint2DArray::operator=(const CPoint2DArray& src)
{
    Copy(src);
    return *this;
}

void CPoint2DArray::SortBy(int mode)
{
    if (mode == 0)
        std::sort(GetData(), GetData() + GetSize(),
                  [](const CPoint2D& a, const CPoint2D& b) { return KeyLess(a.x, b.x); });
    else if (mode == 1)
        std::sort(GetData(), GetData() + GetSize(),
                  [](const CPoint2D& a, const CPoint2D& b) { return KeyLess(a.y, b.y); });
}

void CPoint2DArray::Serialize(CArchive& ar)
{
    SerializeRawArray<CPoint2DArray, CPoint2D, 2>(*this, ar);
}

// ---- CVertexMatrix ----

CVertexMatrix::CVertexMatrix(const CVertexMatrix& src) : CTypedPtrArray()
{
    CopyRows(*this, src);
}

CVertexMatrix& CVertexMatrix::operator=(const CVertexMatrix& src)
{
    AssignRows(*this, src);
    return *this;
}

CVertexMatrix::~CVertexMatrix()
{
    DeleteRows();
}

void CVertexMatrix::DeleteRows()
{
    DeleteAllRows(*this);
}

void CVertexMatrix::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        for (INT_PTR r = 0; r < GetSize(); ++r)
            ar.WriteObject(GetAt(r));
        return;
    }
    // The rows are read into a matrix of their own and replace the old ones
    // only when all were read: a damaged archive leaves the matrix as it was.
    DWORD_PTR count = ar.ReadCount();
    ar.CheckCount(count, 2);
    CVertexMatrix loaded;
    while (count-- > 0) {
        auto* row = static_cast<CVertexArray*>(ar.ReadOwnedObject(RUNTIME_CLASS(CVertexArray)));
        // Every user of the rows expects a row: a null one is damage.
        if (!row)
            AfxThrowArchiveException(CArchiveException::genericException);
        loaded.Add(std::unique_ptr<CVertexArray>(row));
    }
    DeleteRows();
    Append(loaded);
    loaded.RemoveAll();
}

// ---- CPoint2DMatrix ----

CPoint2DMatrix::CPoint2DMatrix(const CPoint2DMatrix& src) : CTypedPtrArray()
{
    CopyRows(*this, src);
}

CPoint2DMatrix& CPoint2DMatrix::operator=(const CPoint2DMatrix& src)
{
    AssignRows(*this, src);
    return *this;
}

CPoint2DMatrix::~CPoint2DMatrix()
{
    DeleteRows();
}

void CPoint2DMatrix::DeleteRows()
{
    DeleteAllRows(*this);
}

// ---- CPolygon ----

CPolygon::CPolygon() : m_Normal(VEC_ZERO), m_pPoints(new CVertexArray) {}

CPolygon::CPolygon(const CVektor& normal, CVertexArray* points)
    : m_Normal(normal), m_pPoints(points ? points : new CVertexArray)
{
}

CPolygon::CPolygon(const CPolygon& src) : CObject(), m_Normal(src.m_Normal), m_pPoints(new CVertexArray(*src.m_pPoints))
{
}

CPolygon& CPolygon::operator=(const CPolygon& src)
{
    if (this != &src) {
        auto* copy = new CVertexArray(*src.m_pPoints);
        delete m_pPoints;
        m_pPoints = copy;
        m_Normal = src.m_Normal;
    }
    return *this;
}

CPolygon::~CPolygon()
{
    delete m_pPoints;
}

void CPolygon::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Normal.x << m_Normal.y << m_Normal.z;
        m_pPoints->Serialize(ar);
        return;
    }
    double n[3];
    ar >> n[0] >> n[1] >> n[2];
    for (double v : n) {
        if (!std::isfinite(v))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    m_pPoints->Serialize(ar);
    m_Normal = CVektor(n[0], n[1], n[2]);
}

// ---- CGeoDoubleArray ----

void CGeoDoubleArray::Sort()
{
    std::sort(GetData(), GetData() + GetSize(),
              [](const CGeoDouble& a, const CGeoDouble& b) { return KeyLess(a.key, b.key); });
}

void CGeoDoubleArray::Serialize(CArchive&) {}
