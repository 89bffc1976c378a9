// Finding the language pack, and the English pack's coverage of every
// resource number the program asks for.
#include "designapp/CBrontalApp.h"
#include "appshell/CLanguagePack.h"
#include "appshell/CResourceRegistry.h"

#include "exchange/ExportWalk.h"
#include "platform/MessageBox.h"
#include "rolldesign/templates/SheetLayout.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace brontal;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own for made-up packs. The language string table is
// shared by the whole process and loading a pack replaces what it holds, so it is saved before
// each test and put back afterwards.
class PackFolder : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(TEST_BINARY_DIR) / "packs" / testing::UnitTest::GetInstance()->current_test_info()->name();
        // An aborted run leaves its folder behind, and a pack left in it could be found in place
        // of the one the test makes.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_saved = AfxGetLanguageStringTable();
    }
    void TearDown() override
    {
        // The accessor returns a reference, so this assignment overwrites the shared table itself.
        AfxGetLanguageStringTable() = m_saved;
        fs::remove_all(m_dir);
    }
    // Writes the smallest pack these tests need: string 1, separated from its number by a tab, and
    // a menu file without objects. The text of string 1 tells afterwards which pack was loaded.
    void MakePack(const char* name, const char* hello)
    {
        fs::create_directories(m_dir / name);
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a test loads it.
        std::ofstream(m_dir / name / "strings.txt") << "1\t" << hello << "\n";
        std::ofstream(m_dir / name / "menus.xrc") << "<resource/>\n";
    }
    fs::path m_dir;
    CStringTable m_saved;
};

} // namespace

TEST_F(PackFolder, FirstPackInProgramOrderWins)
{
    struct Case {
        std::vector<const char*> present;
        int index;
        const char* hello;
    };
    // The index counts in the program's order (German 0, English 1, French 2, Chinese 3), not in
    // the order of creation: with Chinese made first and English second, English still wins with
    // 1.
    const Case cases[] = {
        {{"English30", "German30", "Chinese30"}, 0, "Hallo"},
        {{"Chinese30", "English30"}, 1, "Hello"},
        {{"French30"}, 2, "Bonjour"},
        {{"Chinese30"}, 3, "Ni hao"},
    };
    const std::map<std::string, const char*> hellos = {
        {"German30", "Hallo"}, {"English30", "Hello"}, {"French30", "Bonjour"}, {"Chinese30", "Ni hao"}};
    for (const Case& c : cases) {
        // Without this the German pack of the first case would remain and win every later one.
        // MakePack creates the folder again.
        fs::remove_all(m_dir);
        for (const char* name : c.present)
            MakePack(name, hellos.at(name));
        const SLanguagePackResult r = CLanguagePack::Load(m_dir.string(), CLanguagePack::DesignProgramPacks());
        // Must stop the test on a mismatch, because the index is used as a subscript below and -1
        // would reach far outside the list.
        ASSERT_EQ(r.index, c.index) << c.hello;
        EXPECT_EQ(AfxLoadString(1, StringSource::Language), c.hello);
        ASSERT_EQ(r.xrcFiles.size(), 1u);
        EXPECT_EQ(fs::path(r.xrcFiles[0]).filename(), "menus.xrc");
        // the time locale is one of that language, or "C" when none is installed
        const auto candidates = CLanguagePack::LocaleCandidates(CLanguagePack::DesignProgramPacks()[size_t(c.index)].language);
        // Which locales are installed differs between machines, so any candidate of the language
        // is accepted, as is "C".
        EXPECT_TRUE(r.timeLocale == "C"
                    || std::find(candidates.begin(), candidates.end(), r.timeLocale) != candidates.end())
            << r.timeLocale;
    }
}

TEST_F(PackFolder, PackWithoutStringTableIsPassedOver)
{
    fs::create_directories(m_dir / "German30"); // empty: no strings.txt
    MakePack("French30", "Bonjour");
    // Index 2 is French: the German folder exists and comes first, but a folder alone does not
    // make a pack.
    EXPECT_EQ(CLanguagePack::Load(m_dir.string(), CLanguagePack::DesignProgramPacks()).index, 2);
}

TEST_F(PackFolder, NoPackLeavesTheStringTableAlone)
{
    // A marker under the same number that MakePack writes, so a wrongly loaded pack would replace
    // it with "Hello".
    AfxGetLanguageStringTable().Set(1, "kept");
    MakePack("English", "Hello"); // not one of the program's names
    const SLanguagePackResult r = CLanguagePack::Load(m_dir.string(), CLanguagePack::DesignProgramPacks());
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(AfxLoadString(1, StringSource::Language), "kept");
    EXPECT_STREQ(CLanguagePack::DesignProgramFailureMessage(),
                 "Brontal Control Element Library not found.\nFailed loading Language.dll");
}

