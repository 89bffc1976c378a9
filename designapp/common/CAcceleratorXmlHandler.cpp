/*
 * Builds wxAcceleratorTable objects from XRC and hands them out by number. Load asks the global
 * wxXmlResource for the named object; the resource system picks this handler through CanHandle and
 * runs DoCreateResource on the node, so the handler must be registered before the first Load.
 */
#include "designapp/common/CAcceleratorXmlHandler.h"

#include "designapp/CommandIds.h"

#include <wx/xml/xml.h>

#include <vector>

namespace brontal {

bool CAcceleratorXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, "wxAcceleratorTable");
}

wxObject* CAcceleratorXmlHandler::DoCreateResource()
{
    std::vector<wxAcceleratorEntry> entries;
    for (wxXmlNode* child = m_node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "accel")
            continue;
        long command = 0;
        wxAcceleratorEntry entry;
        // The number must lie in 1 to 65535. A child that fails any test is reported and left out,
        // and the others still load.
        if (!child->GetNodeContent().Trim().Trim(false).ToLong(&command) || command <= 0
            || command > 0xFFFF || !entry.FromString(child->GetAttribute("key"))) {
            ReportError(child, "bad accelerator entry");
            continue;
        }
        entry.Set(entry.GetFlags(), entry.GetKeyCode(), WxId(UINT(command)));
        entries.push_back(entry);
    }
    return new wxAcceleratorTable(int(entries.size()), entries.data());
}

wxAcceleratorTable CAcceleratorXmlHandler::Load(unsigned id)
{
    wxObject* object = wxXmlResource::Get()->LoadObject(
        nullptr, wxString::Format("IDA_%u", id), "wxAcceleratorTable");
    auto* table = dynamic_cast<wxAcceleratorTable*>(object);
    wxAcceleratorTable result = table ? *table : wxAcceleratorTable();
    // LoadObject leaves its object to the caller, so it is deleted once the result holds a copy.
    delete object;
    return result;
}

} // namespace brontal
