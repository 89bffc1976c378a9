// The stored tool-bar layout reaches the docking manager only when the
// whole text is sound: every damage of a valid layout (a piece cut,
// doubled or emptied, a field cut, doubled or emptied, a number out of its
// range) gives the default layout, and the damaged text stays in the
// profile's ".bak".
#include "appshell/CToolbarState.h"

#include "platform/Profile.h"
#include "platform/TempFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace brontal;

namespace {

// The panes of the main frame: the document area is two centre panes.
const std::set<std::string> kFrame = {"mdiclient", "documents", "400", "401", "402", "403", "404"};
// The centre panes are held to other rules than the tool bars: they stay at direction 5 and may be
// neither hidden nor floating, while a tool bar must be at one of the directions 1 to 4. They are
// listed in kFrame too, and a sound layout names every pane of kFrame.
const std::set<std::string> kCentre = {"mdiclient", "documents"};

// A pane as the docking manager writes it (its 18 fields in its order).
std::string Pane(const std::string& name, const std::string& caption, unsigned state, int dir, int pos)
{
    // Name and caption go in as they are, so a caption with a bar or a semicolon must come with
    // its backslash already in place.
    return "name=" + name + ";caption=" + caption + ";state=" + std::to_string(state) + ";dir="
           + std::to_string(dir) + ";layer=0;row=0;pos=" + std::to_string(pos)
           + ";prop=100000;bestw=180;besth=25;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;"
             "floath=-1";
}

// The pieces of a sound layout: the version, seven panes, two dock sizes.
std::vector<std::string> ValidPieces()
{
    // The tests pick pieces by index: 0 is the version, 1 and 2 the centre panes, 3 to 7 the tool
    // bars, 8 and 9 the dock sizes. The differing pos values let a text search hit one particular
    // bar. The caption of 402 holds an escaped bar, which must not end the piece.
    return {"layout2",
            Pane("mdiclient", "", 256, 5, 0),
            Pane("documents", "", 768, 5, 0),
            Pane("400", "File", 10292, 1, 0),
            Pane("401", "Design", 10292, 1, 3),
            Pane("402", "View\\|Zoom", 10292, 1, 1),
            Pane("403", "Pass", 10292, 1, 2),
            Pane("404", "Window", 10292, 1, 4),
            "dock_size(5,0,0)=22",
            "dock_size(1,0,0)=27"};
}

// Every piece is closed by a bar, the last one too. An emptied piece therefore leaves two bars in
// a row.
std::string Join(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += piece + "|";
    return text;
}

// Splits at every semicolon and does not look for a backslash, so it suits only panes whose
// captions have no semicolon, as in ValidPieces.
std::vector<std::string> SplitFields(const std::string& pane)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t semi; (semi = pane.find(';', start)) != std::string::npos; start = semi + 1)
        fields.push_back(pane.substr(start, semi - start));
    fields.push_back(pane.substr(start));
    return fields;
}

// The reverse of SplitFields: semicolons stand only between fields, so an emptied field in the
// middle leaves two in a row.
std::string JoinFields(const std::vector<std::string>& fields)
{
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i)
        text += (i ? ";" : "") + fields[i];
    return text;
}

// The description is there only to name the case when a test fails; the layout is the complete
// text to be stored.
struct SDamage {
    std::string what;
    std::string layout;
};

