// The file dialog of both programs: a filter text in the framework's form
// ("IGES (*.igs)|*.igs|STL (*.stl)|*.stl||"), a default extension taken
// from the filters (and from the most recently accepted file type) that a
// name typed without one gets, and the process-wide memory of accepted
// file types (FileTypeHistory.h).
#pragma once

#include "appshell/FileTypeHistory.h"

#include <wx/filedlg.h>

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

private:
    static wxString WxWildcard(const CString& filter);

    CString m_filter;
    CString m_defaultExt;
    CString m_path;
    int m_nFilterIndex = 0;
};

} // namespace brontal
