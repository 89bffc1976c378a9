/*
 * Binds the controls of each layout page to fields of one CDrawingSetting. Plain pages are put
 * together in MakeLayoutPageLogic from edits, checks and a radio pair; the paper page has a class
 * of its own because its controls depend on one another. There the layout is the reference: a
 * handler compares its control with the layout, writes a difference into it, marks the page
 * changed and, where other controls depend on the value, calls Show. A handler does nothing when
 * control and layout agree, so KillActive can run them all again.
 */
#include "designapp/dialogs/LayoutSheetLogic.h"

#include "platform/StringTable.h"

#include <memory>
#include <utility>

namespace brontal {

namespace {

// Needs consecutive control ids: element i belongs to firstId + i, so with firstId 6151 element 2
// is edit 6153.
template <size_t N>
void AddEdits(CBoundPageLogic& page, int firstId, std::array<double, N>& fields, const char* format, double lo,
              double hi)
{
    for (size_t i = 0; i < N; ++i)
        page.AddEdit({firstId + int(i), &fields[i], format, lo, hi});
}

// Elements before from get no check box, and firstId belongs to element from, not to element 0.
template <size_t N> void AddChecks(CBoundPageLogic& page, int firstId, std::array<BYTE, N>& fields, size_t from = 0)
{
    for (size_t i = from; i < N; ++i)
        page.AddCheck(firstId + int(i - from), &fields[i]);
}

} // namespace

// The pages work on s and sheetChanged through addresses and references, so both must outlive the
// returned page.
std::unique_ptr<CBoundPageLogic> MakeLayoutPageLogic(UINT templateId, IDialogControls& controls,
                                                     CDrawingSetting& s, bool& sheetChanged)
{
    if (templateId == IDD_LAYOUT_PAPIER)
        return std::make_unique<CLayoutPaperLogic>(controls, s, sheetChanged);
    auto page = std::make_unique<CBoundPageLogic>(controls, sheetChanged);
    switch (templateId) {
    case IDD_LAYOUT_ELEMENT: AddChecks(*page, 6121, s.ShowElement); break;
    // Added one by one because the ids 8041, 8052 and 8053 are not consecutive, which AddEdits
    // would need.
    case IDD_LAYOUT_SCALE:
        page->AddEdit({8041, &s.Scale[0], "%.2f", 0.01, 10});
        page->AddEdit({8052, &s.Scale[1], "%.2f", 0.01, 10});
        page->AddEdit({8053, &s.Scale[2], "%.2f", 0.01, 10});
        break;
    case IDD_LAYOUT_ABSTAND: AddEdits(*page, 6151, s.Distance, "%.1f", 1, 200); break;
    case IDD_LAYOUT_LINIEN: AddEdits(*page, 6162, s.LineWidth, "%.2f", 0.01, 1); break;
    // The id runs start five apart (6181, 6186, 6191), so HatchOn and HatchAngle can hold at most
    // five elements before their ids run into the next group.
    case IDD_LAYOUT_HATCH:
        AddChecks(*page, 6181, s.HatchOn);
        AddEdits(*page, 6186, s.HatchAngle, "%.2f", 0, 360);
        AddEdits(*page, 6191, s.HatchSpacing, "%.2f", HATCH_SPACING_MIN, 360);
        break;
    case IDD_LAYOUT_RAHMEN:
        // Element 0 is the choice between the two radio buttons; the checks start at element 1,
        // which belongs to 6173.
        page->AddRadioPair(6171, 6172, &s.FrameFlags[0]);
        AddChecks(*page, 6173, s.FrameFlags, 1);
        break;
    case IDD_LAYOUT_ANNOTATION:
        AddEdits(*page, 6201, s.TextHeight, "%.2f", 1, 20);
        page->AddCheck(IDC_CENTRE_MARKS, &s.CentreMarks);
        break;
    // An unknown template gives a page without bound controls, not a null pointer.
    default: break;
    }
    return page;
}

CLayoutPaperLogic::CLayoutPaperLogic(IDialogControls& controls, CDrawingSetting& layout, bool& sheetChanged)
    : CBoundPageLogic(controls, sheetChanged), m_layout(layout)
{
    AddEdit({IDC_PAPER_WIDTH_MM, &layout.PaperWidth, "%.1f", PAPER_MM_MIN, PAPER_MM_MAX});
    AddEdit({IDC_PAPER_HEIGHT_MM, &layout.PaperHeight, "%.1f", PAPER_MM_MIN, PAPER_MM_MAX});
    // The inch edits show the same fields; their own values are set by Show.
    AddEdit({IDC_PAPER_WIDTH_IN, nullptr, "%.2f", PAPER_IN_MIN, PAPER_IN_MAX});
    AddEdit({IDC_PAPER_HEIGHT_IN, nullptr, "%.2f", PAPER_IN_MIN, PAPER_IN_MAX});
    SetFocusFirst(false);
}

void CLayoutPaperLogic::Init()
{
    CBoundPageLogic::Init();
    // Filled in the order of the format codes, because Show and FormatChanged use the list index
    // as the code.
    std::vector<CString> formats;
    for (int code = PAPER_FORMAT_CUSTOM; code <= PAPER_FORMAT_LAST; ++code)
        formats.push_back(AfxLoadString(IDS_PAPER_FORMAT_FIRST + UINT(code)));
    m_c.SetItems(IDC_PAPER_FORMAT, formats);
}

void CLayoutPaperLogic::Show()
{
    m_c.SetSelection(IDC_PAPER_FORMAT, m_layout.PaperFormat);
    m_c.FloatEdit(IDC_PAPER_WIDTH_MM).SetValue(m_layout.PaperWidth);
    m_c.FloatEdit(IDC_PAPER_HEIGHT_MM).SetValue(m_layout.PaperHeight);
    // The layout stores millimetres; inches are derived on each call. A width of 210 mm gives
    // 8.2677, shown as 8.27.
    m_c.FloatEdit(IDC_PAPER_WIDTH_IN).SetValue(m_layout.PaperWidth / MM_PER_INCH);
    m_c.FloatEdit(IDC_PAPER_HEIGHT_IN).SetValue(m_layout.PaperHeight / MM_PER_INCH);
    CheckRadio(m_c, {IDC_PAPER_PORTRAIT, IDC_PAPER_LANDSCAPE},
               m_layout.Landscape ? IDC_PAPER_LANDSCAPE : IDC_PAPER_PORTRAIT);
}

void CLayoutPaperLogic::SetActive()
{
    Show();
}

bool CLayoutPaperLogic::TakeTypedSize()
{
    if (!ReadEdits())
        return false;
    const double values[4] = {
        m_c.FloatEdit(IDC_PAPER_WIDTH_MM).GetValue(), m_c.FloatEdit(IDC_PAPER_HEIGHT_MM).GetValue(),
        m_c.FloatEdit(IDC_PAPER_WIDTH_IN).GetValue() * MM_PER_INCH,
        m_c.FloatEdit(IDC_PAPER_HEIGHT_IN).GetValue() * MM_PER_INCH};
    // The inch entries repeat the division Show uses, so that the exact comparison below can find
    // an untouched edit equal.
    const double shown[4] = {m_layout.PaperWidth, m_layout.PaperHeight, m_layout.PaperWidth / MM_PER_INCH,
                             m_layout.PaperHeight / MM_PER_INCH};
    const int ids[4] = {IDC_PAPER_WIDTH_MM, IDC_PAPER_HEIGHT_MM, IDC_PAPER_WIDTH_IN, IDC_PAPER_HEIGHT_IN};
    for (int i = 0; i < 4; ++i) {
        // Compared with what the edit showed; an inch edit stores its value
        // in millimetres.
        if (m_c.FloatEdit(ids[i]).GetValue() == shown[i])
            continue;
        // Even positions are widths and odd ones heights, in both units: 10 typed as the inch
        // width is position 2 and stores 254 mm.
        double& field = i % 2 == 0 ? m_layout.PaperWidth : m_layout.PaperHeight;
        field = values[i];
        m_layout.PaperFormat = BYTE(FindPaperFormat(m_layout.PaperWidth, m_layout.PaperHeight, m_layout.Landscape));
        MarkChanged();
        Show();
        // Must stop here, since Show has just changed the other edits while shown and values still
        // hold the old state. After 210 mm is changed to 254, the inch width would differ from its
        // old 8.27 and write 210 back.
        break;
    }
    return true;
}

void CLayoutPaperLogic::FormatChanged()
{
    const int code = m_c.GetSelection(IDC_PAPER_FORMAT);
    // A code outside the list, such as a missing selection, is ignored, and so is the format
    // already set.
    if (code < PAPER_FORMAT_CUSTOM || code > PAPER_FORMAT_LAST || code == m_layout.PaperFormat)
        return;
    m_layout.PaperFormat = BYTE(code);
    MarkChanged();
    // Choosing the custom format keeps the present size; a named one replaces width and height, as
    // seen in the current orientation.
    if (code != PAPER_FORMAT_CUSTOM) {
        m_layout.PaperWidth = PaperFormatWidth(code, m_layout.Landscape);
        m_layout.PaperHeight = PaperFormatHeight(code, m_layout.Landscape);
        Show();
    }
}

void CLayoutPaperLogic::OrientationClicked()
{
    const BYTE landscape = m_c.GetCheck(IDC_PAPER_LANDSCAPE) ? 1 : 0;
    // Without this test a second click on the same button, or the call from KillActive, would swap
    // the sides back.
    if (landscape == m_layout.Landscape)
        return;
    m_layout.Landscape = landscape;
    MarkChanged();
    std::swap(m_layout.PaperWidth, m_layout.PaperHeight);
    Show();
}

void CLayoutPaperLogic::Command(int id, EControlEvent event)
{
    // The range test relies on the four size edits having consecutive ids, 6112 to 6115. The
    // result is not used here; KillActive reads the edits again and refuses on failure.
    if (event == EControlEvent::KillFocus && id >= IDC_PAPER_WIDTH_MM && id <= IDC_PAPER_HEIGHT_IN)
        TakeTypedSize();
    else if (event == EControlEvent::SelChange && id == IDC_PAPER_FORMAT)
        FormatChanged();
    else if (event == EControlEvent::Clicked && (id == IDC_PAPER_PORTRAIT || id == IDC_PAPER_LANDSCAPE))
        OrientationClicked();
}

// Picks up what no event has delivered yet. An edit that does not read stops it before
// orientation, format and the sheet's flag are touched.
bool CLayoutPaperLogic::KillActive()
{
    if (!TakeTypedSize())
        return false;
    OrientationClicked();
    FormatChanged();
    if (IsChanged())
        m_sheetChanged = true;
    return true;
}

} // namespace brontal