// Every damage of the valid layout that the check must catch.
std::vector<SDamage> DamagedLayouts()
{
    const std::vector<std::string> valid = ValidPieces();
    std::vector<SDamage> damaged;
    // Joins the pieces and appends them to the list under a description.
    auto add = [&](const std::string& what, std::vector<std::string> pieces) {
        damaged.push_back({what, Join(pieces)});
    };
    for (size_t i = 0; i < valid.size(); ++i) {
        const std::string piece = "piece " + std::to_string(i);
        std::vector<std::string> pieces = valid;
        // A dock's size may be missing (the manager sizes that dock itself).
        if (valid[i].rfind("dock_size", 0) != 0) {
            pieces.erase(pieces.begin() + long(i));
            add(piece + " cut", pieces);
        }
        // Each damage starts again from the valid pieces, so a layout has one fault and no other
        // can hide that it was missed.
        pieces = valid;
        pieces.insert(pieces.begin() + long(i), valid[i]);
        add(piece + " doubled", pieces);
        pieces = valid;
        // Unlike a dock size that is left out, an empty piece in its place is a fault.
        pieces[i].clear();
        add(piece + " emptied", pieces);
        pieces = valid;
        // Half of layout2 is lay, and half of the 19 characters of a dock size is just the word
        // dock_size.
        pieces[i] = valid[i].substr(0, valid[i].size() / 2);
        add(piece + " cut in half", pieces);
    }
    // Every field of a tool-bar pane and of the centre pane.
    for (size_t paneIndex : {2, 4}) {
        // Index 2 is the centre pane documents and index 4 the tool bar 401, as the version piece
        // counts as 0.
        const std::vector<std::string> fields = SplitFields(valid[paneIndex]);
        for (size_t f = 0; f < fields.size(); ++f) {
            const std::string key = fields[f].substr(0, fields[f].find('='));
            const std::string where = "pane " + std::to_string(paneIndex) + " field " + key;
            // Puts the changed pane back among the otherwise valid pieces, so only this one field
            // is wrong.
            auto addField = [&](const std::string& what, std::vector<std::string> changed) {
                std::vector<std::string> pieces = valid;
                pieces[paneIndex] = JoinFields(changed);
                add(where + " " + what, pieces);
            };
            std::vector<std::string> changed = fields;
            changed.erase(changed.begin() + long(f));
            addField("cut", changed);
            changed = fields;
            changed.insert(changed.begin() + long(f), fields[f]);
            addField("doubled", changed);
            changed = fields;
            changed[f].clear();
            addField("emptied", changed);
            changed = fields;
            // The key stays but loses both the equals sign and the value.
            changed[f] = key;
            addField("without =", changed);
            // These two hold text, where a bad number means nothing: an empty caption, for one, is
            // valid.
            if (key == "name" || key == "caption")
                continue;
            // Covers no digits, a fraction, characters before or after the number, a number too
            // long for 64 bits, and the two ends of a 32-bit integer, which parse well but lie
            // outside what a field may hold.
            for (const char* bad : {"", "x", "1.5", "12abc", " 1", "99999999999999999999", "2147483647",
                                    "-2147483648"}) {
                changed = fields;
                changed[f] = key + "=" + bad;
                addField(std::string("= \"") + bad + "\"", changed);
            }
        }
    }
    // The first number outside each range (the last inside is valid).
    struct SRange {
        const char* key;
        long long low;
        long long high;
    };
    for (const SRange& r : {SRange{"dir", 1, 4}, SRange{"layer", 0, CToolbarState::kMaxDockLayer},
                            SRange{"row", 0, CToolbarState::kMaxDockRow}, SRange{"pos", 0, CToolbarState::kMaxPixels},
                            SRange{"prop", 0, CToolbarState::kMaxProportion},
                            SRange{"bestw", -1, CToolbarState::kMaxPixels},
                            SRange{"floatx", -CToolbarState::kMaxPixels, CToolbarState::kMaxPixels},
                            SRange{"floath", -1, CToolbarState::kMaxPixels}}) {
        // Both bounds belong to the range, so dir is tried with 0 and 5, and bestw with -2 and one
        // more than kMaxPixels.
        for (long long value : {r.low - 1, r.high + 1}) {
            // Pane 400 is docked at direction 1 and sound in all other fields. The field is found
            // by its key with the equals sign, so a key that merely begins alike is not touched.
            std::vector<std::string> fields = SplitFields(valid[3]);
            for (std::string& field : fields)
                if (field.rfind(std::string(r.key) + "=", 0) == 0)
                    field = std::string(r.key) + "=" + std::to_string(value);
            std::vector<std::string> pieces = valid;
            pieces[3] = JoinFields(fields);
            add(std::string(r.key) + "=" + std::to_string(value), pieces);
        }
    }
    // Damage of the whole text and of single meanings.
    const std::string text = Join(valid);
    // The version with its bar is 8 characters long. Cutting 7 keeps the bar for the new version,
    // and cutting 8 in the next case removes the piece entirely.
    damaged.push_back({"version 1", "layout1" + text.substr(7)});
    damaged.push_back({"no version", text.substr(8)});
    damaged.push_back({"no closing |", text.substr(0, text.size() - 1)});
    damaged.push_back({"text after the end", text + "name=400"});
    // IsUsable accepts this text, but Fault must not, because all the panes are missing.
    damaged.push_back({"version only", "layout2|"});
    damaged.push_back({"control character", text.substr(0, 20) + "\a" + text.substr(20)});
    // Changes the first place where the text occurs. If it does not occur, replace throws, so a
    // pattern that no longer fits the valid layout stops the test and cannot pass an undamaged
    // text off as damaged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    damaged.push_back({"unknown pane", replaced("name=404;", "name=405;")});
    // Only the last pane is directly followed by a dock size, so the extra key goes to pane 404.
    damaged.push_back({"unknown key", replaced("floath=-1|dock", "floath=-1;icon=1|dock")});
    damaged.push_back({"upper-case key", replaced("name=400;caption=File;state", "name=400;caption=File;STATE")});
    // 272436 is 10292 + 262144, the valid state with one more bit set. The first match is pane
    // 400.
    damaged.push_back({"unknown state bit", replaced("state=10292;dir=1;layer=0;row=0;pos=0", "state=272436;dir=1;layer=0;row=0;pos=0")});
    damaged.push_back({"centre pane moved", replaced("state=768;dir=5", "state=768;dir=1")});
    // 770 is 768 + 2, the valid state of this pane with the hidden bit added; the next case adds
    // the floating bit, 1.
    damaged.push_back({"centre pane hidden", replaced("state=768;dir=5", "state=770;dir=5")});
    damaged.push_back({"centre pane floating", replaced("state=768;dir=5", "state=769;dir=5")});
    damaged.push_back({"tool bar in the centre", replaced("state=10292;dir=1;layer=0;row=0;pos=3", "state=10292;dir=5;layer=0;row=0;pos=3")});
    // Pieces 7 and 8 change places. Piece 9 is left out, which is allowed, so the order is the
    // only fault.
    damaged.push_back({"pane after the dock sizes", Join({valid[0], valid[1], valid[2], valid[3], valid[4], valid[5], valid[6], valid[8], valid[7]})});
    // In turn: no value, an unknown direction, too few and too many numbers in the brackets, a
    // layer and a row out of range, a negative size, a size that is no number, a second equals
    // sign and a missing bracket.
    for (const char* dock : {"dock_size(1,0,0)", "dock_size(9,0,0)=27", "dock_size(1,0)=27", "dock_size(1,0,0,0)=27",
                             "dock_size(1,2147483647,0)=27", "dock_size(1,0,2147483647)=27", "dock_size(1,0,0)=-1",
                             "dock_size(1,0,0)=x", "dock_size(1,0,0)=27=1", "dock_size1,0,0)=27"})
        damaged.push_back({dock, replaced("dock_size(1,0,0)=27", dock)});
    // The two that spun the docking manager's layout for ever.
    damaged.push_back({"layer 2147483647", "layout2|name=400;dir=1;layer=2147483647|"});
    damaged.push_back({"row 2147483647", "layout2|name=400;dir=1;row=2147483647|"});
    // In the two short layouts above, missing panes and fields are faults as well. Here everything
    // else is sound, so the range of the layer alone must give the refusal, and in the next case
    // that of the row.
    damaged.push_back({"sound layer 2147483647", replaced("layer=0;row=0;pos=3", "layer=2147483647;row=0;pos=3")});
    damaged.push_back({"sound row 2147483647", replaced("layer=0;row=0;pos=3", "layer=0;row=2147483647;pos=3")});
    // The two of the first report.
    damaged.push_back({"piece without =", "layout2|name=400;caption=File;state|"});
    damaged.push_back({"dir 9", replaced("dir=1;layer=0;row=0;pos=3", "dir=9;layer=0;row=0;pos=3")});
    return damaged;
}

