// The viewer's start-up without windows: the language packs, the splash
// choice, the command line, the font, the unit and the stored bar layout.
#include "appshell/CLanguagePack.h"
#include "appshell/CToolbarState.h"
#include "viewer/app/CQapApp.h"
#include "viewer/app/QapStartup.h"
#include "viewer/model/ViewerUnits.h"

#include "platform/GdiObjects.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

using namespace qap;
namespace fs = std::filesystem;

namespace {

const char* const kFailureMessage =
    "Tavrix Control Element Library not found.\nFailed loading Language.dll\nSprachdatei nicht gefunden.";

// Gives each test an empty folder of its own and a profile on qap.ini in it. The language string
// table is shared by the whole program, so a copy is taken before the test and put back after it;
// otherwise a pack loaded in one test would still answer in the next.
class QapStartupFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name is part of the path, so two tests of this fixture never work in
        // the same folder.
        m_dir = fs::path(TEST_BINARY_DIR) / "startup" / testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that was broken off may not have reached TearDown, so its leftovers go first; a
        // missing folder is no error for remove_all.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_saved = AfxGetLanguageStringTable();
        m_profile.SetFilePath((m_dir / "qap.ini").string().c_str());
    }
    void TearDown() override
    {
        // The function gives a reference, so this assignment replaces the shared table itself.
        AfxGetLanguageStringTable() = m_saved;
        fs::remove_all(m_dir);
    }
    // Writes a pack whose only string has the number 1, so that AfxLoadString(1) tells which pack
    // was loaded.
    void MakePack(const char* name, const char* hello)
    {
        fs::create_directories(m_dir / "lang" / name);
        // The stream is a temporary: it is closed at the end of the statement, so the text is on
        // disk before a pack is loaded.
        std::ofstream(m_dir / "lang" / name / "strings.txt") << "1\t" << hello << "\n";
    }
    // Reads the file and not m_profile, so it shows what really reached the disk; a missing file
    // gives an empty text.
    std::string ProfileText() const
    {
        std::ifstream in(m_dir / "qap.ini");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path m_dir;
    CStringTable m_saved;
    CProfile m_profile;
};

} // namespace

// Each case takes away the pack that won before: Germant20 comes first, then Englisht20, then
// Frencht20. The index is the place in the viewer's order, not in `present`, which names the
// French pack first on purpose to tell the two apart.
TEST_F(QapStartupFolder, PacksAreTriedInTheViewersOrderWithoutTouchingTheTimeLocale)
{
    struct Case {
        std::vector<const char*> present;
        int index;
        const char* hello;
    };
    const Case cases[] = {
        {{"Frencht20", "Englisht20", "Germant20"}, 0, "Hallo"},
        {{"Frencht20", "Englisht20"}, 1, "Hello"},
        {{"Frencht20"}, 2, "Bonjour"},
    };
    // Copied into a string, since a later setlocale call may overwrite the text the pointer leads
    // to.
    const std::string timeLocale = std::setlocale(LC_TIME, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hello);
        // Without this the German pack of the first case would stay and win in the later ones too.
        fs::remove_all(m_dir / "lang");
        for (const char* name : c.present)
            MakePack(name, std::strcmp(name, "Germant20") == 0 ? "Hallo"
                           : std::strcmp(name, "Englisht20") == 0 ? "Hello" : "Bonjour");
        const brontal::SLanguagePackResult result = brontal::CLanguagePack::Load(
            brontal::CLanguagePack::PacksFolder(m_dir.string()), brontal::CLanguagePack::ViewerPacks());
        EXPECT_EQ(result.index, c.index);
        EXPECT_EQ(AfxLoadString(1), c.hello);
        EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), timeLocale);
        EXPECT_EQ(result.timeLocale, "");
    }
}

// The folder and a readable pack are there, so it is the pack's name alone that makes the load
// fail.
TEST_F(QapStartupFolder, NoPackEndsTheStartWithTheLiteralMessage)
{
    fs::create_directories(m_dir / "lang" / "English30"); // the design program's pack does not count
    std::ofstream(m_dir / "lang" / "English30" / "strings.txt") << "1\tHello\n";
    // The recorder takes the place of the real message box, so the test waits for no click and can
    // read the text. It is declared before the scope and so outlives it.
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    EXPECT_FALSE(CQapApp::LoadLanguagePack(m_dir.string()));
    // An ASSERT, because the lines below read call 0, which must exist.
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, kFailureMessage);
    // The mask leaves only the button bits, so an icon flag in the type would not matter.
    EXPECT_EQ(boxes.GetCalls()[0].type & MB_TYPEMASK, UINT(MB_OK));
}

