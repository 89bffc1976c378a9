#include "appshell/CFileDialogExt.h"

namespace brontal {

CFileDialogExt::CFileDialogExt(bool bOpen, long flags, const char* filter, wxWindow* parent)
    : wxFileDialog(parent, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString, WxWildcard(filter),
                   (bOpen ? wxFD_OPEN : wxFD_SAVE) | flags),
      m_filter(filter ? filter : "")
{
    m_defaultExt = InitialDefaultExtension(m_filter);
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

int CFileDialogExt::DoModal()
{
    if (ShowModal() != wxID_OK)
        return wxID_CANCEL;
    Accept(CString(GetPath().utf8_string()), GetFilterIndex());
    return wxID_OK;
}

void CFileDialogExt::OnFilterSelected(int index)
{
    m_defaultExt = DefaultExtensionOfFilter(m_filter, index, m_defaultExt);
}

void CFileDialogExt::Accept(const CString& path, int filterIndex)
{
    // A filter chosen in the dialog decides the extension of a bare name;
    // with the first filter still chosen the extension from the start holds.
    if (filterIndex != 0)
        OnFilterSelected(filterIndex);
    m_nFilterIndex = filterIndex;
    m_path = (GetWindowStyle() & wxFD_SAVE) ? WithDefaultExtension(path, m_defaultExt) : path;
    CFileTypeHistory::Accept(GetFileType());
}

int CFileDialogExt::GetFileType() const
{
    return FileTypeOfChoice(m_path, m_nFilterIndex + 1);
}

} // namespace brontal
