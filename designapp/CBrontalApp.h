// The design program's application: start-up (splash, language pack,
// settings, document template, main frame, command line, tip of the day),
// shutdown (the drawing font) and the application's commands.
#pragma once

#include "appshell/CShellApp.h"
#include "designapp/CBrontalCommandLine.h"

#include <string>

namespace brontal {

class CMainFrame;

class CBrontalApp : public CShellApp {
public:
    enum : UINT {
        IDR_BRONTALTYPE = 10006,
        IDS_SUPPORT_MESSAGE = 12991,
    };

    CBrontalApp();

    bool InitInstance() override;
    int ExitInstance() override;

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

    CMainFrame* GetMainFrame() const;
    const CBrontalCommandLine& GetCommandLine() const { return m_cmdInfo; }

    // The tips file: "tips.txt" in the current folder, else the one beside
    // the program.
    std::string TipsFilePath() const;

    // The application's command (bound by the command table).
    void ShowTipOfTheDay();

private:
    // BRONTAL_BENCH=start (make bench): prints the time from the program's
    // start to the first idle moment after the main window was drawn, then
    // ends the program.
    void ReportStartWhenDrawn(wxIdleEvent& event);

    CBrontalCommandLine m_cmdInfo;
};

wxDECLARE_APP(CBrontalApp);

} // namespace brontal
