/*
 * Wraps separate drawing and shape-choice logic in wxWidgets windows and a popup menu. The windows
 * forward paint, mouse, focus and menu events to their logic, which calls back for menus and
 * notifications. Both report to the parent with events that are handled before the call returns,
 * so an answer can be used at once. A resource handler creates them by class name and has to be
 * registered before a layout that uses them is loaded.
 */
#include "designapp/dialogs/SectionControls.h"

#include "designapp/dialogs/SectionPictures.h"

#include "designapp/DrawingFont.h"
#include "appshell/CPackResources.h"
#include "appshell/CWxDC.h"

#include "platform/CDC.h"

#include <wx/dcbuffer.h>
#include <wx/menuitem.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

namespace brontal {

wxDEFINE_EVENT(EVT_QMONITOR_REQUEST, CSectionControlEvent);
wxDEFINE_EVENT(EVT_QUERSYMBOL_NOTIFY, CSectionControlEvent);

// ---- the preview ----

CQMonitor::CQMonitor(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style | wxBORDER_SIMPLE | wxFULL_REPAINT_ON_RESIZE, "QMonitor")
{
    // wxAutoBufferedPaintDC needs this style, and it stops the background from being erased
    // separately before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CQMonitor::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        SetFocus();
        // Skipping lets the default handling of the click go on.
        event.Skip();
    });
}

void CQMonitor::SetDirty()
{
    // The logic is marked first; Refresh merely schedules the paint that will look at the mark.
    m_logic.SetDirty();
    Refresh();
}

void CQMonitor::PaintTo(wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxSize client = GetClientSize();
    CWxDC cdc(dc);
    CFont font;
    font.CreateFontIndirect(&g_DrawingFont);
    CFont* oldFont = cdc.SelectObject(&font);
    // ProcessEvent runs the parent's handler before it returns, so whatever the handler sets is in
    // place when Paint carries on.
    auto request = [this]() {
        CSectionControlEvent event(EVT_QMONITOR_REQUEST, GetId());
        event.SetEventObject(this);
        if (wxWindow* parent = GetParent())
            parent->GetEventHandler()->ProcessEvent(event);
    };
    // Measures the font selected at the time of the call, so the drawing font has to be selected
    // before Paint runs.
    auto charHeight = [&cdc]() {
        TEXTMETRIC tm{};
        cdc.GetTextMetrics(&tm);
        return int(tm.tmHeight);
    };
    m_lastPaint = m_logic.Paint(cdc, client.x, client.y, request, charHeight);
    // The local font must be out of the context before it is destroyed at the end of this
    // function.
    cdc.SelectObject(oldFont);
}

void CQMonitor::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

// ---- the shape menu ----

CQuertypeMenu::CQuertypeMenu() : m_logic(*this)
{
    std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", IDR_SHAPE_MENU)));
    // Remove hands the menu over to the caller, so it outlives the bar, which is deleted here. If
    // loading fails, m_menu stays null and the methods below test for that.
    if (bar && bar->GetMenuCount() > 0)
        m_menu.reset(bar->Remove(0));
}

CQuertypeMenu::~CQuertypeMenu() = default;

bool CQuertypeMenu::TrackPopup(wxWindow& owner, const wxPoint& at)
{
    if (!m_menu) {
        wxBell();
        return false;
    }
    owner.PopupMenu(m_menu.get(), at);
    return true;
}

int CQuertypeMenu::GetItemCount() const
{
    // Separators count as well, since the positions used below include them.
    return m_menu ? int(m_menu->GetMenuItemCount()) : 0;
}

void CQuertypeMenu::UncheckPosition(int position)
{
    CheckPosition(position, false);
}

void CQuertypeMenu::CheckPosition(int position, bool on)
{
    // wxWidgets asserts on a position outside the menu, and likewise on checking an item that is
    // not checkable.
    if (!m_menu || position < 0 || position >= GetItemCount())
        return;
    wxMenuItem* item = m_menu->FindItemByPosition(size_t(position));
    if (item && item->IsCheckable())
        item->Check(on);
}

void CQuertypeMenu::Check(int command, bool on)
{
    if (m_menu)
        if (wxMenuItem* item = m_menu->FindItem(command); item && item->IsCheckable())
            item->Check(on);
}

void CQuertypeMenu::Enable(int command, bool on)
{
    // Enable asserts on an unknown command, so the item is looked up first.
    if (m_menu && m_menu->FindItem(command))
        m_menu->Enable(command, on);
}

// ---- the shape symbol ----

