/*
 * Moves values, strings, classes and objects between memory and a CFile through one buffer, which
 * holds either bytes not yet written or bytes read ahead. Storing writes a tag before each object:
 * m_storeMap turns an address into the index for that tag, and m_loadArray turns the index back
 * into a class or object when loading. Both directions take indices from the same counter, so a
 * loader has to make its calls in the order in which the storer made them. Damaged or inconsistent
 * input ends in an exception.
 */
#include "platform/CArchive.h"

#include <algorithm>
#include <memory>

#include "platform/CFile.h"

namespace {
constexpr WORD wNullTag = 0x0000;
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD dwBigClassTag = 0x80000000u;
// Keeps indices clear of the 0x80000000 bit, which marks a class in the long tag form.
constexpr DWORD nMaxMapCount = 0x3FFFFFFEu;
constexpr size_t kReadStep = 1u << 20;
} // namespace

// The minimum of 128 is applied before the cast to size_t, so a negative size cannot turn into a
// huge one. It also gives Put room for its widest value, 8 bytes, once the buffer has been
// flushed.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_bLoading((nMode & load) != 0), m_bNoFlushOnDelete((nMode & bNoFlushOnDelete) != 0),
      m_buf(size_t(std::max(nBufSize, 128)))
{
    // On loading, the entry for null makes the array's size equal to m_nMapCount, which starts at
    // 1. Each later index must come with exactly one push_back, or tags would name the wrong
    // entries.
    if (!m_bLoading)
        m_storeMap.reserve(64);
    else
        m_loadArray.push_back({nullptr, false, 0, false}); // index 0 is the null object
}

CArchive::~CArchive()
{
    // An exception that left a destructor would end the program, so the last flush is guarded.
    // After Close or Abort m_pFile is null and nothing is written here.
    if (m_pFile && !m_bLoading && !m_bNoFlushOnDelete) {
        try {
            FlushBuffer();
        } catch (...) {
        }
    }
}

UINT CArchive::GetObjectSchema()
{
    const UINT s = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return s;
}

void CArchive::FlushBuffer()
{
    if (m_bufPos && m_pFile)
        m_pFile->Write(m_buf.data(), UINT(m_bufPos));
    m_bufPos = 0;
}

// Overwrites the buffer from its start, so it may run only when everything in it has been
// consumed.
bool CArchive::FillBuffer()
{
    if (!m_pFile)
        return false;
    m_bufLen = m_pFile->Read(m_buf.data(), UINT(m_buf.size()));
    m_bufPos = 0;
    return m_bufLen > 0;
}

// Takes what is buffered first, then refills or bypasses the buffer. With a 4096-byte buffer
// holding 1000 unread bytes, a request for 10000 copies those 1000 and reads the other 9000
// directly from the file.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!m_bLoading)
        AfxThrowArchiveException(CArchiveException::writeOnly);
    auto* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_bufPos == m_bufLen) {
            // Large blocks go straight to the caller's memory.
            if (nMax - done >= m_buf.size() && m_pFile) {
                const UINT n = m_pFile->Read(out + done, nMax - done);
                done += n;
                break;
            }
            if (!FillBuffer())
                break;
        }
        const size_t n = std::min<size_t>(nMax - done, m_bufLen - m_bufPos);
        std::memcpy(out + done, m_buf.data() + m_bufPos, n);
        m_bufPos += n;
        done += UINT(n);
    }
    return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (m_bLoading)
        AfxThrowArchiveException(CArchiveException::readOnly);
    if (nMax == 0)
        return;
    if (nMax >= m_buf.size()) {
        // Earlier small writes are still in the buffer and must reach the file before this block,
        // or the bytes would change order.
        FlushBuffer();
        if (m_pFile)
            m_pFile->Write(lpBuf, nMax);
        return;
    }
    if (m_buf.size() - m_bufPos < nMax)
        FlushBuffer();
    std::memcpy(m_buf.data() + m_bufPos, lpBuf, nMax);
    m_bufPos += nMax;
}

