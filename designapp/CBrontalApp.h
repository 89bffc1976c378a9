// The design program's application: start-up (splash, language pack,
// settings, document template, main frame, command line, tip of the day),
// shutdown (the drawing font) and the application's commands.
#pragma once

#include "designapp/CBrontalCommandLine.h"

#include "platform/Types.h"

#include <wx/app.h>

#include <chrono>
#include <string>

namespace brontal {

class CBrontalDocManager;
class CMainFrame;

class CBrontalApp : public wxApp {
public:
    enum : UINT {
        IDR_BRONTALTYPE = 10006,
        IDS_SUPPORT_MESSAGE = 12991,
    };

    CBrontalApp();

    bool OnInit() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;

    // Start-up and shutdown of the program; InitInstance answers false when
    // the program must end.
    bool InitInstance();
    int ExitInstance();

    // The folder beside the program that holds "lang" (tests point it at
    // the build tree).
    void SetProgramDir(const std::string& dir) { m_strProgramDir = dir; }
    const std::string& GetProgramDir() const { return m_strProgramDir; }

    // Loads the first language pack found in "<programDir>/lang" in the
    // program's order; when none loads, says so and answers false.
    static bool LoadLanguagePack(const std::string& programDir);

    // A double from the profile: missing or empty gives the default, other
    // text its number (0 for text that is no number).
    double GetProfileDouble(const char* section, const char* entry, double defaultValue);

    // Step 11 of the start: opens the document that the command line names,
    // or the most recent one; nothing otherwise.
    void ServeCommandLine(const CBrontalCommandLine& cmd);

    // Offers the tip of the day when the user wants it at start.
    void ShowTipAtStartup();

    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    const CBrontalCommandLine& GetCommandLine() const { return m_cmdInfo; }

    // The tips file: "tips.txt" in the current folder, else the one beside
    // the program.
    std::string TipsFilePath() const;

    // The application's commands (bound by the command table).
    void ShowAbout();
    void ShowTipOfTheDay();
    void ShowSupportMessage();

private:
    // BRONTAL_BENCH=start (make bench): prints the time from the program's
    // start to the first idle moment after the main window was drawn, then
    // ends the program.
    void ReportStartWhenDrawn(wxIdleEvent& event);

    std::chrono::steady_clock::time_point m_started;

    std::string m_strProgramDir;
    CBrontalCommandLine m_cmdInfo;
    CBrontalDocManager* m_pDocManager = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
};

wxDECLARE_APP(CBrontalApp);

} // namespace brontal
