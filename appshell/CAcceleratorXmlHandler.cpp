/*
 * Turns accelerator tables found in loaded XRC resources into wxAcceleratorTable objects. Load
 * asks wxXmlResource for the table, which leads to DoCreateResource parsing the nodes into an
 * interim list; Load then filters that list and builds the real table.
 */
#include "appshell/CAcceleratorXmlHandler.h"

#include "appshell/CommandIds.h"

#include <wx/xml/xml.h>

#include <memory>
#include <vector>

namespace brontal {

bool CAcceleratorXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, "wxAcceleratorTable");
}

namespace {

// What the handler makes of a table: its entries with the pack's command
// numbers, so that the program can choose among them.
class CAcceleratorEntries : public wxObject {
public:
    std::vector<std::pair<unsigned, wxAcceleratorEntry>> entries;
};

} // namespace

wxObject* CAcceleratorXmlHandler::DoCreateResource()
{
    auto* result = new CAcceleratorEntries;
    for (wxXmlNode* child = m_node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "accel")
            continue;
        long command = 0;
        wxAcceleratorEntry entry;
        // Trims both ends before parsing; the number must lie in 1 to 65535 and the key text must
        // parse, or the entry is reported and skipped while the rest go on.
        if (!child->GetNodeContent().Trim().Trim(false).ToLong(&command) || command <= 0
            || command > 0xFFFF || !entry.FromString(child->GetAttribute("key"))) {
            ReportError(child, "bad accelerator entry");
            continue;
        }
        // Only the entry gets the mapped id; the pair keeps the pack's number for the filter.
        entry.Set(entry.GetFlags(), entry.GetKeyCode(), WxId(UINT(command)));
        result->entries.emplace_back(unsigned(command), entry);
    }
    return result;
}

wxAcceleratorTable CAcceleratorXmlHandler::Load(unsigned id, const std::function<bool(unsigned command)>& keep)
{
    // LoadObject hands over a new object, which the unique_ptr frees.
    std::unique_ptr<wxObject> object(wxXmlResource::Get()->LoadObject(
        nullptr, wxString::Format("IDA_%u", id), "wxAcceleratorTable"));
    const auto* table = dynamic_cast<const CAcceleratorEntries*>(object.get());
    if (!table)
        return wxAcceleratorTable();
    std::vector<wxAcceleratorEntry> entries;
    for (const auto& [command, entry] : table->entries)
        if (!keep || keep(command))
            entries.push_back(entry);
    return wxAcceleratorTable(int(entries.size()), entries.data());
}

} // namespace brontal
