// The mass chart's context menu: menu 10085 of the language pack (its
// first menu), commands 16959 to 16967 (MassSettingsLogic.h names them).
//
// Use (the chart view, on a right press over a curve):
//   MassDisMenu menu;
//   const int command = menu.TrackPopup(screenX, screenY, view);
// TrackPopup answers the chosen command, 0 when the user chose none; when
// the pack has no such menu it beeps and answers 0.
#pragma once

#include <memory>

class wxMenu;
class wxMenuBar;
class wxWindow;

namespace brontal {

class MassDisMenu {
public:
    // Loads the menu from the pack.
    MassDisMenu();
    ~MassDisMenu();
    MassDisMenu(const MassDisMenu&) = delete;
    MassDisMenu& operator=(const MassDisMenu&) = delete;

    // The menu that TrackPopup shows; null when the pack has none.
    wxMenu* GetSubMenu() const;
    int TrackPopup(int x, int y, wxWindow* window);

private:
    std::unique_ptr<wxMenuBar> m_pMenus;
};

} // namespace brontal
