/*
 * Carries an application from start to exit: the toolkit calls OnInit and OnExit, which pass
 * control to the derived class's InitInstance and ExitInstance, and those build on the protected
 * steps here. StartMainFrame has to succeed before ShowMainFrame, which uses the stored frame
 * unchecked. EndInstance takes down what InstallServices registered and finishes with the
 * toolkit's own exit.
 */
#include "appshell/CShellApp.h"

#include "appshell/CDlgAbout.h"
#include "appshell/CMainFrameBase.h"
#include "appshell/CMessageServiceLog.h"
#include "appshell/CPackResources.h"
#include "appshell/CSplashWnd.h"
#include "appshell/DialogFit.h"
#include "appshell/CWxMessageBoxService.h"
#include "appshell/WxHostHooks.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

namespace brontal {

CShellApp::CShellApp(const char* name, const char* displayName, UINT supportMessageId)
    : m_started(std::chrono::steady_clock::now()), m_nSupportMessageId(supportMessageId)
{
    SetAppName(name);
    SetAppDisplayName(displayName);
}

CShellApp::~CShellApp()
{
    // Covers a run that ends without EndInstance, for instance when OnInit answers false and the
    // toolkit skips OnExit.
    if (m_dialogFit)
        m_dialogFit->Unregister();
}

bool CShellApp::OnInit()
{
    // No wxApp::OnInit: the program reads its own command line.
    return InitInstance();
}

int CShellApp::OnExit()
{
    return ExitInstance();
}

int CShellApp::FilterEvent(wxEvent& event)
{
    // A key or mouse press hides the splash and still goes to its window.
    CSplashWnd::FilterAppMessage(event);
    // A field of a dialog that is being left with Cancel is not checked.
    if (event.GetEventType() == wxEVT_KILL_FOCUS && IsFocusLostOnCancel(static_cast<wxFocusEvent&>(event)))
        return Event_Ignore;
    // Event_Skip lets normal handling go on, while Event_Ignore above ends it before the field's
    // own handlers run.
    return Event_Skip;
}

void CShellApp::InstallServices()
{
    wxInitAllImageHandlers();
    CWxMessageBoxService::InstallUnlessReplaced();
    CMessageServiceLog::Install();
    SetHostHooks(&CWxHostHooks::Instance());
    // A repeated call must not register a second hook.
    if (!m_dialogFit) {
        m_dialogFit = std::make_unique<CDialogFitHook>();
        m_dialogFit->Register();
    }
}

void CShellApp::OpenProfile()
{
    AfxGetProfile().SetRegistryKey("Kavul");
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    AfxGetProfile().SetProgramName(executable.GetName().utf8_string().c_str());
    // A folder given earlier through SetProgramDir wins.
    if (m_strProgramDir.empty())
        m_strProgramDir = executable.GetPath().utf8_string();
}

std::vector<std::string> CShellApp::CommandLineWords() const
{
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(argv[i].utf8_string());
    return words;
}

bool CShellApp::LoadPack(const std::string& programDir, std::span<const SLanguagePackName> packs,
                         const char* failureMessage, UINT boxFlags)
{
    const SLanguagePackResult pack = CLanguagePack::Load(CLanguagePack::PacksFolder(programDir), packs);
    // The layouts are tried only when a pack was found; a failure of either step ends in the same
    // message.
    if (pack.index >= 0 && CPackResources::Load(pack.xrcFiles))
        return true;
    CSplashWnd::Hide();
    AfxMessageBox(failureMessage, boxFlags);
    return false;
}

bool CShellApp::StartMainFrame(CMainFrameBase* frame)
{
    // Set before OnCreate, so the frame can be reached while its windows are made; cleared again
    // on failure, since Destroy makes the pointer useless.
    m_pMainFrame = frame;
    if (!frame->OnCreate()) {
        frame->Destroy();
        m_pMainFrame = nullptr;
        CSplashWnd::Hide();
        return false;
    }
    SetTopWindow(frame);
    return true;
}

void CShellApp::ShowMainFrame()
{
    m_pMainFrame->Maximize();
    m_pMainFrame->Show();
    // Raised after Show, as the maximised frame would otherwise cover the splash.
    CSplashWnd::BringToTop();
    m_pMainFrame->Update();
}

int CShellApp::EndInstance()
{
    CSplashWnd::Hide();
    delete m_pDocManager;
    m_pDocManager = nullptr;
    // Hooks that someone else has installed meanwhile stay in place.
    if (&GetHostHooks() == &CWxHostHooks::Instance())
        SetHostHooks(nullptr);
    if (m_dialogFit) {
        m_dialogFit->Unregister();
        m_dialogFit.reset();
    }
    return wxApp::OnExit();
}

void CShellApp::ShowAbout()
{
    CDlgAbout dialog(m_pMainFrame);
    dialog.DoModal();
}

void CShellApp::ShowSupportMessage()
{
    AfxMessageBox(m_nSupportMessageId, MB_OK);
}

} // namespace brontal
