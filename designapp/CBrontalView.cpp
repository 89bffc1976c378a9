/*
 * Connects the program's view logic, CMainView, with a toolkit window. The canvas turns mouse,
 * key, scroll and size events into calls on the logic, and the logic acts on the window through
 * this class: capture, cursor, repaint, posted results. Drawing goes into a cached scene bitmap,
 * and Paint lays the changing overlays over a copy of it. After a forwarded event SyncModeWindow
 * brings the scroll bars and the tool tip in line with the current mode. The logic must exist
 * before the canvas, and on closing the interaction ends first and the canvas is then cut off from
 * the view.
 */
#include "designapp/CBrontalView.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalViewOutput.h"
#include "designapp/CMainFrame.h"
#include "designapp/DrawingFont.h"
#include "appshell/LogFontChoice.h"
#include "appshell/CWxDC.h"
#include "appshell/WxDialogControls.h"
#include "designapp/views/CViewArtwork.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/window.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <new>

namespace brontal {

// Lets a document template create the view from its class information, which needs a default
// constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CBrontalView, wxView);

namespace {

// Room around and between the texts of the empty-view notice (DIPs).
constexpr int kEmptyNoticeMargin = 12;

// The text broken into lines no wider than width at blanks (a word wider
// than that stands on a line of its own).
wxString WrapEmptyNoticeText(wxDC& dc, const wxString& text, int width)
{
    // Widths are measured in the font now set in dc, so the caller selects it first. With words 40
    // wide, blanks 5 wide and a width of 90, two words (85) share a line and a third (130) starts
    // the next.
    wxString wrapped, line;
    // The escape character is switched off, or a backslash in the text would be taken as one.
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        // Blanks in a row give empty words; dropping them leaves a single blank.
        if (word.empty())
            continue;
        const wxString candidate = line.empty() ? word : line + " " + word;
        // The test for an empty line lets a word that is too wide stand alone without an empty
        // line before it.
        if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
            wrapped += (wrapped.empty() ? "" : "\n") + line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty())
        wrapped += (wrapped.empty() ? "" : "\n") + line;
    return wrapped;
}

// Runs a handler; an archive, invalid-argument or memory exception (or any
// other) that reaches it is shown as an error and the program goes on.
template <class F>
void Guarded(F&& handler)
{
    // bad_alloc derives from std::exception, so its handler has to stand first to be reached.
    try {
        handler();
    } catch (const std::bad_alloc&) {
        AfxMessageBox("There is not enough memory for this operation.", MB_ICONERROR);
    } catch (const std::exception& e) {
        AfxMessageBox(e.what(), MB_ICONERROR);
    }
}

// The key flags of a mouse event.
UINT MouseFlags(const wxMouseState& e)
{
    // The middle button is not included; the motion handler adds it for itself.
    UINT flags = ModifierFlags(e);
    if (e.LeftIsDown())
        flags |= MK_LBUTTON;
    if (e.RightIsDown())
        flags |= MK_RBUTTON;
    return flags;
}

// The virtual key of a toolkit key code; 0 for keys the interactions ignore.
UINT VirtualKey(int code)
{
    switch (code) {
    case WXK_CANCEL: return VK_CANCEL;
    case WXK_SHIFT: return VK_SHIFT;
    case WXK_CONTROL: return VK_CONTROL;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_LEFT: return VK_LEFT;
    case WXK_UP: return VK_UP;
    case WXK_RIGHT: return VK_RIGHT;
    case WXK_DOWN: return VK_DOWN;
    case WXK_F2: return VK_F2;
    case WXK_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN: return VK_NEXT;
    case WXK_HOME: return VK_HOME;
    case WXK_END: return VK_END;
    // Letters and digits have the same number in both sets ('A' is 65), so codes below 256 pass
    // unchanged. Higher codes that are not listed above, such as WXK_F5, give 0.
    default: return (code > 0 && code < 256) ? UINT(code) : 0;
    }
}

// The drawing area of a view: paints through the view and hands it the
// mouse, keys, size and focus.
class CViewCanvas : public wxWindow {
public:
    // wxWANTS_CHARS brings the arrow and Enter keys to the canvas instead of using them for dialog
    // navigation. A full repaint on resize is needed because the scene is drawn anew for each
    // size.
    CViewCanvas(wxWindow* parent, CBrontalView* view)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxVSCROLL | wxHSCROLL,
                   "viewCanvas"),
          m_view(view)
    {
        // Paint covers the whole client area, so the toolkit need not erase the background first,
        // which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            // The paint DC is made even without a view: a paint event handled without one can
            // leave the area marked for painting, and the event comes again.
            wxPaintDC dc(this);
            if (m_view)
                m_view->Paint(dc);
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            SetFocus();
            // The current mode is asked first; the general handler gets the click if the mode
            // returns false. The right button works the same way.
            Forward([&](CMainView& v) {
                if (!v.Modes().OnLButtonDown(v.GetViewMode(), MouseFlags(e), e.GetX(), e.GetY()))
                    v.OnLButtonDown(MouseFlags(e), e.GetX(), e.GetY());
            });
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            Forward([&](CMainView& v) { v.OnLButtonUp(MouseFlags(e), e.GetX(), e.GetY()); });
        });
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
            Forward([&](CMainView& v) {
                if (!v.Modes().OnRButtonDown(v.GetViewMode(), MouseFlags(e), e.GetX(), e.GetY()))
                    v.OnRButtonDown(MouseFlags(e), e.GetX(), e.GetY());
            });
        });
        Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent& e) {
            Forward([&](CMainView& v) { v.Modes().OnMButtonDown(e.GetX(), e.GetY()); });
        });
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
            bool taken = false;
            Forward([&](CMainView& v) {
                // Brings the rotation to 120 units a notch, whatever the device reports: with a
                // wheel delta of 30, a rotation of 60 becomes 240. A delta of 0 leaves the
                // rotation as it is.
                const int delta = e.GetWheelRotation() * (e.GetWheelDelta() > 0 ? 120 / e.GetWheelDelta() : 1);
                taken = v.Modes().OnMouseWheel(v.GetViewMode(), delta, e.GetX(), e.GetY(), e.MiddleIsDown());
            });
            // The toolkit would scroll the window's own bar a second time.
            if (!taken)
                e.Skip();
        });
        // One handler serves six scroll events. It does not move the bar itself: SyncModeWindow,
        // run by Forward, sets the bar from the position the mode ends up with.
        auto scroll = [this](wxScrollWinEvent& e) {
            const wxEventType t = e.GetEventType();
            using S = CTextTableView;
            // A thumb release falls under SB_OTHER here, since the table follows the thumb while
            // it is dragged.
            const S::EScroll tableCode = t == wxEVT_SCROLLWIN_LINEUP       ? S::SB_LINE_UP
                                         : t == wxEVT_SCROLLWIN_LINEDOWN   ? S::SB_LINE_DOWN
                                         : t == wxEVT_SCROLLWIN_PAGEUP     ? S::SB_PAGE_UP
                                         : t == wxEVT_SCROLLWIN_PAGEDOWN   ? S::SB_PAGE_DOWN
                                         : t == wxEVT_SCROLLWIN_THUMBTRACK ? S::SB_THUMB_TRACK
                                                                           : S::SB_OTHER;
            if (e.GetOrientation() == wxVERTICAL) {
                Forward([&](CMainView& v) { v.Modes().OnVScroll(tableCode, e.GetPosition()); });
            } else {
                Forward([&](CMainView& v) {
                    if (v.GetViewMode() == ID_MODE_TABLES)
                        v.Modes().OnTablesHScroll(tableCode, e.GetPosition());
                });
                using T = CTemplateView;
                // The template view counts a thumb release as a thumb move, while page scrolls
                // fall under SB_OTHER.
                const T::EScroll code = t == wxEVT_SCROLLWIN_LINEUP ? T::SB_LINE_LEFT
                                        : t == wxEVT_SCROLLWIN_LINEDOWN ? T::SB_LINE_RIGHT
                                        : (t == wxEVT_SCROLLWIN_THUMBTRACK || t == wxEVT_SCROLLWIN_THUMBRELEASE)
                                            ? T::SB_THUMB
                                            : T::SB_OTHER;
                Forward([&](CMainView& v) { v.Modes().OnHScroll(v.GetViewMode(), code, e.GetPosition()); });
            }
        };
        Bind(wxEVT_SCROLLWIN_LINEUP, scroll);
        Bind(wxEVT_SCROLLWIN_LINEDOWN, scroll);
        Bind(wxEVT_SCROLLWIN_PAGEUP, scroll);
        Bind(wxEVT_SCROLLWIN_PAGEDOWN, scroll);
        Bind(wxEVT_SCROLLWIN_THUMBTRACK, scroll);
        Bind(wxEVT_SCROLLWIN_THUMBRELEASE, scroll);
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            // While the mouse is captured, moves arrive from outside the canvas too, so the logic
            // is told whether the pointer is over it.
            const bool over = GetClientRect().Contains(e.GetPosition());
            UINT flags = MouseFlags(e);
            if (e.MiddleIsDown())
                flags |= MK_MBUTTON;
            Forward([&](CMainView& v) {
                // True means go on here, the reverse of the button handlers, where true from the
                // mode ends the handling.
                if (v.Modes().OnMouseMove(v.GetViewMode(), flags, e.GetX(), e.GetY()))
                    v.OnMouseMove(flags, e.GetX(), e.GetY(), over);
            });
        });
        Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
            Forward([&](CMainView& v) { v.OnMouseMove(MouseFlags(e), e.GetX(), e.GetY(), false); });
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            const UINT key = VirtualKey(e.GetKeyCode());
            // Without a running interaction the key is offered to the current mode; during one it
            // skips this step and goes to the interaction below.
            if (key != 0 && m_view && m_view->GetLogic() && !m_view->GetLogic()->GetInteraction()) {
                bool taken = false;
                Forward([&](CMainView& v) { taken = v.Modes().OnKeyDown(v.GetViewMode(), key); });
                if (taken)
                    return;
            }
            // A key that no one here wants must be skipped, or the toolkit could not make a
            // character or a menu shortcut of it.
            if (key == 0 || !m_view || !m_view->GetLogic() || !m_view->GetLogic()->GetInteraction()) {
                e.Skip();
                return;
            }
            Forward([&](CMainView& v) { v.OnKeyDown(key, 1, 0); });
        });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            if (const UINT key = VirtualKey(e.GetKeyCode()); key != 0)
                Forward([&](CMainView& v) { v.OnKeyUp(key, 1, 0); });
            e.Skip();
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            e.Skip();
            // The client size is used instead of the event's size because it leaves out the scroll
            // bars.
            const wxSize size = GetClientSize();
            Forward([&](CMainView& v) {
                v.OnSize(0, size.x, size.y);
                v.Modes().OnSize(v.GetViewMode(), size.x, size.y);
            });
            if (m_view)
                m_view->InvalidateScene();
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            Forward([&](CMainView& v) { v.OnKillFocus(); });
        });
        // The toolkit demands a handler for lost capture from a window that captures the mouse.
        // m_bCaptured stays set until ReleaseMouse, which asks HasCapture before letting go.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    }
    // Destroying a frame is put off by the toolkit, so events can still arrive after the view has
    // gone; from here on they do nothing.
    void Forget() { m_view = nullptr; }