// Either side can turn the splash off: a stored 0 without arguments, or /Embedding beside a stored
// 1. Nothing stored counts as on, and a document's name changes nothing.
TEST_F(QapStartupFolder, SplashFollowsTheSettingAndTheCommandLine)
{
    struct Case {
        const char* stored; // null: nothing stored
        std::vector<std::string> args;
        bool splash;
    };
    const Case cases[] = {
        {nullptr, {}, true},
        {"1", {"drawing.qap"}, true},
        {"0", {}, false},
        {"1", {"/Embedding"}, false},
        {"0", {"-Automation"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? c.stored : "none") << " " << c.args.size());
        // One profile serves all cases, so a case with nothing stored must not find the value of
        // another.
        m_profile.DeleteEntry(kSettingsSectionName, kSplashEntry);
        if (c.stored)
            m_profile.WriteProfileInt(kSettingsSectionName, kSplashEntry, std::atoi(c.stored));
        EXPECT_EQ(SplashAtStartup(CQapCommandLine::Parse(c.args), m_profile), c.splash);
    }
}

// A name alone opens the document, and /p or -P before it prints it. A leading slash does not make
// a switch: /tmp/part.qap is a path. The print switch without a name falls back to a new document.
TEST(QapCommandLine, NewOpenOrPrint)
{
    using A = CQapCommandLine::Action;
    struct Case {
        std::vector<std::string> args;
        A action;
        const char* path;
    };
    const Case cases[] = {
        {{}, A::NewDocument, ""},
        {{"/tmp/part.qap"}, A::OpenDocument, "/tmp/part.qap"},
        {{"/p", "/tmp/part.qap"}, A::PrintDocument, "/tmp/part.qap"},
        {{"-P", "part.qap"}, A::PrintDocument, "part.qap"},
        {{"/p"}, A::NewDocument, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CQapCommandLine line = CQapCommandLine::Parse(c.args);
        EXPECT_EQ(line.m_action, c.action);
        EXPECT_EQ(line.m_strPath, c.path);
        EXPECT_TRUE(line.m_bShowSplash);
    }
}

// The extension is what follows the dot in the last part of the path, compared whole and without
// regard to case. A dot in a folder's name does not count (/tmp/x.qap/part.stl), nor does a longer
// extension (qapx) or a name without a dot.
TEST(QapCommandLine, OnlyADocumentsExtensionNamesADocument)
{
    struct Case {
        const char* path;
        bool document;
    };
    const Case cases[] = {
        {"/tmp/scene.qap", true},   {"scene.QAP", true},          {"/tmp/part.igs", false},
        {"part.iges", false},       {"/tmp/x.qap/part.stl", false}, {"/tmp/v1.5/scene", false},
        {"scene.qapx", false},      {"qap", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsDocumentFileName(c.path, "qap"), c.document);
    }
}

// The values 1 and 2 share the name "inch", so the number itself must be kept: a stored 2 has to
// be saved as 2, not as 1.
TEST_F(QapStartupFolder, UnitNameFollowsTheStoredValueWhichIsWrittenBackUnchanged)
{
    struct Case { int stored; const char* name; };
    for (const Case& c : {Case{0, "mm"}, Case{1, "inch"}, Case{2, "inch"}}) {
        SCOPED_TRACE(c.stored);
        m_profile.WriteProfileInt("Settings", "Units", c.stored);
        LoadUnits(m_profile);
        EXPECT_EQ(g_nUnits, c.stored);
        EXPECT_EQ(g_strUnitName, c.name);
        // With the entry gone, only SaveUnits can bring the value back; if it wrote nothing, the
        // read below would give -1.
        m_profile.DeleteEntry("Settings", "Units");
        SaveUnits(m_profile);
        EXPECT_EQ(int(m_profile.GetProfileInt("Settings", "Units", -1)), c.stored);
    }
    // Both are globals that TearDown does not restore; the last case would leave later tests in
    // inches.
    g_nUnits = 0;
    g_strUnitName = "mm";
}

TEST_F(QapStartupFolder, WithoutAStoredFontTheStockFixedFontIsUsed)
{
    LOGFONT font{};
    // A mark that has to disappear, which shows that the load overwrites what the caller had in
    // the structure.
    font.lfWeight = 999;
    LoadFontFromProfile(kFontSection, font, m_profile);
    // Zeroed first, since memcmp takes in every byte, also those of the face name behind its
    // terminator.
    LOGFONT stock{};
    CFont fixed;
    fixed.CreateStockObject(ANSI_FIXED_FONT);
    fixed.GetObject(sizeof(stock), &stock);
    EXPECT_EQ(std::memcmp(&font, &stock, sizeof(LOGFONT)), 0);
    // Its height is not 0 here, so the exit writes it.
    ASSERT_NE(font.lfHeight, 0);
    brontal::WriteFontToProfile(kFontSection, font, m_profile);
    EXPECT_NE(ProfileText().find("[Font]"), std::string::npos);
}

// The face name is filled in, so the height of 0 is the only reason left for writing nothing.
TEST_F(QapStartupFolder, AFontOfHeightZeroIsNotWritten)
{
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "Sans");
    brontal::WriteFontToProfile(kFontSection, font, m_profile);
    EXPECT_FALSE(m_profile.SectionExists(kFontSection));
}

