// The design document. Its contents (pass schedule, mass distribution,
// templates, export options) and file format come with the document's own
// work; for now it is the class the document template creates. Until the
// format exists a document is never written: Save and Save As are greyed
// (CCommandRule), closing asks nothing, and any other path that reaches
// the save refuses without touching the file. Only a regular file is
// opened: a folder, a named pipe (whose opening would wait for a writer)
// or a device is refused before any open, with the toolkit's open-failure
// message naming the path, and stays out of the recent-file list.
#pragma once

#include <wx/docview.h>

#include <string>

namespace brontal {

class CBrontalDoc : public wxDocument {
public:
    CBrontalDoc() = default;

    // Nothing to save: closing asks no question.
    bool OnSaveModified() override { return true; }

    // Whether the path names a regular file (through links); asks the file
    // system without opening anything.
    static bool IsRegularFile(const std::string& path);

protected:
    // Refuses what is not a regular file, then opens it.
    bool DoOpenDocument(const wxString& file) override;
    // Writes nothing and leaves the file as it was; answers false.
    bool DoSaveDocument(const wxString& file) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CBrontalDoc);
};

} // namespace brontal
