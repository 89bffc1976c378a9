// The design document's commands with fake dialogs: the enabling table,
// the generation with its error and warning lists and its progress
// commands, the groove editor's transaction, the polygon command and the
// sheets that take their pages back one by one.
#include "DesignDocTestSupport.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CMarkArray.h"
#include "rolldesign/templates/CSchablonenbau.h"
#include "platform/Profile.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

using namespace brontal;
using namespace doctest;

namespace {

// Segments wider than the pass table's contours, so that the plan checks
// find no error (the contours reach the widths of the table's build).
constexpr double kWideSegment = 1000.0;

// A plan with a calculated pass table from the new document's defaults.
void BuildTable(CDesignDocument& doc)
{
    // A failing ASSERT_ here leaves this helper but not the calling test, which then goes on with
    // a plan that may have no table.
    ASSERT_EQ(doc.GetKaliberplan()->BuildPassTable(), 1);
    CWalzenabmessung& dims = *doc.GetKaliberplan()->GetRollDimensions();
    // The widths are written after the build because the contours reach out to the widths they
    // were built with: set beforehand, the contours would grow with the segments and the checks
    // would have errors to report. The loop counts on the width entries of the stands following
    // one another from ROLL_SEGMENT_WIDTH_1.
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        dims.m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = kWideSegment;
    // Checked after the widths are written: writing to m_values directly must leave the table
    // counted as calculated, since the tests start from a calculated one.
    ASSERT_NE(doc.GetKaliberplan()->IsTableCalculated(), 0);
}

} // namespace

// Each row forces one state into the plan's fields directly instead of reaching it through
// commands, so that flags can be combined freely and each command's answer traced to the flag that
// differs between two rows.
TEST(DesignDocCommands, EnablingTableByPlanState)
{
    // The values are those forced onto a fresh document. The number of positions is a lower bound:
    // positions are added up to it and none are taken away.
    struct State {
        const char* name;
        bool plan;
        BYTE hasPlan;
        BYTE has3D;
        int positions;
        BYTE built;
        bool usableStock;
    };
    // Enabled: 16000, 16001, 16801, 16802, 16803, 16817, 16970, 16993.
    const UINT commands[] = {16000, 16001, 16801, 16802, 16803, 16817, 16970, 16993};
    // enabled[i] is the answer expected for commands[i]. A new command needs a wider array and a
    // value in each row: a row left short is filled with false without a word from the compiler.
    struct Case {
        State state;
        std::array<bool, 8> enabled;
    };
    // Compare a row with "new plan" to see what its flag brings: has3D turns on 16001, 16970 and
    // 16993, built turns on 16817, and an unusable stock turns off 16802 and 16803, leaving 16000.
    // The row without a plan sets the other flags as well, to show that templates left behind
    // enable nothing by themselves.
    const Case cases[] = {
        {{"no plan", false, 1, 1, 3, 1, true}, {false, false, false, false, false, false, false, false}},
        // A new design lays out its schedule on the groove editor or Generate.
        {{"new plan", true, 0, 0, 2, 0, true}, {true, false, false, true, true, false, false, false}},
        {{"new plan, stock unusable", true, 0, 0, 2, 0, false}, {true, false, false, false, false, false, false, false}},
        {{"a schedule", true, 1, 0, 2, 0, true}, {true, false, false, true, true, false, false, false}},
        {{"3D results", true, 1, 1, 2, 0, true}, {true, true, false, true, true, false, true, true}},
        // Position Sequence is a function the program does not have: greyed.
        {{"three positions", true, 0, 0, 3, 0, true}, {true, false, false, true, true, false, false, false}},
        {{"templates built", true, 0, 0, 2, 1, true}, {true, false, false, true, true, true, false, false}},
    };
    // A fresh document for each row, so that no flag of one state carries over into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.name);
        CDocumentFixture f;
        CKaliberplan& plan = *f.doc.GetKaliberplan();
        PlanFields(plan).m_bHasPlan = c.state.hasPlan;
        PlanFields(plan).m_bHas3D = c.state.has3D;
        // The added positions are copies of the one at index 1, which must therefore exist already
        // in a new document's product.
        while (plan.GetFinishedProduct()->GetPositionCount() < c.state.positions)
            plan.GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(*plan.GetFinishedProduct()->GetPosition(1)));
        f.doc.GetSchablonenbau()->Built = c.state.built;
        if (!c.state.usableStock)
            plan.GetStartingStock()->m_dSize = 0.0;
        // This has to come last: plan refers to the object released here, so from this line on the
        // loop may use f.doc but not plan.
        if (!c.state.plan)
            f.doc.m_pKaliberplan.reset();
        for (size_t i = 0; i < std::size(commands); ++i) {
            SCOPED_TRACE(commands[i]);
            // The comparison is with an optional holding a value: a greyed command must answer
            // false, and an empty answer would fail here although it too is not true.
            EXPECT_EQ(f.doc.IsCommandEnabled(commands[i]), std::optional<bool>(c.enabled[i]));
        }
    }
    // For these two commands the document gives no verdict at all, which is different from
    // enabling or greying them.
    CDocumentFixture f;
    EXPECT_EQ(f.doc.IsCommandEnabled(ID_FINISHED_PRODUCT), std::nullopt);
    EXPECT_EQ(f.doc.IsCommandEnabled(ID_RECOMPUTE_MASS), std::nullopt);
}

