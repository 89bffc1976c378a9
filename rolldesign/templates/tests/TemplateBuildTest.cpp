// Building the template sets of small pass plans: stations, kinds, names,
// repeated outlines, the mid-section labels and the progress.

#include "PlanFixture.h"
#include "TemplateTestSupport.h"

#include "rolldesign/templates/CMittelschnitt.h"
#include "rolldesign/templates/CSQuerschnitt.h"
#include "rolldesign/templates/CSchablonenbau.h"
#include "rolldesign/templates/TemplateGeometry.h"

#include "geometry/core/CProgressReporter.h"
#include "geometry/display/CBem.h"

#include <string>
#include <vector>

using namespace templates_test;

namespace {

std::vector<int> KindsOf(const CSchablonenbau& set, int s)
{
    // k starts at 1 because FindTemplate(s, 0) is the mid-section template of the set. The
    // cross-section templates are 1 to CountTemplatesOf(s), inclusive.
    std::vector<int> kinds;
    for (int k = 1; k <= set.CountTemplatesOf(s); ++k)
        kinds.push_back(set.FindTemplate(s, k)->Kind);
    return kinds;
}

// A missing template becomes a readable text, so a failed lookup shows up as a name mismatch
// instead of a null access.
std::string NameOf(const CSchablone* t) { return t ? std::string(t->Name.GetString()) : std::string("<null>"); }

// The guide texts of a mid-section template in order.
std::vector<std::string> GuideTexts(const CSchablone& mid)
{
    std::vector<std::string> texts;
    // Other annotations are skipped, so an index into the result is not an annotation index.
    for (int i = 0; i < mid.GetAnnotationCount(); ++i) {
        if (const auto* g = dynamic_cast<const CBemGuideText*>(mid.GetAnnotation(i)))
            texts.push_back(g->m_strText.GetString());
    }
    return texts;
}

class TemplateBuild : public ::testing::Test {
protected:
    // Expected names such as "Mid-section 1" are English texts, so the language pack has to be
    // loaded before a set is built.
    void SetUp() override { LoadEnglishPack(); }
    ArchiveModeScope modes;
};

} // namespace

