// Archive helpers of the pass design tests: bytes of a stored object and
// the little-endian pieces of hand-built records.
#pragma once

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CObject.h"

#include <cstring>
#include <vector>

namespace pass_archive {

using Bytes = std::vector<BYTE>;

template <class T>
void Put(Bytes& out, T v)
{
    BYTE b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// The bytes of obj written as a tagged object into a fresh archive.
inline Bytes StoreObject(const CObject* obj)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(obj);
        ar.Close();
    }
    return file.Detach();
}

// The bytes of obj's own record (Serialize) in a fresh archive.
template <class T>
Bytes StoreRecord(T& obj)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        obj.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

// Reads a record written by StoreRecord into obj.
template <class T>
void LoadRecord(T& obj, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    obj.Serialize(ar);
}

// The cause of the archive error that reading the record raises, -1 when
// it reads without one.
template <class T>
int LoadError(T& obj, const Bytes& bytes)
{
    try {
        LoadRecord(obj, bytes);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

} // namespace pass_archive
