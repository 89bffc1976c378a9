// Message boxes of the platform layer shown as wxWidgets dialogs.
#pragma once

#include "platform/MessageBox.h"

namespace brontal {

class CWxMessageBoxService : public IMessageBoxService {
public:
    int Show(const char* text, const char* caption, UINT type, UINT helpId) override;
    void Beep(UINT type) override;

    // The dialog style for a message-box type: its buttons, default button
    // and icon. A box without an icon of its own gets the question mark when
    // it asks yes or no, else the information sign.
    static long DialogStyle(UINT type);

    // Installs this service unless another one (a test's) is in force.
    static void InstallUnlessReplaced();
};

} // namespace brontal
