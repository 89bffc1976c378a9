// The window side of the platform's host hooks: a window that the code
// below the GUI can hold a pointer to and send messages to (the progress
// reporter's message 0x405 to the main frame). Frames mix it in.
#pragma once

#include "platform/Types.h"

class wxWindow;

class CWnd {
public:
    virtual ~CWnd() = default;

    // The wxWidgets window behind this one.
    virtual wxWindow* GetWxWindow() = 0;

    // Handles a message sent with SendMessage; answers its result.
    virtual LRESULT WindowProc(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
};