private:
    template <class F>
    void Forward(F&& f)
    {
        if (m_view && m_view->GetLogic()) {
            Guarded([&] { f(*m_view->GetLogic()); });
            // The call may have closed the view, which clears m_view through Forget, so it is
            // tested again.
            if (m_view)
                m_view->SyncModeWindow();
        }
    }

    // Not owned; null once the view has let go of the canvas.
    CBrontalView* m_view;
};

} // namespace

CBrontalView::~CBrontalView()
{
    // The interaction ends while the canvas may still exist.
    if (m_pLogic)
        m_pLogic->EndInteraction();
    // A completed OnClose has already cleared m_pCanvas; this serves a view that is deleted
    // without it.
    if (auto* canvas = dynamic_cast<CViewCanvas*>(m_pCanvas))
        canvas->Forget();
}

bool CBrontalView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* parent = dynamic_cast<wxAuiMDIParentFrame*>(wxTheApp->GetTopWindow());
    auto* design = dynamic_cast<CBrontalDoc*>(doc);
    if (!parent || !design)
        return false;
    // The logic comes before the canvas because canvas events are forwarded to it. OnInitialUpdate
    // waits until the canvas exists, since GetClientSize would otherwise answer 0 by 0.
    m_pLogic = std::make_unique<CMainView>(*this, design->Model());
    // The functions set here capture this view; the modes belong to the logic, which the view
    // owns.
    CMainViewModes& modes = m_pLogic->Modes();
    modes.m_documentPath = [this] { return DocumentFilePath(GetDocument()); };
    modes.m_beep = [] { wxBell(); };
    modes.m_clientToScreen = [this](POINT p) {
        if (!m_pCanvas)
            return p;
        const wxPoint s = m_pCanvas->ClientToScreen(wxPoint(p.x, p.y));
        return POINT{s.x, s.y};
    };
    modes.m_screenDC = [this]() -> CDC* {
        // Text is measured on a small memory bitmap of the screen's kind.
        if (!m_pMeasure) {
            // The bitmap must live as long as it is selected in the DC, so both are members. They
            // are made at the first request and then reused, and the caller gets a pointer it does
            // not own.
            m_measureBitmap = wxBitmap(1, 1, 24);
            m_measureDC.SelectObject(m_measureBitmap);
            m_pMeasure = std::make_unique<CWxDC>(m_measureDC);
        }
        return m_pMeasure.get();
    };
    auto* frame = new CChildFrame(doc, this, parent);
    // The menu of a document window.
    if (wxMenuBar* menuBar = wxXmlResource::Get()->LoadMenuBar("IDR_10006")) {
        if (auto* mainFrame = dynamic_cast<CMainFrame*>(parent))
            mainFrame->PrepareMenuBar(menuBar);
        frame->SetMenuBar(menuBar);
    }
    m_pCanvas = new CViewCanvas(frame, this);
    SetFrame(frame);
    // Check marks and enabling of the view's commands.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        const UINT command = FromWxId(event.GetId());
        // Other commands are skipped so that the document manager or the main frame can set their
        // state.
        if (!m_pLogic || !CMainView::IsViewCommand(command)) {
            event.Skip();
            return;
        }
        const SViewCommandState state = m_pLogic->GetCommandState(command);
        event.Enable(state.enabled);
        // An empty value means that the command has no check mark; false means that it has one and
        // it is off.
        if (state.checked)
            event.Check(*state.checked);
    });
    m_pLogic->OnInitialUpdate();
    SyncModeWindow();
    UpdateFrame();
    frame->Show();
    SetStatusPrompt(design->GetStatusText());
    return true;
}

