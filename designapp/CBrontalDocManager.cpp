#include "designapp/CBrontalDocManager.h"

#include "designapp/common/CRecentFileList.h"
#include "designapp/common/CommandIds.h"

#include "platform/Profile.h"

#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/print.h>

#include <algorithm>

namespace brontal {

namespace {

// A preview frame that keeps the size and place it was made with: its own
// layout would give it the size that a whole page needs, past the bottom of
// the screen.
class CPreviewFrame : public wxPreviewFrame {
public:
    CPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title, const wxRect& rect)
        : wxPreviewFrame(preview, parent, title, rect.GetPosition(), rect.GetSize()), m_rect(rect)
    {
    }

    void Initialize() override
    {
        wxPreviewFrame::Initialize();
        SetSize(m_rect);
    }

private:
    wxRect m_rect;
};

} // namespace

CBrontalDocManager::CBrontalDocManager() : wxDocManager(0, false)
{
    Initialize();
}

wxFileHistory* CBrontalDocManager::OnCreateFileHistory()
{
    auto* history = new wxFileHistory(kRecentFiles);
    // One form during a session and after a restart: the full path.
    history->SetMenuPathStyle(wxFH_PATH_SHOW_ALWAYS);
    return history;
}

void CBrontalDocManager::LoadRecentFiles()
{
    ShowRecentFiles(CRecentFileList::Read(AfxGetProfile(), kRecentFiles));
}

void CBrontalDocManager::AddFileToHistory(const wxString& file)
{
    wxFileName name(file);
    name.MakeAbsolute();
    ShowRecentFiles(CRecentFileList::Add(AfxGetProfile(), name.GetFullPath().utf8_string(), kRecentFiles));
}

void CBrontalDocManager::RemoveFileFromHistory(size_t i)
{
    wxFileHistory* history = GetFileHistory();
    if (!history || i >= history->GetCount())
        return;
    const std::string path = history->GetHistoryFile(i).utf8_string();
    ShowRecentFiles(CRecentFileList::Remove(AfxGetProfile(), path, kRecentFiles));
}

void CBrontalDocManager::ShowRecentFiles(const std::vector<std::string>& files)
{
    wxFileHistory* history = GetFileHistory();
    if (!history)
        return;
    while (history->GetCount() > 0)
        history->RemoveFileFromHistory(0);
    for (wxList::compatibility_iterator node = history->GetMenus().GetFirst(); node; node = node->GetNext()) {
        auto* menu = static_cast<wxMenu*>(node->GetData());
        if (wxMenuItem* placeholder = menu->FindChildItem(WxId(ID_FILE_MRU_PLACEHOLDER)))
            menu->Destroy(placeholder);
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        history->AddFileToHistory(wxString::FromUTF8(*it));
    for (wxList::compatibility_iterator node = history->GetMenus().GetFirst(); node; node = node->GetNext())
        ShowPlaceholder(static_cast<wxMenu*>(node->GetData()));
}

void CBrontalDocManager::ShowPlaceholder(wxMenu* menu)
{
    wxFileHistory* history = GetFileHistory();
    wxMenuItem* placeholder = menu->FindChildItem(WxId(ID_FILE_MRU_PLACEHOLDER));
    if (placeholder && m_placeholderLabel.empty())
        m_placeholderLabel = placeholder->GetItemLabel();
    const bool empty = !history || history->GetCount() == 0;
    if (empty && !placeholder && !m_placeholderLabel.empty())
        menu->Append(WxId(ID_FILE_MRU_PLACEHOLDER), m_placeholderLabel)->Enable(false);
    else if (!empty && placeholder)
        menu->Destroy(placeholder);
    else if (placeholder)
        placeholder->Enable(false);
}

void CBrontalDocManager::FileHistoryAddFilesToMenu(wxMenu* menu)
{
    // A new menu from the pack brings its placeholder: it goes when there
    // are files to show.
    ShowPlaceholder(menu);
    wxDocManager::FileHistoryAddFilesToMenu(menu);
}

wxRect CBrontalDocManager::PreviewFrameRect(const wxRect& screenArea, const wxRect& parent)
{
    constexpr int kHeightTenths = 9;
    constexpr double kPortraitWidthPerHeight = 0.8; // page and control bar
    wxRect rect;
    rect.height = screenArea.height * kHeightTenths / 10;
    rect.width = std::min(screenArea.width * kHeightTenths / 10, int(rect.height * kPortraitWidthPerHeight));
    rect.x = parent.x + (parent.width - rect.width) / 2;
    rect.y = parent.y + (parent.height - rect.height) / 2;
    rect.x = std::clamp(rect.x, screenArea.x, screenArea.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, screenArea.y, screenArea.GetBottom() + 1 - rect.height);
    return rect;
}

wxPreviewFrame* CBrontalDocManager::CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                                       const wxString& title)
{
    const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxRect rect = PreviewFrameRect(area, parent ? parent->GetScreenRect() : area);
    return new CPreviewFrame(preview, parent, title, rect);
}

} // namespace brontal