// Errors end the command before the warnings are shown, before the first progress call and before
// any change to the document. The checks below cover each of these in turn.
TEST(DesignDocCommands, GenerateWithErrorsShowsThemAndChangesNothing)
{
    CDocumentFixture f;
    BuildTable(f.doc);
    // Cleared after the table is built, so that IsModified below speaks of the generation alone.
    f.doc.SetModifiedFlag(false);
    f.doc.GetKaliberplan()->GetRollDimensions()->m_values[ROLL_DIAMETER] = 10.0; // below the stock
    // The command answers true although it refuses to generate: the result says that the command
    // was handled, not that it succeeded.
    EXPECT_TRUE(f.doc.OnCommand(ID_GENERATE));
    EXPECT_FALSE(f.dialogs.shownErrors.empty());
    EXPECT_TRUE(f.dialogs.shownWarnings.empty());
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_TRUE(f.progress.calls.empty());
    EXPECT_EQ(f.views.updates, 0);
    // The status line is cleared: it reports no earlier generation.
    EXPECT_EQ(f.views.statusTexts, std::vector<std::string>{""});
}

// Goes through three generations of one document: a good one, a refused one that leaves the old
// groups in place, and a good one again.
TEST(DesignDocCommands, AFailedGenerateOffersNoStaleResults)
{
    // A plan generated, then changed so that its checks fail with its 3D
    // groups kept: Generate refuses it, and the exports, the surface check
    // and the first contact are greyed until a generation succeeds.
    const UINT results[] = {ID_EXPORT_3D, ID_EXPORT_TEMPLATES_IGES, ID_SURFACE_CHECK, ID_FIRST_CONTACT};
    CDocumentFixture f;
    BuildTable(f.doc);
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    f.doc.OnCommand(ID_GENERATE);
    ASSERT_TRUE(plan.HasCurrent3D());
    f.doc.GetSchablonenbau()->Built = 1; // as a layout with sheets has them
    // The starting point: with current results the four commands are enabled, so that the greying
    // further down can come from the refused generation alone.
    for (const UINT id : results)
        EXPECT_EQ(f.doc.IsCommandEnabled(id), std::optional<bool>(true)) << id;
    const double diameter = plan.GetRollDimensions()->m_values[ROLL_DIAMETER];
    plan.GetRollDimensions()->m_values[ROLL_DIAMETER] = 10.0; // below the stock
    f.doc.OnCommand(ID_GENERATE);
    EXPECT_FALSE(f.dialogs.shownErrors.empty());
    // The old groups are kept and marked stale, so Has3D still answers true. Enabling that went by
    // Has3D alone would offer results that no longer fit the plan; HasCurrent3D is the one to ask.
    EXPECT_TRUE(plan.Has3D());
    EXPECT_TRUE(plan.Is3DStale());
    for (const UINT id : results)
        EXPECT_EQ(f.doc.IsCommandEnabled(id), std::optional<bool>(false)) << id;
    // A greyed export writes nothing, even when asked.
    f.dialogs.exportPath = CString();
    // The fake counts its dialogs over the whole test, so the count is compared with the one just
    // before the command, not with zero.
    const int exportsBefore = f.dialogs.calls;
    EXPECT_TRUE(f.doc.OnCommand(ID_EXPORT_3D));
    EXPECT_EQ(f.dialogs.calls, exportsBefore);
    // Mended and generated again: current.
    plan.GetRollDimensions()->m_values[ROLL_DIAMETER] = diameter;
    // The list still holds the errors of the refused generation. Without clearing it, the check
    // that it is empty would fail after a good one.
    f.dialogs.shownErrors.clear();
    f.doc.OnCommand(ID_GENERATE);
    EXPECT_TRUE(f.dialogs.shownErrors.empty());
    EXPECT_TRUE(plan.HasCurrent3D());
    EXPECT_EQ(f.doc.IsCommandEnabled(ID_EXPORT_3D), std::optional<bool>(true));
}

