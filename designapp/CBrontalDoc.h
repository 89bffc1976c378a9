// The design document. Its contents (pass schedule, mass distribution,
// templates, export options) and file format come with the document's own
// work; for now it is the class the document template creates. Until the
// format exists a document is never written: Save and Save As are greyed
// (CCommandRule), closing asks nothing, and any other path that reaches
// the save refuses without touching the file.
#pragma once

#include <wx/docview.h>

namespace brontal {

class CBrontalDoc : public wxDocument {
public:
    CBrontalDoc() = default;

    // Nothing to save: closing asks no question.
    bool OnSaveModified() override { return true; }

protected:
    // Writes nothing and leaves the file as it was; answers false.
    bool DoSaveDocument(const wxString& file) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CBrontalDoc);
};

} // namespace brontal
