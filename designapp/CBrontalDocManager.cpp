/*
 * Adds printing, print preview and recent-file menus on top of wxDocManager. Print and preview
 * start from StartPrintData, a copy of the page setup data that a drawing view may overrule. A
 * successful print goes back through KeepPrintChoice into the page setup data and the profile,
 * where LoadPrintChoice finds it at the next start. A change to the recent files goes to the
 * stored list first, and ShowRecentFiles then rebuilds the toolkit's history and its menus from
 * the list that comes back. The placeholder's label is shared by the menus and has to be read
 * before the item is destroyed.
 */
#include "designapp/CBrontalDocManager.h"

#include "designapp/CBrontalView.h"
#include "designapp/CBrontalViewOutput.h"
#include "appshell/CFileDialogExt.h"
#include "appshell/CRecentFileList.h"
#include "appshell/FileDialogFolder.h"
#include "appshell/DialogFit.h"
#include "appshell/WxDialogControls.h"
#include "appshell/CommandIds.h"

#include "platform/Profile.h"

#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/paper.h>
#include <wx/print.h>

#include <algorithm>
#include <memory>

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
        // The base call builds the canvas and the control bar and sizes the frame itself, so the
        // kept rectangle has to be applied after it.
        wxPreviewFrame::Initialize();
        SetSize(m_rect);
    }

private:
    wxRect m_rect;
};

// The print dialog's last choice in the settings: the paper (the
// toolkit's paper id, and its size in tenths of a millimetre for a paper
// without an id) and the orientation.
constexpr const char* kPrintSection = "Print";
constexpr const char* kPrintPaperId = "PaperId";
constexpr const char* kPrintPaperWidth = "PaperWidth";
constexpr const char* kPrintPaperHeight = "PaperHeight";
constexpr const char* kPrintOrientation = "Orientation";
// wxPrintData holds paper sizes in whole millimetres, so a width of 210 is stored as 2100 and
// divided back to 210 when read.
constexpr int kTenthsPerMm = 10;
// The largest paper taken from the settings (tenths of a millimetre).
constexpr int kMaxPaperTenths = 50000;

} // namespace

wxDocTemplate* CBrontalDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path,
                                                      long flags, bool save)
{
    return CFileDialogExt::SelectDocumentPath(*this, PROJECT_PROFILE_DIRECTORY, templates, noTemplates, path, flags,
                                              save);
}

CBrontalDocManager::CBrontalDocManager() : wxDocManager(0, false)
{
    // The base constructor is told not to initialize, because its call of the virtual
    // OnCreateFileHistory would reach the base version while this object is still being built.
    Initialize();
    // Handlers bound at run time come before the base class's event table, and since these two
    // don't skip the event, the toolkit's own print and preview commands don't run.
    Bind(wxEVT_MENU, &CBrontalDocManager::OnPrintView, this, wxID_PRINT);
    Bind(wxEVT_MENU, &CBrontalDocManager::OnPreviewView, this, wxID_PREVIEW);
}

void CBrontalDocManager::LoadPrintChoice()
{
    CProfile& profile = AfxGetProfile();
    // The default -1 lies below wxPAPER_NONE, and the default orientation 0 is neither portrait
    // nor landscape, so an empty profile fails the test below and leaves the toolkit's defaults
    // untouched.
    const int id = int(profile.GetProfileInt(kPrintSection, kPrintPaperId, -1));
    const int orientation = int(profile.GetProfileInt(kPrintSection, kPrintOrientation, 0));
    const bool known = id == int(wxPAPER_NONE) ||
                       (id > int(wxPAPER_NONE) && wxThePrintPaperDatabase &&
                        wxThePrintPaperDatabase->FindPaperType(wxPaperSize(id)) != nullptr);
    if (!known || (orientation != wxPORTRAIT && orientation != wxLANDSCAPE))
        return; // nothing kept, or not a paper the toolkit knows
    wxPrintData& data = GetPageSetupDialogData().GetPrintData();
    // For a paper without an id the orientation is taken over even if the stored size turns out to
    // be out of range; the paper then stays as it was.
    data.SetOrientation(wxPrintOrientation(orientation));
    if (id != int(wxPAPER_NONE)) {
        data.SetPaperId(wxPaperSize(id));
        return;
    }
    const int w = int(profile.GetProfileInt(kPrintSection, kPrintPaperWidth, 0));
    const int h = int(profile.GetProfileInt(kPrintSection, kPrintPaperHeight, 0));
    if (w > 0 && h > 0 && w <= kMaxPaperTenths && h <= kMaxPaperTenths) {
        data.SetPaperId(wxPAPER_NONE);
        data.SetPaperSize(wxSize(w / kTenthsPerMm, h / kTenthsPerMm));
    }
}

void CBrontalDocManager::KeepPrintChoice(const wxPrintData& data)
{
    // This is the copy that StartPrintData reads, so the choice holds for the rest of the session
    // as well as after a restart.
    wxPrintData& kept = GetPageSetupDialogData().GetPrintData();
    kept.SetPaperId(data.GetPaperId());
    kept.SetPaperSize(data.GetPaperSize());
    kept.SetOrientation(data.GetOrientation());
    CProfile& profile = AfxGetProfile();
    profile.WriteProfileInt(kPrintSection, kPrintPaperId, int(data.GetPaperId()));
    profile.WriteProfileInt(kPrintSection, kPrintPaperWidth, data.GetPaperSize().x * kTenthsPerMm);
    profile.WriteProfileInt(kPrintSection, kPrintPaperHeight, data.GetPaperSize().y * kTenthsPerMm);
    profile.WriteProfileInt(kPrintSection, kPrintOrientation, int(data.GetOrientation()));
}

