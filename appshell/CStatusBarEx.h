// The main frame's status bar in both programs. Besides the usual panes it
// can turn its first pane into a progress display (activity text, a blue bar
// for the percentage, a second text) and shows the percentage as text in the
// pane of command 17005.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

#include <wx/statusbr.h>

#include <chrono>
#include <vector>

namespace brontal {

class CStatusBarEx : public wxStatusBar {
public:
    enum : UINT {
        ID_PROGRESS_PANE = 17005,
        ID_INDICATOR_CAPS = 59137,
        ID_INDICATOR_NUM = 59138,
        ID_INDICATOR_SCRL = 59139,
    };

    // Creates the bar with percent 0, left text "...", right text empty and
    // progress mode off. indicators are the panes' command numbers, the
    // message pane first (0); a pane's width comes from its string.
    CStatusBarEx(wxWindow* parent, wxWindowID id, const std::vector<UINT>& indicators);

    bool SetProgressMode(bool on);
    bool IsProgressMode() const { return m_bProgressMode; }
    void SetPercent(int percent);
    int GetPercent() const { return m_nPercent; }
    void SetProgressText(const CString& text);
    void SetRightText(const CString& text);
    const CString& GetProgressText() const { return m_strLeft; }
    const CString& GetRightText() const { return m_strRight; }

    // How often the progress display was painted on the spot.
    int GetImmediatePaints() const { return m_nImmediatePaints; }

    // The index of the pane with this command number, -1 when none.
    int CommandToIndex(UINT id) const;

    // Updates the lock-key panes (caps, num, scroll) from the keyboard.
    void UpdateKeyPanes();

protected:
    void DrawFieldText(wxDC& dc, const wxRect& rc, int i, int textHeight) override;
    // The toolkit paints a pane at once when its text changes; while a
    // percentage repaint is deferred only the pane is marked for painting.
    void DoUpdateStatusText(int number) override;

private:
    using Clock = std::chrono::steady_clock;
    // Paints the progress pane now.
    void RedrawProgressPane();
    // Whether a percentage change may be painted now: at most one immediate
    // paint per kPercentPaintInterval, since every immediate paint goes
    // through the whole window (an import of a large file reports a hundred
    // percentages a second).
    bool PercentPaintDue() const;

    static constexpr std::chrono::milliseconds kPercentPaintInterval{100};

    std::vector<UINT> m_indicators;
    int m_nPercent = 0;
    bool m_bProgressMode = false;
    CString m_strLeft = "...";
    CString m_strRight;
    Clock::time_point m_lastPaint{};
    bool m_bDeferPaint = false;
    int m_nImmediatePaints = 0;
};

} // namespace brontal
