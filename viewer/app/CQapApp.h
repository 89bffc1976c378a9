// The viewer's application: start-up in a fixed order (profile, command
// line, splash, language pack, recent files, font, unit, document template,
// main frame, dropped files, command line), the application's commands and
// the exit that writes the font and the unit back.
#pragma once

#include "viewer/app/QapStartup.h"

#include <wx/app.h>

#include <chrono>
#include <string>

class wxDocManager;

namespace qap {

class CMainFrame;

class CQapApp : public wxApp {
public:
    enum : UINT {
        IDR_QAPTYPE = 129,
        IDS_SUPPORT_MESSAGE = 12980,
        IDS_NOT_A_DOCUMENT = 14232, // %s: the file named on the command line
    };

    CQapApp();

    bool OnInit() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;

    bool InitInstance();
    int ExitInstance();

    // The folder that holds "lang" (tests point it at the build tree).
    void SetProgramDir(const std::string& dir) { m_strProgramDir = dir; }
    const std::string& GetProgramDir() const { return m_strProgramDir; }

    // Loads the first of "Germant20", "Englisht20", "Frencht20" found in
    // "<programDir>/lang"; when none loads, shows the failure message and
    // answers false. The time locale is left alone.
    static bool LoadLanguagePack(const std::string& programDir);

    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    wxDocManager* GetDocManager() const { return m_pDocManager; }
    const CQapCommandLine& GetCommandLine() const { return m_cmdInfo; }

    void ShowAbout();
    void ShowSupportMessage();

    // The measurements of `make bench` (environment QAP_BENCH): "first-frame"
    // ends the program once the active view has drawn its first frame;
    // "turn" then turns it by 90 degrees in 45 steps and prints the frames
    // per second and the peak memory before it ends.
    void RunBenchmarkWhenDrawn(wxIdleEvent& event);

private:
    std::string m_strProgramDir;
    CQapCommandLine m_cmdInfo;
    wxDocManager* m_pDocManager = nullptr;
    std::string m_strBenchmark;
    std::chrono::steady_clock::time_point m_started;
    CMainFrame* m_pMainFrame = nullptr;
};

wxDECLARE_APP(CQapApp);

} // namespace qap