void CBrontalView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    wxView::OnActivateView(activate, activeView, deactiveView);
    // The document windows share one status bar, so the design that becomes active puts its own
    // text there.
    if (auto* design = dynamic_cast<CBrontalDoc*>(GetDocument()); activate && design)
        SetStatusPrompt(design->GetStatusText());
}

CBrontalView* CBrontalView::GetActive()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    // Null also when the current view is of another class.
    return manager ? dynamic_cast<CBrontalView*>(manager->GetCurrentView()) : nullptr;
}

void CBrontalView::UpdateFrame()
{
    // Title and icon follow the view's mode, so this is called again after a mode change.
    auto* frame = dynamic_cast<CChildFrame*>(GetFrame());
    if (!frame)
        return;
    frame->OnUpdateFrameTitle();
    frame->SetIcons(CViewArtwork::GetFrameIcon(GetIconId()));
}

std::function<bool(wxWindow*, LOGFONT&)>& CBrontalView::FontChooser()
{
    // Returned by reference so that a caller can put another chooser in place of the dialog.
    static std::function<bool(wxWindow*, LOGFONT&)> chooser = ChooseLogFont;
    return chooser;
}

void CBrontalView::ChooseDrawingFont()
{
    // The font is the program's: after OK every view of every design draws
    // with it (tables are rebuilt with the new row heights).
    if (!FontChooser()(GetFrame(), g_DrawingFont))
        return;
    // UpdateAllViews reaches OnUpdate of each view, which sets up its logic again and discards its
    // scene.
    if (wxDocManager* manager = wxDocManager::GetDocumentManager())
        for (wxDocument* doc : manager->GetDocumentsVector())
            doc->UpdateAllViews();
}

