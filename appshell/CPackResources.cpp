#include "appshell/CPackResources.h"

#include "appshell/CAcceleratorXmlHandler.h"
#include "appshell/CommandIds.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <expat.h>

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

// The whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Builds the document tree of an XML text in time linear in its size.
// The reader of wxWidgets appends each piece of a text that the parser
// hands over (a line, an entity) to a copy of all the text before it, and
// adds every child at the end of a list it walks from the start: a long
// text or a long list of children took time growing with its square. Here
// a text is gathered whole before its node is made, and each node keeps
// its last child and last attribute. As in the reader of wxWidgets, texts
// of white space only are left out and comments are not kept.
class CXmlTreeBuilder {
public:
    CXmlTreeBuilder() : m_parser(XML_ParserCreate(nullptr))
    {
        if (!m_parser)
            return;
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &CXmlTreeBuilder::OnStart, &CXmlTreeBuilder::OnEnd);
        XML_SetCharacterDataHandler(m_parser, &CXmlTreeBuilder::OnText);
        XML_SetCdataSectionHandler(m_parser, &CXmlTreeBuilder::OnCdataStart, &CXmlTreeBuilder::OnCdataEnd);
    }
    ~CXmlTreeBuilder()
    {
        if (m_parser)
            XML_ParserFree(m_parser);
    }
    CXmlTreeBuilder(const CXmlTreeBuilder&) = delete;
    CXmlTreeBuilder& operator=(const CXmlTreeBuilder&) = delete;

    // The root element of the text, or null when it is no well-formed XML.
    std::unique_ptr<wxXmlNode> Parse(const void* data, size_t size)
    {
        if (!m_parser || size > size_t(INT_MAX))
            return nullptr;
        if (XML_Parse(m_parser, static_cast<const char*>(data), int(size), XML_TRUE) != XML_STATUS_OK)
            return nullptr;
        return std::move(m_root);
    }

private:
    struct Open {
        wxXmlNode* node;
        wxXmlNode* lastChild;
    };

    static CXmlTreeBuilder& Of(void* user) { return *static_cast<CXmlTreeBuilder*>(user); }

    void Append(wxXmlNode* node)
    {
        Open& parent = m_open.back();
        if (parent.lastChild)
            parent.node->InsertChildAfter(node, parent.lastChild);
        else
            parent.node->AddChild(node); // the first: no list to walk
        parent.lastChild = node;
    }

    // The text gathered since the last tag becomes a node of its parent.
    void FlushText()
    {
        if (m_text.empty() || m_open.empty()) {
            m_text.clear();
            return;
        }
        const bool white = std::all_of(m_text.begin(), m_text.end(),
                                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        if (!white) {
            KeepTrailingBackslash(m_text);
            Append(new wxXmlNode(wxXML_TEXT_NODE, "text", wxString::FromUTF8(m_text.data(), m_text.size()),
                                 m_textLine));
        }
        m_text.clear();
    }

    // The toolkit reads a backslash in a text as the start of an escape
    // (\n, \t, \\) and steps past the end of a text that ends in a lone
    // one: a damaged pack would crash the program when it builds the menu.
    // That backslash is kept as a literal one.
    static void KeepTrailingBackslash(std::string& text)
    {
        const size_t last = text.find_last_not_of('\\');
        const size_t trailing = text.size() - (last == std::string::npos ? 0 : last + 1);
        if (trailing % 2 == 1)
            text.push_back('\\');
    }

    static void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attributes)
    {
        CXmlTreeBuilder& b = Of(user);
        b.FlushText();
        auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxString::FromUTF8(name), wxString(),
                                                int(XML_GetCurrentLineNumber(b.m_parser)));
        wxXmlAttribute* last = nullptr;
        for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
            auto* attribute = new wxXmlAttribute(wxString::FromUTF8(a[0]), wxString::FromUTF8(a[1]));
            if (last)
                last->SetNext(attribute);
            else
                node->SetAttributes(attribute);
            last = attribute;
        }
        wxXmlNode* raw = node.get();
        if (b.m_open.empty()) {
            b.m_root = std::move(node);
        } else {
            b.Append(node.release());
        }
        b.m_open.push_back({raw, nullptr});
    }

    static void XMLCALL OnEnd(void* user, const XML_Char*)
    {
        CXmlTreeBuilder& b = Of(user);
        b.FlushText();
        b.m_open.pop_back();
    }

    static void XMLCALL OnText(void* user, const XML_Char* text, int length)
    {
        CXmlTreeBuilder& b = Of(user);
        if (b.m_text.empty())
            b.m_textLine = int(XML_GetCurrentLineNumber(b.m_parser));
        b.m_text.append(text, size_t(length));
    }

    static void XMLCALL OnCdataStart(void* user) { Of(user).FlushText(); }

    // A CDATA section is kept as its own node, white space or not.
    static void XMLCALL OnCdataEnd(void* user)
    {
        CXmlTreeBuilder& b = Of(user);
        KeepTrailingBackslash(b.m_text);
        if (!b.m_open.empty())
            b.Append(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "cdata",
                                   wxString::FromUTF8(b.m_text.data(), b.m_text.size()), b.m_textLine));
        b.m_text.clear();
    }

    XML_Parser m_parser;
    std::unique_ptr<wxXmlNode> m_root;
    std::vector<Open> m_open;
    std::string m_text;
    int m_textLine = 0;
};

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
        const std::string path = wxFileName(file).GetFullPath().utf8_string();
        std::vector<char> bytes;
        ok = ReadFile(path, bytes) && LoadBuffer(bytes.data(), bytes.size(), path) && ok;
    }
    return ok;
}

bool CPackResources::LoadBuffer(const void* data, size_t size, const std::string& name)
{
    wxXmlResource* resources = wxXmlResource::Get();
    const wxString key = wxString::FromUTF8(name);
    resources->Unload(key);
    std::unique_ptr<wxXmlNode> root = CXmlTreeBuilder().Parse(data, size);
    if (!root)
        return false;
    auto doc = std::make_unique<wxXmlDocument>();
    doc->SetRoot(root.release());
    TranslateIds(doc->GetRoot()->GetChildren());
    return resources->LoadDocument(doc.release(), key); // takes the document
}

void CPackResources::Unload(const std::string& name)
{
    wxXmlResource::Get()->Unload(wxString::FromUTF8(name));
}

} // namespace brontal
