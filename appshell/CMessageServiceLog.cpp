/*
 * Puts a log target in front of the active one and takes ownership of it. Records whose level has
 * a box type end in a message box, the others travel on to the earlier target.
 */
#include "appshell/CMessageServiceLog.h"

#include "platform/MessageBox.h"

namespace brontal {

void CMessageServiceLog::Install()
{
    if (dynamic_cast<CMessageServiceLog*>(wxLog::GetActiveTarget()))
        return;
    wxLog* previous = wxLog::GetActiveTarget();
    auto log = std::make_unique<CMessageServiceLog>(previous);
    // The new target owns the old one from here on.
    wxLog::SetActiveTarget(log.release());
}

unsigned CMessageServiceLog::BoxType(wxLogLevel level)
{
    switch (level) {
    case wxLOG_FatalError:
    case wxLOG_Error: return MB_OK | MB_ICONERROR;
    case wxLOG_Warning: return MB_OK | MB_ICONEXCLAMATION;
    case wxLOG_Message: return MB_OK | MB_ICONINFORMATION;
    default: return 0;
    }
}

void CMessageServiceLog::Flush()
{
    // The earlier target may have gathered records of its own, so it is flushed too.
    if (m_previous)
        m_previous->Flush();
    wxLog::Flush();
}

void CMessageServiceLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    // Zero can mean "no box" because each shown level carries a nonzero icon flag.
    if (const unsigned type = BoxType(level)) {
        AfxMessageBox(msg.utf8_string().c_str(), type);
        return;
    }
    if (m_previous)
        m_previous->LogRecord(level, msg, info);
}

} // namespace brontal