// The answer given to the warning list also serves as the expected count: with 0 there is no view
// update and no beep, with 1 there is one of each.
TEST(DesignDocCommands, WarningsCancelStopsOkGenerates)
{
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        CDocumentFixture f;
        BuildTable(f.doc);
        f.doc.SetModifiedFlag(false);
        f.dialogs.warningsResult = answer;
        // One unit more than the default is enough for a warning but not for an error, so the
        // command gets as far as asking.
        f.doc.GetKaliberplan()->GetRollDimensions()->m_values[ROLL_DIAMETER] += 1.0; // no standard diameter
        // Emptied just before the command, so that the beeps counted below are its own.
        f.boxes.Clear();
        f.doc.OnCommand(ID_GENERATE);
        EXPECT_TRUE(f.dialogs.shownErrors.empty());
        EXPECT_FALSE(f.dialogs.shownWarnings.empty());
        EXPECT_EQ(f.doc.IsModified(), answer != 0);
        EXPECT_EQ(f.progress.calls.empty(), answer == 0);
        EXPECT_EQ(f.views.updates, answer);
        EXPECT_EQ(f.boxes.GetBeeps().size(), size_t(answer));
    }
}

// Compares the progress calls as a whole list, so a call that is missing, added or moved fails the
// test as much as a wrong value does.
TEST(DesignDocCommands, GenerateIssuesTheProgressSequence)
{
    // Both texts are set here so that the expected list can name them; the fifth call joins them
    // with a line break, the question first.
    AfxGetLanguageStringTable().Set(IDS_GENERATE_STATUS, "Generating");
    AfxGetLanguageStringTable().Set(IDS_PROGRESS_CANCEL, "Cancel?");
    CDocumentFixture f;
    BuildTable(f.doc);
    f.doc.SetModifiedFlag(false);
    f.doc.OnCommand(ID_GENERATE);
    ASSERT_TRUE(f.dialogs.shownErrors.empty());
    // The four calls with code 29 carry 5, 40, 15 and 40, which add up to 100, and the call with
    // code 26 carries 4, as many as there are of them. A change to the steps of the generation has
    // to keep this list in step.
    const std::vector<SProgressCall> expected{
        {25, 0, ""}, {3, 16803, ""}, {4, 0, "Generating"}, {5, 0, "Cancel?\nGenerating"}, {26, 4, ""},
        {27, 0, ""}, {29, 5, ""}, {28, 0, ""}, {29, 40, ""}, {28, 0, ""}, {29, 15, ""}, {28, 0, ""},
        {29, 40, ""}, {31, 0, ""}, {1, 0, ""}, {2, 0, ""},
    };
    EXPECT_EQ(f.progress.calls, expected);
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.views.updates, 1);
    EXPECT_EQ(f.boxes.GetBeeps(), (std::vector<UINT>{MB_OK}));
    // The status line says that it was generated.
    ASSERT_EQ(f.views.statusTexts.size(), 1u);
    // The expected line is formed from the same text resource and the plan's pass count, so the
    // test holds for whatever wording is loaded. The buffer takes 199 characters; a longer text
    // would be cut and no longer match.
    char done[200];
    std::snprintf(done, sizeof done, static_cast<const char*>(AfxLoadString(IDS_GENERATE_DONE)),
                  f.doc.GetKaliberplan()->GetPassCount());
    EXPECT_EQ(f.views.statusTexts[0], std::string(done));
}

// Follows the plan by its address: the editor works on a separate plan, and on OK that very object
// becomes the document's plan, while any other result leaves the original in place.
TEST(DesignDocCommands, GrooveEditorInstallsOnlyOnItsOk)
{
    struct Case {
        const char* name;
        int result;
        bool installs;
    };
    // A result of 0 stands beside OK and Cancel to show that the plan is installed on 1 alone, not
    // on everything that differs from Cancel.
    for (const Case& c : {Case{"OK", 1, true}, Case{"Cancel", 2, false}, Case{"other", 0, false}}) {
        SCOPED_TRACE(c.name);
        CDocumentFixture f;
        BuildTable(f.doc);
        // Kept for comparing addresses. After an OK the document holds another plan, so this
        // pointer must not be followed any more.
        CKaliberplan* original = f.doc.GetKaliberplan();
        PlanFields(*original).m_p3DProducts = std::make_unique<CGroupList>(CString("3D-Products"));
        PlanFields(*original).m_bHas3D = 1;
        f.doc.SetModifiedFlag(false);
        f.dialogs.result = c.result;
        // Starts as true, so that the check below also fails if the editor is never opened and the
        // callback never runs.
        bool workingHad3D = true;
        // Looks at the working plan while the editor is open; the original was given 3D products
        // just above, and they must not be found in the copy.
        f.dialogs.editGroove = [&](CKaliberplan& working) { workingHad3D = working.Get3DProducts() != nullptr; };
        f.doc.OnCommand(ID_EDIT_GROOVE);
        EXPECT_EQ(f.dialogs.editorPlan, original);
        EXPECT_FALSE(workingHad3D);
        EXPECT_EQ(f.doc.GetKaliberplan() == f.dialogs.editorWorking, c.installs);
        EXPECT_EQ(f.doc.GetKaliberplan() == original, !c.installs);
        // The installed copy has no 3D results: templates cleared, modified.
        EXPECT_EQ(f.doc.IsModified(), c.installs);
    }
}