void CBrontalView::OnViewCommand(UINT command)
{
    if (!m_pLogic)
        return;
    // A return in this block leaves the handler passed to Guarded, so each command ends at its own
    // branch.
    Guarded([&] {
        if (command == ID_EDIT_COPY) {
            CopyViewToClipboard(*this);
            return;
        }
        if (command == ID_VIEW_FONT) {
            ChooseDrawingFont();
            return;
        }
        if (command == ID_WINDOW_CLOSE) {
            // Close leads to OnClose, where the user can still refuse, so the frame is not
            // destroyed directly.
            if (wxWindow* frame = GetFrame())
                frame->Close();
            return;
        }
        if (FindViewMode(command)) {
            std::optional<SEmptyViewNotice> notice;
            // On false the title, the scene and the scroll bars are left as they are.
            if (!m_pLogic->SelectMode(command, notice))
                return;
            // A mode with nothing to show explains why in the view itself
            // (Paint), so that entering it again brings up no box.
            UpdateFrame();
            InvalidateScene();
            SyncModeWindow();
            return;
        }
        m_pLogic->OnNavigationCommand(command);
    });
}

void CBrontalView::OnDraw(wxDC* dc)
{
    if (dc)
        Paint(*dc);
}

void CBrontalView::Paint(wxDC& target)
{
    if (!m_pLogic || !m_pCanvas)
        return;
    const wxSize size = m_pCanvas->GetClientSize();
    // A bitmap needs a positive size, and a window can shrink to nothing.
    if (size.x <= 0 || size.y <= 0)
        return;
    // The costly scene is drawn again just after InvalidateScene or for a new size; other repaints
    // reuse the bitmap.
    if (!m_bSceneValid || !m_scene.IsOk() || m_scene.GetSize() != size) {
        m_scene = wxBitmap(size.x, size.y, 24);
        wxMemoryDC memory(m_scene);
        Guarded([&] {
            CWxDC dc(memory);
            m_pLogic->DrawView(&dc, CSize(size.x, size.y), true);
        });
        // Set even when drawing failed. Otherwise closing the error box would cause a repaint, the
        // same error and the next box.
        m_bSceneValid = true;
    }
    // The scene, then the interaction's crosses over it.
    wxBitmap frame(m_scene.GetSubBitmap(wxRect(size)));
    {
        // The frame is a copy, so overlays leave no trace in the cached scene. The block ends the
        // memory DC before the bitmap is drawn, because a bitmap should not be used while it is
        // selected.
        wxMemoryDC memory(frame);
        CWxDC dc(memory);
        Guarded([&] {
            m_pLogic->DrawPickOverlay(&dc);
            m_pLogic->DrawInteraction(&dc);
            m_pLogic->Modes().DrawOverlay(m_pLogic->GetViewMode(), &dc);
        });
        if (const std::optional<SEmptyViewNotice> notice = m_pLogic->GetEmptyNotice())
            DrawEmptyNotice(memory, *notice, size);
    }
    target.DrawBitmap(frame, 0, 0);
}

