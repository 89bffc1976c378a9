#include "designapp/dialogs/CDlgGenMessages.h"

#include "appshell/DialogEnd.h"

#include "platform/CObArray.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/display.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace brontal {

std::vector<CString> GenMessageLines(const CStringArray& messages)
{
    // Messages that give their figures (the limits of every pass, say) are
    // long: read whole, they made the dialog wider than a small screen.
    constexpr const char* kIndent = "    ";
    std::vector<CString> lines;
    for (INT_PTR i = 0; i < messages.GetSize(); ++i) {
        std::string rest = messages[i].GetString();
        bool first = true;
        while (true) {
            const size_t room = GEN_MESSAGE_LINE_CHARS - (first ? 0 : std::strlen(kIndent));
            size_t cut = rest.size();
            if (rest.size() > room) {
                cut = rest.rfind(' ', room);
                if (cut == std::string::npos || cut == 0)
                    cut = room; // one word longer than a line: cut it
            }
            lines.push_back(CString(((first ? "" : kIndent) + rest.substr(0, cut)).c_str()));
            first = false;
            const size_t next = rest.find_first_not_of(' ', cut);
            if (next == std::string::npos)
                break;
            rest = rest.substr(next);
        }
    }
    return lines;
}

CDlgGenMessages::CDlgGenMessages(wxWindow* parent, UINT templateId, UINT titleId, const CStringArray& messages)
    : CPackDialog(parent, templateId), m_controls(*this), m_nTitleId(titleId), m_messages(messages)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgGenMessages::OnInitDialog()
{
    SetTitle(PackText(m_nTitleId));
    m_controls.SetItems(IDC_GEN_MESSAGES, GenMessageLines(m_messages));
    WidenToLongestLine();
    CentreOnScreen();
    return true;
}

void CDlgGenMessages::WidenToLongestLine()
{
    // Every message is read whole: the list grows to its longest line, as
    // far as the screen allows (the toolkit's list box does not scroll
    // sideways on every platform).
    wxWindow* list = FindWindow(IDC_GEN_MESSAGES);
    if (!list)
        return;
    int widest = 0;
    for (const CString& line : GenMessageLines(m_messages))
        widest = std::max(widest, list->GetTextExtent(wxString::FromUTF8(line.GetString())).x);
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(this) == wxNOT_FOUND
                                        ? 0u
                                        : unsigned(wxDisplay::GetFromWindow(this)))
                              .GetClientArea();
    constexpr int kListPadding = 48;
    const int limit = std::max(list->GetMinSize().x, screen.width - 2 * kListPadding);
    const int width = std::min(limit, std::max(list->GetSize().x, widest + kListPadding));
    if (width <= list->GetSize().x)
        return;
    list->SetMinSize(wxSize(width, list->GetMinSize().y));
    Fit();
}

void CDlgGenMessages::PressOK()
{
    EndDialogModalOrNot(*this, IDOK);
}

void CDlgGenMessages::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

} // namespace brontal
