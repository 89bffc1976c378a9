/*
 * Holds three dialogs: the list of a finished product's positions, the editor for one position and
 * the product defaults. In each, BindDialogCommands turns control events into an id and an event
 * kind for the dialog's logic object, while OK, Cancel and closing the window go to PressOK and
 * PressCancel. The list's logic opens the other two through callbacks set in the list's
 * constructor. The position editor shows its logic's state through ShowState, which also marks the
 * preview for a later redraw.
 */
#include "designapp/dialogs/CDlgFertigprodukt.h"

#include "designapp/dialogs/SectionControls.h"
#include "designapp/dialogs/SectionPictures.h"

#include "appshell/DialogEnd.h"

#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/templates/CSMonitor.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace brontal {

namespace {

// Focus events do not travel up to the parent as command events do, so each text field needs a
// binding of its own. The recursion reaches fields on notebook pages and in other nested windows.
void BindKillFocusBelow(wxWindow& parent, const std::function<void(int, EControlEvent)>& command, wxWindow& owner)
{
    for (wxWindow* child : parent.GetChildren()) {
        if (dynamic_cast<wxTextCtrl*>(child)) {
            const int id = child->GetId();
            child->Bind(wxEVT_KILL_FOCUS, [command, id, &owner](wxFocusEvent& e) {
                // The text control needs the event for its own focus handling, so it is always
                // passed on.
                e.Skip();
                // Fields can lose the focus while the dialog is being torn down; the command must
                // not run then.
                if (!owner.IsBeingDeleted())
                    command(id, EControlEvent::KillFocus);
            });
        }
        BindKillFocusBelow(*child, command, owner);
    }
}

// Reads the profile on every call, so an editor opened later gets the radius stored at that time.
double DefaultRadius()
{
    return LoadProductDefaults(AfxGetProfile()).third;
}

} // namespace

// Call this only when the controls exist: the text fields are looked up once, here, and one added
// later would report no loss of focus. The other events bubble up to the window and need a single
// binding each.
void BindDialogCommands(wxWindow& window, const std::function<void(int, EControlEvent)>& command)
{
    auto as = [command](EControlEvent kind) {
        return [command, kind](wxCommandEvent& e) {
            // OK and Cancel belong to the dialog's own handlers; Skip lets them through whatever
            // the order of binding.
            if (e.GetId() == wxID_OK || e.GetId() == wxID_CANCEL) {
                e.Skip();
                return;
            }
            command(e.GetId(), kind);
        };
    };
    window.Bind(wxEVT_BUTTON, as(EControlEvent::Clicked));
    window.Bind(wxEVT_CHECKBOX, as(EControlEvent::Clicked));
    window.Bind(wxEVT_RADIOBUTTON, as(EControlEvent::Clicked));
    window.Bind(wxEVT_CHOICE, as(EControlEvent::SelChange));
    window.Bind(wxEVT_COMBOBOX, as(EControlEvent::SelChange));
    window.Bind(wxEVT_LISTBOX, as(EControlEvent::SelChange));
    window.Bind(wxEVT_LISTBOX_DCLICK, as(EControlEvent::DblClk));
    BindKillFocusBelow(window, command, window);
}

// ---- the defaults ----

