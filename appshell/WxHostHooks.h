// The host hooks of a running wxWidgets program: the main window is the
// application's top window when it is a CWnd, messages go to its WindowProc,
// key states are read from the keyboard, views are refreshed through the
// document manager.
#pragma once

#include "platform/HostHooks.h"

#include <functional>

namespace brontal {

class CWxHostHooks : public IHostHooks {
public:
    CWnd* GetMainWindow() override;
    LRESULT SendMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Lets the windows repaint (user-interface events only, never user
    // input) and answers 0x8000 while the key is down.
    short GetAsyncKeyState(int virtualKey) override;
    void UpdateAllViews() override;

    // Tests press keys through this: it answers whether the key is down in
    // place of the keyboard. Empty: the keyboard.
    void SetKeyStateSource(std::function<bool(int virtualKey)> source) { m_keySource = std::move(source); }

    // Repaints pending windows without taking user input.
    static void YieldForPaint();

    static CWxHostHooks& Instance();

private:
    std::function<bool(int)> m_keySource;
};

} // namespace brontal
