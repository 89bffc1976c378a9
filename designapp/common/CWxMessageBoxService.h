// Message boxes of the platform layer shown as wxWidgets dialogs.
#pragma once

#include "platform/MessageBox.h"

namespace brontal {

class CWxMessageBoxService : public IMessageBoxService {
public:
    int Show(const char* text, const char* caption, UINT type, UINT helpId) override;
    void Beep(UINT type) override;

    // Installs this service unless another one (a test's) is in force.
    static void InstallUnlessReplaced();
};

} // namespace brontal
