// A recording message-box sink that runs code while a box is up, as the
// focus changes that a real box causes run the dialog's handlers.
#pragma once

#include "platform/MessageBox.h"

#include <functional>

class CReenteringMessageBoxes : public CRecordingMessageBoxService {
public:
    std::function<void()> during;

    int Show(const char* text, const char* caption, UINT type, UINT helpId) override
    {
        const int answer = CRecordingMessageBoxService::Show(text, caption, type, helpId);
        if (during)
            during();
        return answer;
    }
};
