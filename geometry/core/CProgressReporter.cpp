/*
 * Turns the command codes of long operations into a percentage and passes changes to the main
 * window as synchronous messages. Command stores the code in m_Command and changes the state;
 * Notify reads m_Command to choose what to send, so the helpers overwrite it before they notify.
 * Nothing is sent between a stop and the next start, though range, position and texts can be set
 * meanwhile. A caller resets, sets kind, texts and range, starts, reports positions while polling
 * for a cancel, and stops.
 */
#include "geometry/core/CProgressReporter.h"

#include "platform/HostHooks.h"
#include "platform/MessageBox.h"

constinit CProgressReporter g_Progress;

CWnd* GetAppMainWindow()
{
    return AfxGetMainWnd();
}

int CProgressReporter::Command(int code, INT_PTR value)
{
    m_Command = code;
    const int n = int(value);
    switch (code) {
    case PROGRESS_START:
        Activate(1);
        return 0;
    case PROGRESS_STOP:
        Activate(0);
        return 0;
    case PROGRESS_SET_KIND:
        m_Kind = n;
        return 0;
    case PROGRESS_SET_STATUS_TEXT:
        SetStatusText(CString(reinterpret_cast<const char*>(value)));
        return 0;
    case PROGRESS_SET_CANCEL_TEXT:
        m_CancelText = reinterpret_cast<const char*>(value);
        return 0;
    case PROGRESS_SET_RANGE:
        m_Min = 0;
        m_Max = n;
        // The range is also kept in the phase, because SelectPhase loads m_Max from there when the
        // phase is chosen while active.
        if (m_PhaseCount > 0)
            m_Phases[m_CurrentPhase].range = n;
        Notify();
        return 0;
    case PROGRESS_SET_STEP:
        m_Step = n;
        return 0;
    case PROGRESS_SET_POSITION:
        return SetPosition(n);
    case PROGRESS_STEP:
        return SetPosition(m_Position + m_Step);
    case PROGRESS_ADVANCE:
        return SetPosition(m_Position + n);
    case PROGRESS_GET_PERCENT:
        return m_LastPercent;
    case PROGRESS_QUERY_CANCEL:
        return QueryCancel();
    case PROGRESS_RESET:
        Reset();
        return 0;
    case PROGRESS_SET_PHASE_COUNT:
        m_PhaseCount = n < 0 ? 0 : (n > MaxPhases ? MaxPhases : n);
        m_CurrentPhase = 0;
        return 0;
    case PROGRESS_SELECT_PHASE:
        SelectPhase(n);
        return 0;
    case PROGRESS_NEXT_PHASE:
        SelectPhase(m_CurrentPhase + 1);
        return 0;
    case PROGRESS_SET_PHASE_WEIGHT:
        m_Phases[m_CurrentPhase].weight = n;
        return 0;
    case PROGRESS_SET_PHASE_START:
        m_Phases[m_CurrentPhase].start = n;
        return 0;
    case PROGRESS_COMPUTE_PHASE_STARTS:
        return ComputePhaseStarts();
    default:
        // 13 to 24 and unknown codes do nothing.
        return 0;
    }
}

void CProgressReporter::Activate(int on)
{
    if (on) {
        // A nested start is ignored and starts are not counted: the first stop ends the reporting.
        if (m_Active)
            return;
        m_Cancelled = 0;
        m_Command = PROGRESS_START;
        m_Title.LoadString(IDS_PROGRESS_TITLE);
        m_pWindow = GetAppMainWindow();
        if (m_pWindow) {
            // Set before Notify, which sends nothing while inactive; without a main window the
            // reporter stays inactive.
            m_Active = 1;
            Notify();
        }
    } else {
        if (!m_Active)
            return;
        m_Command = PROGRESS_STOP;
        // The stop message must go out before the window and the active flag are cleared, or
        // Notify would drop it.
        Notify();
        m_pWindow = nullptr;
        m_Active = 0;
    }
}

void CProgressReporter::SetStatusText(const CString& text)
{
    m_StatusText = text;
    m_Command = PROGRESS_SET_STATUS_TEXT;
    Notify();
}

void CProgressReporter::SetStatusText(UINT textId)
{
    CString text;
    text.LoadString(textId);
    SetStatusText(text);
}

// Answers the position held before. Step and advance also end here, so m_Command is set to the
// position code to make Notify compute a percentage. The limits are applied in Notify, so a
// position set while inactive stays unclamped.
int CProgressReporter::SetPosition(int position)
{
    const int previous = m_Position;
    m_Position = position;
    m_Command = PROGRESS_SET_POSITION;
    Notify();
    return previous;
}