CQuerSymbol::CQuerSymbol(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style | wxWANTS_CHARS | wxBORDER_NONE, "QuerSymbol"), m_logic(*this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CQuerSymbol::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
        SetFocus();
        m_logic.ShowTypeMenu();
    });
    // The second press of a double click arrives as its own event rather than as another
    // left-down, so it is bound separately.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { m_logic.ShowTypeMenu(); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { m_logic.ShowTypeMenu(); });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        if (m_logic.SetFocused(true))
            Refresh();
        // Focus events have to be skipped so that the native control handling still sees them.
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        if (m_logic.SetFocused(false))
            Refresh();
        event.Skip();
    });
    // The popup sends its commands to this window. Only identifiers from the first to the last one
    // named here arrive, so a new menu command must lie within them.
    Bind(wxEVT_MENU, &CQuerSymbol::OnMenu, this, ID_SHAPE_FIRST, ID_OPTION_CONVEX);
}

void CQuerSymbol::AdjustSize()
{
    SetClientSize(SYMBOL_CELL_WIDTH + SYMBOL_FRAME_MARGIN, SYMBOL_CELL_HEIGHT + SYMBOL_FRAME_MARGIN);
    // The minimum is taken after resizing, so a sizer does not make the symbol smaller than its
    // picture cell.
    SetMinSize(GetSize());
}

long CQuerSymbol::NotifyParent(int code)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return 0;
    CSectionControlEvent event(EVT_QUERSYMBOL_NOTIFY, GetId());
    event.SetEventObject(this);
    event.SetInt(code);
    parent->GetEventHandler()->ProcessEvent(event);
    // The handler has already run, so the result is the parent's answer; without a parent the
    // function answers 0.
    return event.GetResult();
}

void CQuerSymbol::ShowMenu(int flags, bool restricted)
{
    // The menu can live on the stack because PopupMenu returns only once the user has dismissed
    // it.
    CQuertypeMenu menu;
    menu.SetSectionFlags(flags);
    if (restricted)
        menu.RestrictToBasicShapes();
    // A set probe receives the prepared menu instead of the user; the pointer is valid only during
    // that call.
    if (m_probe) {
        m_probe(&menu);
        return;
    }
    const wxSize client = GetClientSize();
    menu.TrackPopup(*this, wxPoint(client.x / 2, client.y / 2));
}

void CQuerSymbol::OnMenu(wxCommandEvent& event)
{
    m_logic.OnCommand(event.GetId());
}

void CQuerSymbol::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
    dc.Clear();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (m_logic.IsFocused()) {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        // Starting at 2 and being 4 smaller leaves the same gap on all sides: a width of 50 gives
        // a frame from pixel 2 to 47.
        dc.DrawRectangle(2, 2, client.x - 4, client.y - 4);
    }
    int strip = 0, x = 0;
    if (m_logic.GetPictureSource(strip, x)) {
        // Strip 0 is the first bitmap and any other number the second; x is where the picture
        // starts within the strip. If the bitmap is missing, only the frames are drawn.
        const wxBitmap bitmap = SectionPictureStrip(strip == 0 ? IDB_SECTIONS_LARGE_1 : IDB_SECTIONS_LARGE_2);
        if (bitmap.IsOk()) {
            wxMemoryDC source;
            source.SelectObjectAsSource(bitmap);
            dc.Blit(SYMBOL_PICTURE_INSET, SYMBOL_PICTURE_INSET, SYMBOL_CELL_WIDTH, SYMBOL_CELL_HEIGHT, &source, x, 0);
        }
    }
}

// ---- the XRC classes ----

namespace {

class CSectionControlsXmlHandler : public wxXmlResourceHandler {
public:
    bool CanHandle(wxXmlNode* node) override
    {
        return IsOfClass(node, "QMonitor") || IsOfClass(node, "QuerSymbol");
    }

    wxObject* DoCreateResource() override
    {
        wxWindow* window = nullptr;
        // CanHandle admits just two class names, so anything else here is a QuerSymbol.
        if (m_class == "QMonitor")
            window = new CQMonitor(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle());
        else
            window = new CQuerSymbol(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle());
        SetupWindow(window);
        return window;
    }
};

wxXmlResourceHandler* MakeSectionControlsHandler()
{
    // A new handler is needed each time, because the resource object that it is added to takes
    // ownership.
    return new CSectionControlsXmlHandler;
}

// The pack loader adds the handler each time it sets up its handlers.
[[maybe_unused]] const bool kHandlerFactoryAdded =
    (CPackResources::AddHandlerFactory(&MakeSectionControlsHandler), true);

} // namespace

void RegisterSectionControlClasses()
{
    // The factory serves later set-ups of the pack loader, while the handler added next serves the
    // resource object already in use.
    CPackResources::AddHandlerFactory(&MakeSectionControlsHandler);
    wxXmlResource::Get()->AddHandler(MakeSectionControlsHandler());
}

} // namespace brontal
