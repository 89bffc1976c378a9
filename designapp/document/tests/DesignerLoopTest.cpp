// The designer's loop: open a design, Generate, change something, Generate
// again, many times over. Every Generate must judge the plan as a plan read
// afresh from the same file would be judged (nothing it built the last time
// may change its verdict), and two Generates in a row must leave the same
// file behind.
#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "rolldesign/pass/CGrenzabnahme.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace brontal;
using namespace doctest;

namespace {

namespace fs = std::filesystem;

// The first position after the part's two ends.
constexpr int kLoopPosition = 2;
// A reduction within its limits, as the tables show it (tenths of a percent).
constexpr double kLimitTol = 0.0005;
// The save time follows the four bytes of magic and version.
constexpr size_t kSaveTimeOffset = 4;
constexpr size_t kSaveTimeSize = 8;

std::vector<std::string> Lines(const CStringArray& list)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        out.push_back(list[i].std());
    return out;
}

struct SVerdict {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

SVerdict Judge(CKaliberplan& plan)
{
    SVerdict v;
    CStringArray list;
    plan.CheckErrors(list, 1);
    v.errors = Lines(list);
    plan.CheckWarnings(list, 1);
    v.warnings = Lines(list);
    return v;
}

// The file of the document, its times set aside: the save time and the
// time stamp of the 3D groups say when, not what.
std::vector<BYTE> TimelessBytes(CDesignDocument& doc)
{
    CKaliberplanFields(*doc.GetKaliberplan()).m_t3DTime = 0;
    std::vector<BYTE> bytes = doc.GetFileBytes();
    if (bytes.size() >= kSaveTimeOffset + kSaveTimeSize)
        std::fill_n(bytes.begin() + kSaveTimeOffset, kSaveTimeSize, BYTE(0));
    return bytes;
}

// The verdict on the document's design as read afresh from its file, its
// positions that the limits now let the passes reach laid out first (as
// Generate does before it checks).
SVerdict FreshVerdict(CDesignDocument& doc)
{
    const std::vector<BYTE> bytes = doc.GetFileBytes();
    CDocumentFixture fresh;
    fresh.doc.LoadFromBytes(bytes.data(), bytes.size(), "fresh.prj");
    fresh.doc.GetKaliberplan()->LayOutUndistributedPositions();
    return Judge(*fresh.doc.GetKaliberplan());
}

// The English texts, so that the messages can be read.
class DesignerLoop : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = AfxGetLanguageStringTable();
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(
            (fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "resources" / "English30").c_str()));
    }
    void TearDown() override { AfxGetLanguageStringTable() = m_saved; }

private:
    CStringTable m_saved;
};

// ---- the designs ----

void OpenFirstDesign(CDocumentFixture& f)
{
    ASSERT_TRUE(f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / "first-design.prj").c_str()));
}

// The first design's rolls, its stock and product replaced: a square of
// `stock` mm rolled to a round of `round` mm, laid out anew by Generate.
void SquareToRound(CDocumentFixture& f, double stock, double round)
{
    OpenFirstDesign(f);
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    auto material = std::make_unique<CAusgangsmaterial>(*plan.GetStartingStock());
    material->m_dSize = stock;
    plan.SetStartingMaterial(std::move(material));
    CFertigprodukt product(*plan.GetFinishedProduct());
    product.SetPositionSection(kLoopPosition, std::make_unique<CKreis>(std::numbers::pi * round * round / 4.0));
    ASSERT_EQ(f.doc.ApplyFinishedProduct(product, 0), 1);
    // Laid out, as the groove editor or Generate lays it out.
    ASSERT_EQ(f.doc.GetKaliberplan()->BuildPassTable(), 1);
    f.doc.GetKaliberplan()->Recalculate();
}

// The first design with pass 1 an oval and pass 3 a diamond at the
// position: a sequence of oval, diamond and box passes.
void OvalAndDiamond(CDocumentFixture& f)
{
    OpenFirstDesign(f);
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    plan.EditValue(1, kLoopPosition, ID_SHAPE_CODE, 0.0, SECTION_OVAL);
    plan.EditValue(3, kLoopPosition, ID_SHAPE_CODE, 0.0, SECTION_DIAMOND);
    plan.Recalculate();
}

struct SDesign {
    const char* name;
    std::function<void(CDocumentFixture&)> make;
};

// ---- the steps ----

void Nothing(CDocumentFixture&) {}

void EditTitleBlock(CDocumentFixture& f)
{
    f.dialogs.editTitleBlock = [](CTitleBlock& block) { block.Texts[CTitleBlock::DrawnBy] = "loop"; };
    f.dialogs.sheetReport.pageChanged = {false, true, false};
    f.doc.OnCommand(ID_TITLE_BLOCK);
    f.dialogs.editTitleBlock = nullptr;
    f.dialogs.sheetReport = SSheetReport();
}