// Reads byte for byte, so that two files can be compared exactly. A file that cannot be opened
// gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Fault returns an empty string for a sound layout and a non-empty one otherwise. This test guards
// against a check so strict that it would throw away layouts of the user.
TEST(ToolbarState, SoundLayoutsPass)
{
    const std::string valid = Join(ValidPieces());
    EXPECT_EQ(CToolbarState::Fault(valid, kFrame, kCentre), "");
    // Each number at the ends of its range, the dock sizes left out, the
    // fields in another order, a floating and a hidden bar, escapes.
    std::vector<std::string> pieces = ValidPieces();
    // The name stands second, since the order of fields is free. The state has all permitted flags
    // set at once, and the caption holds an escaped semicolon that must not end the field.
    pieces[3] = "caption=F\\;ile;name=400;state=" + std::to_string(CToolbarState::kStateFlags)
                + ";dir=4;layer=100;row=100;pos=32767;prop=1000000;bestw=-1;besth=32767;minw=-1;minh=32767;"
                  "maxw=-1;maxh=32767;floatx=-32767;floaty=32767;floatw=-1;floath=32767";
    // Keeps the version and the seven panes and drops both dock sizes.
    pieces.resize(8);
    EXPECT_EQ(CToolbarState::Fault(Join(pieces), kFrame, kCentre), "");
    CProfile nothingStored; // in memory
    // Nothing stored gives the same empty answer as a damaged layout, which stands for the
    // default.
    EXPECT_EQ(CToolbarState::StoredLayout(nothingStored, kFrame, kCentre), "");
}

