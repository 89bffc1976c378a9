// The file dialog of both programs: a filter text in the framework's form
// ("IGES (*.igs)|*.igs|STL (*.stl)|*.stl||"), a default extension taken
// from the filters (and from the most recently accepted file type) that a
// name typed without one gets, and the process-wide memory of accepted
// file types (FileTypeHistory.h).
#pragma once

#include "appshell/FileTypeHistory.h"

#include <wx/filedlg.h>

class wxDocManager;
class wxDocTemplate;
class wxDocument;

namespace brontal {

class CFileDialogExt : public wxFileDialog {
public:
    // OFN-style flags are the wxFileDialog styles beyond open or save.
    CFileDialogExt(bool bOpen, long flags, const char* filter, wxWindow* parent);

    // Runs the dialog; on OK the name gets the default extension of the
    // chosen filter when it has none, and its type goes to the front of
    // the type list. Answers wxID_OK or wxID_CANCEL.
    int DoModal();

    // The type of the chosen file: by its extension, else the 1-based
    // index of the chosen filter.
    int GetFileType() const;
    // The chosen file, with the default extension applied.
    CString GetPathName() const { return m_path; }
    CString GetDefaultExtension() const { return m_defaultExt; }

    // The file-type box reports a new selection (0-based filter index).
    void OnFilterSelected(int index);
    // The user accepts path with the filter at this 0-based index (what the
    // dialog's OK does, callable without showing the dialog).
    void Accept(const CString& path, int filterIndex);

    // The filter of a document template: its description with the pattern
    // in brackets (once, also when the description holds it already), then
    // the pattern, in the form above.
    static CString DocumentFilter(const CString& description, const CString& pattern);
    // Save As of a document: this dialog with the template's filter in the
    // folder that FileDialogFolder gives for folderKey, so that a bare name
    // gets the document's extension; then what the toolkit's Save As does
    // (save, new name, recent files). False when cancelled or not saved.
    static bool SaveDocumentAs(wxDocument& doc, const char* folderKey);
    // Open of the document manager in the folder last chosen for
    // folderKey, which the chosen file's folder then becomes.
    static wxDocTemplate* SelectDocumentPath(wxDocManager& manager, const char* folderKey,
                                             wxDocTemplate** templates, int noTemplates, wxString& path,
                                             long flags, bool save);

private:
    static wxString WxWildcard(const CString& filter);
    // Whether a name that got its extension from the dialog may be written:
    // asks before replacing a file of that name, as the dialog asks for a
    // name typed whole.
    bool MayWriteCompletedName(const CString& typed) const;

    CString m_filter;
    CString m_defaultExt;
    CString m_path;
    int m_nFilterIndex = 0;
};

} // namespace brontal