// Through the groove editor, confirmed with OK.
void InGrooveEditor(CDocumentFixture& f, std::function<void(CKaliberplan&)> edit)
{
    f.dialogs.editGroove = std::move(edit);
    f.dialogs.result = GROOVE_EDITOR_INSTALL;
    f.doc.OnCommand(ID_EDIT_GROOVE);
    f.dialogs.editGroove = nullptr;
    f.dialogs.result = IDOK;
}

void TypeReduction(CDocumentFixture& f)
{
    InGrooveEditor(f, [](CKaliberplan& plan) {
        const double r = plan.GetPosition(2, kLoopPosition)->m_dReduction;
        plan.EditValue(2, kLoopPosition, ID_REDUCTION, r + 0.01, 0);
    });
}

void ChangeShape(CDocumentFixture& f)
{
    InGrooveEditor(f, [](CKaliberplan& plan) {
        const int shape = plan.GetSectionFlags(2, kLoopPosition) & SECTION_TYPE_MASK;
        plan.EditValue(2, kLoopPosition, ID_SHAPE_CODE, 0.0, shape == SECTION_BOX ? SECTION_OVAL : SECTION_BOX);
    });
}

// The limits of the sequence that the square-to-round design needs.
void RaiseLimits(CDocumentFixture& f)
{
    f.dialogs.editLimits = [](CGrenzabnahme& limits) {
        struct SRaise {
            int from, to;
            double maximum;
        };
        for (const SRaise& r : {SRaise{SECTION_SQUARE, SECTION_OVAL, 0.55}, SRaise{SECTION_OVAL, SECTION_ROUND, 0.35},
                                SRaise{SECTION_ROUND, SECTION_SQUARE, 0.20}}) {
            double lo = 0.0, hi = 0.0;
            limits.GetLimits(LimitKey(r.from, r.to), lo, hi);
            limits.SetLimits(LimitKey(r.from, r.to), lo, r.maximum);
        }
    };
    f.doc.OnCommand(ID_LIMIT_REDUCTION);
    f.dialogs.editLimits = nullptr;
}

void ChangeRolls(CDocumentFixture& f)
{
    f.dialogs.editRollDimensions = [](CWalzenabmessung& dims) {
        dims.m_values[ROLL_DIAMETER] = 560.0;
        dims.m_values[ROLL_GAP] = 4.0;
    };
    f.dialogs.sheetReport.changed = true;
    f.doc.OnCommand(ID_ROLL_SEGMENTS);
    f.dialogs.editRollDimensions = nullptr;
    f.dialogs.sheetReport = SSheetReport();
}

void SaveAndReopen(CDocumentFixture& f)
{
    const std::vector<BYTE> bytes = f.doc.GetFileBytes();
    f.doc.LoadFromBytes(bytes.data(), bytes.size(), "reopened.prj");
}

struct SStep {
    const char* name;
    std::function<void(CDocumentFixture&)> change;
};

} // namespace

TEST_F(DesignerLoop, EveryGenerateJudgesAsAFreshPlanAndTwoInARowStoreTheSameFile)
{
    const SDesign designs[] = {
        {"the first design (box, round, square, box, round)", OpenFirstDesign},
        {"oval, diamond and box passes", OvalAndDiamond},
        {"120 mm square to a 40 mm round (out of reach until the limits rise)",
         [](CDocumentFixture& f) { SquareToRound(f, 120.0, 40.0); }},
    };
    const SStep steps[] = {
        {"Generate", Nothing},
        {"Generate again", Nothing},
        {"a title-block edit", EditTitleBlock},
        {"a typed reduction", TypeReduction},
        {"a shape change", ChangeShape},
        {"raised limits", RaiseLimits},
        {"changed roll dimensions", ChangeRolls},
        {"saved and reopened", SaveAndReopen},
    };
    for (const SDesign& design : designs) {
        SCOPED_TRACE(design.name);
        CDocumentFixture f;
        design.make(f);
        if (::testing::Test::HasFatalFailure())
            return;
        for (const SStep& step : steps) {
            SCOPED_TRACE(step.name);
            step.change(f);
            const SVerdict expected = FreshVerdict(f.doc);
            f.dialogs.shownErrors.clear();
            f.dialogs.shownWarnings.clear();
            f.doc.OnCommand(ID_GENERATE);
            EXPECT_EQ(f.dialogs.shownErrors, expected.errors);
            if (expected.errors.empty()) {
                EXPECT_EQ(f.dialogs.shownWarnings, expected.warnings);
            }
            // After the Generate, the plan is judged as a fresh one.
            const SVerdict now = Judge(*f.doc.GetKaliberplan());
            const SVerdict fresh = FreshVerdict(f.doc);
            EXPECT_EQ(now.errors, fresh.errors);
            EXPECT_EQ(now.warnings, fresh.warnings);
            // A second Generate changes nothing.
            const std::vector<BYTE> once = TimelessBytes(f.doc);
            f.dialogs.shownErrors.clear();
            f.doc.OnCommand(ID_GENERATE);
            EXPECT_EQ(f.dialogs.shownErrors, now.errors);
            EXPECT_TRUE(TimelessBytes(f.doc) == once);
        }
    }
}