void CBrontalView::DrawEmptyNotice(wxDC& dc, const SEmptyViewNotice& notice, const wxSize& size) const
{
    // The two texts of the notice, wrapped to the view's width, in a framed
    // box in the middle of the view.
    const int margin = m_pCanvas->FromDIP(kEmptyNoticeMargin);
    // Two margins lie inside the box and two outside. At 400 wide with a margin of 12 the text
    // gets 352 and the box at most 376, which leaves 12 on each side. The lower limit keeps the
    // width positive in a very narrow view.
    const int width = std::max(size.x - 4 * margin, margin);
    // The first text is bold and the second normal. Each must be wrapped, measured and drawn in
    // its own font, hence the repeated switching.
    dc.SetFont(wxNORMAL_FONT->Bold());
    const wxString first = WrapEmptyNoticeText(dc, notice.text1 ? ToWx(AfxLoadString(notice.text1)) : wxString(), width);
    dc.SetFont(*wxNORMAL_FONT);
    const wxString second = WrapEmptyNoticeText(dc, notice.text2 ? ToWx(AfxLoadString(notice.text2)) : wxString(), width);
    dc.SetFont(wxNORMAL_FONT->Bold());
    const wxSize firstSize = first.empty() ? wxSize() : dc.GetMultiLineTextExtent(first);
    dc.SetFont(*wxNORMAL_FONT);
    const wxSize secondSize = second.empty() ? wxSize() : dc.GetMultiLineTextExtent(second);
    // The gap separates two texts; with one of them missing the box closes up around the other.
    const int gap = first.empty() || second.empty() ? 0 : margin / 2;
    const wxSize text(std::max(firstSize.x, secondSize.x), firstSize.y + gap + secondSize.y);
    // A text of 200 by 50 in a view of 400 by 300 gives a box at (88, 113) of 224 by 74.
    const wxRect box(wxPoint((size.x - text.x) / 2 - margin, (size.y - text.y) / 2 - margin),
                     wxSize(text.x + 2 * margin, text.y + 2 * margin));
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
    dc.DrawRectangle(box);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    dc.SetFont(wxNORMAL_FONT->Bold());
    // DrawLabel centres each line of a wrapped text by itself.
    dc.DrawLabel(first, wxRect(box.x + margin, box.y + margin, text.x, firstSize.y), wxALIGN_CENTER_HORIZONTAL);
    dc.SetFont(*wxNORMAL_FONT);
    dc.DrawLabel(second, wxRect(box.x + margin, box.y + margin + firstSize.y + gap, text.x, secondSize.y),
                 wxALIGN_CENTER_HORIZONTAL);
}

