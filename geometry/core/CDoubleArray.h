// Serial growable arrays of doubles and of ints. Both archive as the
// framework's element count followed by the raw little-endian values (8
// bytes per double, 4 per int).
#pragma once

#include "platform/CArray.h"

class CDoubleArray : public CArray<double, double> {
    DECLARE_SERIAL(CDoubleArray)
public:
    CDoubleArray() = default;
    CDoubleArray(const CDoubleArray& other);
    // Copies the values and releases spare room; self-assignment does nothing.
    CDoubleArray& operator=(const CDoubleArray& other);

    // Inserts x into the ascending array by binary search: after an equal
    // value when one is hit, otherwise at its sorted place (duplicates kept).
    void InsertSorted(double x);
    // In an ascending array keeps a value when it exceeds the last kept value
    // by more than tol; the last value always survives, replacing the last
    // kept value when it is too close to it.
    void RemoveCloseValues(double tol);
};

// As a run list a CIntArray holds runs of values separated by 0 entries.
class CIntArray : public CArray<int, int> {
    DECLARE_SERIAL(CIntArray)
public:
    CIntArray() = default;
    CIntArray(const CIntArray& other);
    // Copies the values and releases spare room; self-assignment does nothing.
    CIntArray& operator=(const CIntArray& other);

    // Number of 0 entries.
    int CountSeparators() const;
    // First index >= from holding 0; -1 when there is none.
    int FindNextSeparator(int from) const;
    // Bounds of run n (the positions of the separators around it; to is -1
    // for the last run when no 0 follows). False when n is not below the
    // separator count.
    bool GetRun(int n, int& from, int& to) const;
    // The first run i (i = 0 .. separators - 2) longer than one entry with
    // from < index <= to; false when index lies outside 0..size or no run
    // holds it.
    bool FindRun(int index, int& from, int& to) const;
};