TEST(DesignDocCommands, ANewDesignLaysOutItsScheduleForTheGrooveEditor)
{
    // The process control asks for 16 passes; the editor, cancelled, gets
    // the new schedule and the design keeps it.
    CDocumentFixture f;
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    // The case depends on a document that has no schedule yet: laying one out is what the command
    // is expected to do before it opens the editor.
    ASSERT_EQ(plan.HasPlan(), 0);
    plan.SetPassCount(0, 16);
    f.doc.SetModifiedFlag(false);
    f.dialogs.result = 2;
    int rowsShown = 0;
    // The row count is taken inside the editor, which proves that the schedule was laid out before
    // it opened and not after it closed.
    f.dialogs.editGroove = [&](CKaliberplan& working) { rowsShown = working.GetRowCount(); };
    f.doc.OnCommand(ID_EDIT_GROOVE);
    EXPECT_EQ(f.dialogs.calls, 1);
    // Sixteen passes give seventeen rows: the table has one row more than it has passes.
    EXPECT_EQ(rowsShown, 17);
    EXPECT_NE(f.doc.GetKaliberplan()->HasPlan(), 0);
    EXPECT_NE(f.doc.GetKaliberplan()->IsTableCalculated(), 0);
    EXPECT_EQ(f.doc.GetKaliberplan()->GetPassCount(), 16);
    // Cancelling the editor gives up its edits but not the new schedule, so the document counts as
    // modified all the same.
    EXPECT_TRUE(f.doc.IsModified());

    // A design whose stock cannot give a schedule opens no editor.
    CDocumentFixture g;
    // A stock size of zero is the same unusable state as in the enabling table.
    g.doc.GetKaliberplan()->GetStartingStock()->m_dSize = 0.0;
    g.doc.OnCommand(ID_EDIT_GROOVE);
    EXPECT_EQ(g.dialogs.calls, 0);
    EXPECT_EQ(g.doc.GetKaliberplan()->HasPlan(), 0);
}

// The recalculation happens in the document's own plan, so it outlasts a Cancel: the address stays
// the same, while the table becomes calculated and the document modified.
TEST(DesignDocCommands, GrooveEditorCancelStillRecalculatesAnUncalculatedTable)
{
    CDocumentFixture f;
    BuildTable(f.doc);
    CKaliberplan* plan = f.doc.GetKaliberplan();
    // The table was calculated a moment ago; clearing its flag is enough to make the command
    // calculate it again.
    PlanFields(*plan).m_bTableCalculated = 0;
    PlanFields(*plan).m_bHas3D = 1;
    f.doc.GetSchablonenbau()->Built = 1;
    f.doc.SetModifiedFlag(false);
    f.dialogs.result = 2;
    f.doc.OnCommand(ID_EDIT_GROOVE);
    EXPECT_EQ(f.doc.GetKaliberplan(), plan);
    EXPECT_NE(plan->IsTableCalculated(), 0);
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.views.updates, 1);
    // The templates stay while the recalculated plan keeps its 3D results.
    EXPECT_EQ(f.doc.GetSchablonenbau()->Built, plan->Has3D() ? 1 : 0);
}

