// The start and end of the window-test programs of both programs: each
// test program runs the toolkit in its own process under an X display
// (tools/own-display.sh or xvfb-run; without a display the tests fail),
// with settings in a fresh folder, the toolkit's logs on stderr, a failed
// toolkit assertion failing the test and message boxes recorded. A program's test main derives an
// environment that writes its settings, makes its application and ends it.
#pragma once

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

class wxApp;
class wxGUIEventLoop;

namespace guitest {

CRecordingMessageBoxService& Boxes();
// <program folder>/tests/gui-config-<process id>: XDG_CONFIG_HOME of the
// test program, with the settings folder "Kavul".
std::string ConfigDir();
// Runs pending events and repaints.
void Pump();
// Whether the program started, and whether a test has ended it since (all
// tests in one run).
bool HasStarted();
bool IsRunning();
// Marks the program as ended; false when it never started or has ended.
bool EndRun();

// Sends what the program writes to its standard error (GTK and GLib
// warnings included) to a file while it lives; Text() answers it so far.
class CStderrCapture {
public:
    CStderrCapture();
    ~CStderrCapture();
    CStderrCapture(const CStderrCapture&) = delete;
    CStderrCapture& operator=(const CStderrCapture&) = delete;
    std::string Text() const;

private:
    std::string m_path;
    int m_saved = -1;
};

class CWindowTestEnvironment : public testing::Environment {
public:
    explicit CWindowTestEnvironment(char** argv) : m_argv(argv) {}

    void SetUp() override;
    void TearDown() override;

protected:
    // The settings of the run, written into the fresh ConfigDir().
    virtual void WriteSettings() {}
    virtual wxApp* MakeApp() = 0;
    // After the toolkit started, before the application's start.
    virtual void BeforeStart() {}
    // After the application's start.
    virtual void AfterStart() {}
    // Ends the program (once, if it started).
    virtual void ShutDown() = 0;

private:
    char** m_argv;
    wxGUIEventLoop* m_loop = nullptr;
};

// The test program's main: the tests under this environment.
int RunWindowTests(int argc, char** argv, CWindowTestEnvironment* environment);

} // namespace guitest

// Every window test starts with this: the program must be up.
#define REQUIRE_RUNNING_PROGRAM()                                                        \
    do {                                                                                 \
        if (!guitest::HasStarted())                                                      \
            GTEST_FAIL() << "the program did not start (no X display?)";                 \
        if (!guitest::IsRunning())                                                       \
            GTEST_SKIP() << "an earlier test of this run ended the program";             \
    } while (false)
