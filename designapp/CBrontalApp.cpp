/*
 * Brings the design program up in a fixed order, serves its command line and shuts it down again.
 * InitInstance fills the state that the later steps share: the parsed command line, the document
 * manager and the main frame. A failed language pack or main frame ends the start with false. The
 * command line is served only after the document template exists, since the manager needs a
 * template to create a document. The tip comes last, and a benchmark start leaves it out.
 */
#include "designapp/CBrontalApp.h"

#include "appshell/CRecentFileList.h"
#include "appshell/CSplashWnd.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalDocManager.h"
#include "designapp/CBrontalView.h"
#include "appshell/CDocTemplateString.h"
#include "designapp/CMainFrame.h"
#include "designapp/CTipDlg.h"
#include "designapp/DrawingFont.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/docview.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace brontal {

CBrontalApp::CBrontalApp() : CShellApp("brontal", "Brontal", IDS_SUPPORT_MESSAGE) {}

CMainFrame* CBrontalApp::GetMainFrame() const
{
    // The cast is unchecked; it relies on InitInstance handing a CMainFrame to StartMainFrame.
    return static_cast<CMainFrame*>(m_pMainFrame);
}

bool CBrontalApp::InitInstance()
{
    InstallServices();

    // 1. Settings under "Kavul", named after the program file.
    OpenProfile();

    // 2. Command line and splash.
    m_cmdInfo = CBrontalCommandLine::Parse(CommandLineWords());
    // The flag has to be set before ShowAtStartup, and it comes from the parsed arguments: "/p",
    // for example, turns the splash off.
    CSplashWnd::EnableAtStartup(m_cmdInfo.m_bShowSplash);
    CSplashWnd::ShowAtStartup(nullptr);

    // 4. Language pack.
    if (!LoadLanguagePack(m_strProgramDir))
        return false;

    // 5. and 6. Recent files and the drawing font.
    auto* manager = new CBrontalDocManager;
    // The base class's pointer must be set before the template and the main frame are made, as
    // both take it; the local one keeps the derived type for the calls below.
    m_pDocManager = manager;
    manager->SetMaxDocsOpen(1000);
    manager->LoadRecentFiles();
    manager->LoadPrintChoice();
    LoadDrawingFont();

    // 8. The document template.
    CString templateText;
    templateText.LoadString(IDR_BRONTALTYPE);
    const CDocTemplateString tpl = CDocTemplateString::Parse(templateText);
    const wxString ext = wxString::FromUTF8(tpl.ExtensionWithoutDot().GetString());
    // The result of new is not kept because the template registers itself with the manager, which
    // then owns it. An extension "prj" gives the filter "*.prj", an empty one "*.*".
    new wxDocTemplate(m_pDocManager, wxString::FromUTF8(tpl.FilterDescription().GetString()),
                      ext.empty() ? wxString("*.*") : "*." + ext, wxString(), ext,
                      wxString::FromUTF8(tpl.fields[CDocTemplateString::regFileTypeId].GetString()),
                      "Brontal View", CLASSINFO(CBrontalDoc), CLASSINFO(CBrontalView));

    // 9. The main frame.
    if (!StartMainFrame(new CMainFrame(m_pDocManager)))
        return false;

    // 11. The command line: a document, or the most recent one.
    ServeCommandLine(m_cmdInfo);

    // 12. Shown maximised, the splash above it.
    ShowMainFrame();

    // The start measurement ends at the drawn main window, before the tip.
    if (const char* bench = std::getenv("BRONTAL_BENCH"); bench && std::string(bench) == "start") {
        // Returning here skips the tip, whose modal dialog would otherwise hold up the first idle
        // event until the user closed it.
        Bind(wxEVT_IDLE, &CBrontalApp::ReportStartWhenDrawn, this);
        return true;
    }

    // 13.
    ShowTipAtStartup();
    return true;
}

void CBrontalApp::ReportStartWhenDrawn(wxIdleEvent& event)
{
    // Skip lets the toolkit's own idle handling run too; Unbind makes this a single report,
    // although idle events keep coming.
    event.Skip();
    Unbind(wxEVT_IDLE, &CBrontalApp::ReportStartWhenDrawn, this);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    std::printf("main window drawn: %.3f s after start\n", seconds);
    if (wxDocument* doc = m_pDocManager ? m_pDocManager->GetCurrentDocument() : nullptr)
        std::printf("document: %s %s\n", doc->GetFilename().utf8_string().c_str(),
                    doc->IsModified() ? "modified" : "unchanged");
    // Flushed before the close, so that the lines reach a pipe or file however the program ends
    // afterwards.
    std::fflush(stdout);
    // True forces the close: a handler cannot veto it.
    m_pMainFrame->Close(true);
}

void CBrontalApp::ServeCommandLine(const CBrontalCommandLine& cmd)
{
    if (cmd.m_action == CBrontalCommandLine::Action::OpenDocument) {
        // With wxDOC_SILENT the manager takes the path as given instead of asking with a file
        // dialog.
        m_pDocManager->CreateDocument(wxString::FromUTF8(cmd.m_strPath), wxDOC_SILENT);
    } else if (cmd.m_action == CBrontalCommandLine::Action::OpenMostRecent) {
        // The list is read from the profile, and only its first entry is tried; an empty list
        // opens nothing.
        const std::vector<std::string> recent =
            CRecentFileList::Read(AfxGetProfile(), CBrontalDocManager::kRecentFiles);
        if (!recent.empty())
            m_pDocManager->CreateDocument(wxString::FromUTF8(recent.front()), wxDOC_SILENT);
    }
}

int CBrontalApp::ExitInstance()
{
    // Only what this copy changed: the recent files were written when they
    // changed, the font only when it differs from the one read at start.
    SaveDrawingFont();
    return EndInstance();
}

bool CBrontalApp::LoadLanguagePack(const std::string& programDir)
{
    return LoadPack(programDir, CLanguagePack::DesignProgramPacks(), CLanguagePack::DesignProgramFailureMessage(),
                    MB_OK);
}

double CBrontalApp::GetProfileDouble(const char* section, const char* entry, double defaultValue)
{
    // The qualifier is needed: without it the name would find this member again and recurse
    // without end.
    return brontal::GetProfileDouble(section, entry, defaultValue);
}

std::string CBrontalApp::TipsFilePath() const
{
    // With an error code, exists answers false on a file system error instead of throwing. When
    // neither place has the file, the plain name is returned, so the caller still gets a path.
    std::error_code ec;
    if (std::filesystem::exists("tips.txt", ec))
        return "tips.txt";
    const std::filesystem::path beside = std::filesystem::path(m_strProgramDir) / "tips.txt";
    return std::filesystem::exists(beside, ec) ? beside.string() : std::string("tips.txt");
}

void CBrontalApp::ShowTipAtStartup()
{
    // The splash flag also stands for a start by another program, so the tip stays away then. It
    // is read from m_cmdInfo, which must have been parsed before.
    if (!m_cmdInfo.m_bShowSplash)
        return;
    CTipDlg dialog(m_pMainFrame, TipsFilePath().c_str());
    if (dialog.ShowAtStartup())
        dialog.DoModal();
}

void CBrontalApp::ShowTipOfTheDay()
{
    // Unlike at start, the dialog is shown without asking ShowAtStartup, because the user called
    // for it.
    CTipDlg dialog(m_pMainFrame, TipsFilePath().c_str());
    dialog.DoModal();
}

} // namespace brontal
