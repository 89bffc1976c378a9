// Settings of the design program kept in the profile: the drawing font,
// doubles, the tool-bar layout, and the document template string.
#include "appshell/CDocTemplateString.h"
#include "appshell/CToolbarState.h"
#include "designapp/DrawingFont.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace brontal;

// Checks that settings survive the way into a profile and back, and what comes out when they are
// missing, empty or malformed. The profiles have no file path and live in memory. The font tests
// go through the global g_DrawingFont: LoadDrawingFont fills it and SaveDrawingFont writes it only
// if it differs from what was last loaded or saved. Since that global outlives a test, each test
// that loads it blanks it first. The tool-bar and template tests work on plain strings.
TEST(DrawingFont, EmptyProfileGivesArial24)
{
    CProfile profile; // in memory
    g_DrawingFont = LOGFONT{};
    LoadDrawingFont(profile);
    EXPECT_EQ(g_DrawingFont.lfHeight, 24);
    EXPECT_EQ(g_DrawingFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(g_DrawingFont.lfItalic, 0);
    EXPECT_EQ(g_DrawingFont.lfUnderline, 0);
    EXPECT_EQ(g_DrawingFont.lfStrikeOut, 0);
    EXPECT_EQ(g_DrawingFont.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(g_DrawingFont.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(g_DrawingFont.lfFaceName, "Arial");
}

// Saves a changed font, wipes the global and loads again, so the values compared at the end can
// only come from the profile.
TEST(DrawingFont, ChosenFontComesBackAfterRestart)
{
    CProfile profile;
    g_DrawingFont = LOGFONT{};
    LoadDrawingFont(profile);
    // A negative height asks for a character height instead of a cell height, so the sign has to
    // survive storing.
    g_DrawingFont.lfHeight = -30;
    g_DrawingFont.lfWeight = FW_BOLD;
    g_DrawingFont.lfItalic = 1;
    g_DrawingFont.lfUnderline = 1;
    g_DrawingFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    SetLogFontFaceName(g_DrawingFont, "Courier New");
    SaveDrawingFont(profile);
    // GetProfileInt returns an unsigned number, so -30 arrives as 4294967266 and the loader must
    // turn it back into a signed one.
    EXPECT_EQ(profile.GetProfileInt("Font", "Height", 0), UINT(-30));

    g_DrawingFont = LOGFONT{};
    LoadDrawingFont(profile);
    EXPECT_EQ(g_DrawingFont.lfHeight, -30);
    EXPECT_EQ(g_DrawingFont.lfWeight, FW_BOLD);
    EXPECT_EQ(g_DrawingFont.lfItalic, 1);
    EXPECT_EQ(g_DrawingFont.lfUnderline, 1);
    EXPECT_EQ(g_DrawingFont.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    EXPECT_STREQ(g_DrawingFont.lfFaceName, "Courier New");
}

// The font is compared with the one last loaded or saved, not with what the profile holds now. A
// copy whose user changed nothing therefore does not overwrite the choice made in another copy.
TEST(DrawingFont, UnchangedFontIsNotWrittenAtExit)
{
    CProfile mine;
    g_DrawingFont = LOGFONT{};
    LoadDrawingFont(mine); // nothing stored: Arial 24
    SaveDrawingFont(mine);
    // Even the default font is not written, so the section is not created.
    EXPECT_FALSE(mine.SectionExists("Font"));
    // Another copy stores its font meanwhile; this one, unchanged, keeps it.
    mine.WriteProfileString("Font", "FaceName", "Courier New");
    mine.WriteProfileInt("Font", "Height", -30);
    SaveDrawingFont(mine);
    EXPECT_EQ(mine.GetProfileString("Font", "FaceName"), "Courier New");
    EXPECT_EQ(mine.GetProfileInt("Font", "Height", 0), UINT(-30));
    // A changed font is written, once.
    g_DrawingFont.lfHeight = 40;
    // The font is written as a whole: the height alone was changed, yet Arial replaces the stored
    // Courier New as well.
    SaveDrawingFont(mine);
    EXPECT_EQ(mine.GetProfileInt("Font", "Height", 0), 40u);
    EXPECT_EQ(mine.GetProfileString("Font", "FaceName"), "Arial");
    // The save above made height 40 the new state to compare with, so the next save writes nothing
    // and this 50 stays.
    mine.WriteProfileInt("Font", "Height", 50);
    SaveDrawingFont(mine);
    EXPECT_EQ(mine.GetProfileInt("Font", "Height", 0), 50u);
}

// The height decides whether a font is stored at all. With 0 the stored face name is ignored too,
// and the result is the full default.
TEST(DrawingFont, StoredHeightZeroCountsAsNoFont)
{
    CProfile profile;
    profile.WriteProfileInt("Font", "Height", 0);
    profile.WriteProfileString("Font", "FaceName", "Courier New");
    g_DrawingFont = LOGFONT{};
    LoadDrawingFont(profile);
    EXPECT_EQ(g_DrawingFont.lfHeight, 24);
    EXPECT_STREQ(g_DrawingFont.lfFaceName, "Arial");

    // A height of 0 is never written.
    CProfile empty;
    WriteFontToProfile("Font", LOGFONT{}, empty);
    EXPECT_TRUE(empty.GetSectionNames().empty());
}

// Reads through ReadFontFromProfile directly, where a missing face name gives System and not the
// Arial of LoadDrawingFont.
TEST(DrawingFont, MissingFaceNameReadsSystemAndLongNamesAreCut)
{
    CProfile profile;
    // The height must not be 0, since that would count as no font.
    profile.WriteProfileInt("Font", "Height", 12);
    LOGFONT font{};
    ReadFontFromProfile("Font", font, profile);
    EXPECT_STREQ(font.lfFaceName, "System");
    profile.WriteProfileString("Font", "FaceName", std::string(40, 'x').c_str());
    ReadFontFromProfile("Font", font, profile);
    // The face name array holds 32 characters including the closing zero, so 31 of the 40 remain.
    EXPECT_EQ(std::strlen(font.lfFaceName), 31u);
}

// A missing or empty value gives the default 9.5. Any other text gives the number it starts with,
// so 1.25mm reads as 1.25 and abc as 0, not as the default.
TEST(ProfileDouble, EmptyGivesDefaultTextGivesItsNumber)
{
    CProfile profile;
    profile.WriteProfileString("Settings", "Empty", "");
    profile.WriteProfileString("Settings", "Word", "abc");
    profile.WriteProfileString("Settings", "Number", "2.5");
    profile.WriteProfileString("Settings", "Lead", "1.25mm");
    profile.WriteProfileDouble("Settings", "Stored", -0.125);
    // A value stored as an integer must be readable as a double too.
    profile.WriteProfileInt("Settings", "Int", 7);
    struct Case { const char* key; double expected; };
    const Case cases[] = {
        {"Missing", 9.5}, {"Empty", 9.5}, {"Word", 0.0}, {"Number", 2.5},
        {"Lead", 1.25},   {"Stored", -0.125}, {"Int", 7.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetProfileDouble("Settings", c.key, 9.5, profile), c.expected) << c.key;
}

// PaneNames takes the name of each pane piece and passes over the version and the dock sizes. An
// empty layout and one without panes both count as usable here.
TEST(ToolbarLayout, UsableOnlyWithKnownPanesAndAtMostSeven)
{
    const std::set<std::string> frame = {"documents", "400", "401", "402", "403", "404"};
    const std::string ok = "layout2|name=documents;caption=;state=768|name=400;caption=File;state=1|"
                           "name=402;caption=View;state=1|dock_size(1,0,0)=42|";
    EXPECT_EQ(CToolbarState::PaneNames(ok), (std::vector<std::string>{"documents", "400", "402"}));
    EXPECT_TRUE(CToolbarState::IsUsable(ok, frame));
    EXPECT_TRUE(CToolbarState::IsUsable("", frame));
    EXPECT_TRUE(CToolbarState::IsUsable("layout2|", frame));
    // One unknown pane is enough to refuse the layout, although 400 is known.
    EXPECT_FALSE(CToolbarState::IsUsable("layout2|name=400;x=1|name=999;x=1|", frame));
    // Every name in this text is known, so an unknown pane cannot be the reason for the refusal.
    std::string eight = "layout2|";
    for (int i = 0; i < 8; ++i)
        eight += "name=400;x=1|";
    EXPECT_FALSE(CToolbarState::IsUsable(eight, frame));
}

// Parse splits the text at line breaks and keeps empty fields, so the leading line break gives an
// empty window title and leaves the later fields in their places.
TEST(DocTemplateString, FieldsAndExtension)
{
    const CDocTemplateString t = CDocTemplateString::Parse(
        "\nBrontal\nBrontal\nBrontal Projects (*.prj)\n.prj\nBrontal.Project\nBrontal Project");
    EXPECT_EQ(t.fields[CDocTemplateString::windowTitle], "");
    EXPECT_EQ(t.fields[CDocTemplateString::docName], "Brontal");
    EXPECT_EQ(t.fields[CDocTemplateString::filterName], "Brontal Projects (*.prj)");
    EXPECT_EQ(t.fields[CDocTemplateString::regFileTypeName], "Brontal Project");
    EXPECT_EQ(t.ExtensionWithoutDot(), "prj");
    EXPECT_EQ(t.FilterDescription(), "Brontal Projects");
    struct Case {
        const char* text;
        const char* description;
    };
    // The bracketed pattern is removed only when it stands at the end, matches the extension in
    // either case and leaves some text before it. So a trailing word, a missing extension or a
    // name that is nothing but the pattern keeps the whole text.
    for (const Case& c : {Case{"\n\n\nPlans (*.PRJ)\n.prj", "Plans"}, Case{"\n\n\nPlans\n.prj", "Plans"},
                          Case{"\n\n\nPlans (*.prj) old\n.prj", "Plans (*.prj) old"},
                          Case{"\n\n\nAll (*.*)\n", "All (*.*)"}, Case{"\n\n\n(*.prj)\n.prj", "(*.prj)"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CDocTemplateString::Parse(c.text).FilterDescription(), c.description);
    }

    // A text with fewer parts leaves the remaining fields empty, and they can still be read.
    const CDocTemplateString shortOne = CDocTemplateString::Parse("Title");
    EXPECT_EQ(shortOne.fields[CDocTemplateString::windowTitle], "Title");
    EXPECT_EQ(shortOne.ExtensionWithoutDot(), "");
}