// The segment end counts as a station of its own only if it lies more than 0.1 degree beyond the
// last position. With four positions, 30 degrees gives N = 5, while 0.09 degree beyond 0.3 rad
// leaves N = 4. When the last two sections are the same, N is also 4 in spite of the 30 degrees.
TEST_F(TemplateBuild, StationCountFollowsTheLastSectionAndTheSegmentAngle)
{
    // m = 4 positions; stations 0, 0.1, 0.2 and 0.3 rad (17.19 degrees).
    struct Case {
        const char* what;
        std::vector<double> areas;
        double segmentAngleDeg;
        int stations; // N
    };
    const double lastDeg = RadToDeg(0.3);
    const Case cases[] = {
        {"segment beyond the last station", {300, 280, 260, 240}, 30.0, 5},
        {"last two sections the same", {300, 280, 240, 240}, 30.0, 4},
        {"segment within 0.1 degree", {300, 280, 260, 240}, lastDeg + 0.09, 4},
        {"segment just beyond 0.1 degree", {300, 280, 260, 240}, lastDeg + 0.11, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plan = MakePlan(1, {c.areas, {0.0, 0.1, 0.2, 0.3}, c.segmentAngleDeg, 0});
        CSchablonenbau set;
        ASSERT_EQ(set.BuildTemplates(*plan), 1);
        ASSERT_EQ(set.GetTemplateCount(), 1);
        // N - 2 pairs of mid-way and end-station templates, then N - 1
        // position templates.
        std::vector<int> expected;
        // For N = 5 this loop gives three pairs and the next one four position templates, ten in
        // all; for N = 4 it is two pairs and three, seven in all.
        for (int i = 2; i < c.stations; ++i) {
            expected.push_back(TEMPLATE_MID_WAY);
            expected.push_back(TEMPLATE_AT_END_STATION);
        }
        for (int j = 1; j < c.stations; ++j)
            expected.push_back(TEMPLATE_AT_POSITION);
        EXPECT_EQ(KindsOf(set, 0), expected);
        // The last position template stands at the segment's end station.
        const double f = std::max(0.3, DegToRad(c.segmentAngleDeg));
        const CSchablone* last = set.FindTemplate(0, set.CountTemplatesOf(0));
        EXPECT_DOUBLE_EQ(last->GetStation(), f);
        // Number is 1-based within the set and equals the index that FindTemplate takes.
        for (int k = 1; k <= set.CountTemplatesOf(0); ++k)
            EXPECT_EQ(set.FindTemplate(0, k)->Number, k);
    }
}

TEST_F(TemplateBuild, KindsAndNamesWithoutAndWithFlaggedSections)
{
    {
        SCOPED_TRACE("plain");
        auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
        CSchablonenbau set;
        ASSERT_EQ(set.BuildTemplates(*plan), 1);
        ASSERT_EQ(set.GetTemplateCount(), 1);
        EXPECT_EQ(set.FindTemplate(0, 0)->Kind, TEMPLATE_MID_SECTION);
        EXPECT_EQ(NameOf(set.FindTemplate(0, 0)), "Mid-section 1");
        std::vector<std::string> names;
        for (int k = 1; k <= set.CountTemplatesOf(0); ++k)
            names.push_back(NameOf(set.FindTemplate(0, k)));
        // A name is the letter of the position, the stand number and a suffix: "m" for mid-way,
        // none for the end station, "t" for a position. The letters start again at A for the
        // position templates, so A1 and A1t are different templates.
        const std::vector<std::string> expected = {"A1m", "A1", "B1m", "B1", "C1m", "C1", "A1t", "B1t", "C1t", "D1t"};
        EXPECT_EQ(names, expected);
    }
    {
        SCOPED_TRACE("flagged");
        // The last value flags one section, which splits the single pass into two complete sets.
        // The b set comes first and the a set second, so set index and letter run in opposite
        // order.
        auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 1});
        CSchablonenbau set;
        ASSERT_EQ(set.BuildTemplates(*plan), 1);
        ASSERT_EQ(set.GetTemplateCount(), 2);
        EXPECT_EQ(set.FindTemplate(0, 0)->Kind, TEMPLATE_MID_SECTION_B);
        EXPECT_EQ(set.FindTemplate(1, 0)->Kind, TEMPLATE_MID_SECTION_A);
        EXPECT_EQ(NameOf(set.FindTemplate(0, 0)), "Mid-section 1b");
        EXPECT_EQ(NameOf(set.FindTemplate(1, 0)), "Mid-section 1a");
        const std::vector<int> set0 = KindsOf(set, 0);
        const std::vector<int> set1 = KindsOf(set, 1);
        ASSERT_EQ(set0.size(), 10u);
        ASSERT_EQ(set1.size(), 10u);
        for (size_t i = 0; i < set0.size(); ++i) {
            SCOPED_TRACE(i);
            // The first six entries are three pairs, mid-way at even and end station at odd
            // indices; the last four are position templates. The variant kinds lie at fixed
            // distances from the plain ones, 19 for b and 16 for a, so renumbering the kind
            // constants has to keep these distances.
            const int plain = i < 6 ? (i % 2 == 0 ? TEMPLATE_MID_WAY : TEMPLATE_AT_END_STATION) : TEMPLATE_AT_POSITION;
            EXPECT_EQ(set0[i], plain + 19);
            EXPECT_EQ(set1[i], plain + 16);
        }
        EXPECT_EQ(NameOf(set.FindTemplate(0, 1)), "A1bm");
        EXPECT_EQ(NameOf(set.FindTemplate(0, 2)), "A1b");
        EXPECT_EQ(NameOf(set.FindTemplate(0, 7)), "A1bt");
        EXPECT_EQ(NameOf(set.FindTemplate(1, 1)), "A1am");
        EXPECT_EQ(NameOf(set.FindTemplate(1, 2)), "A1a");
        EXPECT_EQ(NameOf(set.FindTemplate(1, 7)), "A1at");
        for (int k = 1; k <= set.CountTemplatesOf(1); ++k)
            EXPECT_EQ(set.FindTemplate(1, k)->SetIndex, 1);
    }
}