void CBrontalView::InvalidateScene()
{
    // The drawing waits for the next Paint, so several calls in a row cost one redraw.
    m_bSceneValid = false;
    if (m_pCanvas)
        m_pCanvas->Refresh(false);
}

void CBrontalView::OnUpdate(wxView* /*sender*/, wxObject* /*hint*/)
{
    if (!m_pLogic)
        return;
    // The logic is set up again first, since the new scene and the scroll ranges both come from
    // it.
    Guarded([&] { m_pLogic->OnInitialUpdate(); });
    InvalidateScene();
    SyncModeWindow();
}

bool CBrontalView::OnClose(bool deleteWindow)
{
    // Only the design's last window closes the design (and asks whether to
    // save it); another window of it goes without a question, and the
    // design keeps its changes and its modified flag.
    const wxDocument* doc = GetDocument();
    const bool lastWindow = !doc || doc->GetViewsVector().size() <= 1;
    // A refusal returns before anything is taken down, so the view goes on working.
    if (lastWindow && !wxView::OnClose(deleteWindow))
        return false;
    if (m_pLogic)
        m_pLogic->EndInteraction();
    // The canvas may outlive this call, so it must stop calling the view now.
    if (auto* canvas = dynamic_cast<CViewCanvas*>(m_pCanvas))
        canvas->Forget();
    // Makes the document manager stop treating this view as the current one.
    Activate(false);
    // The recent-file list must forget this window's menu before it goes.
    if (auto* frame = dynamic_cast<wxFrame*>(GetFrame()); frame && frame->GetMenuBar()) {
        wxMenuBar* menuBar = frame->GetMenuBar();
        // The history keeps plain pointers to its menus, and ShowRecentFiles walks through them at
        // the next change.
        for (size_t m = 0; m < menuBar->GetMenuCount(); ++m)
            if (wxMenuItem* mru = menuBar->GetMenu(m)->FindItem(XRCID("mru")); mru && mru->GetSubMenu())
                GetDocumentManager()->FileHistoryRemoveMenu(mru->GetSubMenu());
    }
    // Without deleteWindow the frame is already closing and is left to its own close handling.
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    // The canvas goes with its frame; with a null pointer the window functions below do nothing.
    m_pCanvas = nullptr;
    return true;
}