CDlgFPStandard::CDlgFPStandard(wxWindow* parent)
    : CPackDialog(parent, IDD_PRODUCT_DEFAULTS), m_controls(*this), m_logic(m_controls, AfxGetProfile())
{
    BindDialogCommands(*this, [this](int id, EControlEvent event) { m_logic.Command(id, event); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgFPStandard::OnInitDialog()
{
    CentreOnScreen();
    m_logic.Init();
    return true;
}

void CDlgFPStandard::PressOK()
{
    // The logic can refuse, and then the dialog stays open.
    if (m_logic.OK())
        EndDialogModalOrNot(*this, IDOK);
}

void CDlgFPStandard::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

// ---- one position ----

CDlgEditFertigProd::CDlgEditFertigProd(wxWindow* parent, CFertigprodukt* product, int index, double defaultRadius)
    : CPackDialog(parent, IDD_EDIT_POSITION), m_controls(*this), m_logic(m_controls, product, index, defaultRadius)
{
    // A control missing from the layout leaves its pointer null; the code that uses it is then not
    // bound or is skipped.
    m_pPreview = dynamic_cast<CQMonitor*>(GetDlgItem(IDC_EP_PREVIEW));
    m_pSymbol = dynamic_cast<CQuerSymbol*>(GetDlgItem(IDC_EP_SYMBOL));
    m_pTabs = dynamic_cast<wxNotebook*>(GetDlgItem(IDC_EP_TABS));
    if (m_pTabs && m_pTabs->GetPageCount() == 2) {
        m_pTabs->SetPageText(0, PackText(IDS_FP_TAB_SIZE));
        m_pTabs->SetPageText(1, PackText(IDS_FP_TAB_SIDES));
        // Keeps the logic's tab in step when the user changes the page.
        m_pTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            m_logic.SetTab(e.GetSelection());
            e.Skip();
        });
    }
    if (m_pPreview) {
        m_pPreview->Logic().m_show = {0, 1, 0};
        Bind(EVT_QMONITOR_REQUEST, &CDlgEditFertigProd::OnPreviewRequest, this);
    }
    if (m_pSymbol)
        Bind(EVT_QUERSYMBOL_NOTIFY, &CDlgEditFertigProd::OnSymbol, this);
    m_logic.onChanged = [this] { ShowState(); };
    m_logic.focusSymbol = [this] {
        if (m_pSymbol)
            m_pSymbol->SetFocus();
    };
    BindDialogCommands(*this, [this](int id, EControlEvent event) {
        m_logic.Command(id, event);
        // Leaving a field or double-clicking causes no refresh from here; changes the logic
        // reports itself come through onChanged.
        if (event == EControlEvent::Clicked || event == EControlEvent::SelChange)
            ShowState();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        // The event also arrives when the dialog is hidden, which must not move it.
        if (e.IsShown())
            Place();
    });
}

CDlgEditFertigProd::~CDlgEditFertigProd() = default;

// Centred over the parent's horizontal centre, its top at the parent's top.
// The parent (the product list) stays shown: the toolkit ends a modal
// dialog that is hidden, and the list would close without its OK or Cancel
// and lose what was chosen in it before the editor opened.
void CDlgEditFertigProd::Place()
{
    wxWindow* parent = GetParent();
    // Without a top-level parent the dialog stays where it is.
    if (!parent || !parent->IsTopLevel())
        return;
    const wxRect p = parent->GetScreenRect();
    const wxSize own = GetSize();
    // A parent at x 200 with width 800 and an editor 500 wide give 200 + 400 - 250 = 350.
    Move(p.x + p.width / 2 - own.x / 2, p.y);
}

bool CDlgEditFertigProd::OnInitDialog()
{
    if (m_pSymbol)
        m_pSymbol->AdjustSize();
    // If the logic refuses to start, the dialog reports failure before any state is read from it.
    if (!m_logic.Init())
        return false;
    ShowState();
    return true;
}

// Selects the tab from code. ChangeSelection sends no page event, so the logic has to be told
// directly. The test for a negative tab comes before the conversion to size_t, which would turn it
// into a huge index.
void CDlgEditFertigProd::ShowTab(int tab)
{
    m_logic.SetTab(tab);
    if (m_pTabs && tab >= 0 && size_t(tab) < m_pTabs->GetPageCount())
        m_pTabs->ChangeSelection(size_t(tab));
}

// Brings title, symbol, preview and side pictures in line with the logic. It may be called at any
// time, as it only reads from the logic.
void CDlgEditFertigProd::ShowState()
{
    SetTitle(ToWx(m_logic.GetTitle()));
    if (m_pSymbol)
        m_pSymbol->SetSectionFlags(m_logic.GetFlags());
    // Only marks the preview; its content is made in OnPreviewRequest when the control asks for
    // it.
    if (m_pPreview)
        m_pPreview->SetDirty();
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(GetDlgItem(IDC_EP_SIDE_PICTURE))) {
        const int n = m_logic.GetSidePicture();
        // A negative number means no picture, and the empty bitmap clears the one shown before.
        picture->SetBitmap(n >= 0 ? SideOptionPicture(n) : wxBitmap());
    }
    if (auto* button = dynamic_cast<wxButton*>(GetDlgItem(IDC_EP_SIDE_BUTTON))) {
        button->SetBitmap(SideSelectorPicture(m_logic.GetSide() == 1));
    }
    Layout();
}

