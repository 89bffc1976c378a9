// The window platform of the view tests: it answers a client size that the
// test sets and records what the view asks of the window (capture, cursors,
// posted results, overlay changes, focus, repaints).
#pragma once

#include "designapp/views/CViewCAD.h"

#include <utility>
#include <vector>

namespace brontal {

class CFakePlatform : public IViewPlatform {
public:
    void CaptureMouse() override { captured = true; }
    void ReleaseMouse() override { captured = false; }
    void ShowCursor(int id) override { cursors.push_back(id); }
    void PostResult(int command, int event) override { posted.emplace_back(command, event); }
    void OverlayChanged() override { ++overlayChanges; }
    void SetFocus() override { focused = true; }
    void Invalidate() override { ++invalidations; }
    CSize GetClientSize() const override { return client; }

    bool captured = false;
    bool focused = false;
    int overlayChanges = 0;
    int invalidations = 0;
    std::vector<int> cursors;
    std::vector<std::pair<int, int>> posted;
    CSize client{800, 600};
};

} // namespace brontal
