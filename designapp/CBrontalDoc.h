// The design document of the window layer: a thin shell over the document
// model (CDesignDocument), which holds the design, reads and writes its
// file and runs its commands. The shell adds what the toolkit's document
// framework does: the file name and title, the modified flag's display, the
// question on closing a modified document, and the views.
//
// Only a regular file is opened: a folder, a named pipe (whose opening
// would wait for a writer) or a device is refused before any open, with the
// toolkit's open-failure message naming the path, and stays out of the
// recent-file list. A file that holds no design (empty, damaged, another
// version) is refused by the model with its message; the toolkit then
// discards the new document, so no later Save can write over the file.
#pragma once

#include "designapp/document/CDesignDocument.h"

#include <wx/docview.h>

#include <memory>
#include <string>

namespace brontal {

class CBrontalDoc : public wxDocument {
public:
    CBrontalDoc();
    ~CBrontalDoc() override;

    CDesignDocument& Model() { return m_model; }
    const CDesignDocument& Model() const { return m_model; }

    // The active design document of the program, or null.
    static CBrontalDoc* GetActive();

    // The framework's new-document step, then a fresh design.
    bool OnNewDocument() override;
    // Asks whether to save a modified document (Yes saves, No discards,
    // Cancel keeps it open) through the program's message boxes.
    bool OnSaveModified() override;
    bool IsModified() const override { return m_model.IsModified(); }
    void Modify(bool modified) override;
    void OnChangeFilename(bool notifyViews) override;
    // Save As through the programs' file dialog (CFileDialogExt::SaveDocumentAs):
    // it opens where project files were last chosen, and a bare name gets ".prj".
    bool SaveAs() override;

    // Whether the path names a regular file (through links); asks the file
    // system without opening anything.
    static bool IsRegularFile(const std::string& path);

protected:
    // Refuses what is not a regular file, then reads the design.
    bool DoOpenDocument(const wxString& file) override;
    // Writes the design through a temporary file that replaces the target
    // only when it is complete.
    bool DoSaveDocument(const wxString& file) override;

private:
    // The model's views: the toolkit's views of this document.
    class CViews : public IDesignViews {
    public:
        explicit CViews(CBrontalDoc& doc) : m_doc(doc) {}
        void UpdateAllViews() override;
        bool StartModelPolygon() override;
        void UpdateHeaderFileName(const CString& title) override;
        void ShowStatusText(const CString& text) override;

    private:
        CBrontalDoc& m_doc;
    };

public:
    // What the status line last said of this design (empty for a new or
    // opened one); its views show it again when they become active.
    const CString& GetStatusText() const { return m_statusText; }

private:
    CDesignDocument m_model;
    CViews m_views{*this};
    CString m_statusText;
    std::unique_ptr<IDesignDialogs> m_pDialogs;

    wxDECLARE_DYNAMIC_CLASS(CBrontalDoc);
};

} // namespace brontal
