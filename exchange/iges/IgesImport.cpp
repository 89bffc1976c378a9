// The IGES import driver: Global section, directory, the parsing pass over
// every entry, the building pass over the top-level entries, progress,
// cancel and the messages to the user.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/CIgesDirectory.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/ReaderMessages.h"
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/core/Visibility.h"
#include "platform/CFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

bool IgesIsDroppedFromResult(const CGeo& geo)
{
    const auto* surface = dynamic_cast<const CSurface*>(&geo);
    if (!surface || surface->GetTrimLoopCount() <= 0)
        return false;
    // The loops are oriented before the test, so a clockwise outer loop is
    // as sound as a counter-clockwise one: only its size counts.
    const CVertexArray* outer = surface->GetTrimLoop(0);
    return !outer || outer->GetSize() < kLeastOuterLoopPoints ||
           std::fabs(outer->AreaXY()) < CSurface::DEGENERATE_AREA;
}

bool CIGSFile::ReportImportOutcome(int objects, bool failed)
{
    const bool defect = m_ErrorFlag || m_DefectSection != IGES_SECTION_NONE;
    if (m_Cancel && !defect)
        return false;
    // A file without a Global section holds nothing of IGES (a file of
    // another format given to this reader), unless records of IGES in it
    // cannot be read.
    if (!m_GlobalFound && !(defect && m_LastRecordLetter != 0)) {
        ShowReaderError(FormatMessageText(IDS_READER_NO_DATA, "ss", m_BaseName.GetString(), IGES_FORMAT_NAME));
        return true;
    }
    // A file whose last record is not its Terminate record has been cut:
    // what it lacks is told as where it ends.
    if (m_LastRecordLetter != 'T' && (defect || failed || m_FailedCount != 0)) {
        ShowReaderError(FormatMessageText(IDS_IGES_ENDS_EARLY, "dsd", m_LastRecordNumber,
                                          IgesSectionName(IgesSectionOfLetter(m_LastRecordLetter)), objects));
        return true;
    }
    if (defect && m_DamagedEntityCount > 0 && m_DefectSection == IGES_SECTION_PARAMETER &&
        m_DefectRecord == m_DamagedLine) {
        // The first defect is an entity's damaged lines: it is named.
        ShowReaderError(FormatMessageText(IDS_IGES_DAMAGED_LINES, "dddd", m_DamagedEntity, m_DamagedType,
                                          m_DamagedLine, objects));
        return true;
    }
    if (defect) {
        const bool noted = m_DefectSection != IGES_SECTION_NONE;
        ShowReaderError(FormatMessageText(IDS_IGES_RECORD_DEFECT, "sdd",
                                          IgesSectionName(noted ? m_DefectSection : m_SectionIndex),
                                          noted ? m_DefectRecord : std::max(m_SequenceNumber, 1), objects));
        return true;
    }
    if (m_FailedCount != 0) {
        AfxMessageBox(FormatMessageText(IDS_IGES_FAILED_ENTITIES, "d", m_FailedCount), MB_OK);
        return true;
    }
    if (failed) {
        ShowReaderError(FormatMessageText(IDS_READER_NO_DATA, "ss", m_BaseName.GetString(), IGES_FORMAT_NAME));
        return true;
    }
    return false;
}

std::unique_ptr<CGroupList> CIGSFile::Import(const CString& path)
{
    CMappedFile input;
    if (path.IsEmpty() || !input.Open(path)) {
        m_BaseName = AfxGetFileName(path);
        m_ErrorFlag = 1;
        ShowReaderError(FormatMessageText(IDS_READER_CANNOT_OPEN, "s", m_BaseName.GetString()));
        return nullptr;
    }
    m_pInputMapping = &input;
    std::unique_ptr<CGroupList> list = ImportBuffer(input.GetData(), input.GetSize(), path);
    m_pInputMapping = nullptr;
    Abort(); // the view of the bytes ends before they are unmapped
    return list;
}