// Before a generation the command is refused on both ways in, through OnCommand and by calling the
// handler directly, so the handler may not count on the greyed menu entry.
TEST(DesignDocCommands, SurfaceCheckBeforeGenerationDoesNothing)
{
    CDocumentFixture f;
    EXPECT_EQ(f.doc.IsCommandEnabled(ID_SURFACE_CHECK), std::optional<bool>(false));
    // True even though nothing is done: a greyed command still counts as handled.
    EXPECT_TRUE(f.doc.OnCommand(ID_SURFACE_CHECK));
    f.doc.OnSurfaceCheck();
    EXPECT_EQ(f.dialogs.calls, 0);
    EXPECT_EQ(f.doc.GetSurfaceMarks(), nullptr);
    EXPECT_FALSE(f.doc.IsModified());

    // The flag alone is enough here; no 3D groups are built for it. The same document now opens
    // the dialog, keeps surface marks and counts as modified.
    PlanFields(*f.doc.GetKaliberplan()).m_bHas3D = 1;
    f.doc.OnCommand(ID_SURFACE_CHECK);
    EXPECT_EQ(f.dialogs.calls, 1);
    ASSERT_NE(f.doc.GetSurfaceMarks(), nullptr);
    EXPECT_TRUE(f.doc.IsModified());
}

