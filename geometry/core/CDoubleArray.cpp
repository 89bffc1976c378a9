/*
 * Keeps ascending doubles in order and looks up runs in an int list split by zeros. FindRun tries
 * the runs in turn through GetRun, which walks from zero to zero with FindNextSeparator. The walk
 * takes position 0 as the first separator without reading it.
 */
#include "geometry/core/CDoubleArray.h"

IMPLEMENT_SERIAL(CDoubleArray, CObject, 0)
IMPLEMENT_SERIAL(CIntArray, CObject, 0)

CDoubleArray::CDoubleArray(const CDoubleArray& other) : CArray<double, double>()
{
    Copy(other);
}

CDoubleArray& CDoubleArray::operator=(const CDoubleArray& other)
{
    if (this != &other) {
        Copy(other);
        FreeExtra();
    }
    return *this;
}

void CDoubleArray::InsertSorted(double x)
{
    INT_PTR lo = 0;
    INT_PTR hi = GetSize() - 1;
    while (lo <= hi) {
        const INT_PTR mid = (lo + hi) / 2;
        const double v = GetAt(mid);
        if (x > v) {
            lo = mid + 1;
        } else if (x < v) {
            hi = mid - 1;
        } else {
            InsertAt(mid + 1, x);
            return;
        }
    }
    // lo is now the first place whose value exceeds x: 2 into {1, 3, 5} probes 3, then 1, and goes
    // in at index 1.
    InsertAt(lo, x);
}

void CDoubleArray::RemoveCloseValues(double tol)
{
    const INT_PTR n = GetSize();
    if (n < 2)
        return;
    double* v = GetData();
    INT_PTR kept = 1;
    for (INT_PTR i = 1; i < n; ++i) {
        // Kept values are packed at the front, never ahead of i. With tol 1, {0, 0.5, 1.2, 1.5}
        // keeps 0 and 1.2, then the last value 1.5 replaces 1.2.
        if (v[i] > v[kept - 1] + tol)
            v[kept++] = v[i];
        else if (i == n - 1)
            v[kept - 1] = v[i];
    }
    SetSize(kept);
}

CIntArray::CIntArray(const CIntArray& other) : CArray<int, int>()
{
    Copy(other);
}

CIntArray& CIntArray::operator=(const CIntArray& other)
{
    if (this != &other) {
        Copy(other);
        FreeExtra();
    }
    return *this;
}

int CIntArray::CountSeparators() const
{
    int count = 0;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (GetAt(i) == 0)
            ++count;
    return count;
}

int CIntArray::FindNextSeparator(int from) const
{
    for (INT_PTR i = from < 0 ? 0 : from; i < GetSize(); ++i)
        if (GetAt(i) == 0)
            return int(i);
    return -1;
}

bool CIntArray::GetRun(int n, int& from, int& to) const
{
    // Without this limit the walk would go on from -1 and start over at index 0.
    if (n < 0 || n >= CountSeparators())
        return false;
    from = 0;
    to = 0;
    for (int k = 0; k <= n; ++k) {
        from = to;
        to = FindNextSeparator(to + 1);
    }
    return true;
}

bool CIntArray::FindRun(int index, int& from, int& to) const
{
    if (index < 0 || index > GetSize())
        return false;
    const int runs = CountSeparators() - 1;
    for (int i = 0; i < runs; ++i) {
        int a, b;
        // In {0, 5, 6, 0, 7, 8, 0} index 3 gives (0, 3) and index 4 gives (3, 6).
        if (GetRun(i, a, b) && b - a > 1 && a < index && index <= b) {
            from = a;
            to = b;
            return true;
        }
    }
    return false;
}