TEST_F(QapStartupFolder, StoredFontRoundTripsWithItsFaceNameCut)
{
    m_profile.WriteProfileInt(kFontSection, "Height", -13);
    m_profile.WriteProfileInt(kFontSection, "Weight", 700);
    m_profile.WriteProfileInt(kFontSection, "Italic", 1);
    m_profile.WriteProfileInt(kFontSection, "PitchAndFamily", 49);
    // LOGFONT has room for 32 characters of face name, so 40 letters are cut to 31 and the
    // terminator.
    const std::string longName(40, 'F');
    m_profile.WriteProfileString(kFontSection, "FaceName", longName.c_str());
    LOGFONT font{};
    LoadFontFromProfile(kFontSection, font, m_profile);
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    // No underline entry was stored above; the field stays 0.
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfPitchAndFamily, 49);
    EXPECT_EQ(std::string(font.lfFaceName), std::string(31, 'F'));
    // Without "FaceName" the default is "System".
    m_profile.DeleteEntry(kFontSection, "FaceName");
    // The structure still holds the 31 letters of the first load, so "System" must have been
    // written over them.
    LoadFontFromProfile(kFontSection, font, m_profile);
    EXPECT_STREQ(font.lfFaceName, "System");
}

// The setting is added behind the user's own tunables with a colon, the separator that glibc
// expects. If the user has already set hugetlb, to whatever value, the result is empty. An unset
// variable and an empty one count the same.
TEST(QapHugePages, TunableOnlyWhereHugePagesComeOnRequestAndKeepTheUsersTunables)
{
    // The kernel's setting names its chosen mode in brackets.
    EXPECT_TRUE(HugePagesOnlyOnRequest("always [madvise] never\n"));
    // All three words stand in each of these lines, so a search for plain "madvise" would not tell
    // them apart.
    EXPECT_FALSE(HugePagesOnlyOnRequest("[always] madvise never\n"));
    EXPECT_FALSE(HugePagesOnlyOnRequest("always madvise [never]\n"));
    EXPECT_FALSE(HugePagesOnlyOnRequest("")); // no such file

    const struct {
        const char* user;
        const char* expected;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        // The user's own choice holds, whatever it is.
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user ? c.user : "(unset)");
        EXPECT_EQ(TunablesWithHugePages(c.user), c.expected);
    }
}

// A stored layout must name the same panes as the frame has. Fault gives an empty text when they
// agree, and a text when one is lacking or one too many is there.
TEST(QapBarLayout, ALayoutThatLacksOneBarIsNotUsed)
{
    const std::set<std::string> frame = {"documents", "400", "402", "403", "404", "406"};
    // Builds one entry in which only the name and the side vary. The closing bar lets entries be
    // joined by plain addition.
    auto pane = [](const char* name, int dir) {
        return std::string("name=") + name + ";caption=;state=2106108;dir=" + std::to_string(dir)
               + ";layer=10;row=0;pos=0;prop=100000;bestw=40;besth=40;minw=-1;minh=-1;maxw=-1;maxh=-1;"
                 "floatx=-1;floaty=-1;floatw=-1;floath=-1|";
    };
    const std::string centre = "name=documents;caption=;state=768;dir=5;layer=0;row=0;pos=0;prop=100000;"
                               "bestw=-1;besth=-1;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;"
                               "floatw=-1;floath=-1|";
    const std::string all = "layout2|" + centre + pane("400", 1) + pane("402", 1) + pane("403", 1)
                            + pane("404", 1) + pane("406", 4);
    // The same as `all` but for pane 406, so nothing else can cause the fault.
    const std::string lacking = "layout2|" + centre + pane("400", 1) + pane("402", 1) + pane("403", 1)
                                + pane("404", 1);
    EXPECT_EQ(brontal::CToolbarState::Fault(all, frame, {"documents"}), "");
    EXPECT_NE(brontal::CToolbarState::Fault(lacking, frame, {"documents"}), "");
    // The other direction: 405 is in the layout but unknown to the frame.
    EXPECT_NE(brontal::CToolbarState::Fault(all + pane("405", 1), frame, {"documents"}), "");
}
