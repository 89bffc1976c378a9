// The viewer's application: start-up in a fixed order (profile, command
// line, splash, language pack, recent files, font, unit, document template,
// main frame, dropped files, command line), the application's commands and
// the exit that writes the font and the unit back.
#pragma once

#include "appshell/CShellApp.h"
#include "viewer/app/QapStartup.h"

#include <string>

namespace qap {

class CMainFrame;

class CQapApp : public brontal::CShellApp {
public:
    enum : UINT {
        IDR_QAPTYPE = 129,
        IDS_SUPPORT_MESSAGE = 12980,
        IDS_NOT_A_DOCUMENT = 14232, // %s: the file named on the command line
    };

    CQapApp();

    bool InitInstance() override;
    int ExitInstance() override;

    // Loads the first of "Germant20", "Englisht20", "Frencht20" found in
    // "<programDir>/lang"; when none loads, shows the failure message and
    // answers false. The time locale is left alone.
    static bool LoadLanguagePack(const std::string& programDir);

    CMainFrame* GetMainFrame() const;
    const CQapCommandLine& GetCommandLine() const { return m_cmdInfo; }

    // The folder of the launcher that started the program file (empty: none,
    // or started directly); it is the program folder (language packs) unless
    // one was set before the start (SetProgramDir).
    static void SetLauncherFolder(const std::string& folder);

    // The measurements of `make bench` (environment QAP_BENCH): "first-frame"
    // ends the program once the active view has drawn its first frame;
    // "turn" then turns it by 90 degrees in 45 steps and prints the frames
    // per second and the peak memory before it ends.
    void RunBenchmarkWhenDrawn(wxIdleEvent& event);

private:
    CQapCommandLine m_cmdInfo;
    std::string m_strBenchmark;
};

wxDECLARE_APP(CQapApp);

} // namespace qap
