// The framework's side of the viewer document: the document template
// creates it, and it owns the document model (CQapDoc) that the views draw.
// The document's commands reach it through the active view; those that need
// a dialog of the viewer's dialog library stay greyed until dialogs are
// installed (SetDialogs).
#pragma once

#include "viewer/model/CQapDoc.h"

#include <wx/docview.h>

#include <memory>

namespace qap {

class CQapDocument : public wxDocument {
public:
    CQapDocument();
    ~CQapDocument() override;

    CQapDoc& Doc() { return *m_pDoc; }
    const CQapDoc& Doc() const { return *m_pDoc; }

    bool IsModified() const override;
    // Asks through the message service whether to save a changed document:
    // Yes saves, No drops the changes, Cancel keeps the document open.
    bool OnSaveModified() override;
    void Modify(bool modified) override;
    // Save As through the programs' file dialog: it opens where documents
    // were last chosen, and a bare name gets the document's extension.
    bool SaveAs() override;

    // The dialogs of the document's commands, for every document of the
    // process (null: the dialog commands are greyed).
    static void SetDialogs(IQapDocDialogs* dialogs);
    static IQapDocDialogs* GetDialogs();

    // Whether the document's command is enabled now.
    bool IsCommandEnabled(UINT command) const;

protected:
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    std::unique_ptr<CQapDoc> m_pDoc;

    wxDECLARE_DYNAMIC_CLASS(CQapDocument);
};

} // namespace qap
