#include "designapp/CBrontalApp.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalDocManager.h"
#include "designapp/CBrontalView.h"
#include "appshell/CDlgAbout.h"
#include "designapp/CDocTemplateString.h"
#include "appshell/CLanguagePack.h"
#include "appshell/CMessageServiceLog.h"
#include "designapp/CMainFrame.h"
#include "appshell/CRecentFileList.h"
#include "appshell/CPackResources.h"
#include "appshell/CSplashWnd.h"
#include "designapp/CTipDlg.h"
#include "appshell/CWxMessageBoxService.h"
#include "designapp/DrawingFont.h"
#include "appshell/WxHostHooks.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace brontal {

CBrontalApp::CBrontalApp() : m_started(std::chrono::steady_clock::now())
{
    SetAppName("brontal");
    SetAppDisplayName("Brontal");
}

bool CBrontalApp::OnInit()
{
    // No wxApp::OnInit: the program reads its own command line.
    return InitInstance();
}

int CBrontalApp::OnExit()
{
    return ExitInstance();
}

int CBrontalApp::FilterEvent(wxEvent& event)
{
    // A key or mouse press hides the splash and still goes to its window.
    CSplashWnd::FilterAppMessage(event);
    return Event_Skip;
}

bool CBrontalApp::InitInstance()
{
    wxInitAllImageHandlers();
    CWxMessageBoxService::InstallUnlessReplaced();
    // The toolkit's error boxes too go through the message service.
    CMessageServiceLog::Install();
    SetHostHooks(&CWxHostHooks::Instance());

    // 1. Settings under "Kavul", named after the program file.
    AfxGetProfile().SetRegistryKey("Kavul");
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    AfxGetProfile().SetProgramName(executable.GetName().utf8_string().c_str());
    if (m_strProgramDir.empty())
        m_strProgramDir = executable.GetPath().utf8_string();

    // 2. Command line and splash.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    m_cmdInfo = CBrontalCommandLine::Parse(args);
    CSplashWnd::EnableAtStartup(m_cmdInfo.m_bShowSplash);
    CSplashWnd::ShowAtStartup(nullptr);

    // 4. Language pack.
    if (!LoadLanguagePack(m_strProgramDir))
        return false;

    // 5. and 6. Recent files and the drawing font.
    m_pDocManager = new CBrontalDocManager;
    m_pDocManager->SetMaxDocsOpen(1000);
    m_pDocManager->LoadRecentFiles();
    m_pDocManager->LoadPrintChoice();
    LoadDrawingFont();

    // 8. The document template.
    CString templateText;
    templateText.LoadString(IDR_BRONTALTYPE);
    const CDocTemplateString tpl = CDocTemplateString::Parse(templateText);
    const wxString ext = wxString::FromUTF8(tpl.ExtensionWithoutDot().GetString());
    new wxDocTemplate(m_pDocManager, wxString::FromUTF8(tpl.FilterDescription().GetString()),
                      ext.empty() ? wxString("*.*") : "*." + ext, wxString(), ext,
                      wxString::FromUTF8(tpl.fields[CDocTemplateString::regFileTypeId].GetString()),
                      "Brontal View", CLASSINFO(CBrontalDoc), CLASSINFO(CBrontalView));

    // 9. The main frame.
    m_pMainFrame = new CMainFrame(m_pDocManager);
    if (!m_pMainFrame->OnCreate()) {
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
        CSplashWnd::Hide();
        return false;
    }
    SetTopWindow(m_pMainFrame);

    // 11. The command line: a document, or the most recent one.
    ServeCommandLine(m_cmdInfo);

    // 12. Shown maximised, the splash above it.
    m_pMainFrame->Maximize();
    m_pMainFrame->Show();
    CSplashWnd::BringToTop();
    m_pMainFrame->Update();

    // The start measurement ends at the drawn main window, before the tip.
    if (const char* bench = std::getenv("BRONTAL_BENCH"); bench && std::string(bench) == "start") {
        Bind(wxEVT_IDLE, &CBrontalApp::ReportStartWhenDrawn, this);
        return true;
    }

    // 13.
    ShowTipAtStartup();
    return true;
}

void CBrontalApp::ReportStartWhenDrawn(wxIdleEvent& event)
{
    event.Skip();
    Unbind(wxEVT_IDLE, &CBrontalApp::ReportStartWhenDrawn, this);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    std::printf("main window drawn: %.3f s after start\n", seconds);
    if (wxDocument* doc = m_pDocManager ? m_pDocManager->GetCurrentDocument() : nullptr)
        std::printf("document: %s %s\n", doc->GetFilename().utf8_string().c_str(),
                    doc->IsModified() ? "modified" : "unchanged");
    std::fflush(stdout);
    m_pMainFrame->Close(true);
}

void CBrontalApp::ServeCommandLine(const CBrontalCommandLine& cmd)
{
    if (cmd.m_action == CBrontalCommandLine::Action::OpenDocument) {
        m_pDocManager->CreateDocument(wxString::FromUTF8(cmd.m_strPath), wxDOC_SILENT);
    } else if (cmd.m_action == CBrontalCommandLine::Action::OpenMostRecent) {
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
    CSplashWnd::Hide();
    if (m_pDocManager) {
        delete m_pDocManager;
        m_pDocManager = nullptr;
    }
    if (&GetHostHooks() == &CWxHostHooks::Instance())
        SetHostHooks(nullptr);
    return wxApp::OnExit();
}

bool CBrontalApp::LoadLanguagePack(const std::string& programDir)
{
    const SLanguagePackResult pack =
        CLanguagePack::Load(CLanguagePack::PacksFolder(programDir), CLanguagePack::DesignProgramPacks());
    if (pack.index >= 0 && CPackResources::Load(pack.xrcFiles))
        return true;
    CSplashWnd::Hide();
    AfxMessageBox(CLanguagePack::DesignProgramFailureMessage(), MB_OK);
    return false;
}

double CBrontalApp::GetProfileDouble(const char* section, const char* entry, double defaultValue)
{
    return brontal::GetProfileDouble(section, entry, defaultValue);
}

std::string CBrontalApp::TipsFilePath() const
{
    std::error_code ec;
    if (std::filesystem::exists("tips.txt", ec))
        return "tips.txt";
    const std::filesystem::path beside = std::filesystem::path(m_strProgramDir) / "tips.txt";
    return std::filesystem::exists(beside, ec) ? beside.string() : std::string("tips.txt");
}

void CBrontalApp::ShowTipAtStartup()
{
    if (!m_cmdInfo.m_bShowSplash)
        return;
    CTipDlg dialog(m_pMainFrame, TipsFilePath().c_str());
    if (dialog.ShowAtStartup())
        dialog.DoModal();
}

void CBrontalApp::ShowAbout()
{
    CDlgAbout dialog(m_pMainFrame);
    dialog.DoModal();
}

void CBrontalApp::ShowTipOfTheDay()
{
    CTipDlg dialog(m_pMainFrame, TipsFilePath().c_str());
    dialog.DoModal();
}

void CBrontalApp::ShowSupportMessage()
{
    AfxMessageBox(IDS_SUPPORT_MESSAGE, MB_OK);
}

} // namespace brontal