TEST_F(DesignerLoop, RaisedLimitsLayTheReductionsOutAgain)
{
    // 120 mm square to a 40 mm round in five passes: out of reach under the
    // stored limits; with the square-oval, oval-round and round-square
    // maxima raised, Generate lays the position out again, as a plan built
    // afresh under those limits is laid out, and generates.
    CDocumentFixture f;
    SquareToRound(f, 120.0, 40.0);
    f.doc.OnCommand(ID_GENERATE);
    ASSERT_EQ(f.dialogs.shownErrors.size(), 1u);
    EXPECT_NE(f.dialogs.shownErrors[0].find("Position 3"), std::string::npos) << f.dialogs.shownErrors[0];
    EXPECT_FALSE(f.doc.GetKaliberplan()->HasCurrent3D());

    RaiseLimits(f);
    CKaliberplan fresh(*f.doc.GetKaliberplan());
    fresh.Invalidate(true);
    ASSERT_EQ(fresh.BuildPassTable(), 1);
    f.dialogs.shownErrors.clear();
    f.doc.OnCommand(ID_GENERATE);
    EXPECT_EQ(f.dialogs.shownErrors, std::vector<std::string>());
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    EXPECT_TRUE(plan.HasCurrent3D());
    // The same shapes as a plan built afresh, every pass within its new
    // limits, and the position's total taken.
    std::vector<double> lower, upper;
    plan.GetPassLimits(kLoopPosition, lower, upper);
    for (int pass = 1; pass <= plan.GetPassCount(); ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(plan.GetSectionFlags(pass, kLoopPosition), fresh.GetSectionFlags(pass, kLoopPosition));
        const double r = plan.GetPosition(pass, kLoopPosition)->m_dReduction;
        EXPECT_GE(r, lower[size_t(pass)] - kLimitTol);
        EXPECT_LE(r, upper[size_t(pass)] + kLimitTol);
    }
    EXPECT_TRUE(plan.UndistributedPositions().empty());
    // Generate again: nothing more to lay out, and the same file.
    const std::vector<BYTE> once = TimelessBytes(f.doc);
    f.doc.OnCommand(ID_GENERATE);
    EXPECT_EQ(f.dialogs.shownErrors, std::vector<std::string>());
    EXPECT_TRUE(TimelessBytes(f.doc) == once);
}

TEST_F(DesignerLoop, ANewStockReplacesALaidOutPlanOnlyWhenConfirmed)
{
    // Pass 2 made a diamond by hand; a new stock would lay the passes out
    // anew. Cancel keeps the plan as it was, OK replaces it.
    CDocumentFixture f;
    OpenFirstDesign(f);
    CKaliberplan* plan = f.doc.GetKaliberplan();
    ASSERT_NE(plan->EditValue(2, kLoopPosition, ID_SHAPE_CODE, 0.0, SECTION_DIAMOND), 0);
    plan->Recalculate();
    const std::vector<BYTE> before = TimelessBytes(f.doc);
    f.dialogs.sheetReport.changed = true;
    struct SAnswer {
        const char* name;
        int answer;
        bool replaced;
    };
    for (const SAnswer& a : {SAnswer{"Cancel", IDCANCEL, false}, SAnswer{"OK", IDOK, true}}) {
        SCOPED_TRACE(a.name);
        f.boxes.Clear();
        f.boxes.QueueAnswer(a.answer);
        f.doc.OnCommand(ID_STARTING_MATERIAL);
        ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
        EXPECT_EQ(f.boxes.GetCalls()[0].text, AfxLoadString(IDS_STOCK_REPLACES_PLAN));
        EXPECT_EQ(f.boxes.GetCalls()[0].type, UINT(MB_OKCANCEL | MB_ICONQUESTION));
        plan = f.doc.GetKaliberplan();
        if (!a.replaced) {
            EXPECT_TRUE(TimelessBytes(f.doc) == before);
            EXPECT_EQ(plan->GetSectionFlags(2, kLoopPosition) & SECTION_TYPE_MASK, SECTION_DIAMOND);
        } else {
            EXPECT_FALSE(plan->HasPlan());
        }
    }
    // Without a laid-out plan nothing is asked.
    f.boxes.Clear();
    f.doc.OnCommand(ID_STARTING_MATERIAL);
    EXPECT_TRUE(f.boxes.GetCalls().empty());
}
