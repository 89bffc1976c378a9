// What the application classes of both programs share: the start that
// installs the message service and the host hooks, opens the profile and
// reads the command line's words; the language pack; the main frame's
// creation and first showing; the splash's key filter; the exit that hides
// the splash and ends the document manager; the about box and the support
// message. Each program's application keeps its own order of start-up
// steps (InitInstance) and what it writes back at exit (ExitInstance).
#pragma once

#include "appshell/CLanguagePack.h"

#include "platform/Types.h"

#include <wx/app.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <vector>

class wxDocManager;

namespace brontal {

class CMainFrameBase;
class CDialogFitHook;

class CShellApp : public wxApp {
public:
    // The program's name (the settings, the file names) and the one shown;
    // the text of the support message.
    CShellApp(const char* name, const char* displayName, UINT supportMessageId);
    ~CShellApp() override;

    bool OnInit() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;

    // Start-up and shutdown of the program; InitInstance answers false when
    // the program must end.
    virtual bool InitInstance() = 0;
    virtual int ExitInstance() = 0;

    // The folder beside the program that holds "lang" (tests point it at
    // the build tree).
    void SetProgramDir(const std::string& dir) { m_strProgramDir = dir; }
    const std::string& GetProgramDir() const { return m_strProgramDir; }
    wxDocManager* GetDocManager() const { return m_pDocManager; }

    // The application's commands (bound by the command tables).
    void ShowAbout();
    void ShowSupportMessage();

protected:
    // The toolkit's image handlers, the message service (the toolkit's
    // error boxes too) and the host hooks.
    void InstallServices();
    // Settings under "Kavul", named after the program file; the program's
    // folder unless a test set it.
    void OpenProfile();
    // The words of the command line after the program's name.
    std::vector<std::string> CommandLineWords() const;
    // Loads the first of the packs found in "<programDir>/lang"; when none
    // loads, hides the splash, shows the failure message and answers false.
    static bool LoadPack(const std::string& programDir, std::span<const SLanguagePackName> packs,
                         const char* failureMessage, UINT boxFlags);
    // Creates the main frame's windows; false (the frame destroyed, the
    // splash hidden) when that fails.
    bool StartMainFrame(CMainFrameBase* frame);
    // The main frame maximised and shown, the splash above it.
    void ShowMainFrame();
    // Hides the splash, ends the document manager and the host hooks.
    int EndInstance();

    std::chrono::steady_clock::time_point m_started;
    std::string m_strProgramDir;
    wxDocManager* m_pDocManager = nullptr;
    CMainFrameBase* m_pMainFrame = nullptr;

private:
    UINT m_nSupportMessageId;
    // Fits every modal dialog on the screen (see DialogFit.h).
    std::unique_ptr<CDialogFitHook> m_dialogFit;
};

} // namespace brontal