void CBrontalView::OnChangeFilename()
{
    // The base version is not called, as it would set a window title of its own.
    if (m_pLogic && GetDocument())
        m_pLogic->UpdateHeaderFileName(DocumentFilePath(GetDocument()));
    if (auto* frame = dynamic_cast<CChildFrame*>(GetFrame()))
        frame->OnUpdateFrameTitle();
}

CString CBrontalView::GetTitle() const
{
    CString title;
    title.LoadString(m_pLogic ? m_pLogic->GetTitleId() : IDS_FINISHED_PRODUCT);
    return title;
}

// ---- IViewPlatform ----

void CBrontalView::CaptureMouse()
{
    // Captures in the toolkit are stacked and each needs its release, so a second request is
    // ignored.
    if (m_pCanvas && !m_bCaptured && !m_pCanvas->HasCapture()) {
        m_pCanvas->CaptureMouse();
        m_bCaptured = true;
    }
}

void CBrontalView::ReleaseMouse()
{
    if (m_pCanvas && m_bCaptured) {
        // The system may have taken the capture away in the meantime, and releasing one that is
        // not held is an error.
        if (m_pCanvas->HasCapture())
            m_pCanvas->ReleaseMouse();
        m_bCaptured = false;
    }
    // Every interaction releases the mouse when it ends: the normal cursor
    // comes back.
    if (m_pCanvas && m_pLogic && !m_pLogic->GetInteraction())
        m_pCanvas->SetCursor(wxNullCursor);
}

void CBrontalView::ShowCursor(int cursorId)
{
    if (!m_pCanvas)
        return;
    // Id 0 hides the pointer.
    m_pCanvas->SetCursor(cursorId == 0 ? wxCursor(wxCURSOR_BLANK) : CViewArtwork::GetCursor(cursorId));
}

void CBrontalView::PostResult(int command, int event)
{
    if (!m_pCanvas)
        return;
    // Queued on the view: pending calls die with it.
    CallAfter([this, command, event] {
        if (m_pLogic)
            Guarded([&] { m_pLogic->HandleResult(command, event); });
    });
}

void CBrontalView::OverlayChanged()
{
    // The scene stays valid: the repaint copies it and draws the overlays anew, which keeps
    // dragging quick.
    if (m_pCanvas) {
        if (!m_pLogic || !m_pLogic->GetInteraction())
            m_pCanvas->SetCursor(wxNullCursor);
        m_pCanvas->Refresh(false);
    }
}

void CBrontalView::Invalidate()
{
    InvalidateScene();
}

void CBrontalView::SetStatusPrompt(const CString& text)
{
    // The text is UTF-8 and goes into the first field of the main window's status bar.
    if (auto* main = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow()); main && main->GetStatusBar())
        main->SetStatusText(wxString::FromUTF8(text.GetString()), 0);
}