wxPrintData CBrontalDocManager::StartPrintData(wxView* view) const
{
    // A copy: the paper of a drawing layout must not replace the last dialog choice. A null view,
    // or one of another class, fails the cast and starts with that choice.
    wxPrintData data = GetPageSetupDialogData().GetPrintData();
    if (auto* design = dynamic_cast<CBrontalView*>(view))
        SheetPrintPaper(*design, data);
    return data;
}

void CBrontalDocManager::OnPrintView(wxCommandEvent&)
{
    wxView* view = GetAnyUsableView();
    if (!view)
        return;
    // wxPrinter does not take ownership, so the printout is deleted here on each way out.
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    if (!printout)
        return;
    wxPrintDialogData dialogData(StartPrintData(view));
    wxPrinter printer(&dialogData);
    // The printer works on its own copy of the dialog data, so the user's choice is read from the
    // printer and not from dialogData. A cancelled or failed print returns false and keeps
    // nothing.
    if (printer.Print(view->GetFrame(), printout.get(), true))
        KeepPrintChoice(printer.GetPrintDialogData().GetPrintData());
}

void CBrontalDocManager::OnPreviewView(wxCommandEvent&)
{
    wxView* view = GetAnyUsableView();
    if (!view)
        return;
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    if (!printout)
        return;
    wxPrintDialogData dialogData(StartPrintData(view));
    // One printout for the preview, one for printing from it; the preview
    // owns both.
    auto preview = std::make_unique<wxPrintPreview>(printout.release(), view->OnCreatePrintout(), &dialogData);
    // On failure the unique_ptr deletes the preview and with it both printouts.
    if (!preview->IsOk())
        return;
    // The frame takes over the preview and deletes it when it closes.
    wxPreviewFrame* frame = CreatePreviewFrame(preview.release(), wxTheApp->GetTopWindow(), _("Print Preview"));
    if (!frame)
        return;
    // The canvas and control bar don't exist until Initialize has run, so it must come before
    // Show.
    frame->Initialize();
    frame->Show(true);
}

wxFileHistory* CBrontalDocManager::OnCreateFileHistory()
{
    // The document manager owns the history and deletes it.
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
    // A relative name would point elsewhere once the program starts in another directory: "plan"
    // in /home/work is stored as /home/work/plan.
    wxFileName name(file);
    name.MakeAbsolute();
    ShowRecentFiles(CRecentFileList::Add(AfxGetProfile(), name.GetFullPath().utf8_string(), kRecentFiles));
}

void CBrontalDocManager::RemoveFileFromHistory(size_t i)
{
    wxFileHistory* history = GetFileHistory();
    if (!history || i >= history->GetCount())
        return;
    // The index counts in the shown list, and the stored list may have changed since then, so the
    // entry is removed by its path.
    const std::string path = history->GetHistoryFile(i).utf8_string();
    ShowRecentFiles(CRecentFileList::Remove(AfxGetProfile(), path, kRecentFiles));
}

void CBrontalDocManager::ShowRecentFiles(const std::vector<std::string>& files)
{
    wxFileHistory* history = GetFileHistory();
    if (!history)
        return;
    // Removing through the history also takes the entries out of the attached menus.
    while (history->GetCount() > 0)
        history->RemoveFileFromHistory(0);
    // The placeholder has to go before files are added: the history puts a separator in front of
    // its first entry when a menu already has items.
    for (wxList::compatibility_iterator node = history->GetMenus().GetFirst(); node; node = node->GetNext()) {
        auto* menu = static_cast<wxMenu*>(node->GetData());
        if (wxMenuItem* placeholder = menu->FindChildItem(WxId(ID_FILE_MRU_PLACEHOLDER)))
            menu->Destroy(placeholder);
    }
    // The history puts each new file at the top, so the list is added backwards: A, B, C goes in
    // as C, B, A and shows as A, B, C.
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        history->AddFileToHistory(wxString::FromUTF8(*it));
    for (wxList::compatibility_iterator node = history->GetMenus().GetFirst(); node; node = node->GetNext())
        ShowPlaceholder(static_cast<wxMenu*>(node->GetData()));
}

void CBrontalDocManager::ShowPlaceholder(wxMenu* menu)
{
    wxFileHistory* history = GetFileHistory();
    wxMenuItem* placeholder = menu->FindChildItem(WxId(ID_FILE_MRU_PLACEHOLDER));
    // The label is kept from the first menu that has the item; once the item is destroyed, this is
    // the text it is made from again.
    if (placeholder && m_placeholderLabel.empty())
        m_placeholderLabel = placeholder->GetItemLabel();
    const bool empty = !history || history->GetCount() == 0;
    // Until a label is known, a menu without a placeholder is left as it is.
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
    // On a 1920 by 1080 area the height is 972 and the width min(1728, 777) = 777. Over a parent
    // at (100, 50) of 1600 by 900 the frame starts at (511, 14). On an upright 1080 by 1920 area
    // the width limit takes over: min(972, 1382) = 972.
    wxRect rect;
    rect.height = screenArea.height * kHeightTenths / 10;
    rect.width = std::min(screenArea.width * kHeightTenths / 10, int(rect.height * kPortraitWidthPerHeight));
    rect.x = parent.x + (parent.width - rect.width) / 2;
    rect.y = parent.y + (parent.height - rect.height) / 2;
    return FitRectOnArea(rect, screenArea);
}

wxPreviewFrame* CBrontalDocManager::CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                                       const wxString& title)
{
    const wxRect area = ScreenWorkArea(parent);
    // Without a parent the frame is centred on the work area itself.
    const wxRect rect = PreviewFrameRect(area, parent ? parent->GetScreenRect() : area);
    return new CPreviewFrame(preview, parent, title, rect);
}

} // namespace brontal