std::unique_ptr<CGroupList> CIGSFile::ImportBuffer(const void* data, size_t size, const CString& path)
{
    m_BaseName = AfxGetFileName(path);
    m_ErrorFlag = 0;
    m_FailedCount = 0;
    m_SenderMode = IGES_SENDER_NONE;
    m_SectionIndex = IGES_SECTION_START;
    m_SequenceNumber = -1;
    m_Cancel = 0;

    if (!OpenForRead(data, size, path)) {
        const CString text = FormatMessageText(IDS_READER_CANNOT_OPEN, "s", m_BaseName.GetString());
        ShowReaderError(text);
        return nullptr;
    }
    IgesLastRecord(static_cast<const char*>(data), size, m_LastRecordLetter, m_LastRecordNumber);
    const CString statusText = AfxLoadString(IDS_PROGRESS_READING) + m_BaseName;

    std::unique_ptr<CIgesDirectory> directory;
    std::unique_ptr<CGroupList> result;
    auto failure = [&]() -> std::unique_ptr<CGroupList> {
        Abort();
        g_Progress.Command(PROGRESS_STOP, 0);
        result.reset();
        directory.reset();
        m_DirectorySize = 0;
        ReportImportOutcome(0, true);
        return nullptr;
    };

    try {
        if (!ReadGlobalSection()) {
            if (m_ErrorFlag)
                NoteGlobalDefect();
            return failure();
        }
        directory.reset(ReadDirectory());
        if (!directory)
            return failure();
        const int n = int(directory->GetSize());

        g_Progress.BeginSteps(IGES_PROGRESS_KIND_IMPORT, statusText, IDS_PROGRESS_CANCEL, n);

        // First pass: parse every entry. The parameter records mostly come
        // in the order of the directory: the pages of the file's own mapping
        // behind the reading go back as it goes (a page asked for again is
        // read from the file again), so that the file does not sit whole in
        // memory beside the records parsed from it.
        long long totalWeight = 0;
        for (int i = 0; i < n; ++i) {
            CIgesDirEntry& entry = directory->ElementAt(i);
            if (!ReadEntity(entry))
                ++m_FailedCount;
            if (m_pInputMapping)
                m_pInputMapping->ReleaseBefore(size_t(GetPosition()));
            g_Progress.Command(PROGRESS_STEP, 0);
            if (CheckCancel())
                return failure();
            totalWeight += entry.GetProgressWeight();
        }

        // The geometry is built from the parsed records alone.
        if (m_pInputMapping)
            m_pInputMapping->ReleaseBefore(size);

        const CString convertText = CString("Convert:") + m_BaseName;
        g_Progress.Command(PROGRESS_SET_STATUS_TEXT, INT_PTR(convertText.GetString()));
        g_Progress.Command(PROGRESS_SET_RANGE, INT_PTR(totalWeight > INT_MAX ? INT_MAX : totalWeight));
        g_Progress.Command(PROGRESS_SET_POSITION, 0);

        result = std::make_unique<CGroupList>(m_BaseName);

        // Second pass: build the top-level entries, on demand with what
        // they refer to (each takes copies of those).
        for (int i = 0; i < n; ++i) {
            if (CheckCancel())
                return failure();
            CIgesDirEntry& entry = directory->ElementAt(i);
            if (entry.IsKnownType() && entry.IsTopLevel())
                entry.EnsureBuilt(directory.get());
        }
        // Every build is done, so no entry is asked for its geometry again:
        // the visible top-level ones hand theirs over to the result rather
        // than have it copied, which would hold it twice at the peak.
        for (int i = 0; i < n; ++i) {
            CIgesDirEntry& entry = directory->ElementAt(i);
            if (!entry.IsKnownType() || !entry.IsTopLevel())
                continue;
            std::unique_ptr<CGeo> geometry = entry.TakeGeometry();
            if (!geometry || !IsShown(*geometry) || IgesIsDroppedFromResult(*geometry))
                continue;
            geometry->FreeMesh();
            result->GetMembers().AddTail(std::move(geometry));
        }

        Close();
        directory.reset();
        m_DirectorySize = 0;
        // A directory that ended at a defect still serves with the entries
        // before it, and a broken parameter record fails only its entity;
        // the user is told once, when the import is through, of what was
        // read and where the file ends early or is damaged. When that left
        // nothing, there is no result: the user has been told why.
        const int objects = int(result->GetMembers().GetCount());
        const bool told = ReportImportOutcome(objects, false);
        if (m_OuterlessTrimCount > 0 && objects > 0)
            AfxMessageBox(FormatMessageText(IDS_IGES_OUTERLESS_TRIM, "d", m_OuterlessTrimCount), MB_OK);
        g_Progress.Command(PROGRESS_STOP, 0);
        if (told && objects == 0)
            result.reset();
        return result;
    } catch (const CException&) {
        // A file that cannot be read on (or memory that runs out) ends the
        // import like a damaged record.
        m_ErrorFlag = 1;
        return failure();
    }
}
