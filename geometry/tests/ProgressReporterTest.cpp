/*
 * Drives a progress reporter through its numbered commands and checks both the answers and what
 * reaches the main window. The fixture puts recording hooks and a recording message box service in
 * place, and each window message is copied into one list that the tests read back as codes, values
 * and texts. Messages flow only between a start and a stop; outside that span a command can still
 * change the stored state, which the next start then reports.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/core/CProgressReporter.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

// A main window that records the progress messages, with the texts that
// the receiver can read during each call.
class ProgressFixture : public testing::Test {
protected:
    struct Received {
        WPARAM code;
        LPARAM value;
        std::string text; // command 4: the status text; command 1: title|text
    };

    void SetUp() override
    {
        AfxGetProgramStringTable().Set(IDS_PROGRESS_TITLE, "Working");
        // The address of a plain int serves as the window pointer. It has to be non-null for the
        // reporter to become active, but no CWnd lives there, so it must not be dereferenced.
        hooks.m_mainWindow = reinterpret_cast<CWnd*>(&m_windowStandIn);
        hooks.m_onMessage = [this](const CRecordingHostHooks::Message& m) {
            EXPECT_EQ(m.message, 0x405u);
            Received r{m.wParam, m.lParam, {}};
            if (m.wParam == PROGRESS_SET_STATUS_TEXT) {
                r.text = reinterpret_cast<const char*>(m.lParam);
            } else if (m.wParam == PROGRESS_START) {
                const auto* rep = reinterpret_cast<const CProgressReporter*>(m.lParam);
                // Title, status text and last percent are joined as they stand during the start
                // message, for example "Working|Reading|-1"; reading them from the reporter later
                // would show newer values.
                r.text = rep->GetTitle().std() + "|" + rep->GetStatusText().std() + "|" +
                         std::to_string(rep->GetLastPercent());
            }
            received.push_back(r);
            return LRESULT(0);
        };
    }

    // The percentages of the position messages, in order.
    std::vector<LPARAM> Percents() const
    {
        std::vector<LPARAM> out;
        for (const Received& r : received)
            if (r.code == PROGRESS_SET_POSITION)
                out.push_back(r.value);
        return out;
    }

    static INT_PTR Text(const char* s) { return reinterpret_cast<INT_PTR>(s); }

    CRecordingHostHooks hooks;
    // Members are destroyed in reverse order, so each scope ends while the recorder it refers to
    // still exists; keep each recorder declared before its scope.
    CHostHooksScope hooksScope{hooks};
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope boxesScope{boxes};
    CProgressReporter progress;
    std::vector<Received> received;

private:
    int m_windowStandIn = 0;
};

} // namespace

TEST_F(ProgressFixture, PercentOfRangeAndPhases)
{
    // A single range: 50 of 0..200 is 25 %; the same position twice sends
    // once; above the range clamps to 100.
    progress.Command(PROGRESS_RESET);
    progress.Command(PROGRESS_START);
    progress.Command(PROGRESS_SET_RANGE, 200);
    // Setting a position answers with the previous one: 0, then 50, then 50 again for the 900 that
    // is stored as 200.
    EXPECT_EQ(progress.Command(PROGRESS_SET_POSITION, 50), 0);
    EXPECT_EQ(progress.Command(PROGRESS_SET_POSITION, 50), 50);
    EXPECT_EQ(progress.Command(PROGRESS_SET_POSITION, 900), 50);
    EXPECT_EQ(progress.GetPosition(), 200);
    EXPECT_EQ(progress.Command(PROGRESS_GET_PERCENT), 100);
    EXPECT_EQ(Percents(), (std::vector<LPARAM>{25, 100}));
    progress.Command(PROGRESS_STOP);

    // Two phases weighted 25 and 75 start at 0 and 25; in phase 1 the same
    // position reports 25 + MulDiv(25, 75, 100) = 44.
    received.clear();
    progress.Command(PROGRESS_RESET);
    // The phases are laid out before the start, so none of these commands appears in the codes
    // compared below. A weight goes to the phase selected at that moment, hence the alternation of
    // selecting and weighting.
    progress.Command(PROGRESS_SET_PHASE_COUNT, 2);
    progress.Command(PROGRESS_SELECT_PHASE, 0);
    progress.Command(PROGRESS_SET_PHASE_WEIGHT, 25);
    progress.Command(PROGRESS_NEXT_PHASE);
    progress.Command(PROGRESS_SET_PHASE_WEIGHT, 75);
    // Each start is the sum of the weights before that phase, so this must follow the last weight:
    // 0, then 0 + 25 = 25.
    progress.Command(PROGRESS_COMPUTE_PHASE_STARTS);
    EXPECT_EQ(progress.GetPhase(0).start, 0);
    EXPECT_EQ(progress.GetPhase(1).start, 25);
    progress.Command(PROGRESS_START);
    progress.Command(PROGRESS_SELECT_PHASE, 0);
    progress.Command(PROGRESS_SET_RANGE, 200);
    progress.Command(PROGRESS_SET_POSITION, 50);
    progress.Command(PROGRESS_NEXT_PHASE);
    EXPECT_EQ(progress.GetPosition(), 0);
    progress.Command(PROGRESS_SET_RANGE, 200);
    progress.Command(PROGRESS_SET_POSITION, 50);
    progress.Command(PROGRESS_STEP); // 51 of 200: 26 % of the phase, 25 + 20
    progress.Command(PROGRESS_ADVANCE, 149);
    // MulDiv rounds to the nearest integer: phase 0 gives 25 * 25 / 100 = 6.25, sent as 6. The
    // step to 51 gives 25.5, rounded to 26, then 19.5, rounded to 20, hence 45. Advancing by 149
    // reaches 200, so 25 + 75 = 100.
    EXPECT_EQ(Percents(), (std::vector<LPARAM>{6, 44, 45, 100}));

    // The other commands pass the reporter itself.
    std::vector<WPARAM> codes;
    for (const auto& r : received)
        codes.push_back(r.code);
    // Start, select, range, position, next phase, range and three positions: the step and the
    // advance arrive as position messages (8), not under codes of their own.
    EXPECT_EQ(codes, (std::vector<WPARAM>{1, 27, 6, 8, 28, 6, 8, 8, 8}));
    EXPECT_EQ(received[1].value, reinterpret_cast<LPARAM>(&progress));
}

TEST_F(ProgressFixture, LimitsAndDegenerateRanges)
{
    // The count is cut to 10, so the highest phase index is 9; selecting 15 lands there, and
    // moving to the next phase stays there.
    progress.Command(PROGRESS_SET_PHASE_COUNT, 12);
    EXPECT_EQ(progress.GetPhaseCount(), 10);
    progress.Command(PROGRESS_SELECT_PHASE, 15);
    EXPECT_EQ(progress.GetCurrentPhase(), 9);
    progress.Command(PROGRESS_NEXT_PHASE);
    EXPECT_EQ(progress.GetCurrentPhase(), 9);
    EXPECT_EQ(progress.Command(20, 5), 0);
    EXPECT_EQ(progress.Command(99, 5), 0);

    // max = min divides by zero in MulDiv, which reports -1.
    progress.Command(PROGRESS_RESET);
    progress.Command(PROGRESS_START);
    progress.Command(PROGRESS_SET_RANGE, 10);
    progress.Command(PROGRESS_SET_POSITION, 5);
    progress.Command(PROGRESS_SET_RANGE, 0);
    // With a maximum of 0 the position 3 is clamped to 0, and the percent of that empty range is
    // sent as -1.
    progress.Command(PROGRESS_SET_POSITION, 3);
    EXPECT_EQ(progress.GetPosition(), 0);
    EXPECT_EQ(Percents(), (std::vector<LPARAM>{50, -1}));
}

TEST_F(ProgressFixture, InactiveUntilStartedAndTexts)
{
    progress.Command(PROGRESS_RESET);
    progress.Command(PROGRESS_SET_STATUS_TEXT, Text("Reading"));
    progress.Command(PROGRESS_SET_RANGE, 10);
    progress.Command(PROGRESS_SET_POSITION, 5);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(progress.GetStatusText(), "Reading");
    // -1 means that no percent has been sent yet, although a position has already been set.
    EXPECT_EQ(progress.GetLastPercent(), -1);

    progress.Command(PROGRESS_START);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].code, WPARAM(PROGRESS_START));
    EXPECT_EQ(received[0].text, "Working|Reading|-1");
    progress.Command(PROGRESS_START); // already active: nothing
    EXPECT_EQ(received.size(), 1u);

    progress.Command(PROGRESS_SET_STATUS_TEXT, Text("Writing"));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].code, WPARAM(PROGRESS_SET_STATUS_TEXT));
    EXPECT_EQ(received[1].text, "Writing");
    progress.Command(PROGRESS_SET_STATUS_TEXT, 0); // a null text is empty
    EXPECT_EQ(received.back().text, "");

    progress.Command(PROGRESS_STOP);
    EXPECT_EQ(received.back().code, WPARAM(PROGRESS_STOP));
    EXPECT_FALSE(progress.IsActive());
    EXPECT_EQ(progress.GetWindow(), nullptr);
    const size_t count = received.size();
    progress.Command(PROGRESS_STOP);
    progress.Command(PROGRESS_SET_POSITION, 7);
    EXPECT_EQ(received.size(), count);

    // Without a main window the reporter stays silent.
    hooks.m_mainWindow = nullptr;
    // The window is taken away before this reporter is created and started, so the start itself
    // must leave it inactive.
    CProgressReporter headless;
    headless.Command(PROGRESS_START);
    headless.Command(PROGRESS_SET_POSITION, 1);
    EXPECT_FALSE(headless.IsActive());
    EXPECT_EQ(received.size(), count);
}

TEST_F(ProgressFixture, CancelWithEscape)
{
    progress.Command(PROGRESS_RESET);
    progress.Command(PROGRESS_SET_CANCEL_TEXT, Text("Stop reading?"));
    progress.Command(PROGRESS_START);

    // Escape not down: no question.
    EXPECT_EQ(progress.Command(PROGRESS_QUERY_CANCEL), 0);
    EXPECT_TRUE(boxes.GetCalls().empty());

    // Escape down, the user says No: asked, not cancelled.
    hooks.SetKeyDown(VK_ESCAPE, true);
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(progress.QueryCancel(), 0);
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, "Stop reading?");
    // MB_DEFBUTTON2 puts the default on No, so a stray Enter does not cancel the work.
    EXPECT_EQ(boxes.GetCalls()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_TRUE(progress.IsActive());

    // Yes: cancelled and stopped; later polls answer 1 without asking.
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(progress.Command(PROGRESS_QUERY_CANCEL), 1);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.IsActive());
    EXPECT_EQ(received.back().code, WPARAM(PROGRESS_STOP));
    // The key is still down and no answer is queued; the count of two boxes below shows that the
    // cancelled flag alone decides.
    EXPECT_EQ(progress.QueryCancel(), 1);
    EXPECT_EQ(boxes.GetCalls().size(), 2u);

    // The next start clears the flag.
    hooks.SetKeyDown(VK_ESCAPE, false);
    // The key is released first, since with Escape down the poll after the restart would ask
    // again.
    progress.Command(PROGRESS_START);
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ(progress.QueryCancel(), 0);
}

TEST_F(ProgressFixture, SinglePhaseSetUp)
{
    AfxGetProgramStringTable().Set(40001, "Calculating passes");
    AfxGetProgramStringTable().Set(40002, "Cancel the calculation?");
    progress.BeginSinglePhase(7, 40001, 40002);
    EXPECT_EQ(progress.GetKind(), 7);
    EXPECT_EQ(progress.GetStatusText(), "Calculating passes");
    // The question is built from both strings, with the status text on its own line below it.
    EXPECT_EQ(progress.GetCancelText(), "Cancel the calculation?\nCalculating passes");
    EXPECT_EQ(progress.GetPhaseCount(), 1);
    // A single phase of weight 100 leaves the percent of the range unchanged: 1 of 4 is sent as
    // 25.
    EXPECT_EQ(progress.GetPhase(0).weight, 100);
    EXPECT_TRUE(progress.IsActive());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].code, WPARAM(PROGRESS_START));

    progress.Command(PROGRESS_SET_RANGE, 4);
    progress.Command(PROGRESS_STEP);
    EXPECT_EQ(Percents(), (std::vector<LPARAM>{25}));
}

TEST_F(ProgressFixture, CountedStepsSetUp)
{
    // Left-overs of an earlier run that the reset must clear.
    progress.Command(PROGRESS_SET_PHASE_COUNT, 2);
    progress.Command(PROGRESS_SET_STEP, 5);
    progress.Command(PROGRESS_SET_POSITION, 3);
    AfxGetProgramStringTable().Set(40002, "Cancel?");
    progress.BeginSteps(14, "Reading part.igs", 40002, 8);
    EXPECT_EQ(progress.GetKind(), 14);
    EXPECT_EQ(progress.GetStatusText(), "Reading part.igs");
    EXPECT_EQ(progress.GetCancelText(), "Cancel?\nReading part.igs");
    EXPECT_EQ(progress.GetMin(), 0);
    EXPECT_EQ(progress.GetMax(), 8);
    EXPECT_EQ(progress.GetPosition(), 0);
    EXPECT_EQ(progress.GetStep(), 1);
    EXPECT_EQ(progress.GetPhaseCount(), 0);
    EXPECT_TRUE(progress.IsActive());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].code, WPARAM(PROGRESS_START));
    EXPECT_EQ(received[0].text, "Working|Reading part.igs|-1");

    // The reporter's own status text as the argument stays intact; while
    // active the new range reports from 0.
    progress.BeginSteps(18, progress.GetStatusText(), 40002, 4);
    EXPECT_EQ(progress.GetStatusText(), "Reading part.igs");
    progress.Command(PROGRESS_STEP);
    // The 0 comes from the second set-up, which runs while the reporter is active; the step then
    // gives 1 of 4 = 25.
    EXPECT_EQ(Percents(), (std::vector<LPARAM>{0, 25}));
}

TEST(ProgressGlobal, ReadyBeforeUse)
{
    // The global reporter is usable at once and starts reset.
    EXPECT_EQ(g_Progress.GetMax(), 1);
    EXPECT_EQ(g_Progress.GetStep(), 1);
    EXPECT_FALSE(g_Progress.IsActive());
}
