/*
 * Connects the toolkit's document framework with the design model. Framework calls to create,
 * open, save or rename are passed on to the model, while the model reaches back through CViews and
 * a listener for the modified flag. Both sides keep a modified flag and a title, so the overrides
 * here update the two together.
 */
#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CBrontalViewOutput.h"

#include "designapp/CBrontalView.h"
#include "designapp/CDesignDialogs.h"
#include "appshell/CFileDialogExt.h"
#include "appshell/FileDialogFolder.h"
#include "appshell/WxDialogControls.h"

#include "platform/MessageBox.h"

#include <wx/intl.h>

#include <sys/stat.h>

namespace brontal {

// The document template creates documents through this class information, which requires the
// default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CBrontalDoc, wxDocument);

CBrontalDoc::CBrontalDoc() : m_pDialogs(std::make_unique<CDesignDialogs>())
{
    m_model.SetViews(&m_views);
    m_model.SetDialogs(m_pDialogs.get());
    // The model's flag is the document's; the toolkit shows it.
    m_model.SetModifiedListener([this](bool modified) { wxDocument::Modify(modified); });
}

CBrontalDoc::~CBrontalDoc()
{
    // Members are destroyed in reverse order, so m_views goes before m_model. Detaching first
    // keeps the model from calling a view object or a document that is already gone.
    m_model.SetModifiedListener(nullptr);
    m_model.SetViews(nullptr);
}

CBrontalDoc* CBrontalDoc::GetActive()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    return manager ? dynamic_cast<CBrontalDoc*>(manager->GetCurrentDocument()) : nullptr;
}

bool CBrontalDoc::IsRegularFile(const std::string& path)
{
    struct stat st {};
    // The mode is looked at only after stat succeeded, so a missing file or an empty path gives
    // false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CBrontalDoc::OnNewDocument()
{
    // The framework's step comes first because it gives the new document the name that is passed
    // to the model as title below.
    if (!wxDocument::OnNewDocument())
        return false;
    if (!m_model.OnNewDocument())
        return false;
    m_model.SetTitle(CString(GetUserReadableName().utf8_string()));
    return true;
}

void CBrontalDoc::Modify(bool modified)
{
    m_model.SetModifiedFlag(modified);
    // The base version is named here and in the listener, so a change reported by the model does
    // not come back into this override and loop.
    wxDocument::Modify(modified);
}

void CBrontalDoc::OnChangeFilename(bool notifyViews)
{
    wxDocument::OnChangeFilename(notifyViews);
    m_model.SetTitle(CString(GetUserReadableName().utf8_string()));
}

bool CBrontalDoc::OnSaveModified()
{
    if (!IsModified())
        return true;
    const wxString question = wxString::Format(_("Save changes to %s?"), GetUserReadableName());
    switch (AfxMessageBox(question.utf8_string().c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        // Save's answer decides: if writing fails or the user cancels the file dialog, the
        // document stays open.
        return Save();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CBrontalDoc::DoOpenDocument(const wxString& file)
{
    // Checked before the model is called, since merely opening a named pipe could block.
    if (!IsRegularFile(file.utf8_string())) {
        const wxString text = wxString::Format(_("File \"%s\" could not be opened for reading."), file);
        AfxMessageBox(text.utf8_string().c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return m_model.OnOpenDocument(file.utf8_string().c_str());
}

bool CBrontalDoc::SaveAs()
{
    return CFileDialogExt::SaveDocumentAs(*this, PROJECT_PROFILE_DIRECTORY);
}

bool CBrontalDoc::DoSaveDocument(const wxString& file)
{
    return m_model.OnSaveDocument(file.utf8_string().c_str());
}

void CBrontalDoc::CViews::UpdateAllViews()
{
    m_doc.wxDocument::UpdateAllViews();
}

bool CBrontalDoc::CViews::StartModelPolygon()
{
    // The first view that has its logic and shows the imported mode takes the polygon; false tells
    // the model that no view could.
    for (wxView* v : m_doc.GetViewsVector()) {
        auto* view = dynamic_cast<CBrontalView*>(v);
        if (view && view->GetLogic() && view->GetViewMode() == ID_MODE_IMPORTED) {
            view->GetLogic()->StartModelPolygon();
            return true;
        }
    }
    return false;
}

void CBrontalDoc::CViews::ShowStatusText(const CString& text)
{
    // Stored before the frame is looked up, so the text is kept even when there is no status bar
    // to show it.
    m_doc.m_statusText = text;
    if (auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow()); frame && frame->GetStatusBar())
        frame->SetStatusText(wxString::FromUTF8(text.GetString()), 0);
}

void CBrontalDoc::CViews::UpdateHeaderFileName(const CString&)
{
    // The views show the document file's name (not the title) in their
    // text tables' header.
    const CString path = DocumentFilePath(&m_doc);
    for (wxObject* view : m_doc.GetViews())
        if (auto* main = dynamic_cast<CBrontalView*>(view); main && main->GetLogic())
            main->GetLogic()->UpdateHeaderFileName(path);
}

} // namespace brontal
