// Monitor template: the contours of one roll position drawn for the groove
// editor's and the finished-product dialogs' preview. It answers the runtime
// class of CSchablone, so an archived monitor template comes back as a plain
// CSchablone of its kind (10 to 12).
#pragma once

#include "CSchablone.h"

class CSMonitor : public CSchablone {
public:
    CSMonitor() = default;

    void BuildDimensions() override;
};
