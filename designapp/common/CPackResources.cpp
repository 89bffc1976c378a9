/*
 * Feeds XRC documents to the global wxXmlResource. Load first sets up the handlers, then reads
 * each file into memory and passes it to LoadBuffer, which rewrites numeric object names to
 * wxWidgets ids before the document is handed over.
 */
#include "designapp/common/CPackResources.h"

#include "designapp/common/CAcceleratorXmlHandler.h"
#include "designapp/common/CommandIds.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

namespace brontal {

namespace {

// Moves the framework's command numbers in object names (and accelerator
// entries) to their wxWidgets ids.
void TranslateIds(wxXmlNode* node)
{
    for (; node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        unsigned long number = 0;
        wxString name;
        // Only a name that is wholly a number is replaced: "57600" becomes the decimal text of its
        // WxId, while "IDR_128" stays as it is.
        if (node->GetName() == "object" && node->GetAttribute("name", &name) && name.ToULong(&number)
            && number <= 0xFFFF)
            node->DeleteAttribute("name"), node->AddAttribute("name", wxString::Format("%d", WxId(UINT(number))));
        // Goes down to nested objects, so submenu items are reached too.
        TranslateIds(node->GetChildren());
    }
}

// The whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::vector<CPackResources::HandlerFactory>& HandlerFactories()
{
    // A local static is built at first use, so static initialisers of other source files can
    // register factories in any order.
    static std::vector<CPackResources::HandlerFactory> factories;
    return factories;
}

} // namespace

void CPackResources::AddHandlerFactory(HandlerFactory factory)
{
    auto& factories = HandlerFactories();
    if (std::find(factories.begin(), factories.end(), factory) == factories.end())
        factories.push_back(factory);
}

bool CPackResources::Load(const std::vector<std::string>& xrcFiles)
{
    wxXmlResource* resources = wxXmlResource::Get();
    // Dropping the old handlers keeps a second Load from adding each one twice.
    resources->ClearHandlers();
    resources->InitAllHandlers();
    resources->AddHandler(new CAcceleratorXmlHandler);
    for (HandlerFactory factory : HandlerFactories())
        resources->AddHandler(factory());
    bool ok = true;
    for (const std::string& file : xrcFiles) {
        const std::string path = wxFileName(file).GetFullPath().utf8_string();
        std::vector<char> bytes;
        // ok stands last so that the remaining files are still loaded after one has failed.
        ok = ReadFile(path, bytes) && LoadBuffer(bytes.data(), bytes.size(), path) && ok;
    }
    return ok;
}

bool CPackResources::LoadBuffer(const void* data, size_t size, const std::string& name)
{
    wxXmlResource* resources = wxXmlResource::Get();
    const wxString key = wxString::FromUTF8(name);
    // A document of the same name is dropped first, so it is already gone if the new data does not
    // parse.
    resources->Unload(key);
    wxMemoryInputStream input(data, size);
    auto doc = std::make_unique<wxXmlDocument>();
    if (!doc->Load(input) || !doc->GetRoot())
        return false;
    TranslateIds(doc->GetRoot()->GetChildren());
    return resources->LoadDocument(doc.release(), key); // takes the document
}

void CPackResources::Unload(const std::string& name)
{
    wxXmlResource::Get()->Unload(wxString::FromUTF8(name));
}

} // namespace brontal
