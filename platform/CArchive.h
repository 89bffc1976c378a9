// The binary archive, byte for byte the layout of the framework's archives so
// that documents move both ways between the original programs and these:
//  - little-endian; BYTE 1, WORD 2, int/LONG/DWORD 4, LONGLONG 8, float 4,
//    double 8, bool 1 byte (C++ long and size_t are refused at compile time);
//  - counts: a WORD, or 0xFFFF followed by a DWORD;
//  - strings: a length prefix (BYTE; 0xFF then WORD; 0xFFFF then DWORD),
//    then Windows-1252 bytes (a 0xFF 0xFFFE prefix marks UTF-16LE text,
//    which is read but never written);
//  - objects: 0x0000 for null; a new class as 0xFFFF, schema WORD, name
//    length WORD and name, followed by the object's own data; a known class
//    as 0x8000 | index; a known object as its index; indices from 0x7FFF on
//    as 0x7FFF followed by a DWORD (with 0x80000000 set for classes).
//    Classes and objects share one index counter per archive, starting at 1.
// Damaged data raises CArchiveException; nothing read from the file is
// trusted as a size before the file has shown that it holds that much.
#pragma once

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CObject.h"
#include "platform/Exceptions.h"

class CFile;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Flushes what is still buffered when storing (errors are swallowed
    // here; call Close to see them).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_bLoading; }
    bool IsStoring() const { return !m_bLoading; }
    bool IsByteSwapping() const { return false; }
    CFile* GetFile() const { return m_pFile; }

    // Schema of the object being loaded, as read from its class tag; reading
    // it resets it to (UINT)-1, as the framework did.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw blocks. Read answers the bytes actually read and never throws for
    // a short read.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    void Abort();

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(v); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(short v) { return Put(v); }
    CArchive& operator<<(int v) { return Put(v); }
    CArchive& operator<<(UINT v) { return Put(v); }
    CArchive& operator<<(LONGLONG v) { return Put(v); }
    CArchive& operator<<(ULONGLONG v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(bool v) { return Put(BYTE(v ? 1 : 0)); }
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;

    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(char& v) { return Get(v); }
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(short& v) { return Get(v); }
    CArchive& operator>>(int& v) { return Get(v); }
    CArchive& operator>>(UINT& v) { return Get(v); }
    CArchive& operator>>(LONGLONG& v) { return Get(v); }
    CArchive& operator>>(ULONGLONG& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }
    CArchive& operator>>(bool& v);
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;

    // Element counts of collections.
    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    // The length prefix of stored strings; wide is set for UTF-16 text.
    void WriteStringLength(ULONGLONG nLength);
    ULONGLONG ReadStringLength(bool& wide);

    // Reads count elements of elemSize bytes each, in bounded steps so that
    // a damaged count cannot allocate more than the file holds; raises
    // endOfFile when the data runs out.
    std::string ReadExact(ULONGLONG count, size_t elemSize);

    // Bytes that a loading archive can still deliver, or ULONGLONG max when
    // the file cannot tell (a stream).
    ULONGLONG BytesLeft() const;
    // Raises endOfFile unless the archive can still hold count elements of
    // at least bytesPerElement bytes each. For readers to call before they
    // allocate from a count read from the file.
    void CheckCount(ULONGLONG count, ULONGLONG bytesPerElement) const;

    void WriteObject(const CObject* pOb);
    // Reads a tagged object; with a required class, an object of any other
    // class raises badClass. The object is new unless it is a back-reference.
    // Objects read while another one is being read nest at most
    // kMaxObjectNesting deep; deeper nesting (only a damaged file holds it)
    // raises genericException before the stack runs out.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    // Reads an object that the caller will own: null or a new object. A
    // back-reference to an object read before raises badIndex, since two
    // owners would delete it twice (only a damaged file holds one there).
    CObject* ReadOwnedObject(const CRuntimeClass* pClassRefRequested);
    // Records stored as objects of a registered class that are not
    // CObjects themselves (the triangles of a mesh): their tags and
    // object-map entries are those that WriteObject and ReadOwnedObject
    // write and read, and the caller writes and reads a new record's own
    // data after its tag.
    // Storing: the null tag for null, the back-reference of a record stored
    // before, else the class tag; answers whether the record's data
    // follows.
    bool WriteRecordTag(const void* pRecord, const CRuntimeClass* pClassRef);
    // Loading: answers false for the null tag and true for the tag of a new
    // record of the class (or of one derived from it), whose data follows.
    // A back-reference raises badIndex (the record would have two owners) or
    // badClass (it names an object of another class); a later
    // back-reference to the new record raises badIndex, as it is no object.
    bool ReadOwnedRecordTag(const CRuntimeClass* pClassRefRequested);
    void WriteClass(const CRuntimeClass* pClassRef);
    // Reads a class tag. An object tag answers null and sets *pObTag (and
    // raises badIndex when pObTag is null).
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Enters an object that is not itself stored, so that later references
    // to it are written and read as back-references.
    void MapObject(const CObject* pOb);
    // Loading: the caller deleted an object that it had just read (it kept a
    // copy of its data). Its entry stays in the object map, so that indices
    // stay in step, but a later back-reference to it raises badIndex instead
    // of handing out the deleted object. Nothing happens while storing or
    // for an object that the map does not hold.
    void ReleaseObject(const CObject* pOb);

    static constexpr int kMaxObjectNesting = 1000;

    // The document being stored or loaded, for classes that need it.
    CObject* m_pDocument = nullptr;

private:
    // ReadObject; for an owned read a back-reference is refused without
    // touching the object it names (its owner may have deleted it since).
    CObject* ReadObjectAs(const CRuntimeClass* pClassRefRequested, bool owned);
    // The object that a back-reference (or the null tag) names, checked
    // against the class requested; for an owned read only null passes.
    CObject* BackReference(DWORD obTag, const CRuntimeClass* pClassRefRequested, bool owned) const;
    template <class T>
    CArchive& Put(T v)
    {
        static_assert(std::endian::native == std::endian::little);
        if (m_bLoading)
            AfxThrowArchiveException(CArchiveException::readOnly);
        if (m_buf.size() - m_bufPos < sizeof(T))
            FlushBuffer();
        std::memcpy(m_buf.data() + m_bufPos, &v, sizeof(T));
        m_bufPos += sizeof(T);
        return *this;
    }

    template <class T>
    CArchive& Get(T& v)
    {
        if (!m_bLoading)
            AfxThrowArchiveException(CArchiveException::writeOnly);
        if (m_bufLen - m_bufPos >= sizeof(T)) {
            std::memcpy(&v, m_buf.data() + m_bufPos, sizeof(T));
            m_bufPos += sizeof(T);
        } else if (Read(&v, sizeof(T)) != sizeof(T)) {
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
        return *this;
    }

    void FlushBuffer();
    bool FillBuffer();
    DWORD NextMapIndex();

    struct LoadEntry {
        void* ptr;
        bool isClass;
        UINT schema;
        bool released; // deleted by its reader (ReleaseObject)
        // An object's class, noted when it was entered, so that a
        // back-reference is checked without touching the object.
        const CRuntimeClass* objectClass = nullptr;
    };

    CFile* m_pFile;
    bool m_bLoading;
    bool m_bNoFlushOnDelete;
    UINT m_nObjectSchema = UINT(-1);
    std::vector<BYTE> m_buf;
    size_t m_bufPos = 0; // next byte to read or write
    size_t m_bufLen = 0; // loading: bytes valid in m_buf
    DWORD m_nMapCount = 1;
    bool m_bLastReadWasNew = false;
    int m_nObjectNesting = 0; // objects whose Serialize is running (loading)
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
};

CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
