#include "viewer/app/CQapDocument.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CommandIds.h"
#include "appshell/FileDialogFolder.h"
#include "viewer/app/QapCommands.h"

#include "platform/MessageBox.h"

namespace qap {

wxIMPLEMENT_DYNAMIC_CLASS(CQapDocument, wxDocument);

namespace {

IQapDocDialogs* g_pDialogs = nullptr;

constexpr UINT kDocumentCommands[] = {
    ID_IMPORT_CAD, ID_DELETE_SELECTED, ID_TRANSLATE, ID_SCALE, ID_MIRROR, ID_ROTATE, ID_FLIP_NORMALS,
    ID_RESET_TRIM_LOOPS, ID_COLOR_SELECTION, ID_SELECT_ALL, ID_CLEAR_SELECTION, ID_PICK_NEXT,
    ID_REMOVE_PICKED, ID_PICK_PREVIOUS, ID_ADD_PICKED, ID_STATISTICS, ID_GRID_SNAP, ID_SETTINGS,
    ID_EXPORT_OPTIONS,
};

} // namespace

CQapDocument::CQapDocument() : m_pDoc(std::make_unique<CQapDoc>())
{
    m_pDoc->SetDialogs(g_pDialogs);
    for (UINT id : kDocumentCommands) {
        Bind(wxEVT_MENU, &CQapDocument::OnCommand, this, brontal::WxId(id));
        Bind(wxEVT_UPDATE_UI, &CQapDocument::OnUpdateCommand, this, brontal::WxId(id));
    }
}

CQapDocument::~CQapDocument() = default;

void CQapDocument::SetDialogs(IQapDocDialogs* dialogs)
{
    g_pDialogs = dialogs;
}

IQapDocDialogs* CQapDocument::GetDialogs()
{
    return g_pDialogs;
}

bool CQapDocument::IsModified() const
{
    return m_pDoc->IsModified() || wxDocument::IsModified();
}

void CQapDocument::Modify(bool modified)
{
    m_pDoc->SetModifiedFlag(modified);
    wxDocument::Modify(modified);
}

bool CQapDocument::SaveAs()
{
    return brontal::CFileDialogExt::SaveDocumentAs(*this, brontal::PROJECT_PROFILE_DIRECTORY);
}

bool CQapDocument::OnSaveModified()
{
    if (!IsModified())
        return true;
    CString question;
    question.Format("Save changes to %s?", GetUserReadableName().utf8_string().c_str());
    switch (AfxMessageBox(question.GetString(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return Save();
    case IDNO:
        Modify(false);
        return true;
    default:
        return false;
    }
}

bool CQapDocument::IsCommandEnabled(UINT command) const
{
    if (!g_pDialogs && (NeedsDocumentDialogs(command) || command == ID_IMPORT_CAD || command == ID_STATISTICS
                        || command == ID_COLOR_SELECTION))
        return false;
    return m_pDoc->IsCommandEnabled(command);
}

void CQapDocument::OnCommand(wxCommandEvent& event)
{
    const UINT command = brontal::FromWxId(event.GetId());
    if (!IsCommandEnabled(command))
        return;
    m_pDoc->SetDialogs(g_pDialogs);
    m_pDoc->OnCommand(command);
}

void CQapDocument::OnUpdateCommand(wxUpdateUIEvent& event)
{
    event.Enable(IsCommandEnabled(brontal::FromWxId(event.GetId())));
}

bool CQapDocument::DoOpenDocument(const wxString& file)
{
    auto doc = std::make_unique<CQapDoc>();
    if (!doc->OnOpenDocument(file.utf8_string().c_str()))
        return false;
    // The views registered with the old model move to the new one.
    for (IQapView* view : m_pDoc->GetViews())
        doc->AddView(view);
    m_pDoc = std::move(doc);
    m_pDoc->SetDialogs(g_pDialogs);
    m_pDoc->NotifyChange(CHANGE_GEOMETRY);
    m_pDoc->SetModifiedFlag(false);
    return true;
}

bool CQapDocument::DoSaveDocument(const wxString& file)
{
    return m_pDoc->OnSaveDocument(file.utf8_string().c_str());
}

} // namespace qap