// When loading, this moves the file back over unread bytes: with 4096 buffered and 100 consumed,
// it seeks by -3996.
void CArchive::Flush()
{
    if (!m_bLoading) {
        FlushBuffer();
        if (m_pFile)
            m_pFile->Flush();
    } else if (m_pFile && m_bufPos < m_bufLen) {
        // Give back what was read ahead so that the file position is where
        // the archive stands.
        m_pFile->Seek(-LONGLONG(m_bufLen - m_bufPos), CFile::current);
        // Marks the buffer as used up, so the next read fetches from the file again instead of
        // delivering the returned bytes twice.
        m_bufPos = m_bufLen = 0;
    }
}

void CArchive::Close()
{
    if (m_pFile && !m_bLoading)
        FlushBuffer();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_bufPos = m_bufLen = 0;
    m_pFile = nullptr;
}

CArchive& CArchive::operator>>(bool& v)
{
    // Goes through a BYTE because a bool may not hold an arbitrary byte; any nonzero value reads
    // as true.
    BYTE b;
    Get(b);
    v = b != 0;
    return *this;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // 0xFFFF announces the long form, so a count of 65535 cannot use the short one: 65534 takes
    // one WORD, 65535 takes the marker and a DWORD.
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else {
        *this << WORD(0xFFFF);
        *this << DWORD(dwCount);
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount;
    *this >> dwCount;
    return dwCount;
}

void CArchive::WriteStringLength(ULONGLONG nLength)
{
    // Each width gives up its top value as a marker, and the WORD also gives up 0xFFFE, which
    // would read as the UTF-16 marker. So 254 takes one byte, 255 becomes 0xFF and a WORD, and
    // 65534 already needs the DWORD.
    if (nLength < 0xFF) {
        *this << BYTE(nLength);
    } else if (nLength < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(nLength);
    } else if (nLength < 0xFFFFFFFFu) {
        *this << BYTE(0xFF) << WORD(0xFFFF) << DWORD(nLength);
    } else {
        *this << BYTE(0xFF) << WORD(0xFFFF) << DWORD(0xFFFFFFFFu) << ULONGLONG(nLength);
    }
}

ULONGLONG CArchive::ReadStringLength(bool& wide)
{
    wide = false;
    BYTE bLen;
    *this >> bLen;
    if (bLen < 0xFF)
        return bLen;
    WORD wLen;
    *this >> wLen;
    // A UTF-16 string of length 5 is stored as 0xFF, 0xFFFE, 0x05. If the second length is long
    // too, its WORD goes through the same tests below as that of a plain string.
    if (wLen == 0xFFFE) {
        // UTF-16 marker, then the length again in the same form.
        wide = true;
        *this >> bLen;
        if (bLen < 0xFF)
            return bLen;
        *this >> wLen;
    }
    if (wLen < 0xFFFF)
        return wLen;
    DWORD dwLen;
    *this >> dwLen;
    if (dwLen < 0xFFFFFFFFu)
        return dwLen;
    ULONGLONG qwLen;
    *this >> qwLen;
    return qwLen;
}

std::string CArchive::ReadExact(ULONGLONG count, size_t elemSize)
{
    // Tested by division, because the product below could wrap round to a small total that passes
    // CheckCount.
    if (elemSize != 0 && count > std::numeric_limits<ULONGLONG>::max() / elemSize)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    const ULONGLONG total = count * elemSize;
    CheckCount(total, 1);
    std::string out;
    while (out.size() < total) {
        // Where the file cannot tell its length, CheckCount lets almost any total pass. Growing by
        // at most kReadStep, 1 MiB, lets a false count fail at the first short read, before the
        // whole total is allocated.
        const size_t step = size_t(std::min<ULONGLONG>(total - out.size(), kReadStep));
        const size_t old = out.size();
        out.resize(old + step);
        if (Read(out.data() + old, UINT(step)) != step)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    return out;
}

ULONGLONG CArchive::BytesLeft() const
{
    const ULONGLONG unknown = std::numeric_limits<ULONGLONG>::max();
    if (!m_bLoading || !m_pFile)
        return unknown;
    try {
        const ULONGLONG length = m_pFile->GetLength();
        const ULONGLONG pos = m_pFile->GetPosition();
        // The file position is already past the read-ahead bytes, so these are added back. With
        // length 5000, position 4096 and 96 of 4096 buffered bytes consumed, 904 + 4000 = 4904 are
        // left. The comparison keeps the unsigned difference from wrapping.
        return (length > pos ? length - pos : 0) + (m_bufLen - m_bufPos);
    } catch (const CException&) {
        return unknown;
    }
}

void CArchive::CheckCount(ULONGLONG count, ULONGLONG bytesPerElement) const
{
    if (count == 0 || bytesPerElement == 0)
        return;
    const ULONGLONG left = BytesLeft();
    // Division avoids overflow in count * bytesPerElement. With 100 bytes left and 8 per element,
    // 12 passes and 13 raises.
    if (count > left / bytesPerElement)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

DWORD CArchive::NextMapIndex()
{
    if (m_nMapCount >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return m_nMapCount++;
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    if (m_bLoading)
        AfxThrowArchiveException(CArchiveException::readOnly);
    if (!pClassRef || !pClassRef->IsSerializable())
        AfxThrowArchiveException(CArchiveException::badClass);
    const auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        const DWORD nClassIndex = it->second;
        // Class 5 is written as 0x8005. The limit keeps the short form at or below 0xFFFE, so it
        // cannot be mistaken for wNewClassTag.
        if (nClassIndex < wBigObjectTag) {
            *this << WORD(wClassTag | nClassIndex);
        } else {
            *this << wBigObjectTag;
            *this << DWORD(dwBigClassTag | nClassIndex);
        }
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    // The class gets its index after its description is written, and ReadClass enters it at the
    // same point.
    m_storeMap.emplace(pClassRef, NextMapIndex());
}

bool CArchive::WriteRecordTag(const void* pRecord, const CRuntimeClass* pClassRef)
{
    if (m_bLoading)
        AfxThrowArchiveException(CArchiveException::readOnly);
    if (!pRecord) {
        *this << wNullTag;
        return false;
    }
    // Identity is the address alone. Whatever has been stored must stay alive while the archive is
    // in use, or another object placed at the same address would be written as a back-reference to
    // it.
    const auto it = m_storeMap.find(pRecord);
    if (it != m_storeMap.end()) {
        const DWORD nObIndex = it->second;
        if (nObIndex < wBigObjectTag) {
            *this << WORD(nObIndex);
        } else {
            *this << wBigObjectTag;
            *this << nObIndex;
        }
        return false;
    }
    // The class takes its index before the record. In a new archive the first object's class is 1
    // and the object 2; a second object of that class writes 0x8001 and becomes 3.
    WriteClass(pClassRef);
    m_storeMap.emplace(pRecord, NextMapIndex());
    return true;
}

// The object is in the map before Serialize runs, so a cycle of references ends in a
// back-reference instead of endless recursion.
void CArchive::WriteObject(const CObject* pOb)
{
    // Serialize is not const; storing does not change the object.
    if (WriteRecordTag(pOb, pOb ? pOb->GetRuntimeClass() : nullptr))
        const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    if (!m_bLoading)
        AfxThrowArchiveException(CArchiveException::writeOnly);
    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag) {
        *this >> obTag;
    } else {
        // Widens a short tag to the long form by moving the class bit to the top: 0x8005 becomes
        // 0x80000005, and 0x0005 stays 5. wNewClassTag gets the class bit too and so passes the
        // object test below.
        obTag = (DWORD(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
    }
    if (!(obTag & dwBigClassTag)) {
        if (!pObTag)
            AfxThrowArchiveException(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef || !pClassRef->IsSerializable())
            AfxThrowArchiveException(CArchiveException::badClass);
        // A different schema is accepted only for a versionable class, whose Serialize can ask
        // GetObjectSchema which layout it is reading.
        if (pClassRef->GetStoredSchema() != nSchema && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
            AfxThrowArchiveException(CArchiveException::badSchema);
        NextMapIndex();
        m_loadArray.push_back({pClassRef, true, nSchema, false});
    } else {
        const DWORD nClassIndex = obTag & ~dwBigClassTag;
        // The isClass test matters for the cast below: an index that names an object would
        // otherwise have its pointer used as a CRuntimeClass.
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].ptr);
        nSchema = m_loadArray[nClassIndex].schema;
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass);
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    return ReadObjectAs(pClassRefRequested, false);
}

CObject* CArchive::ReadObjectAs(const CRuntimeClass* pClassRefRequested, bool owned)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    m_bLastReadWasNew = false;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    // The null tag also arrives here, as index 0, and BackReference answers null for it.
    if (!pClassRef)
        return BackReference(obTag, pClassRefRequested, owned);

    if (m_nObjectNesting >= kMaxObjectNesting)
        AfxThrowArchiveException(CArchiveException::genericException);
    std::unique_ptr<CObject> created(pClassRef->CreateObject());
    if (!created)
        AfxThrowMemoryException();
    // Entered before its data is read, so that it can refer to itself;
    // until it is entered, a failure to grow the map deletes it.
    const size_t entry = m_loadArray.size();
    NextMapIndex();
    m_loadArray.push_back({created.get(), false, 0, false, created->GetRuntimeClass()});
    // Objects nested in this one set their own schema, so the outer value is put back after
    // Serialize.
    const UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    ++m_nObjectNesting;
    // A failed read forgets the map entry; created deletes the object.
    try {
        created->Serialize(*this);
    } catch (...) {
        --m_nObjectNesting;
        // The entry is cleared rather than removed, since nested reads may have added entries
        // behind it whose indices must not shift.
        m_loadArray[entry].ptr = nullptr;
        throw;
    }
    --m_nObjectNesting;
    m_nObjectSchema = nSchemaSave;
    // Set only after Serialize, because nested reads change the same flag.
    m_bLastReadWasNew = true;
    return created.release();
}

CObject* CArchive::BackReference(DWORD obTag, const CRuntimeClass* pClassRefRequested, bool owned) const
{
    // It must name an object entered earlier (entry 0 stands for null).
    if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass || m_loadArray[obTag].released)
        AfxThrowArchiveException(CArchiveException::badIndex);
    const LoadEntry& e = m_loadArray[obTag];
    auto* pOb = static_cast<CObject*>(e.ptr);
    // Uses the class noted on entry, as the object itself may have been deleted by its owner
    // since.
    if (pOb && pClassRefRequested && !(e.objectClass && e.objectClass->IsDerivedFrom(pClassRefRequested)))
        AfxThrowArchiveException(CArchiveException::badClass);
    if (owned && pOb)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return pOb;
}

bool CArchive::ReadOwnedRecordTag(const CRuntimeClass* pClassRefRequested)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    const CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (!pClassRef) {
        BackReference(obTag, pClassRefRequested, true); // null, or it raises
        return false;
    }
    // A record counts as an object being read, as ReadObject counts one.
    if (m_nObjectNesting >= kMaxObjectNesting)
        AfxThrowArchiveException(CArchiveException::genericException);
    // Entered as an object that is gone, so that a back-reference to it is
    // refused without handing out a record as an object.
    NextMapIndex();
    m_loadArray.push_back({nullptr, false, 0, true, pClassRef});
    return true;
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClassRefRequested)
{
    CObject* pOb = ReadObjectAs(pClassRefRequested, true);
    if (pOb && !m_bLastReadWasNew)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return pOb;
}

// Uses up an index without writing or reading any bytes, so storing and loading code must call it
// at the same point in the sequence.
void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring()) {
        if (pOb && m_storeMap.find(pOb) == m_storeMap.end())
            m_storeMap.emplace(pOb, NextMapIndex());
    } else {
        NextMapIndex();
        m_loadArray.push_back({const_cast<CObject*>(pOb), false, 0, false, pOb ? pOb->GetRuntimeClass() : nullptr});
    }
}

void CArchive::ReleaseObject(const CObject* pOb)
{
    if (!m_bLoading || !pOb)
        return;
    // The object read last sits at the end; search from there.
    for (size_t i = m_loadArray.size(); i-- > 1;) {
        // The loop runs from the last entry down to index 1 and leaves out entry 0, the null
        // object.
        LoadEntry& e = m_loadArray[i];
        if (!e.isClass && e.ptr == pOb) {
            // With the pointer cleared, a later object allocated at the same address cannot be
            // confused with this entry.
            e.ptr = nullptr;
            e.released = true;
            return;
        }
    }
}

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}