// Each damaged text is tested twice, by Fault directly and by StoredLayout, which must also delete
// it from the profile.
TEST(ToolbarState, EveryDamagedLayoutLoadsTheDefault)
{
    const std::vector<SDamage> damaged = DamagedLayouts();
    // Were the list empty or short by mistake, the loop would pass without testing much.
    ASSERT_GT(damaged.size(), 100u);
    for (const SDamage& d : damaged) {
        SCOPED_TRACE(d.what + ": " + d.layout);
        EXPECT_NE(CToolbarState::Fault(d.layout, kFrame, kCentre), "");
        CProfile profile; // in memory
        profile.WriteProfileString("Toolbars", "Layout", d.layout.c_str());
        EXPECT_EQ(CToolbarState::StoredLayout(profile, kFrame, kCentre), "");
        // The fallback comes back only if the value is gone, not if it was merely emptied.
        EXPECT_EQ(profile.GetProfileString("Toolbars", "Layout", "none"), "none");
    }
}

// Repeats the damage test with a real file, because the copy is made of the file on disk. The
// first and last damages are enough here, as the test above goes through them all.
TEST(ToolbarState, DamagedLayoutIsKeptInTheBak)
{
    const std::string folder = GetTempFolder().std();
    const std::string path = folder + "/toolbar-state-" + std::to_string(getpid()) + ".ini";
    const std::vector<SDamage> damaged = DamagedLayouts();
    for (const SDamage& d : {damaged.front(), damaged.back()}) {
        SCOPED_TRACE(d.what + ": " + d.layout);
        // A copy left by the round before would otherwise pass for one made in this round.
        std::remove((path + ".bak").c_str());
        {
            // The writer is destroyed at the end of this block, before the file is read for
            // comparison. It clears the section first, as the rounds share one file.
            CProfile writer;
            writer.SetFilePath(path.c_str());
            writer.DeleteSection("Toolbars");
            writer.WriteProfileString("Toolbars", "Layout", d.layout.c_str());
            // Stands for the other settings of the same section, which must outlive the deletion
            // of the layout.
            writer.WriteProfileInt("Toolbars", "BigButton", 1);
        }
        // Taken before StoredLayout changes the file: the copy must hold the settings as they were
        // with the damaged layout still inside.
        const std::string before = ReadAll(path);
        CProfile profile;
        profile.SetFilePath(path.c_str());
        EXPECT_EQ(CToolbarState::StoredLayout(profile, kFrame, kCentre), "");
        // The damaged text is kept in the .bak and gone from the settings;
        // the other settings stay.
        EXPECT_EQ(ReadAll(path + ".bak"), before);
        // Another profile object reads the file again, so the deletion is seen on disk and not
        // only in the object that made it.
        CProfile after;
        after.SetFilePath(path.c_str());
        EXPECT_EQ(after.GetProfileString("Toolbars", "Layout", "none"), "none");
        EXPECT_EQ(after.GetProfileInt("Toolbars", "BigButton", 0), 1u);
    }
    // A sound one is loaded as it stands and nothing is copied.
    std::remove((path + ".bak").c_str());
    const std::string valid = Join(ValidPieces());
    CProfile profile;
    profile.SetFilePath(path.c_str());
    profile.WriteProfileString("Toolbars", "Layout", valid.c_str());
    EXPECT_EQ(CToolbarState::StoredLayout(profile, kFrame, kCentre), valid);
    // The call fails when there is no such file, so a result other than 0 means that no copy was
    // made.
    EXPECT_NE(::access((path + ".bak").c_str(), F_OK), 0);
    std::remove(path.c_str());
}