TEST(TemplateNames, LettersAreBijectiveBase24WithoutIAndO)
{
    const std::pair<int, const char*> cases[] = {
        {0, "A"}, {7, "H"}, {8, "J"}, {12, "N"}, {13, "P"}, {23, "Z"}, {24, "AA"}, {47, "AZ"},
        {48, "BA"}, {575, "YZ"}, {576, "ZA"}, {599, "ZZ"}, {600, "AAA"}, {14423, "ZZZ"}, {14424, "AAAA"},
    };
    for (const auto& [value, letters] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(std::string(TemplateLetters(value).GetString()), letters);
    }
}

TEST(TemplateNames, StandNumberIsPrintedInDecimal)
{
    // Both numbers passed in are zero-based: 0 prints as letter A, and stand index 0 as 1. Index 9
    // gives two digits, "10". The variant letter stands between the stand number and the suffix,
    // as in "AA12bt".
    EXPECT_EQ(std::string(TemplateName(0, TEMPLATE_AT_POSITION, 0).GetString()), "A1t");
    EXPECT_EQ(std::string(TemplateName(1, TEMPLATE_MID_WAY, 8).GetString()), "B9m");
    EXPECT_EQ(std::string(TemplateName(2, TEMPLATE_AT_END_STATION, 9).GetString()), "C10");
    EXPECT_EQ(std::string(TemplateName(24, TEMPLATE_AT_POSITION_B, 11).GetString()), "AA12bt");
    EXPECT_EQ(std::string(TemplateName(3, TEMPLATE_MID_WAY_A, 0).GetString()), "D1am");
}

TEST_F(TemplateBuild, TwentyFifthPositionTemplateIsAA)
{
    // 27 positions at stations 0, 0.01, ... with the segment ending at the
    // last one: N = m = 27 gives 26 position templates.
    SRowLayout layout;
    // The areas fall by one each time, so neighbouring sections differ and no station is saved by
    // a repeat at the end.
    for (int i = 0; i < 27; ++i) {
        layout.areas.push_back(300.0 - i);
        layout.stations.push_back(0.01 * i);
    }
    layout.segmentAngleDeg = RadToDeg(0.26);
    auto plan = MakePlan(1, layout);
    // The stand index is zero-based, so 9 appears as 10 in the names.
    plan->GetRow(1).m_nStandIndex = 9;
    CSchablonenbau set;
    ASSERT_EQ(set.BuildTemplates(*plan), 1);
    // The 25 pairs fill numbers 1 to 50, so the position templates start at 51. The 24th is the
    // last with a single letter, Z, and the 25th is AA.
    const int first = 2 * (27 - 2);
    EXPECT_EQ(NameOf(set.FindTemplate(0, first + 1)), "A10t");
    EXPECT_EQ(NameOf(set.FindTemplate(0, first + 24)), "Z10t");
    EXPECT_EQ(NameOf(set.FindTemplate(0, first + 25)), "AA10t");
    EXPECT_EQ(NameOf(set.FindTemplate(0, 0)), "Mid-section 10");
}

