/*
 * Loads a menu bar resource, lends out its first menu and turns the popup's result into a command
 * number.
 */
#include "designapp/dialogs/MassDisMenu.h"

#include "designapp/dialogs/MassSettingsLogic.h"

#include "platform/MessageBox.h"

#include <wx/menu.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace brontal {

MassDisMenu::MassDisMenu()
    : m_pMenus(wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", unsigned(IDR_MASS_CHART_MENU))))
{
}

// Defined here because unique_ptr needs the complete wxMenuBar to delete it, and the header only
// declares the name.
MassDisMenu::~MassDisMenu() = default;

wxMenu* MassDisMenu::GetSubMenu() const
{
    return m_pMenus && m_pMenus->GetMenuCount() > 0 ? m_pMenus->GetMenu(0) : nullptr;
}

int MassDisMenu::TrackPopup(int x, int y, wxWindow* window)
{
    wxMenu* menu = GetSubMenu();
    if (!menu || !window) {
        MessageBeep(MB_OK);
        return 0;
    }
    // The popup call expects client coordinates, while callers pass screen coordinates.
    const int chosen = window->GetPopupMenuSelectionFromUser(*menu, window->ScreenToClient(wxPoint(x, y)));
    return chosen == wxID_NONE ? 0 : chosen;
}

} // namespace brontal
