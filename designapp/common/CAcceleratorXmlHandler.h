// Reads accelerator tables from a language pack's XRC:
//   <object class="wxAcceleratorTable" name="IDA_128">
//     <accel key="Ctrl+N">57600</accel> ...
//   </object>
#pragma once

#include <wx/accel.h>
#include <wx/xrc/xmlres.h>

namespace brontal {

class CAcceleratorXmlHandler : public wxXmlResourceHandler {
public:
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

    // The table named IDA_<id> of the loaded packs; an invalid table when
    // there is none.
    static wxAcceleratorTable Load(unsigned id);
};

} // namespace brontal