TEST_F(TemplateBuild, RepeatedSectionsAndSharedStations)
{
    // Positions 1 and 2 share the station 0.1 with different sections;
    // position 3 repeats the section of position 1 at 0.15. The roll
    // surface has the same groove everywhere, so every station template
    // repeats the first one.
    auto plan = MakePlan(1, {{300, 250, 240, 250, 200}, {0.0, 0.1, 0.1, 0.15, 0.2}, 30.0, 0});
    CSchablonenbau set;
    ASSERT_EQ(set.BuildTemplates(*plan), 1);
    // Second list: four pairs of mid-way and end-station templates, then
    // five position templates.
    ASSERT_EQ(set.CountTemplatesOf(0), 13);
    const int first = set.FirstIndexOf(0);
    const int t1 = first + 8;
    // GetNumber is -1 for a template with an outline of its own; otherwise it is the index of the
    // template it repeats in the whole section list. That index is zero-based and not the
    // template's Number.
    EXPECT_EQ(set.GetSection(first)->GetNumber(), -1);
    for (int i = 1; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(set.GetSection(first + i)->GetNumber(), first);
    }
    EXPECT_EQ(set.GetSection(t1)->GetNumber(), -1);
    // The second position template shares station 0.1 with the first but has area 240 instead of
    // 250, so it counts as new: outlines decide, not stations. The third, at 0.15, has 250 again
    // and points back to t1.
    EXPECT_EQ(set.GetSection(t1 + 1)->GetNumber(), -1);
    EXPECT_EQ(set.GetSection(t1 + 2)->GetNumber(), t1);
    EXPECT_EQ(NameOf(set.GetSection(t1)), "A1t");
    EXPECT_EQ(NameOf(set.GetSection(t1 + 2)), "C1t");

    // The last position template (at the segment end) repeats the one at
    // 0.2, which holds the same section.
    EXPECT_EQ(NameOf(set.GetSection(t1 + 4)), "E1t");
    EXPECT_EQ(set.GetSection(t1 + 4)->GetNumber(), t1 + 3);

    // One label per station: the position templates at 0.1 joined before
    // the mid-way template's name; the repeats show the names they repeat.
    // The end-station template at the segment end stands 0.001 inside it,
    // apart from the last position template.
    const std::vector<std::string> labels = GuideTexts(*set.FindTemplate(0, 0));
    // At 0.1 the later position comes first, hence B1t before A1t. At 0.15 stands C1t, which
    // repeats A1t and is therefore shown as A1t. The last label belongs to E1t at the segment end
    // and shows D1t for the same reason.
    const std::vector<std::string> expected = {"B1t, A1t, A1m", "A1m", "A1t, A1m", "A1m",
                                               "D1t, A1m",      "A1m", "A1m",      "D1t"};
    EXPECT_EQ(labels, expected);

    // FindTemplate beyond the set gives the last template of the list, and
    // nothing for a set that is not there.
    EXPECT_EQ(set.FindTemplate(0, 99), set.GetSection(set.GetSectionCount() - 1));
    EXPECT_EQ(set.FindTemplate(1, 1), nullptr);
    EXPECT_EQ(set.FindTemplate(-1, 0), nullptr);
    // The two counts are the position templates and the pairs: 5 + 2 * 4 gives the 13 templates of
    // the set.
    EXPECT_EQ(set.CountKind1Of(0), 5);
    EXPECT_EQ(set.CountKind2Of(0), 4);
}

TEST_F(TemplateBuild, ProgressRangeAndSteps)
{
    // The reporter is global, so it is reset before the build to count from zero and again at the
    // end to leave nothing for later tests.
    g_Progress.Command(PROGRESS_RESET);
    auto plan = MakePlan(2, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CSchablonenbau set;
    ASSERT_EQ(set.BuildTemplates(*plan), 1);
    // n = 2 passes, k = 4 positions: 2 (3 * 4 - 4) + 1.
    EXPECT_EQ(g_Progress.GetMax(), 17);
    // One step per position template (4 per set) and one at the end.
    EXPECT_EQ(g_Progress.GetPosition(), 9);
    EXPECT_EQ(set.GetTemplateCount(), 2);
    // Pass numbers start at 1 while set indices start at 0, so set 1 belongs to pass 2.
    EXPECT_EQ(set.FindTemplate(1, 1)->PassNumber, 2);
    EXPECT_EQ(set.FindTemplate(1, 1)->StandNumber, 1);
    g_Progress.Command(PROGRESS_RESET);
}

TEST_F(TemplateBuild, RollSurfaceIsBuiltOnDemand)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    // Freeing the row's geometry forces the build to create it again. It must then remain cached
    // in the row, which is why the plan is examined after the build.
    plan->GetRow(1).FreeGeometry();
    CSchablonenbau set;
    EXPECT_EQ(set.BuildTemplates(*plan), 1);
    EXPECT_NE(plan->GetRow(1).GetCachedGeometry(0x46), nullptr);
    EXPECT_EQ(set.GetTemplateCount(), 1);
}

