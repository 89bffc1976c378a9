#include "appshell/CFileDialogExt.h"

#include "appshell/FileDialogFolder.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/docview.h>
#include <wx/filename.h>

#include <sys/stat.h>

namespace brontal {

CFileDialogExt::CFileDialogExt(bool bOpen, long flags, const char* filter, wxWindow* parent)
    : wxFileDialog(parent, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString, WxWildcard(filter),
                   (bOpen ? wxFD_OPEN : wxFD_SAVE) | flags),
      m_filter(filter ? filter : "")
{
    m_defaultExt = InitialDefaultExtension(m_filter);
    // The dialog shows the filter whose extension a bare name gets.
    const std::vector<SFileFilter> pairs = ParseFileFilter(m_filter);
    for (size_t i = 0; i < pairs.size(); ++i)
        if (PatternExtension(pairs[i].pattern).CompareNoCase(m_defaultExt) == 0) {
            SetFilterIndex(int(i));
            break;
        }
}

wxString CFileDialogExt::WxWildcard(const CString& filter)
{
    wxString text;
    for (const SFileFilter& pair : ParseFileFilter(filter)) {
        if (!text.empty())
            text += "|";
        text += wxString::FromUTF8(pair.description.GetString()) + "|" + wxString::FromUTF8(pair.pattern.GetString());
    }
    return text;
}

bool CFileDialogExt::MayWriteCompletedName(const CString& typed) const
{
    struct stat st {};
    if (!(GetWindowStyle() & wxFD_OVERWRITE_PROMPT) || m_path == typed || ::stat(m_path.GetString(), &st) != 0)
        return true;
    CString question;
    question.Format("%s already exists.\nDo you want to replace it?", m_path.GetString());
    return AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

int CFileDialogExt::DoModal()
{
    for (;;) {
        if (ShowModal() != wxID_OK)
            return wxID_CANCEL;
        const CString typed(GetPath().utf8_string());
        Accept(typed, GetFilterIndex());
        if (MayWriteCompletedName(typed))
            return wxID_OK;
        // Not to be replaced: the user picks another name.
        SetFilename(wxFileName(GetPath()).GetFullName());
    }
}

void CFileDialogExt::OnFilterSelected(int index)
{
    m_defaultExt = DefaultExtensionOfFilter(m_filter, index, m_defaultExt);
}

void CFileDialogExt::Accept(const CString& path, int filterIndex)
{
    // The filter chosen in the dialog decides the extension of a bare name.
    OnFilterSelected(filterIndex);
    m_nFilterIndex = filterIndex;
    m_path = (GetWindowStyle() & wxFD_SAVE) ? WithDefaultExtension(path, m_defaultExt) : path;
    CFileTypeHistory::Accept(GetFileType());
}

int CFileDialogExt::GetFileType() const
{
    return FileTypeOfChoice(m_path, m_nFilterIndex + 1);
}

CString CFileDialogExt::DocumentFilter(const CString& description, const CString& pattern)
{
    const CString bracketed = " (" + pattern + ")";
    CString name = description;
    if (name.GetLength() >= bracketed.GetLength()
        && name.Right(bracketed.GetLength()).CompareNoCase(bracketed.GetString()) == 0)
        name = name.Left(name.GetLength() - bracketed.GetLength());
    return name + bracketed + "|" + pattern + "||";
}

bool CFileDialogExt::SaveDocumentAs(wxDocument& doc, const char* folderKey)
{
    wxDocTemplate* docTemplate = doc.GetDocumentTemplate();
    if (!docTemplate)
        return false;
    const CString filter = DocumentFilter(CString(docTemplate->GetDescription().utf8_string()),
                                          CString(docTemplate->GetFileFilter().utf8_string()));
    CFileDialogExt dialog(false, wxFD_OVERWRITE_PROMPT, filter.GetString(), doc.GetDocumentWindow());
    dialog.SetMessage(_("Save As"));
    CProfile& profile = AfxGetProfile();
    const CString current(doc.GetFilename().utf8_string());
    dialog.SetDirectory(wxString::FromUTF8(FileDialogFolder(profile, folderKey, current).GetString()));
    dialog.SetFilename(wxFileName(doc.GetFilename()).GetFullName());
    if (dialog.DoModal() != wxID_OK)
        return false;
    const wxString path = wxString::FromUTF8(dialog.GetPathName().GetString());
    // A file that was not written keeps the old name and stays out of the
    // recent files.
    if (!doc.OnSaveDocument(path))
        return false;
    RememberFileDialogFolder(profile, folderKey, dialog.GetPathName());
    doc.SetTitle(wxFileName(path).GetFullName());
    doc.SetFilename(path, true);
    if (docTemplate->FileMatchesTemplate(path) && doc.GetDocumentManager())
        doc.GetDocumentManager()->AddFileToHistory(path);
    return true;
}

wxDocTemplate* CFileDialogExt::SelectDocumentPath(wxDocManager& manager, const char* folderKey,
                                                  wxDocTemplate** templates, int noTemplates, wxString& path,
                                                  long flags, bool save)
{
    CProfile& profile = AfxGetProfile();
    manager.SetLastDirectory(wxString::FromUTF8(FileDialogFolder(profile, folderKey, CString()).GetString()));
    wxDocTemplate* chosen = manager.wxDocManager::SelectDocumentPath(templates, noTemplates, path, flags, save);
    if (chosen && !path.empty())
        RememberFileDialogFolder(profile, folderKey, CString(path.utf8_string()));
    return chosen;
}

} // namespace brontal