// The dialog ends in one of three ways: with a wish to pick in a view, with an edited polygon, or
// cancelled. A wish to pick comes first: the two points the fake has entered are then not stored.
TEST(DesignDocCommands, MassPolygonPicksInTheGeometryViewOrStoresThePolygon)
{
    AfxGetLanguageStringTable().Set(IDS_MASS_NO_PICKING_VIEW, "No view shows the imported geometry.");
    struct Case {
        const char* name;
        int result;
        bool pick;
        bool view;
        bool message;
        bool stored;
    };
    const Case cases[] = {
        {"picking without a geometry view", IDOK, true, false, true, false},
        {"picking in the geometry view", IDOK, true, true, false, false},
        {"edited polygon", IDOK, false, false, false, true},
        {"cancelled", 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentFixture f;
        f.dialogs.result = c.result;
        f.dialogs.askPicking = c.pick;
        f.views.hasImportedView = c.view;
        // The fake enters two points in every case, even the cancelled one, so that a stored
        // polygon shows up as a count of 2 and one that was dropped as 0.
        f.dialogs.editPolygon = [](CVertexArray& polygon) {
            polygon.Add(CVertex(0.0, 0.0, 0.0));
            polygon.Add(CVertex(1.0, 2.0, 0.0));
        };
        f.boxes.Clear();
        f.doc.OnCommand(ID_MASS_POLYGON);
        // An ASSERT_ rather than an EXPECT_, because the next lines read the first call and there
        // must be one.
        ASSERT_EQ(f.boxes.GetCalls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(f.boxes.GetCalls()[0].text, "No view shows the imported geometry.");
        }
        // The request goes to the views whether or not one of them can serve it; the message
        // follows when none can.
        EXPECT_EQ(f.views.pickRequests, c.pick ? 1 : 0);
        EXPECT_EQ(f.doc.GetMassenverteilung()->GetPolygonPointCount(), c.stored ? 2 : 0);
        EXPECT_EQ(f.views.updates, c.stored ? 1 : 0);
        // Storing the polygon updates the views but does not mark the document as modified.
        EXPECT_FALSE(f.doc.IsModified());
    }
}

TEST(DesignDocCommands, NotAvailableCommandsShowTheirMessage)
{
    AfxGetLanguageStringTable().Set(IDS_NOT_AVAILABLE, "Not available in this version.");
    // 16793 answers with its message; Position Sequence (16801) is greyed,
    // whatever the design, so that nothing offers what is not there.
    struct Case {
        UINT command;
        bool message;
    } const cases[] = {{UINT(ID_NOT_AVAILABLE), true}, {UINT(ID_POSITION_SEQUENCE), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CDocumentFixture f;
        CFertigprodukt& product = *f.doc.GetKaliberplan()->GetFinishedProduct();
        // A further position is added so that Position Sequence cannot be greyed merely for want
        // of positions.
        product.AddPosition(std::make_unique<CWalzposition>(*product.GetPosition(1)));
        // The command with the message gets no verdict from the document, and OnCommand still
        // answers it; the greyed one gets a definite false and shows nothing.
        EXPECT_EQ(f.doc.IsCommandEnabled(c.command), c.message ? std::nullopt : std::optional<bool>(false));
        f.doc.OnCommand(c.command);
        ASSERT_EQ(f.boxes.GetCalls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(f.boxes.GetCalls()[0].text, "Not available in this version.");
            EXPECT_EQ(f.boxes.GetCalls()[0].type, MB_OK | MB_ICONERROR);
        }
        EXPECT_FALSE(f.doc.IsModified());
    }
}

// The fake edits fields of all three pages at once while the sheet reports one page as changed.
// Taking back the whole copy would therefore bring in fields of the other two pages and fail.
TEST(DesignDocCommands, TitleBlockAndExchangeInterfaceTakeBackOnlyChangedPages)
{
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        CDocumentFixture f;
        // Copies, not references: the command changes the document's own objects, and the old
        // values are needed for the pages that are not taken back.
        const CTitleBlock before = f.doc.GetSchablonenbau()->TitleBlock;
        const CInterfaceSettings beforeInterface = f.doc.GetSchablonenbau()->InterfaceSettings;
        f.dialogs.editTitleBlock = [](CTitleBlock& block) {
            block.LargeGrid = 1;
            block.Texts[CTitleBlock::DrawnBy] = "drawn";
            block.Texts[CTitleBlock::Date] = "date";
            block.Texts[CTitleBlock::Usage] = "usage";
        };
        f.dialogs.editInterface = [](CInterfaceSettings& settings) {
            settings.Bytes[IFACE_DECIMALS] = 7;
            settings.Bytes[IFACE_COLOUR_THICK] = 9;
            settings.Bytes[IFACE_TEXT_FONT] = 3;
        };
        // Reset first, so that exactly one page is reported as changed; the same report then
        // serves both sheets.
        f.dialogs.sheetReport.pageChanged = {};
        f.dialogs.sheetReport.pageChanged[size_t(page)] = true;
        f.doc.OnCommand(ID_TITLE_BLOCK);
        const CTitleBlock& block = f.doc.GetSchablonenbau()->TitleBlock;
        EXPECT_EQ(block.LargeGrid, page == 0 ? 1 : before.LargeGrid);
        EXPECT_EQ(block.Texts[CTitleBlock::DrawnBy], page == 1 ? CString("drawn") : before.Texts[CTitleBlock::DrawnBy]);
        EXPECT_EQ(block.Texts[CTitleBlock::Date], page == 1 ? CString("date") : before.Texts[CTitleBlock::Date]);
        EXPECT_EQ(block.Texts[CTitleBlock::Usage], page == 2 ? CString("usage") : before.Texts[CTitleBlock::Usage]);
        EXPECT_TRUE(f.doc.IsModified());

        // Cleared between the two sheets, so that the second one has to set the flag itself.
        f.doc.SetModifiedFlag(false);
        f.doc.OnCommand(ID_EXCHANGE_INTERFACE);
        const CInterfaceSettings& settings = f.doc.GetSchablonenbau()->InterfaceSettings;
        EXPECT_EQ(settings.Bytes[IFACE_DECIMALS], page == 0 ? 7 : beforeInterface.Bytes[IFACE_DECIMALS]);
        EXPECT_EQ(settings.Bytes[IFACE_COLOUR_THICK], page == 1 ? 9 : beforeInterface.Bytes[IFACE_COLOUR_THICK]);
        EXPECT_EQ(settings.Bytes[IFACE_TEXT_FONT], page == 2 ? 3 : beforeInterface.Bytes[IFACE_TEXT_FONT]);
        EXPECT_TRUE(f.doc.IsModified());
        // Neither sheet asks the views to update, although both mark the document as modified.
        EXPECT_EQ(f.views.updates, 0);
    }
    // Cancel takes nothing back.
    CDocumentFixture f;
    f.dialogs.result = IDCANCEL;
    // Every page is reported as changed, so that the Cancel alone can be what keeps the text out.
    f.dialogs.sheetReport.pageChanged = {true, true, true};
    f.dialogs.editTitleBlock = [](CTitleBlock& block) { block.Texts[CTitleBlock::DrawnBy] = "drawn"; };
    f.doc.OnCommand(ID_TITLE_BLOCK);
    EXPECT_NE(f.doc.GetSchablonenbau()->TitleBlock.Texts[CTitleBlock::DrawnBy], CString("drawn"));
    EXPECT_FALSE(f.doc.IsModified());
}

TEST(DesignDocCommands, ProcessControlHandsTheValuesToThePlan)
{
    CDocumentFixture f;
    // Three different values, so that two of them handed over in the wrong order would be noticed.
    // They arrive as first stand pass count 2, plan kind 1 and requested pass count 7.
    f.dialogs.processControl = {2, 1, 7};
    f.doc.OnCommand(ID_PROCESS_CONTROL);
    const CKaliberplan& plan = *f.doc.GetKaliberplan();
    EXPECT_EQ(plan.GetFirstStandPassCount(), 2);
    EXPECT_EQ(plan.GetPlanKind(), 1);
    EXPECT_EQ(plan.GetRequestedPassCount(), 7);
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.views.updates, 1);
}