TEST_F(TemplateBuild, TextHeightsFollowTheDrawingLayout)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CSchablonenbau set;
    // The heights have to be set before building, because the build writes them into the
    // annotations. Two different values make a mix-up visible: plain texts take 7.0 and the other
    // annotations 2.5.
    set.DrawingSetting.TextHeight[TEXT_HEIGHT_DIMENSION] = 2.5;
    set.DrawingSetting.TextHeight[TEXT_HEIGHT_PLAIN] = 7.0;
    ASSERT_EQ(set.BuildTemplates(*plan), 1);
    int texts = 0, others = 0;
    for (int i = 0; i < set.GetSectionCount(); ++i) {
        const CSchablone* t = set.GetSection(i);
        for (int a = 0; a < t->GetAnnotationCount(); ++a) {
            const CBem* bem = t->GetAnnotation(a);
            const bool plain = bem->m_nKind == BEM_TEXT;
            EXPECT_EQ(bem->m_dTextHeight, plain ? 7.0 : 2.5);
            (plain ? texts : others) += 1;
        }
    }
    // Without these two counts the test would also pass if the build made no annotations of one
    // sort.
    EXPECT_GT(texts, 0);
    EXPECT_GT(others, 0);
}

TEST_F(TemplateBuild, BuiltSetSurvivesTheArchive)
{
    // The layout combines a flagged section, a shared station and a repeated section, so both
    // variants and the references to repeated templates pass through the archive.
    auto plan = MakePlan(1, {{300, 250, 250, 200}, {0.0, 0.1, 0.1, 0.2}, 30.0, 1});
    CSchablonenbau set;
    ASSERT_EQ(set.BuildTemplates(*plan), 1);
    const Bytes bytes = StoreDirect(set);
    CSchablonenbau back;
    LoadDirect(back, bytes);
    ASSERT_EQ(back.Built, 1);
    ASSERT_EQ(back.GetMidSectionCount(), set.GetMidSectionCount());
    ASSERT_EQ(back.GetSectionCount(), set.GetSectionCount());
    // The assertions on the counts protect the index loops after them. A failing one leaves only
    // this lambda, so the remaining templates are still compared.
    const auto same = [](const CSchablone& a, const CSchablone& b) {
        EXPECT_EQ(a.GetRuntimeClass(), b.GetRuntimeClass());
        EXPECT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(NameOf(&a), NameOf(&b));
        EXPECT_EQ(a.PassNumber, b.PassNumber);
        EXPECT_EQ(a.StandNumber, b.StandNumber);
        EXPECT_EQ(a.SetIndex, b.SetIndex);
        EXPECT_EQ(a.Number, b.Number);
        // The reference to a repeated template is stored as a list index, so it stays valid only
        // if loading keeps the order of the section list.
        EXPECT_EQ(a.GetNumber(), b.GetNumber());
        EXPECT_EQ(a.GetStation(), b.GetStation());
        ASSERT_EQ(a.GetPartCount(), b.GetPartCount());
        for (int i = 0; i < a.GetPartCount(); ++i) {
            EXPECT_EQ(a.GetPartStyle(i), b.GetPartStyle(i));
            EXPECT_EQ(a.GetPart(i)->GetEndPoint(), b.GetPart(i)->GetEndPoint());
        }
        ASSERT_EQ(a.GetAnnotationCount(), b.GetAnnotationCount());
        for (int i = 0; i < a.GetAnnotationCount(); ++i) {
            EXPECT_EQ(a.GetAnnotation(i)->m_nKind, b.GetAnnotation(i)->m_nKind);
            EXPECT_EQ(a.GetAnnotation(i)->ComposeText(), b.GetAnnotation(i)->ComposeText());
        }
        // The origin is not stored, so a loaded template is checked against the default vertex and
        // not against the origin of its source.
        EXPECT_EQ(b.Origin, CVertex());
    };
    for (int i = 0; i < set.GetMidSectionCount(); ++i) {
        SCOPED_TRACE(i);
        same(*set.GetMidSection(i), *back.GetMidSection(i));
    }
    for (int i = 0; i < set.GetSectionCount(); ++i) {
        SCOPED_TRACE(i);
        same(*set.GetSection(i), *back.GetSection(i));
    }
    // Equal bytes after a second store also cover stored values that the comparison above does not
    // look at, such as the geometry of a part apart from its end point.
    EXPECT_EQ(StoreDirect(back), bytes);
}
