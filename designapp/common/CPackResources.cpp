#include "designapp/common/CPackResources.h"

#include "designapp/common/CAcceleratorXmlHandler.h"
#include "designapp/common/CommandIds.h"

#include <algorithm>

#include <wx/filename.h>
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
        if (node->GetName() == "object" && node->GetAttribute("name", &name) && name.ToULong(&number)
            && number <= 0xFFFF)
            node->DeleteAttribute("name"), node->AddAttribute("name", wxString::Format("%d", WxId(UINT(number))));
        TranslateIds(node->GetChildren());
    }
}

std::vector<CPackResources::HandlerFactory>& HandlerFactories()
{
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
    resources->ClearHandlers();
    resources->InitAllHandlers();
    resources->AddHandler(new CAcceleratorXmlHandler);
    for (HandlerFactory factory : HandlerFactories())
        resources->AddHandler(factory());
    bool ok = true;
    for (const std::string& file : xrcFiles) {
        const wxString path = wxFileName(file).GetFullPath();
        resources->Unload(path);
        auto* doc = new wxXmlDocument;
        if (!doc->Load(path) || !doc->GetRoot()) {
            delete doc;
            ok = false;
            continue;
        }
        TranslateIds(doc->GetRoot()->GetChildren());
        ok = resources->LoadDocument(doc, path) && ok; // takes the document
    }
    return ok;
}

} // namespace brontal
