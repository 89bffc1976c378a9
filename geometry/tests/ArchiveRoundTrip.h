// An object stored into memory through an archive and read back: the
// round trip of the archive tests.
#pragma once

#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <cstring>
#include <memory>
#include <vector>

// The bytes that storing ob (with its class tag) writes.
inline std::vector<BYTE> ArchiveStore(const CObject* ob)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << ob;
    ar.Close();
    return file.Detach();
}

// The object of class T that loading bytes reads; null for a null object.
template <class T>
std::unique_ptr<T> ArchiveLoad(const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    T* p = nullptr;
    ar >> p;
    return std::unique_ptr<T>(p);
}

// The bytes that write(ar) stores.
template <class F>
std::vector<BYTE> ArchiveStored(F write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return file.Detach();
}

// The bytes of object written with WriteObject.
inline std::vector<BYTE> ArchiveStoredObject(const CObject* object)
{
    return ArchiveStored([object](CArchive& ar) { ar.WriteObject(object); });
}

// Overwrites the bytes of v at offset at (a planted fault).
template <class T>
void BytesPutAt(std::vector<BYTE>& b, size_t at, T v)
{
    std::memcpy(b.data() + at, &v, sizeof(T));
}

// Appends the bytes of v, as a record holds them.
template <class T>
void BytesPut(std::vector<BYTE>& b, T v)
{
    BYTE raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
}
