// Tests of the language packs' resource loader: the tree it builds from an
// XML text, and the time it takes for texts and lists of many pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <wx/init.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "appshell/CPackResources.h"

using brontal::CPackResources;

namespace {

constexpr char kName[] = "test.xrc";

class PackResourcesTest : public ::testing::Test {
protected:
    ~PackResourcesTest() override { CPackResources::Unload(kName); }

    static bool Load(const std::string& text) { return CPackResources::LoadBuffer(text.data(), text.size(), kName); }

    // The loaded object of that name.
    static const wxXmlNode* Object(const char* name) { return wxXmlResource::Get()->GetResourceNode(name); }

    wxInitializer m_wx;
};

std::string Resource(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource>" + body + "</resource>\n";
}

// The child elements and texts of a node, in order: "<name>" for an
// element, the content for a text or CDATA node.
std::vector<std::string> Children(const wxXmlNode& node)
{
    std::vector<std::string> out;
    for (const wxXmlNode* c = node.GetChildren(); c; c = c->GetNext())
        out.push_back(c->GetType() == wxXML_ELEMENT_NODE ? "<" + c->GetName().utf8_string() + ">"
                                                         : c->GetContent().utf8_string());
    return out;
}

} // namespace

TEST_F(PackResourcesTest, TreeOfTextsAttributesAndChildren)
{
    // A text of several lines and entities is one text node; white space
    // between elements is no node; a CDATA section stays; attributes keep
    // their order.
    ASSERT_TRUE(Load(Resource("\n  <object class=\"wxDialog\" name=\"IDD_7\" subclass=\"x\">\n"
                              "    <title>Rolls &amp; passes\nline 2 &lt;&#228;&gt;</title>\n"
                              "    <label><![CDATA[ a <b> ]]></label>\n"
                              "    <object class=\"wxButton\" name=\"IDOK\"/>\n  </object>\n")));
    const wxXmlNode* dialog = Object("IDD_7");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Children(*dialog), (std::vector<std::string>{"<title>", "<label>", "<object>"}));
    const wxXmlAttribute* a = dialog->GetAttributes();
    std::vector<std::string> attributes;
    for (; a; a = a->GetNext())
        attributes.push_back(a->GetName().utf8_string() + "=" + a->GetValue().utf8_string());
    EXPECT_EQ(attributes, (std::vector<std::string>{"class=wxDialog", "name=IDD_7", "subclass=x"}));
    const wxXmlNode* title = dialog->GetChildren();
    EXPECT_EQ(Children(*title), std::vector<std::string>{"Rolls & passes\nline 2 <\xC3\xA4>"});
    EXPECT_EQ(Children(*title->GetNext()), std::vector<std::string>{" a <b> "});
    EXPECT_EQ(title->GetNext()->GetChildren()->GetType(), wxXML_CDATA_SECTION_NODE);

    // Not well-formed: refused, nothing loaded.
    CPackResources::Unload(kName);
    EXPECT_FALSE(Load(Resource("<object class=\"wxDialog\" name=\"IDD_8\"><title>open</object>")));
    EXPECT_EQ(Object("IDD_8"), nullptr);
}

TEST_F(PackResourcesTest, TextEndingInALoneBackslashKeepsItLiterally)
{
    // The toolkit's escape reading stepped past the end of such a text (a
    // damaged menu label "&New\tCtrl+\" crashed the menu bar's build).
    ASSERT_TRUE(Load(Resource("<object class=\"wxDialog\" name=\"IDD_9\">"
                              "<title>Ctrl+\\</title><label>a\\\\</label>"
                              "<help><![CDATA[b\\]]></help></object>")));
    const wxXmlNode* dialog = Object("IDD_9");
    ASSERT_NE(dialog, nullptr);
    const wxXmlNode* title = dialog->GetChildren();
    EXPECT_EQ(Children(*title), std::vector<std::string>{"Ctrl+\\\\"});
    EXPECT_EQ(Children(*title->GetNext()), std::vector<std::string>{"a\\\\"}); // a pair stays as it is
    EXPECT_EQ(Children(*title->GetNext()->GetNext()), std::vector<std::string>{"b\\\\"});
}

TEST_F(PackResourcesTest, TextsAndListsOfManyPiecesLoadInLinearTime)
{
    // Texts that the parser hands over in many pieces (every line end and
    // every entity is one) and long lists of children: eight times the
    // pieces take about eight times as long. The bound is four times that,
    // half of the sixty-four times that joining each piece to a copy of all
    // before it took (minutes for the larger file).
    constexpr int SMALL = 10000;
    constexpr int GROWTH = 8;
    constexpr int RUNS = 3;
    constexpr double BOUND_FACTOR = 4.0 * GROWTH;
    constexpr double FLOOR = 5.0;
    const auto resource = [](int pieces) {
        std::string lines, entities, children;
        for (int i = 0; i < pieces; ++i) {
            lines += "ab\n";
            entities += "&amp;";
            children += "<o/>";
        }
        return Resource("<object class=\"wxDialog\" name=\"IDD_1\"><title>" + lines + "</title><t>" + entities +
                        "</t><c>" + children + "</c></object>");
    };
    const auto bestTime = [&](const std::string& text) {
        double best = 1e9;
        for (int run = 0; run < RUNS; ++run) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(Load(text));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
            CPackResources::Unload(kName);
        }
        return best;
    };
    const std::string large = resource(SMALL * GROWTH);
    const double small = bestTime(resource(SMALL));
    const double big = bestTime(large);
    // The small load takes milliseconds, and a loaded machine or the cache
    // stretches the large one past the bound by itself (a ratio of 86 was
    // seen in a parallel test run): a large load within FLOOR seconds
    // passes too, where the quadratic join took minutes.
    EXPECT_LT(big, std::max(BOUND_FACTOR * small, FLOOR)) << "large " << big << " s, small " << small << " s";

    ASSERT_TRUE(Load(large));
    const wxXmlNode* dialog = Object("IDD_1");
    ASSERT_NE(dialog, nullptr);
    const wxXmlNode* title = dialog->GetChildren();
    EXPECT_EQ(title->GetNodeContent().length(), size_t(3 * SMALL * GROWTH));
    EXPECT_EQ(title->GetNext()->GetNodeContent(), wxString(size_t(SMALL * GROWTH), '&'));
    EXPECT_EQ(Children(*title->GetNext()->GetNext()).size(), size_t(SMALL * GROWTH));
}
