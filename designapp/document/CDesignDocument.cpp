#include "designapp/document/CDesignDocument.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CTime.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CMarkArray.h"
#include "rolldesign/sheets/CDocOptions.h"
#include "rolldesign/sheets/CDrawingSetting.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <algorithm>
#include <new>
#include <string>

namespace brontal {

namespace {

// Sets the kernel's file version for the objects read in its scope and
// restores the previous value after it.
class CScopedFileVersion {
public:
    explicit CScopedFileVersion(int version) : m_saved(g_FileVersion) { g_FileVersion = version; }
    ~CScopedFileVersion() { g_FileVersion = m_saved; }
    CScopedFileVersion(const CScopedFileVersion&) = delete;
    CScopedFileVersion& operator=(const CScopedFileVersion&) = delete;

private:
    int m_saved;
};

// Reads one of the four objects: an object of exactly that class (a
// different class raises badClass, a back-reference badIndex); a design
// cannot do without any of them, so a null object is damage too.
template <class T>
std::unique_ptr<T> ReadMember(CArchive& ar, const CRuntimeClass* runtimeClass)
{
    std::unique_ptr<T> object(static_cast<T*>(ar.ReadOwnedObject(runtimeClass)));
    if (!object)
        AfxThrowArchiveException(CArchiveException::genericException);
    return object;
}

// The design document resets both settings records to their document
// layout before it archives them.
void SetDocumentArchiveModes()
{
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT);
    CDocOptions::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT);
}

} // namespace

CDesignDocument::CDesignDocument() = default;

CDesignDocument::~CDesignDocument() = default;

void CDesignDocument::SetModifiedFlag(bool modified)
{
    const bool changed = modified != m_bModified;
    m_bModified = modified;
    if (changed && m_modifiedListener)
        m_modifiedListener(modified);
}

void CDesignDocument::SetTitle(const CString& title)
{
    m_strTitle = title;
    if (m_pViews)
        m_pViews->UpdateHeaderFileName(title);
}

void CDesignDocument::SetProgressSink(ProgressSink sink)
{
    m_progress = std::move(sink);
}

void CDesignDocument::SetOutlineSampler(OutlineSampler sampler)
{
    m_outlineSampler = std::move(sampler);
}

void CDesignDocument::UpdateAllViews()
{
    if (m_pViews)
        m_pViews->UpdateAllViews();
}

int CDesignDocument::Progress(int code, INT_PTR value)
{
    return m_progress ? m_progress(code, value) : g_Progress.Command(code, value);
}

// ---- file ----

void CDesignDocument::Serialize(CArchive& ar)
{
    SetDocumentArchiveModes();
    if (ar.IsStoring()) {
        if (!m_pKaliberplan || !m_pMassenverteilung || !m_pSchablonenbau || !m_pDocOptions)
            AfxThrowArchiveException(CArchiveException::genericException); // nothing to write
        m_wVersion = DESIGN_FILE_VERSION;
        ar << DESIGN_FILE_MAGIC << m_wVersion << LONGLONG(CTime::GetCurrentTime().GetTime()) << DESIGN_FILE_MARK;
        ar.WriteObject(m_pKaliberplan.get());
        ar.WriteObject(m_pMassenverteilung.get());
        ar.WriteObject(m_pSchablonenbau.get());
        ar.WriteObject(m_pDocOptions.get());
        return;
    }

    WORD magic = 0;
    ar >> magic;
    int fileVersion = DESIGN_FILE_VERSION_HEADERLESS;
    if (magic == DESIGN_FILE_MAGIC) {
        WORD version = 0;
        ar >> version;
        if (version != DESIGN_FILE_VERSION)
            throw CDesignVersionException(version);
        fileVersion = version;
    } else {
        // No header: the body starts at the first byte.
        ar.Flush();
        ar.GetFile()->Seek(-LONGLONG(sizeof magic), CFile::current);
    }

    // Everything goes into new objects first: a damaged file leaves the
    // document as it was.
    CScopedFileVersion scopedVersion(fileVersion);
    LONGLONG savedAt = 0;
    WORD mark = 0;
    ar >> savedAt >> mark;
    auto plan = ReadMember<CKaliberplan>(ar, RUNTIME_CLASS(CKaliberplan));
    auto mass = ReadMember<CMassenverteilung>(ar, RUNTIME_CLASS(CMassenverteilung));
    mass->RecomputeItems();
    auto templates = ReadMember<CSchablonenbau>(ar, RUNTIME_CLASS(CSchablonenbau));
    auto options = ReadMember<CDocOptions>(ar, RUNTIME_CLASS(CDocOptions));

    m_wVersion = DESIGN_FILE_VERSION;
    m_pKaliberplan = std::move(plan);
    m_pMassenverteilung = std::move(mass);
    m_pSchablonenbau = std::move(templates);
    m_pDocOptions = std::move(options);
}