// Builds the preview from the working product on each request, so it follows edits that are not
// yet confirmed. A product without a section gets its caption from flags of 0.
void CDlgEditFertigProd::OnPreviewRequest(CSectionControlEvent& event)
{
    if (event.GetId() != IDC_EP_PREVIEW || !m_pPreview)
        return;
    // A section whose contours cannot be built leaves the preview blank
    // (the request comes from a paint: nothing may escape it).
    const CQuerschnitt* section = m_logic.Working().GetSection();
    m_pPreview->Logic().m_caption = PreviewSizeCaption(section ? section->m_nFlags : 0, m_logic.HasHotSizes());
    try {
        m_pPreview->Logic().SetTemplate(1, std::make_unique<CSMonitor>(m_logic.Working(), MONITOR_MODE_PLAIN, 0, 1));
    } catch (const std::exception&) {
        // Drops the previous template, so that an outdated section does not remain on view.
        m_pPreview->Logic().SetTemplate(1, nullptr);
    }
}

// The symbol sends two kinds of notice: a question whether its menu may open, and the report that
// a shape was chosen. The result answers both, 1 for yes and 0 for no.
void CDlgEditFertigProd::OnSymbol(CSectionControlEvent& event)
{
    if (event.GetNotifyCode() == QUERSYMBOL_QUERY_MENU) {
        // Only the product's own positions change their shape.
        if (m_logic.GetIndex() < 2) {
            // Positions 0 and 1 are refused with a beep; 2 is the first that may change.
            MessageBeep(MB_OK);
            event.SetResult(0);
        } else {
            event.SetResult(1);
        }
        return;
    }
    if (!m_logic.ShapeChosen(m_pSymbol->GetSectionFlags())) {
        MessageBeep(MB_OK);
        event.SetResult(0);
        return;
    }
    event.SetResult(1);
    // Carries the accepted shape back into the symbol, the title and the preview.
    ShowState();
}

void CDlgEditFertigProd::PressOK()
{
    // The logic supplies the result, and the dialog closes whatever it is.
    EndDialogModalOrNot(*this, m_logic.OK());
}

void CDlgEditFertigProd::PressCancel()
{
    EndDialogModalOrNot(*this, m_logic.Cancel());
}

// ---- the list ----

CDlgFertigprodukt::CDlgFertigprodukt(wxWindow* parent, CFertigprodukt& product, const CAusgangsmaterial* stock)
    : CPackDialog(parent, IDD_FINISHED_PRODUCT), m_controls(*this), m_logic(m_controls, product, stock, DefaultRadius())
{
    // Both runners can be replaced, for instance to drive the dialogs without showing them; by
    // default they run modally.
    runEditor = [](CDlgEditFertigProd& dialog) { return dialog.DoModal(); };
    runDefaults = [](CDlgFPStandard& dialog) { return dialog.DoModal(); };
    m_logic.editPosition = [this](CFertigprodukt& p, int index) {
        // A new editor is made for each call and lives only until the runner returns; its result
        // goes back to the logic.
        CDlgEditFertigProd editor(this, &p, index, DefaultRadius());
        return runEditor(editor);
    };
    m_logic.openDefaults = [this] {
        CDlgFPStandard defaults(this);
        runDefaults(defaults);
    };
    // The list's columns line up in a fixed-pitch font.
    const wxFont fixed(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    for (int id : {IDC_FP_HEADER, IDC_FP_LIST})
        if (wxWindow* w = GetDlgItem(id))
            w->SetFont(fixed);
    BindDialogCommands(*this, [this](int id, EControlEvent event) { m_logic.Command(id, event); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgFertigprodukt::OnInitDialog()
{
    // The contents come first, then layout and fitting, and centring last, since it depends on the
    // final size.
    m_logic.Init();
    Layout();
    Fit();
    CentreOnScreen();
    return true;
}

void CDlgFertigprodukt::PressOK()
{
    EndDialogModalOrNot(*this, m_logic.OK());
}

void CDlgFertigprodukt::PressCancel()
{
    // Cancel also asks the logic for the result, unlike the defaults dialog, which ends with a
    // fixed 0.
    EndDialogModalOrNot(*this, m_logic.Cancel());
}

} // namespace brontal
