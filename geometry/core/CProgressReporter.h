// The one progress object of the program. Long operations drive it with
// integer command codes through Command; it turns positions and phases into
// a percentage, reports to the main window with the message WM_PROGRESS
// (0x405) and lets the user cancel with Escape after a Yes/No question.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

class CWnd;

// Command codes of CProgressReporter::Command.
enum ProgressCommand : int {
    PROGRESS_START = 1,
    PROGRESS_STOP = 2,
    PROGRESS_SET_KIND = 3,
    PROGRESS_SET_STATUS_TEXT = 4,
    PROGRESS_SET_CANCEL_TEXT = 5,
    PROGRESS_SET_RANGE = 6,
    PROGRESS_SET_STEP = 7,
    PROGRESS_SET_POSITION = 8,
    PROGRESS_STEP = 9,
    PROGRESS_ADVANCE = 10,
    PROGRESS_GET_PERCENT = 11,
    PROGRESS_QUERY_CANCEL = 12,
    PROGRESS_RESET = 25,
    PROGRESS_SET_PHASE_COUNT = 26,
    PROGRESS_SELECT_PHASE = 27,
    PROGRESS_NEXT_PHASE = 28,
    PROGRESS_SET_PHASE_WEIGHT = 29,
    PROGRESS_SET_PHASE_START = 30,
    PROGRESS_COMPUTE_PHASE_STARTS = 31,
};

// String id of the progress title, loaded at each start.
constexpr UINT IDS_PROGRESS_TITLE = 12154;

class CProgressReporter {
public:
    static constexpr int MaxPhases = 10;

    struct Phase {
        int start = 0;  // percent at which the phase begins
        int weight = 0; // share of the whole, in percent
        int range = 0;  // number of positions of the phase
    };

    constexpr CProgressReporter() { Reset(); }
    CProgressReporter(const CProgressReporter&) = delete;
    CProgressReporter& operator=(const CProgressReporter&) = delete;

    // The single entry point. Texts (codes 4 and 5) are passed as the
    // address of a zero-terminated string; a null address counts as "".
    int Command(int code, INT_PTR value = 0);

    // Start (1) or stop (0).
    void Activate(int on);
    void SetStatusText(const CString& text);
    void SetStatusText(UINT textId);
    // Asks the cancel question when Escape is down and the user has not
    // cancelled yet; Yes cancels and stops. Answers 1 once cancelled.
    int QueryCancel();
    // The standard one-phase set-up of the pass-design calculations.
    void BeginSinglePhase(int kind, UINT textId, UINT questionId);
    // The standard start of a reader or writer that counts units of work:
    // reset, the kind, the status text, the cancel question (the text of
    // questionId, a line feed and the status text), range 0..range,
    // position 0, step 1, start.
    void BeginSteps(int kind, const CString& statusText, UINT questionId, int range);

    // What the main window reads through the reporter.
    const CString& GetTitle() const { return m_Title; }
    const CString& GetStatusText() const { return m_StatusText; }
    const CString& GetCancelText() const { return m_CancelText; }
    int GetLastPercent() const { return m_LastPercent; }
    int GetCommand() const { return m_Command; }
    int GetKind() const { return m_Kind; }
    int GetMin() const { return m_Min; }
    int GetMax() const { return m_Max; }
    int GetPosition() const { return m_Position; }
    int GetStep() const { return m_Step; }
    int GetPhaseCount() const { return m_PhaseCount; }
    int GetCurrentPhase() const { return m_CurrentPhase; }
    const Phase& GetPhase(int i) const { return m_Phases[i < 0 ? 0 : (i >= MaxPhases ? MaxPhases - 1 : i)]; }
    bool IsActive() const { return m_Active != 0; }
    bool IsCancelled() const { return m_Cancelled != 0; }
    CWnd* GetWindow() const { return m_pWindow; }

private:
    constexpr void Reset()
    {
        m_Command = 0;
        m_Kind = 0;
        m_Min = 0;
        m_Max = 1;
        m_Position = 0;
        m_Step = 1;
        m_LastPercent = -1;
        m_PhaseCount = 0;
        m_CurrentPhase = 0;
        m_Cancelled = 0;
    }
    // The cancel question: the text of questionId, a line feed, the status.
    static CString CancelQuestion(UINT questionId, const CString& statusText);
    int SetPosition(int position);
    void SelectPhase(int index);
    int ComputePhaseStarts();
    void Notify();
    void Send(LPARAM lParam);

    int m_Command = 0;
    int m_Kind = 0;
    int m_Min = 0;
    int m_Max = 1;
    int m_Position = 0;
    int m_Step = 1;
    int m_LastPercent = -1;
    int m_PhaseCount = 0;
    int m_CurrentPhase = 0;
    Phase m_Phases[MaxPhases] = {};
    CString m_StatusText;
    CString m_CancelText;
    CString m_Title;
    CWnd* m_pWindow = nullptr;
    int m_Active = 0;
    int m_Cancelled = 0;
};

// The one reporter of the program. It is constant-initialised, so it is
// ready before any static initialiser runs.
extern constinit CProgressReporter g_Progress;

// The main window of the program, null when there is none.
CWnd* GetAppMainWindow();