TEST_F(PackFolder, StartUpEndsWithTheMessageWhenNoPackLoads)
{
    // No pack at all, and a pack whose dialog layouts cannot be read.
    struct Case { bool damagedPack; };
    for (const Case& c : {Case{false}, Case{true}}) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "lang");
        if (c.damagedPack) {
            fs::create_directories(m_dir / "lang" / "English30");
            std::ofstream(m_dir / "lang" / "English30" / "strings.txt") << "1\tHello\n";
            // The XML breaks off inside a tag, while strings.txt beside it is readable; the start
            // therefore fails on the layouts and not on the strings.
            std::ofstream(m_dir / "lang" / "English30" / "dialogs.xrc") << "<resource><object";
        }
        CRecordingMessageBoxService boxes;
        // Message boxes go to the recorder while the scope lives, so no window waits for an
        // answer. The recorder is declared first and so outlives the scope.
        CMessageBoxServiceScope scope(boxes);
        // Takes the program's folder, not the packs' folder: the packs were made one level down,
        // in "lang".
        EXPECT_FALSE(brontal::CBrontalApp::LoadLanguagePack(m_dir.string())) << c.damagedPack;
        ASSERT_EQ(boxes.GetCalls().size(), 1u) << c.damagedPack;
        EXPECT_EQ(boxes.GetCalls()[0].text, "Brontal Control Element Library not found.\nFailed loading Language.dll");
        EXPECT_EQ(boxes.GetCalls()[0].type, UINT(MB_OK));
    }
}

TEST(LanguagePack, ProgramOrderAndFolder)
{
    const auto packs = CLanguagePack::DesignProgramPacks();
    // The loop below reads four entries, so a shorter list has to end the test here.
    ASSERT_EQ(packs.size(), 4u);
    const char* names[] = {"German30", "English30", "French30", "Chinese30"};
    const char* languages[] = {"German", "English", "French", "Chinese"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(packs[i].name, names[i]);
        EXPECT_STREQ(packs[i].language, languages[i]);
    }
    EXPECT_EQ(CLanguagePack::PacksFolder("/opt/brontal"), "/opt/brontal/lang");
}

TEST(LanguagePack, EnglishPackHoldsEveryRequestedResource)
{
    const std::string folder = std::string(PACKS_SOURCE_DIR) + "/English30";
    CStringTable strings;
    // Starts at -1 so that the check for 0 also fails if LoadPack never sets the count.
    int damaged = -1;
    ASSERT_TRUE(strings.LoadPack(folder.c_str(), &damaged));
    EXPECT_EQ(damaged, 0);

    // Top-level XRC objects of every file: "class name".
    std::set<std::string> objects;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".xrc")
            continue;
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(entry.path().string())) << entry.path();
        for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext()) {
            if (n->GetType() != wxXML_ELEMENT_NODE)
                continue;
            const std::string key = (n->GetAttribute("class") + " " + n->GetAttribute("name")).ToStdString();
            // One set serves all files, so an object defined in two different files is reported
            // just like one repeated within a file.
            EXPECT_TRUE(objects.insert(key).second) << "twice: " << key;
        }
    }

    for (auto list : {CResourceRegistry::Common(), CResourceRegistry::DesignProgram(),
                      CResourceRegistry::DesignDialogs()}) {
        for (const SResourceRequest& r : list) {
            if (r.kind == EResourceKind::String) {
                CString text;
                // An entry that exists but is empty counts as missing.
                EXPECT_TRUE(strings.Lookup(r.id, text) && !text.IsEmpty()) << "string " << r.id << " (" << r.what << ")";
                continue;
            }
            // Must be built exactly like the keys collected above: class, one blank, then the
            // name, here made of prefix and number.
            const std::string key = std::string(XrcClass(r.kind)) + " " + XrcPrefix(r.kind) + std::to_string(r.id);
            EXPECT_TRUE(objects.count(key)) << key << " (" << r.what << ")";
        }
    }
}

// Each sheet layout failure has a text of its own in the English pack; the
// number of the mid-section's smallest size is no export kind's.
TEST(LanguagePack, EnglishPackNamesEveryLayoutFailure)
{
    CStringTable strings;
    ASSERT_TRUE(strings.LoadPack((std::string(PACKS_SOURCE_DIR) + "/English30").c_str(), nullptr));
    const struct {
        UINT id;
        const char* words;
    } cases[] = {
        {IDS_LAYOUT_MID_SECTION_TOO_SMALL, "mid-section template is smaller than 5 mm"},
        {IDS_LAYOUT_MID_SECTION_TOO_LARGE, "mid-section template does not fit"},
        {IDS_LAYOUT_MID_SECTION_HITS_TITLE, "mid-section template collides"},
        {IDS_LAYOUT_SECTION_TOO_SMALL, "cross-section template is smaller than 5 mm"},
        {IDS_EXPORT_KIND_OTHER, "other object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CString text;
        ASSERT_TRUE(strings.Lookup(c.id, text));
        // Only a characteristic part is compared, so the rest of the sentence can be reworded
        // without breaking the test.
        EXPECT_NE(std::string(text.GetString()).find(c.words), std::string::npos) << text.GetString();
    }
}