TEST(DesignDocCommands, FirstContactCountsTheChangeWhateverTheButton)
{
    // The fake's result is left as it is in both rounds, so the reported change alone decides
    // whether the document is modified and the views updated.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        CDocumentFixture f;
        f.dialogs.firstContactChanged = changed;
        // Without 3D results the command is greyed and the dialog would not open.
        PlanFields(*f.doc.GetKaliberplan()).m_bHas3D = 1;
        f.doc.OnCommand(ID_FIRST_CONTACT);
        EXPECT_EQ(f.dialogs.calls, 1);
        EXPECT_EQ(f.doc.IsModified(), changed);
        EXPECT_EQ(f.views.updates, changed ? 1 : 0);
    }
}

TEST(DesignDocCommands, PartDialogsHandTheirCopyOverOnlyWhenAccepted)
{
    struct Case {
        const char* name;
        UINT command;
        int result;
        bool changed;      // what the sheet reports
        bool takes;        // modified and views updated
        bool clearsTemplates;
    };
    // The rows differ in what makes a change count. Starting material, roll dimensions and drawing
    // layout need an OK and a reported change; limit reduction takes an OK by itself. The drawing
    // layout is the one that is taken over without clearing the templates.
    const Case cases[] = {
        {"starting material", ID_STARTING_MATERIAL, IDOK, true, true, true},
        {"starting material unchanged", ID_STARTING_MATERIAL, IDOK, false, false, false},
        {"starting material cancelled", ID_STARTING_MATERIAL, IDCANCEL, true, false, false},
        {"limit reduction", ID_LIMIT_REDUCTION, IDOK, false, true, true},
        {"limit reduction cancelled", ID_LIMIT_REDUCTION, IDCANCEL, false, false, false},
        {"roll dimensions", ID_ROLL_SEGMENTS, IDOK, true, true, true},
        {"roll dimensions cancelled", ID_ROLL_SEGMENTS, IDCANCEL, true, false, false},
        {"drawing layout", ID_DRAWING_LAYOUT, IDOK, true, true, false},
        {"drawing layout unchanged", ID_DRAWING_LAYOUT, IDOK, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentFixture f;
        CKaliberplan* plan = f.doc.GetKaliberplan();
        // These addresses are kept to see whether the plan holds another object afterwards. Once a
        // copy has been taken they must not be followed.
        const CAusgangsmaterial* stock = plan->GetStartingStock();
        const CGrenzabnahme* limits = plan->GetGrenzabnahme();
        // Set in every case, so that a cleared 0 can be told from a flag that was never set.
        f.doc.GetSchablonenbau()->Built = 1;
        f.dialogs.result = c.result;
        f.dialogs.sheetReport.changed = c.changed;
        f.dialogs.editRollDimensions = [](CWalzenabmessung& dims) { dims.m_values[ROLL_GAP] += 1.0; };
        const double gap = plan->GetRollDimensions()->m_values[ROLL_GAP];
        f.doc.OnCommand(c.command);
        EXPECT_EQ(f.dialogs.calls, 1);
        EXPECT_EQ(f.doc.IsModified(), c.takes);
        EXPECT_EQ(f.views.updates, c.takes ? 1 : 0);
        EXPECT_EQ(f.doc.GetSchablonenbau()->Built, c.clearsTemplates ? 0 : 1);
        // The plan holds the copy only when it was taken.
        if (c.command == ID_STARTING_MATERIAL) {
            EXPECT_EQ(plan->GetStartingStock() != stock, c.takes);
        }
        if (c.command == ID_LIMIT_REDUCTION) {
            EXPECT_EQ(plan->GetGrenzabnahme() != limits, c.takes);
        }
        if (c.command == ID_ROLL_SEGMENTS) {
            // Roll dimensions are compared by value, not by address: the fake adds 1.0 to the gap
            // of the copy it is given, and the plan shows it when the copy is taken.
            EXPECT_EQ(plan->GetRollDimensions()->m_values[ROLL_GAP], c.takes ? gap + 1.0 : gap);
        }
    }
}

TEST(DesignDocCommands, MassStandardTakesItsColoursFromTheProfile)
{
    AfxGetLanguageStringTable().Set(IDS_MASS_DISTRIBUTION, "Mass Distribution");
    CDocumentFixture f;
    AfxGetProfile().WriteProfileInt("Mass Distribution", "Color1", 0x112233);
    // Removed so that the second colour has to come from the default, whatever an earlier run has
    // stored.
    AfxGetProfile().DeleteEntry("Mass Distribution", "Color2");
    f.dialogs.result = IDCANCEL;
    f.doc.OnCommand(ID_MASS_STANDARD);
    EXPECT_EQ(f.dialogs.shownMassStandard.color1, COLORREF(0x112233));
    // A COLORREF keeps red in its lowest byte and blue in its third: 230 is E6 and 240 is F0, so
    // RGB(230, 230, 240) reads 0xF0E6E6.
    EXPECT_EQ(f.dialogs.shownMassStandard.color2, COLORREF(0xF0E6E6)); // the dialog's own RGB(230, 230, 240)
    EXPECT_FALSE(f.doc.IsModified());
    // The profile is reached through a global function and not through the fixture, so the entry
    // is taken out again to keep it from other tests.
    AfxGetProfile().DeleteEntry("Mass Distribution", "Color1");
}

// Missing geometry is reported before a missing polygon, and each case shows a single message. The
// settings are stored even when the derivation is refused.
TEST(DesignDocCommands, DeriveMassStoresItsSettingsAndNeedsGeometryAndAPolygon)
{
    AfxGetLanguageStringTable().Set(::IDS_MASS_NO_GEOMETRY, "no geometry");
    AfxGetLanguageStringTable().Set(IDS_MASS_DERIVE_NOTICE, "deriving");
    AfxGetLanguageStringTable().Set(IDS_MASS_NO_POLYGON, "no polygon");
    enum class EGeometry { None, Curves, Surface };
    struct Case {
        const char* name;
        EGeometry geometry;
        BYTE alongPolygon;
        int polygonPoints;
        std::vector<std::string> messages; // all of them, in order
        bool derives;
    };
    // The notice comes after a derivation that ran, never before it; a
    // file of curves only gets the one message that nothing can be derived.
    const Case cases[] = {
        {"no imported geometry", EGeometry::None, 0, 0, {"no geometry"}, false},
        {"curves only, along x", EGeometry::Curves, 0, 0, {"no geometry"}, false},
        {"curves only, along a polygon", EGeometry::Curves, 1, 2, {"no geometry"}, false},
        {"along x", EGeometry::Surface, 0, 0, {"deriving"}, true},
        {"along a polygon of one point", EGeometry::Surface, 1, 1, {"no polygon"}, false},
        {"along a polygon", EGeometry::Surface, 1, 2, {"deriving"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentFixture f;
        if (c.geometry != EGeometry::None) {
            auto group = std::make_unique<CGroupList>(CString("imported"));
            group->GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(40, 0, 0)));
            // The plate runs from x = 0 to x = 40, as the edge does, so a derivation along x and
            // one along the polygon cover the same length.
            if (c.geometry == EGeometry::Surface)
                group->GetMembers().AddTail(new CBezSurf(CVertex(0, -5, -5), CVertex(40, -5, -5), CVertex(0, 5, 5),
                                                         CVertex(40, 5, 5), CString("plate")));
            f.doc.m_pCadGeometry = std::move(group);
        }
        CVertexArray polygon;
        // Two points give the line from (0, 0, 0) to (40, 0, 0), the length of the plate. A single
        // point gives no direction, which is why that case is refused.
        for (int i = 0; i < c.polygonPoints; ++i)
            polygon.Add(CVertex(40.0 * i, 0.0, 0.0));
        f.doc.GetMassenverteilung()->SetPolygon(polygon);
        f.dialogs.editDerive = [&c](SDeriveMassValues& v) {
            v.axisPolygon = c.alongPolygon;
            v.sectionCount = 12;
        };
        const INT_PTR itemsBefore = f.doc.GetMassenverteilung()->GetItems().GetSize();
        f.boxes.Clear();
        f.doc.OnCommand(ID_DERIVE_MASS);
        // The dialog is told that there is a polygon from two points on; a single stored point
        // counts as none.
        EXPECT_EQ(f.dialogs.shownDerive.polygonHasPoints, c.polygonPoints > 1);
        // The settings are kept whatever follows.
        BYTE envelope = 0, axis = 0, direct = 0;
        int sides = 0, sections = 0;
        f.doc.GetMassenverteilung()->GetDeriveSettings(envelope, sides, sections, axis, direct);
        EXPECT_EQ(sections, 12);
        EXPECT_EQ(axis, c.alongPolygon);
        std::vector<std::string> shown;
        for (const auto& call : f.boxes.GetCalls())
            shown.push_back(call.text.std());
        // Comparing the whole list also catches a second message, such as the notice shown after a
        // refusal.
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(f.doc.IsModified(), c.derives);
        // A derivation adds one item to those already there; a refused one leaves their number as
        // it was.
        EXPECT_EQ(f.doc.GetMassenverteilung()->GetItems().GetSize(), itemsBefore + (c.derives ? 1 : 0));
    }
}
