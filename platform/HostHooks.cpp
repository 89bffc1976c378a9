/*
 * Routes framework-style calls to one process-wide hooks object. The forwarding functions look it
 * up through GetHostHooks on each call, so a newly installed object takes effect from the next
 * call. The recording hooks at the end log messages and registrations in call order and answer
 * registration reads from that same log.
 */
#include "platform/HostHooks.h"

#include <cstring>

namespace {
IHostHooks g_defaultHooks;
IHostHooks* g_hooks = nullptr;
} // namespace

IHostHooks* SetHostHooks(IHostHooks* hooks)
{
    IHostHooks* previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

IHostHooks& GetHostHooks()
{
    return g_hooks ? *g_hooks : g_defaultHooks;
}

CWnd* AfxGetMainWnd()
{
    return GetHostHooks().GetMainWindow();
}

LRESULT SendMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return 0;
    return GetHostHooks().SendMessage(window, message, wParam, lParam);
}

short GetAsyncKeyState(int virtualKey)
{
    return GetHostHooks().GetAsyncKeyState(virtualKey);
}

void AfxUpdateAllViews()
{
    GetHostHooks().UpdateAllViews();
}

BOOL RegSetClassesRootString(const char* key, const char* valueName, const char* value)
{
    // An empty key is refused before any hook sees it; a null valueName or value reaches the hook
    // as "".
    if (!key || !*key)
        return FALSE;
    return GetHostHooks().SetClassesRootString(key, valueName ? valueName : "", value ? value : "") ? TRUE : FALSE;
}

BOOL RegGetClassesRootString(const char* key, const char* valueName, CString& value)
{
    if (!key || !*key)
        return FALSE;
    return GetHostHooks().GetClassesRootString(key, valueName ? valueName : "", value) ? TRUE : FALSE;
}

BOOL GetVersionEx(OSVERSIONINFO* info)
{
    if (!info)
        return FALSE;
    // The memset clears the whole record, so the caller's size is saved first and put back
    // afterwards.
    const DWORD size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

LRESULT CRecordingHostHooks::SendMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Message m{window, message, wParam, lParam};
    // Logged before the callback runs, so m_onMessage already finds this message in m_messages. It
    // receives the local copy, which stays valid if a nested SendMessage makes the vector
    // reallocate.
    m_messages.push_back(m);
    return m_onMessage ? m_onMessage(m) : 0;
}

short CRecordingHostHooks::GetAsyncKeyState(int virtualKey)
{
    return m_keysDown.count(virtualKey) ? short(0x8000) : short(0);
}

void CRecordingHostHooks::SetKeyDown(int virtualKey, bool down)
{
    if (down)
        m_keysDown.insert(virtualKey);
    else
        m_keysDown.erase(virtualKey);
}

bool CRecordingHostHooks::SetClassesRootString(const char* key, const char* valueName, const char* value)
{
    m_registrations.push_back(Registration{CString(key), CString(valueName), CString(value)});
    return true;
}

bool CRecordingHostHooks::GetClassesRootString(const char* key, const char* valueName, CString& value)
{
    // Searched newest first: after "a" and then "b" are written under one key and value name, the
    // answer is "b".
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
        if (it->key == key && it->valueName == valueName) {
            value = it->value;
            return true;
        }
    }
    return false;
}
