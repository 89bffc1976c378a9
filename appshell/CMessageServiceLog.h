// The toolkit's own log messages (its "could not be opened" and "removed
// from the most recently used files list" among them) shown through the
// program's message service, so that they look like every other box and a
// test's recording service sees them: errors with the error icon, warnings
// with the exclamation mark, plain messages with the information sign.
// Status texts, verbose and debug output go to the log target that was in
// force before.
#pragma once

#include <wx/log.h>

#include <memory>

namespace brontal {

class CMessageServiceLog : public wxLog {
public:
    explicit CMessageServiceLog(wxLog* previous) : m_previous(previous) {}

    // Makes a new one the active log target, keeping the current one for
    // the levels it does not show (once: installing again changes nothing).
    static void Install();

    // The message-box type of a log level; 0 for a level that is not shown.
    static unsigned BoxType(wxLogLevel level);

    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    std::unique_ptr<wxLog> m_previous;
};

} // namespace brontal
