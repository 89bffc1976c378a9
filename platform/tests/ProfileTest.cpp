/*
 * Checks CProfile, a store of typed values under section and entry names that is kept in an ini
 * file, by writing through one store and reading through another or from the raw bytes. The
 * fixture moves XDG_CONFIG_HOME to a temporary folder before the test body runs, so stores are
 * opened inside the body and the user's own settings stay out of reach. Open names the store and
 * IniPath spells the path that must follow from those names. ReadRaw and WriteRaw go round the
 * store, to check the layout or to plant damaged content. The last test needs no fixture, because
 * a store without a program name has no file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Profile.h"
#include "platform/TempFile.h"

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for each test.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable string that
        // ends in them.
        std::string pattern = GetTempFolder().std() + "/profile-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_home = pattern;
        // The value is copied into m_old before setenv runs, because setenv may invalidate the
        // pointer that getenv returned.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        m_old = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
    }
    void TearDown() override
    {
        // An unset variable and one set to an empty text are different states, and m_old is empty
        // for both; m_hadOld tells them apart.
        if (m_hadOld)
            ::setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        RemoveTree(m_home);
    }

    // Deletes depth first, because rmdir refuses a folder that still has entries. Errors are
    // ignored; a path that cannot be opened as a folder goes straight to rmdir.
    static void RemoveTree(const std::string& dir)
    {
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                // Following these two would recurse into the same folder for ever or climb out of
                // the temporary one.
                if (name == "." || name == "..")
                    continue;
                const std::string path = dir + "/" + name;
                struct stat st;
                // lstat does not follow links, so a link to a folder is unlinked and the folder it
                // points to keeps its content.
                if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    RemoveTree(path);
                else
                    ::unlink(path.c_str());
            }
            ::closedir(d);
        }
        ::rmdir(dir.c_str());
    }

    // The folder is the registry key and the file name is the program name, so both parts must
    // match the names given in Open.
    std::string IniPath() const { return m_home + "/Kavul/brontal.ini"; }

    static void Open(CProfile& p)
    {
        p.SetRegistryKey("Kavul");
        p.SetProgramName("brontal");
    }

    // A missing file reads as an empty string; the check that no .bak file was made relies on
    // that. Binary mode keeps the bytes as they are.
    static std::string ReadRaw(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Replaces the content of an existing file. The folder must exist already, as the stream does
    // not create it; tests that plant a file before the first save call mkdir first.
    static void WriteRaw(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    std::string m_home;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(ProfileTest, ValuesSurviveARestart)
{
    // Zero bytes in the middle and 0xFF at the end show that binary data is stored by its size and
    // not cut at the first zero.
    const BYTE scheme[] = {'S', 'c', 'r', 'e', 'e', 'n', 0, 2, 0, 12, 0, 0xFF};
    {
        // The inner scope destroys this store before the second one opens, so what the second one
        // reads can come from the file alone.
        CProfile first;
        Open(first);
        EXPECT_EQ(first.GetFilePath(), CString(IniPath()));
        EXPECT_TRUE(first.WriteProfileInt("Settings", "Units", 1));
        EXPECT_TRUE(first.WriteProfileInt("Settings", "Negative", -5));
        // A quote, a backslash and a line feed would each break a quoted value on one line if they
        // were written without an escape.
        EXPECT_TRUE(first.WriteProfileString("Settings", "CAD Directory", "/home/u/\"odd\" name\\ with\nnewline"));
        // The names contain the characters that delimit headers and entries, and the value has
        // outer spaces that a trimming reader would lose.
        EXPECT_TRUE(first.WriteProfileString("Odd [section]", "=key=", " padded "));
        EXPECT_TRUE(first.WriteProfileDouble("Settings", "Tolerance", 1e-7));
        EXPECT_TRUE(first.WriteProfileDouble("Settings", "Third", 1.0 / 3.0));
        EXPECT_TRUE(first.WriteProfileBinary("Color", "ColorSetup 0", scheme, sizeof scheme));
        EXPECT_TRUE(first.WriteProfileString("Recent File List", "File1", "C:\\designs\\a.prj"));
    }
    CProfile second;
    Open(second);
    EXPECT_EQ(second.GetSkippedLines(), 0);
    EXPECT_EQ(second.GetProfileInt("Settings", "Units", 0), 1u);
    // GetProfileInt returns an unsigned number: -5 comes back as 4294967291, and the cast turns it
    // into -5 again.
    EXPECT_EQ(int(second.GetProfileInt("Settings", "Negative", 0)), -5);
    // The names were written as "Settings" and "CAD Directory"; lookup ignores their case.
    EXPECT_EQ(second.GetProfileString("settings", "cad directory"), "/home/u/\"odd\" name\\ with\nnewline");
    EXPECT_EQ(second.GetProfileString("Odd [section]", "=key="), " padded ");
    EXPECT_EQ(second.GetProfileDouble("Settings", "Tolerance", 0), 1e-7);
    // Doubles are kept as text with a three-digit exponent. One third is stored with a limited
    // number of digits, which is why its text is compared and not the value 1.0 / 3.0.
    EXPECT_EQ(second.GetProfileString("Settings", "Tolerance"), "1E-007");
    EXPECT_EQ(second.GetProfileString("Settings", "Third"), "0.3333333333333");
    std::vector<BYTE> bytes;
    ASSERT_TRUE(second.GetProfileBinary("Color", "ColorSetup 0", bytes));
    EXPECT_EQ(bytes, std::vector<BYTE>(scheme, scheme + sizeof scheme));
    // The type follows from the form in the file: hex bytes are binary, an integer is a DWORD, and
    // a double counts as a string because it is stored as text. A missing entry has the type
    // REG_NONE.
    EXPECT_EQ(second.GetValueType("Color", "ColorSetup 0"), REG_BINARY);
    EXPECT_EQ(second.GetValueType("Settings", "Units"), REG_DWORD);
    EXPECT_EQ(second.GetValueType("Settings", "Tolerance"), REG_SZ);
    EXPECT_EQ(second.GetValueType("Settings", "Missing"), REG_NONE);
    EXPECT_EQ(second.GetProfileString("Recent File List", "File1"), "C:\\designs\\a.prj");
}

// Pins the file byte for byte: sections and entries in the order they were first written, an empty
// line between sections, and integers as eight lower-case hex digits, so 10 becomes 0000000a.
TEST_F(ProfileTest, FileLayout)
{
    CProfile p;
    Open(p);
    const BYTE bytes[] = {0x41, 0x00, 0x02};
    p.WriteProfileInt("Settings", "Units", 10);
    p.WriteProfileString("Settings", "CAD Directory", "/a \"b\"");
    p.WriteProfileBinary("Color", "ColorSetup 0", bytes, 3);
    // Without the quotes round its name, this entry would look like a section header when the file
    // is read again.
    p.WriteProfileString("Color", "[x]", "");
    EXPECT_EQ(ReadRaw(IniPath()), "[Settings]\n"
                                  "Units=dword:0000000a\n"
                                  "CAD Directory=\"/a \\\"b\\\"\"\n"
                                  "\n"
                                  "[Color]\n"
                                  "ColorSetup 0=hex:41,00,02\n"
                                  "\"[x]\"=\"\"\n");
    // Nothing but the file and its lock is left in the folder.
    std::vector<std::string> names;
    // The condition drops "." and ".." but lets longer names with a leading dot through, so a
    // hidden temporary file left behind would fail the test.
    if (DIR* d = ::opendir((m_home + "/Kavul").c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || std::string(e->d_name).size() > 2)
                names.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir gives the names in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"brontal.ini", "brontal.ini.lock"}));
}

TEST_F(ProfileTest, ReadingRules)
{
    CProfile p;
    Open(p);
    p.WriteProfileString("S", "Empty", "");
    p.WriteProfileString("S", "Word", "abc");
    // A Fortran exponent letter D counts as E, so 1.5D2 is 1.5 times 100, or 150.
    p.WriteProfileString("S", "Fortran", "1.5D2");
    p.WriteProfileString("S", "Leading", "42abc");
    p.WriteProfileInt("S", "Number", 7);
    // Numbers beyond the range of a double give the default, never an
    // infinity; "nan" and "inf" are no numbers.
    p.WriteProfileString("S", "Huge", "1e999");
    p.WriteProfileString("S", "MinusHuge", "-1.5D400");
    p.WriteProfileString("S", "NaN", "nan");
    p.WriteProfileString("S", "Inf", "-inf");
    // The default 2.5 differs from 0, so the table shows two outcomes: missing, empty and
    // out-of-range entries give the default, while text that does not start with a number gives 0.
    const struct {
        const char* entry;
        double value;
    } doubles[] = {{"Missing", 2.5}, {"Empty", 2.5}, {"Word", 0.0}, {"Fortran", 150.0}, {"Number", 7.0},
                   {"Huge", 2.5},    {"MinusHuge", 2.5}, {"NaN", 0.0}, {"Inf", 0.0}};
    for (const auto& c : doubles)
        EXPECT_EQ(p.GetProfileDouble("S", c.entry, 2.5), c.value) << c.entry;
    // Digits at the start count and the rest is dropped: "42abc" gives 42, not the default 3.
    EXPECT_EQ(p.GetProfileInt("S", "Leading", 3), 42u);
    EXPECT_EQ(p.GetProfileInt("S", "Missing", 3), 3u);
    EXPECT_EQ(p.GetProfileString("S", "Number"), "7");
    EXPECT_EQ(p.GetProfileString("S", "Missing", "default"), "default");
    std::vector<BYTE> bytes;
    EXPECT_FALSE(p.GetProfileBinary("S", "Word", bytes));
    // Both outputs start with values that are neither null nor zero, so the checks below prove
    // that the failing call resets them. The pointer itself is not dereferenced.
    BYTE* data = reinterpret_cast<BYTE*>(1);
    UINT size = 99;
    EXPECT_FALSE(p.GetProfileBinary("S", "Word", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    DWORD d = 0;
    EXPECT_TRUE(p.GetDword("S", "Number", d));
    EXPECT_EQ(d, 7u);
    // GetDword does not convert text, unlike GetProfileInt above, and reports the wrong type as a
    // failure.
    EXPECT_FALSE(p.GetDword("S", "Word", d));
}

TEST_F(ProfileTest, DamagedFileGivesDefaults)
{
    // The last line is built with an explicit length of 13 because it starts with a zero byte, at
    // which a plain C string would end.
    const std::string damaged = std::string("Orphan=\"before any section\"\n"
                                            "[Settings]\n"
                                            "Units=dword:00000002\n"
                                            "Broken=\"no closing quote\n"
                                            "BadHex=hex:zz,01\n"
                                            "TooLong=dword:123456789\n"
                                            "no equals sign here\n"
                                            "[unterminated\n"
                                            "Lost=\"under a broken header\"\n"
                                            "[Font]\n"
                                            "Height=dword:00000018\n") +
                                std::string("\x00\xFF\xFE garbage\x01\n", 13);
    ::mkdir((m_home + "/Kavul").c_str(), 0700);
    WriteRaw(IniPath(), damaged);

    CProfile p;
    Open(p);
    // The eight are Orphan, Broken, BadHex, TooLong, the line without an equals sign, the
    // unterminated header, Lost below it, and the binary line.
    EXPECT_EQ(p.GetSkippedLines(), 8);
    EXPECT_EQ(p.GetProfileInt("Settings", "Units", 0), 2u);
    // A good section after the damage is still read; 0x18 is 24.
    EXPECT_EQ(p.GetProfileInt("Font", "Height", 0), 24u);
    EXPECT_EQ(p.GetProfileString("Settings", "Broken", "default"), "default");
    // The value has nine hex digits where a DWORD has at most eight, so the entry is dropped and
    // not cut short.
    EXPECT_EQ(p.GetProfileInt("Settings", "TooLong", 5), 5u);
    EXPECT_EQ(p.GetProfileString("unterminated", "Lost", "default"), "default");

    // The next save keeps a copy of the damaged file and writes a clean one.
    EXPECT_TRUE(p.WriteProfileInt("Settings", "Units", 3));
    // The copy must hold the original bytes, including the lines the store could not read, or a
    // user could not recover them by hand.
    EXPECT_EQ(ReadRaw(IniPath() + ".bak"), damaged);
    CProfile again;
    Open(again);
    // The good entries were carried over into the new file, and the lines that could not be read
    // were not.
    EXPECT_EQ(again.GetSkippedLines(), 0);
    EXPECT_EQ(again.GetProfileInt("Settings", "Units", 0), 3u);
    EXPECT_EQ(again.GetProfileInt("Font", "Height", 0), 24u);

    // Binary junk alone, and a folder where the file should be.
    WriteRaw(IniPath(), std::string("\x7F" "ELF\x02\x01\x01\x00\x00", 9));
    CProfile junk;
    Open(junk);
    EXPECT_EQ(junk.GetProfileInt("Settings", "Units", 9), 9u);
    ::unlink(IniPath().c_str());
    ::mkdir(IniPath().c_str(), 0700);
    // With a folder at the file's path, reading falls back to defaults and the write has to report
    // its failure.
    CProfile folder;
    Open(folder);
    EXPECT_EQ(folder.GetProfileInt("Settings", "Units", 9), 9u);
    EXPECT_FALSE(folder.WriteProfileInt("Settings", "Units", 1));
}

// Each line of this file parses, so the store sees no damage by itself. It is the caller who finds
// the value unusable, and DeleteDamagedEntry has to make the copy before the entry goes.
TEST_F(ProfileTest, DamagedValueGoesWithTheFileKeptAsBak)
{
    const std::string text = "[Toolbars]\nLayout=\"layout2|name=400;dir=9|\"\nToolTips=dword:00000001\n";
    ::mkdir((m_home + "/Kavul").c_str(), 0700);
    WriteRaw(IniPath(), text);
    CProfile p;
    Open(p);
    EXPECT_TRUE(p.DeleteDamagedEntry("Toolbars", "Layout"));
    EXPECT_EQ(ReadRaw(IniPath() + ".bak"), text);
    CProfile again;
    Open(again);
    EXPECT_EQ(again.GetProfileString("Toolbars", "Layout", "none"), "none");
    // The neighbouring entry in the same section stays.
    EXPECT_EQ(again.GetProfileInt("Toolbars", "ToolTips", 0), 1u);
    // Nothing to delete: no copy, no change.
    ::unlink((IniPath() + ".bak").c_str());
    EXPECT_FALSE(again.DeleteDamagedEntry("Toolbars", "Layout"));
    EXPECT_EQ(ReadRaw(IniPath() + ".bak"), "");
}

// Both stores open before the file exists, so neither can rely on what it read at the start.
TEST_F(ProfileTest, TwoStoresOnOneFileKeepEachOthersChanges)
{
    CProfile a;
    CProfile b;
    Open(a);
    Open(b);
    EXPECT_TRUE(a.WriteProfileInt("Settings", "FromA", 1));
    // An open store sees another store's save without being opened again.
    EXPECT_EQ(b.GetProfileInt("Settings", "FromA", 0), 1u);
    EXPECT_TRUE(b.WriteProfileInt("Settings", "FromB", 2));
    // Store a has not read FromB since b wrote it. If this save wrote a's old state, FromB would
    // be lost.
    EXPECT_TRUE(a.WriteProfileInt("Settings", "FromA", 3));
    CProfile c;
    Open(c);
    EXPECT_EQ(c.GetProfileInt("Settings", "FromA", 0), 3u);
    EXPECT_EQ(c.GetProfileInt("Settings", "FromB", 0), 2u);
}

TEST_F(ProfileTest, ABatchWritesTheFileOnceAtItsEndAndKeepsAnotherStoresChanges)
{
    CProfile a;
    CProfile b;
    Open(a);
    Open(b);
    EXPECT_TRUE(b.WriteProfileInt("Settings", "FromB", 2)); // before the batch
    {
        // The destructor ends the batch, so the file is written at the closing brace of this
        // scope.
        CProfileBatch outer(a);
        EXPECT_TRUE(a.WriteProfileInt("Font", "Height", -17));
        {
            CProfileBatch inner(a); // nested: still one write, at the outer end
            EXPECT_TRUE(a.WriteProfileString("Font", "FaceName", "Sans"));
        }
        // The result is true although a was opened before b wrote this entry: a has picked it up
        // from the file.
        EXPECT_TRUE(a.DeleteEntry("Settings", "FromB"));
        EXPECT_TRUE(a.WriteProfileInt("Settings", "Units", 2));
        // Nothing of the batch is in the file yet; the store reads its own
        // changes.
        const std::string during = ReadRaw(IniPath());
        // Checks the inner batch too: its end has passed, yet FaceName must still be absent from
        // the file.
        EXPECT_EQ(during.find("Height"), std::string::npos) << during;
        EXPECT_EQ(during.find("FaceName"), std::string::npos) << during;
        EXPECT_EQ(a.GetProfileInt("Font", "Height", 0), UINT(-17));
    }
    const std::string after = ReadRaw(IniPath());
    EXPECT_NE(after.find("FaceName=\"Sans\""), std::string::npos) << after;
    CProfile c;
    Open(c);
    EXPECT_EQ(c.GetProfileInt("Font", "Height", 0), UINT(-17));
    EXPECT_EQ(c.GetProfileInt("Settings", "Units", 0), 2u);
    // The other store's entry, written before the batch began, was read at
    // its start and deleted by it: the file holds the batch's result.
    EXPECT_EQ(c.GetProfileInt("Settings", "FromB", 0), 0u);
    // The lock is free again: the other store writes.
    EXPECT_TRUE(b.WriteProfileInt("Settings", "FromB", 5));
    CProfile d;
    Open(d);
    EXPECT_EQ(d.GetProfileInt("Settings", "FromB", 0), 5u);
    // The later save by b must keep what the batch wrote.
    EXPECT_EQ(d.GetProfileInt("Settings", "Units", 0), 2u);
}

// A save that changes nothing leaves the file alone (no new file renamed
// over it); a save that changes something, or a damaged file, still writes.
TEST_F(ProfileTest, ASaveOfUnchangedSettingsLeavesTheFileAlone)
{
    // A new file renamed over the old one has another inode, as both exist at the moment of the
    // rename. An equal number therefore means that the file was not replaced; -1 stands for a
    // missing file.
    const auto inode = [&] {
        struct stat st;
        return ::stat(IniPath().c_str(), &st) == 0 ? (long long)st.st_ino : -1LL;
    };
    CProfile a;
    Open(a);
    ASSERT_TRUE(a.WriteProfileInt("Settings", "Units", 2));
    ASSERT_TRUE(a.WriteProfileString("Font", "FaceName", "Sans"));
    const long long written = inode();
    // If the file were missing, the later comparison could pass with -1 on both sides.
    ASSERT_NE(written, -1);
    const std::string before = ReadRaw(IniPath());
    EXPECT_TRUE(a.WriteProfileInt("Settings", "Units", 2));
    {
        CProfileBatch batch(a);
        EXPECT_TRUE(a.WriteProfileString("Font", "FaceName", "Sans"));
        EXPECT_TRUE(a.WriteProfileInt("Settings", "Units", 2));
    }
    CProfile other; // another program saving the same settings
    Open(other);
    EXPECT_TRUE(other.WriteProfileInt("Settings", "Units", 2));
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(ReadRaw(IniPath()), before);

    // A change is written, even back to the value the file held before.
    EXPECT_TRUE(a.WriteProfileInt("Settings", "Units", 3));
    EXPECT_NE(inode(), written);
    // The other store last wrote 2 and must now see 3. Otherwise it would take its next write of 2
    // for no change and leave 3 in the file.
    EXPECT_EQ(other.GetProfileInt("Settings", "Units", 0), 3u);
    EXPECT_TRUE(other.WriteProfileInt("Settings", "Units", 2));
    EXPECT_EQ(ReadRaw(IniPath()), before);

    // A file written by hand in another layout is rewritten in the store's
    // own even when its values stay; a damaged one keeps its copy.
    WriteRaw(IniPath(), "[Settings]\nUnits = 2\n[Font]\nFaceName=\"Sans\"\n");
    // Spaces round the equals sign, a bare 2 and no empty line between the sections differ from
    // the store's own layout, so comparing values alone would miss the need to write.
    EXPECT_TRUE(a.WriteProfileInt("Settings", "Units", 2));
    EXPECT_EQ(ReadRaw(IniPath()), before);
    WriteRaw(IniPath(), before + "a damaged line\n");
    EXPECT_TRUE(a.WriteProfileInt("Settings", "Units", 2));
    EXPECT_EQ(ReadRaw(IniPath()), before);
    EXPECT_EQ(ReadRaw(IniPath() + ".bak"), before + "a damaged line\n");
}

TEST_F(ProfileTest, ABatchThatCannotWriteSaysSo)
{
    // A plain file stands where the path needs a folder, so creating the ini file fails whatever
    // rights the test runs with.
    WriteRaw(m_home + "/blocker", "a file where the folder would be");
    CProfile p;
    p.SetFilePath((m_home + "/blocker/brontal.ini").c_str());
    p.BeginBatch();
    // Inside a batch a write changes memory and succeeds; the failure to save comes out at
    // EndBatch.
    EXPECT_TRUE(p.WriteProfileInt("Settings", "Units", 2));
    EXPECT_FALSE(p.EndBatch());
    EXPECT_FALSE(p.EndBatch()); // no batch open
    CProfile memoryOnly;
    // Without a path there is nothing to save, so ending the batch counts as success.
    memoryOnly.BeginBatch();
    EXPECT_TRUE(memoryOnly.WriteProfileInt("Settings", "Units", 3));
    EXPECT_TRUE(memoryOnly.EndBatch());
    EXPECT_EQ(memoryOnly.GetProfileInt("Settings", "Units", 0), 3u);
}

TEST_F(ProfileTest, EnumerationAndDeletion)
{
    CProfile p;
    Open(p);
    p.WriteProfileInt("Color", "NumColorSetup", 3);
    p.WriteProfileInt("Color", "ColorSetup 0", 0);
    p.WriteProfileInt("Color", "ColorSetup 1", 1);
    p.WriteProfileInt("Color\\Screen", "Background", 1);
    p.WriteProfileInt("Color\\Screen\\Deep", "X", 1);
    p.WriteProfileInt("Color\\Printer", "Background", 2);
    p.WriteProfileInt("Settings", "Units", 0);

    EXPECT_EQ(p.GetEntryNames("color"), (std::vector<CString>{"NumColorSetup", "ColorSetup 0", "ColorSetup 1"}));
    // Direct children are listed once, without their parent's name: "Color\Screen\Deep" adds
    // neither "Deep" nor a second "Screen".
    EXPECT_EQ(p.GetSubSectionNames("Color"), (std::vector<CString>{"Screen", "Printer"}));
    EXPECT_TRUE(p.SectionExists("COLOR\\screen"));
    EXPECT_FALSE(p.SectionExists("Colour"));
    // The prefix made of "Software", the registry key and the program name is cut off; a key
    // outside it comes back unchanged.
    EXPECT_EQ(p.SectionFromRegistryKey("Software\\Kavul\\brontal\\Color"), "Color");
    EXPECT_EQ(p.SectionFromRegistryKey("Software\\Other\\x"), "Software\\Other\\x");

    EXPECT_TRUE(p.DeleteEntry("Color", "ColorSetup 1"));
    EXPECT_FALSE(p.DeleteEntry("Color", "ColorSetup 7"));
    // A null value deletes the entry, and a null entry name, further down, deletes the whole
    // section.
    EXPECT_TRUE(p.WriteProfileString("Settings", "Units", nullptr));
    EXPECT_TRUE(p.DeleteSection("Color"));
    CProfile fresh;
    Open(fresh);
    // Deleting "Color" has also removed the sections below it. "Settings" has lost its last entry
    // but is still listed, so an empty section survives in the file.
    EXPECT_EQ(fresh.GetSectionNames(), std::vector<CString>{"Settings"});
    EXPECT_TRUE(fresh.GetEntryNames("Settings").empty());
    EXPECT_TRUE(fresh.WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_TRUE(fresh.GetSectionNames().empty());
}

// Until a program name is set the path is empty, yet writes succeed and can be read back from the
// same object.
TEST(Profile, WithoutAProgramNameTheStoreLivesInMemory)
{
    CProfile p;
    EXPECT_EQ(p.GetFilePath(), "");
    EXPECT_TRUE(p.WriteProfileDouble("Settings", "Delay time", 0.25));
    EXPECT_EQ(p.GetProfileDouble("Settings", "Delay time", 0), 0.25);
    EXPECT_EQ(p.ToText(), "[Settings]\nDelay time=\"0.25\"\n");
}

} // namespace
