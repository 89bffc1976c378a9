// Reads accelerator tables from a language pack's XRC:
//   <object class="wxAcceleratorTable" name="IDA_128">
//     <accel key="Ctrl+N">57600</accel> ...
//   </object>
#pragma once

#include <wx/accel.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

namespace brontal {

class CAcceleratorXmlHandler : public wxXmlResourceHandler {
public:
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

    // The table named IDA_<id> of the loaded packs; an invalid table when
    // there is none. With a filter, only the entries whose command number
    // (the pack's, before WxId) it accepts.
    static wxAcceleratorTable Load(unsigned id, const std::function<bool(unsigned command)>& keep = {});
};

} // namespace brontal