void CBrontalView::SetFocus()
{
    if (m_pCanvas)
        m_pCanvas->SetFocus();
}

bool CBrontalView::IsKeyDown(UINT virtualKey) const
{
    // Shift and Control are the keys that can be asked for; others read as not pressed.
    if (virtualKey == VK_SHIFT)
        return wxGetKeyState(WXK_SHIFT);
    if (virtualKey == VK_CONTROL)
        return wxGetKeyState(WXK_CONTROL);
    return false;
}

CSize CBrontalView::GetClientSize() const
{
    // While an override is set, the logic lays out for that size instead of the window's; Paint
    // goes on using the canvas itself.
    if (m_clientOverride)
        return *m_clientOverride;
    if (!m_pCanvas)
        return CSize(0, 0);
    const wxSize size = m_pCanvas->GetClientSize();
    return CSize(size.x, size.y);
}

} // namespace brontal

namespace brontal {

wxPrintout* CBrontalView::OnCreatePrintout()
{
    // The caller owns the printout; a preview asks for two.
    return new CMainViewPrintout(*this);
}

void CBrontalView::SyncModeWindow()
{
    if (!m_pCanvas || !m_pLogic)
        return;
    const UINT mode = m_pLogic->GetViewMode();
    CMainViewModes& modes = m_pLogic->Modes();
    const wxSize client = m_pCanvas->GetClientSize();
    const CTextTableView& tables = modes.Tables();
    const bool vertical = mode == ID_MODE_TABLES && tables.IsScrollBarShown();
    // The last position a bar reaches is its range less its thumb, so the page is added to the
    // maximum: with a height of 300 and a maximum of 500 the range is 800 and the bar stops at
    // 500.
    if (vertical)
        m_pCanvas->SetScrollbar(wxVERTICAL, tables.GetScrollPos(), client.y, tables.GetScrollMax() + client.y);
    else if (m_pCanvas->HasScrollbar(wxVERTICAL))
        m_pCanvas->SetScrollbar(wxVERTICAL, 0, 0, 0);
    const CTemplateView& templates = modes.Templates();
    const bool horizontal = mode == ID_MODE_TEMPLATES && templates.IsScrollBarShown();
    const bool tablesWide = mode == ID_MODE_TABLES && tables.IsHScrollBarShown();
    // Both modes use the one horizontal bar, and the mode decides whose values it shows. Templates
    // move by steps: with a last step of 4 the range is 5 and the positions run from 0 to 4.
    if (horizontal)
        m_pCanvas->SetScrollbar(wxHORIZONTAL, templates.GetStep(), 1, templates.GetStepMax() + 1);
    else if (tablesWide)
        m_pCanvas->SetScrollbar(wxHORIZONTAL, tables.GetHScrollPos(), client.x, tables.GetHScrollMax() + client.x);
    else if (m_pCanvas->HasScrollbar(wxHORIZONTAL))
        m_pCanvas->SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    // The tool-tip "Toolbox" shows the chart's data point while active.
    const CChartView& chart = modes.Chart();
    if (mode == ID_MODE_MASS_CHART && m_pLogic->HasToolTip() && chart.IsToolTipActive()) {
        const wxString text = wxString::FromUTF8(chart.GetToolTipText().GetString());
        wxToolTip* tip = m_pCanvas->GetToolTip();
        // This runs after each mouse move, and setting the same text again would restart the tip.
        if (!tip || tip->GetTip() != text) {
            // These times are static in wxToolTip and so hold for the whole program's tips.
            wxToolTip::SetDelay(0);
            wxToolTip::SetAutoPop(CViewCAD::kToolTipAutoPop);
            wxToolTip::SetReshow(0);
            m_pCanvas->SetToolTip(text);
        }
    } else if (m_pCanvas->GetToolTip()) {
        m_pCanvas->UnsetToolTip();
    }
}

} // namespace brontal
