// What code below the GUI needs from the running program: the main window
// and messages to it (the progress display), the state of a key (Escape
// cancels long computations), a refresh of every view, the version of the
// operating system and the registration of file types.
//
// The GUI installs its implementation with SetHostHooks. Without one the
// headless defaults apply: no main window, messages go nowhere, no key is
// down, views are not refreshed, registration succeeds without doing
// anything. Tests install a CRecordingHostHooks to observe the calls.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/CString.h"

// The GUI's window class; only pointers to it pass through this layer.
class CWnd;

constexpr UINT WM_USER = 0x0400;
// The progress reporter's message to the main window: wParam the command
// code, lParam the percentage, the status text or the reporter.
constexpr UINT WM_PROGRESS = WM_USER + 5;

constexpr int VK_ESCAPE = 0x1B;

class IHostHooks {
public:
    virtual ~IHostHooks() = default;
    // The main window of the program, null when there is none.
    virtual CWnd* GetMainWindow() { return nullptr; }
    // Delivers a message synchronously and answers the receiver's result.
    virtual LRESULT SendMessage(CWnd*, UINT, WPARAM, LPARAM) { return 0; }
    // Non-zero (the high bit set) while the key is down.
    virtual short GetAsyncKeyState(int) { return 0; }
    // Refreshes every view of every open document.
    virtual void UpdateAllViews() {}
    // A string value below the shell's file-type root: with an empty value
    // name the key's default value. The desktop stand-in is a no-op that
    // succeeds; the GUI may write desktop entries instead.
    virtual bool SetClassesRootString(const char*, const char*, const char*) { return true; }
    // Reads such a value; false when there is none.
    virtual bool GetClassesRootString(const char*, const char*, CString&) { return false; }
};

// Installs hooks (null: the headless defaults); answers the previous ones
// (null when the defaults were in force). The caller keeps ownership.
IHostHooks* SetHostHooks(IHostHooks* hooks);
IHostHooks& GetHostHooks();

// The framework-shaped calls that the rest of the system makes.
CWnd* AfxGetMainWnd();
LRESULT SendMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);
short GetAsyncKeyState(int virtualKey);
void AfxUpdateAllViews();
BOOL RegSetClassesRootString(const char* key, const char* valueName, const char* value);
BOOL RegGetClassesRootString(const char* key, const char* valueName, CString& value);

// The operating system's version: always the modern answer (10.0), so that
// every "at least" test of the programs passes.
struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
BOOL GetVersionEx(OSVERSIONINFO* info);

// Records every call; answers as its fields say.
class CRecordingHostHooks : public IHostHooks {
public:
    struct Message {
        CWnd* window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct Registration {
        CString key;
        CString valueName;
        CString value;
    };

    CWnd* GetMainWindow() override { return m_mainWindow; }
    LRESULT SendMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    short GetAsyncKeyState(int virtualKey) override;
    void UpdateAllViews() override { ++m_viewUpdates; }
    bool SetClassesRootString(const char* key, const char* valueName, const char* value) override;
    bool GetClassesRootString(const char* key, const char* valueName, CString& value) override;

    void SetKeyDown(int virtualKey, bool down);

    // Any non-null pointer serves as a main window.
    CWnd* m_mainWindow = nullptr;
    std::vector<Message> m_messages;
    // Called during SendMessage (while lParam is still valid) when set.
    std::function<LRESULT(const Message&)> m_onMessage;
    int m_viewUpdates = 0;
    std::vector<Registration> m_registrations;

private:
    std::set<int> m_keysDown;
};

// Installs hooks for the lifetime of the scope.
class CHostHooksScope {
public:
    explicit CHostHooksScope(IHostHooks& hooks) : m_previous(SetHostHooks(&hooks)) {}
    ~CHostHooksScope() { SetHostHooks(m_previous); }
    CHostHooksScope(const CHostHooksScope&) = delete;
    CHostHooksScope& operator=(const CHostHooksScope&) = delete;

private:
    IHostHooks* m_previous;
};