bool CDesignDocument::OnNewDocument()
{
    auto plan = std::make_unique<CKaliberplan>();
    plan->InitNew();
    auto mass = std::make_unique<CMassenverteilung>();
    mass->InitDefaults();
    mass->RecomputeItems();
    auto templates = std::make_unique<CSchablonenbau>();
    templates->LoadDefaults();
    auto options = CDocOptions::LoadProfileDefaults();

    m_pCadGeometry.reset();
    m_pKaliberplan = std::move(plan);
    m_pMassenverteilung = std::move(mass);
    m_pSchablonenbau = std::move(templates);
    m_pDocOptions = std::move(options);
    SetModifiedFlag(false);
    return true;
}

std::vector<BYTE> CDesignDocument::GetFileBytes()
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    ar.Close();
    return file.Detach();
}

void CDesignDocument::LoadFromBytes(const BYTE* data, size_t size, const char* fileName)
{
    // A file of no bytes holds no design (the archive would read nothing).
    if (size == 0)
        AfxThrowArchiveException(CArchiveException::endOfFile, fileName);
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    // A plan read with 3D groups that it no longer earns (its checks fail)
    // keeps them, but they are not offered as current.
    if (m_pKaliberplan && m_pKaliberplan->Has3D()) {
        CStringArray errors;
        if (m_pKaliberplan->CheckErrors(errors, 1))
            m_pKaliberplan->Mark3DStale();
    }
}

bool CDesignDocument::IsDesignFileStart(const std::vector<BYTE>& bytes)
{
    // The pass plan's class as the archive introduces it: the new-class
    // tag, schema 0, the name's length and the name.
    static const std::string kPlanClass = std::string("\xFF\xFF\x00\x00\x0C\x00", 6) + "CKaliberplan";
    constexpr size_t kMagicBytes = 4;           // magic and version
    constexpr size_t kTimeAndMarkBytes = 8 + 2; // save time and mark
    auto planAt = [&](size_t offset) {
        return bytes.size() >= offset + kPlanClass.size()
               && std::equal(kPlanClass.begin(), kPlanClass.end(), bytes.begin() + std::ptrdiff_t(offset),
                             [](char c, BYTE b) { return BYTE(c) == b; });
    };
    const bool magic = bytes.size() >= 2 && bytes[0] == BYTE(DESIGN_FILE_MAGIC & 0xFF)
                       && bytes[1] == BYTE(DESIGN_FILE_MAGIC >> 8);
    return magic ? planAt(kMagicBytes + kTimeAndMarkBytes) : planAt(kTimeAndMarkBytes);
}

bool CDesignDocument::OnOpenDocument(const char* path)
{
    std::vector<BYTE> bytes;
    CString error;
    try {
        bytes = ReadWholeFile(path);
        if (bytes.empty()) {
            error.Format("The file \"%s\" is empty: it holds no design.", path);
        } else {
            LoadFromBytes(bytes.data(), bytes.size(), path);
            SetModifiedFlag(false);
            return true;
        }
    } catch (const CDesignVersionException&) {
        AfxMessageBox(IDS_FILE_VERSION_REFUSED, MB_OK | MB_ICONERROR);
        return false;
    } catch (const CException& e) {
        if (!bytes.empty() && !IsDesignFileStart(bytes))
            error.Format("The file \"%s\" is not a design project of Brontal: it cannot be opened as one.", path);
        else
            error.Format("The design \"%s\" cannot be read: %s", path, e.what());
    } catch (const std::bad_alloc&) {
        error.Format("The design \"%s\" cannot be read: out of memory", path);
    }
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool CDesignDocument::OnSaveDocument(const char* path)
{
    CString error;
    try {
        const std::vector<BYTE> bytes = GetFileBytes();
        WriteFileAtomically(path, bytes.data(), bytes.size());
        SetModifiedFlag(false);
        return true;
    } catch (const CException& e) {
        error.Format("The design \"%s\" cannot be saved: %s", path, e.what());
    } catch (const std::bad_alloc&) {
        error.Format("The design \"%s\" cannot be saved: out of memory", path);
    }
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

int CDesignDocument::SetDocOptions(const CDocOptions& options)
{
    if (m_pDocOptions && m_pDocOptions->IsEqual(options))
        return 0;
    m_pDocOptions = std::make_unique<CDocOptions>(options);
    SetModifiedFlag();
    return 1;
}

} // namespace brontal