void CProgressReporter::SelectPhase(int index)
{
    m_CurrentPhase = index < 0 ? 0 : (index > MaxPhases - 1 ? MaxPhases - 1 : index);
    if (m_Active && m_PhaseCount > 0) {
        m_Min = 0;
        m_Max = m_Phases[m_CurrentPhase].range;
        m_Position = 0;
    }
    Notify();
}

int CProgressReporter::ComputePhaseStarts()
{
    int total = 0;
    for (int i = 0; i < m_PhaseCount; ++i)
        total += m_Phases[i].weight;
    m_Phases[0].start = 0;
    // Each start is the previous one plus the previous weight's share of the total: weights 1, 1
    // and 2 give 0, 25 and 50. Notify applies the weight as a percentage, so starts and shares
    // meet only if the weights total 100.
    for (int i = 1; i < m_PhaseCount; ++i)
        m_Phases[i].start = m_Phases[i - 1].start + MulDiv(m_Phases[i - 1].weight, 100, total);
    return 0;
}

int CProgressReporter::QueryCancel()
{
    if (!m_Cancelled && GetAsyncKeyState(VK_ESCAPE) != 0) {
        const int answer = AfxMessageBox(m_CancelText, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDYES) {
            // Set before stopping, so that the window sees the cancelled state when it handles the
            // stop message. Stopping leaves the flag, so later queries answer 1 without asking.
            m_Cancelled = 1;
            Activate(0);
        }
    }
    return m_Cancelled;
}

CString CProgressReporter::CancelQuestion(UINT questionId, const CString& statusText)
{
    CString question;
    question.LoadString(questionId);
    question += "\n";
    question += statusText;
    return question;
}

void CProgressReporter::BeginSinglePhase(int kind, UINT textId, UINT questionId)
{
    Command(PROGRESS_RESET);
    CString text;
    text.LoadString(textId);
    const CString question = CancelQuestion(questionId, text);
    Command(PROGRESS_SET_KIND, kind);
    Command(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>(text.GetString()));
    Command(PROGRESS_SET_CANCEL_TEXT, reinterpret_cast<INT_PTR>(question.GetString()));
    Command(PROGRESS_SET_PHASE_COUNT, 1);
    Command(PROGRESS_SELECT_PHASE, 0);
    Command(PROGRESS_SET_PHASE_WEIGHT, 100);
    Command(PROGRESS_START);
}

void CProgressReporter::BeginSteps(int kind, const CString& statusText, UINT questionId, int range)
{
    // The texts are copied first: statusText may be the reporter's own.
    const CString text = statusText;
    const CString question = CancelQuestion(questionId, text);
    Command(PROGRESS_RESET);
    Command(PROGRESS_SET_KIND, kind);
    Command(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>(text.GetString()));
    Command(PROGRESS_SET_CANCEL_TEXT, reinterpret_cast<INT_PTR>(question.GetString()));
    Command(PROGRESS_SET_RANGE, range);
    Command(PROGRESS_SET_POSITION, 0);
    Command(PROGRESS_SET_STEP, 1);
    Command(PROGRESS_START);
}

void CProgressReporter::Notify()
{
    if (!m_Active || !m_pWindow)
        return;
    switch (m_Command) {
    case PROGRESS_SET_POSITION: {
        if (m_Position < m_Min)
            m_Position = m_Min;
        if (m_Position > m_Max)
            m_Position = m_Max;
        // With range 0 to 200, position 50 gives 25; in a phase of weight 40 starting at 30 it
        // becomes 10 + 30 = 40.
        int percent = MulDiv(m_Position - m_Min, 100, m_Max - m_Min);
        if (m_PhaseCount > 0)
            percent = MulDiv(percent, m_Phases[m_CurrentPhase].weight, 100) + m_Phases[m_CurrentPhase].start;
        // Small steps that leave the percentage unchanged send no message; after a reset the last
        // percentage is -1, so even 0 is sent.
        if (percent == m_LastPercent)
            return;
        m_LastPercent = percent;
        Send(percent);
        return;
    }
    case PROGRESS_SET_STATUS_TEXT:
        // The text's characters stay valid for the whole synchronous call.
        Send(reinterpret_cast<LPARAM>(m_StatusText.GetString()));
        return;
    default:
        Send(reinterpret_cast<LPARAM>(this));
        return;
    }
}

void CProgressReporter::Send(LPARAM lParam)
{
    SendMessage(m_pWindow, WM_PROGRESS, WPARAM(m_Command), lParam);
}
