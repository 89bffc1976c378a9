// Entry point: a dialog file of a language pack (dialogs.xrc and the
// other layout files).
//
// The input is loaded as one XRC file of the pack through the resource
// loader's buffer entry, with the handlers the programs set up. Then every
// layout the input names is built as the programs build theirs: a dialog
// through the pack dialog base (IDD_<n>), a property page as a panel in a
// frame, and its controls are found by their numbers. Needs a display
// (`make fuzz` gives it a virtual one). A crash, a sanitizer report, a
// leak or a hang is a fault.
#include <cstddef>
#include <cstdint>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "PackFuzzSupport.h"
#include "appshell/CPackDialog.h"
#include "appshell/CPackResources.h"

namespace {

// Control numbers looked up in each layout: the common buttons and the
// first of the programs' own ranges.
constexpr int kLookedUp[] = {1, 2, 1000, 1001, 1002, 1010};

void FindControls(const wxWindow& window)
{
    for (int id : kLookedUp)
        (void)window.FindWindow(id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUpPack(true);
    static wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "fuzz");
    if (brontal::CPackResources::LoadBuffer(data, size, brontalfuzz::kPackInputName)) {
        for (unsigned id : brontalfuzz::PackObjectNumbers(data, size, "IDD_", {})) {
            auto* dialog = new brontal::CPackDialog(parent, id);
            if (dialog->IsLoaded())
                FindControls(*dialog);
            delete dialog;
            wxPanel* page = wxXmlResource::Get()->LoadPanel(parent, wxString::Format("IDD_%u", id));
            if (page) {
                FindControls(*page);
                delete page;
            }
        }
    }
    brontal::CPackResources::Unload(brontalfuzz::kPackInputName);
    return 0;
}
