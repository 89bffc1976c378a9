// Entry point: the menu file of a language pack (menus.xrc).
//
// The input is loaded as one XRC file of the pack through the resource
// loader's buffer entry, with the handlers the programs set up. Then every
// menu bar the input names, and those the programs ask for, are built as
// the frames and context menus build them, and each item's text, help and
// accelerator are read as the frames read them. Needs a display (`make
// fuzz` gives it a virtual one). A crash, a sanitizer report, a leak or a
// hang is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "PackFuzzSupport.h"
#include "appshell/CPackResources.h"

namespace {

// The menus the programs load: the main frames', the document frames' and
// the tool-bar context menu.
const std::vector<unsigned> kProgramMenus = {128, 10006, 10090};

void ReadItems(const wxMenu& menu, int depth)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        (void)item->GetItemLabelText();
        (void)item->GetHelp();
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (item->GetSubMenu() && depth < 16)
            ReadItems(*item->GetSubMenu(), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUpPack(true);
    if (brontal::CPackResources::LoadBuffer(data, size, brontalfuzz::kPackInputName)) {
        for (unsigned id : brontalfuzz::PackObjectNumbers(data, size, "IDR_", kProgramMenus)) {
            std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", id)));
            if (!bar)
                continue;
            for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
                (void)bar->GetMenuLabelText(i);
                ReadItems(*bar->GetMenu(i), 0);
            }
        }
    }
    brontal::CPackResources::Unload(brontalfuzz::kPackInputName);
    return 0;
}
