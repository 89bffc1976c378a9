/*
 * Edits the positions of a finished product as a list, one position in detail, and the defaults
 * kept in the profile. The list logic changes the product directly and refills the list after a
 * change; the position logic works on the copy m_pWorking and puts it back with WriteBack when the
 * user moves on, adds a copy or confirms. Typed sizes pass through SizeInputOf to an area and a
 * ratio, and SizeValuesOf goes the other way for display. Positions 0 and 1 are treated apart:
 * ToggleStockKind gives them the stock's section, and the size input leaves them alone.
 */
#include "designapp/dialogs/FinishedProductLogic.h"
#include "designapp/dialogs/SectionControlsLogic.h"

#include "rolldesign/pass/AreaFormulas.h"
#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/pass/SectionCodes.h"
#include "rolldesign/pass/ShapeNames.h"

#include "geometry/display/StringGrid.h"
#include "platform/CRecordingDC.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>

namespace brontal {

namespace {

// Values that differ by no more than this are the same.
constexpr double kChangeTolerance = 0.001;
// The least width of the number columns of the list.
constexpr int kNumberColumnMin = 3;
constexpr int kValueColumnMin = 6;
constexpr int kEditTextLimit = 40;
constexpr double kHalf = 0.5;

constexpr UINT kColumnTitles[6] = {IDS_FP_COLUMN_NUMBER, IDS_FP_COLUMN_SHAPE,  IDS_FP_COLUMN_HEIGHT,
                                   IDS_FP_COLUMN_WIDTH,  IDS_FP_COLUMN_LENGTH, IDS_FP_COLUMN_RADIUS};

// Header and lines both take their widths from here, which keeps the columns aligned. The names
// are loaded before their greatest length is asked for. A value column is as wide as its title but
// at least 6: a title of 4 characters gives 6, one of 9 gives 9.
std::array<int, 6> ColumnWidths()
{
    LoadShapeNames();
    std::array<int, 6> widths{};
    for (size_t i = 0; i < widths.size(); ++i) {
        const int title = AfxLoadString(kColumnTitles[i]).GetLength();
        if (i == 0)
            widths[i] = std::max(title, kNumberColumnMin);
        else if (i == 1)
            widths[i] = GetMaxShapeNameLength();
        else
            widths[i] = std::max(title, kValueColumnMin);
    }
    return widths;
}

double SectionArea(const CWalzposition* position)
{
    return position && position->GetSection() ? position->GetSection()->m_dCurrentArea : 0.0;
}

} // namespace

// Makes the copy that the append, insert, split and mirror commands hand to the product. Positions
// 0 and 1 pass on their length and section but get the default fillet radius; from index 2 on the
// whole position is copied. The result is null when the index has no position, so callers test it
// before use.
std::unique_ptr<CWalzposition> CopyPosition(const CFertigprodukt& product, int index, double defaultRadius)
{
    const CWalzposition* position = product.GetPosition(index);
    if (!position)
        return nullptr;
    if (index < 2)
        return std::make_unique<CWalzposition>(position->m_dLength, defaultRadius, position->GetSection());
    return std::make_unique<CWalzposition>(*position);
}

CString ProductListHeader()
{
    const std::array<int, 6> w = ColumnWidths();
    CString header;
    header.Format("%*s", w[0], AfxLoadString(kColumnTitles[0]).GetString());
    header.AppendFormat(" %-*s", w[1], AfxLoadString(kColumnTitles[1]).GetString());
    for (size_t i = 2; i < w.size(); ++i)
        header.AppendFormat(" %*s", w[i], AfxLoadString(kColumnTitles[i]).GetString());
    return header;
}

// The flag reads the other way round from its name: m_bHot 0 means hot sizes. Without a product
// the answer is false.
bool CEditPositionLogic::HasHotSizes() const
{
    return m_pProduct && m_pProduct->m_bHot == 0;
}

CString ProductListLegend(bool hot)
{
    return AfxLoadString(hot ? IDS_SIZES_HOT : IDS_SIZES_COLD) + " " + AfxLoadString(IDS_FP_SIZE_LEGEND);
}

void CFinishedProductLogic::ShowHeader()
{
    // The flag set means cold sizes scaled to rolling (the first radio).
    // The legend is broken into lines no longer than the column titles:
    // the list is fixed-pitch, as the recording device measures.
    const CString header = ProductListHeader();
    CRecordingDC pitch;
    CString text = header;
    for (const CString& line : BreakTextIntoLines(&pitch, ProductListLegend(!m_bHot), pitch.GetTextExtent(header).cx))
        text += "\n" + line;
    m_c.SetText(IDC_FP_HEADER, text);
}

// A position without a section still gets a line, so that list index and position index stay
// equal; the commands use the selection as a position index. The number shown is the index plus
// one.
std::vector<CString> ProductListLines(const CFertigprodukt& product)
{
    const std::array<int, 6> w = ColumnWidths();
    std::vector<CString> lines;
    for (int i = 0; i < product.GetPositionCount(); ++i) {
        CWalzposition* position = product.GetPosition(i);
        CQuerschnitt* section = position ? position->GetSection() : nullptr;
        const int flags = section ? section->m_nFlags : 0;
        const CString name = ShapeTypeIndex(flags) >= 0 ? ShapeTypeName(flags) : CString();
        CString line;
        line.Format("%*d %-*s %*.1f %*.1f %*.1f %*.1f", w[0], i + 1, w[1], name.GetString(), w[2],
                    SectionMeasure(section, MEASURE_HEIGHT), w[3], SectionDimension(section, MEASURE_WIDTH), w[4],
                    position ? position->m_dLength : 0.0, w[5], position ? position->m_dFilletRadius : 0.0);
        lines.push_back(line);
    }
    return lines;
}

// ---- the product list ----

CFinishedProductLogic::CFinishedProductLogic(IDialogControls& controls, CFertigprodukt& product,
                                             const CAusgangsmaterial* stock, double defaultRadius)
    : m_c(controls), m_product(product), m_pStock(stock), m_dDefaultRadius(defaultRadius)
{
}

void CFinishedProductLogic::Init()
{
    m_bHot = m_product.m_bHot != 0;
    m_c.SetCheck(IDC_FP_COLD_SIZES, m_bHot);
    m_c.SetCheck(IDC_FP_HOT_SIZES, !m_bHot);
    ShowHeader();
    Fill(m_product.GetPositionCount() - 1);
}

// Rebuilds the whole list and brings the wanted selection into range: 7 in a list of 5 selects 4,
// and an empty list gets -1. SelectionChanged is called directly, so buttons and hint follow
// without waiting for an event.
void CFinishedProductLogic::Fill(int selection)
{
    const std::vector<CString> lines = ProductListLines(m_product);
    m_c.SetItems(IDC_FP_LIST, lines);
    const int count = int(lines.size());
    m_c.SetSelection(IDC_FP_LIST, count == 0 ? -1 : std::clamp(selection, 0, count - 1));
    SelectionChanged();
}

int CFinishedProductLogic::Selection() const
{
    return m_c.GetSelection(IDC_FP_LIST);
}

// Index 0 can only be edited, index 1 can also be copied or split, and deleting starts at 2. The
// stock hint belongs to 0 and 1, the mirror hint to the last two positions: with 6 positions these
// are 4 and 5, with 3 only 2, since the first test wins.
void CFinishedProductLogic::SelectionChanged()
{
    const int selection = Selection();
    const int count = m_product.GetPositionCount();
    m_c.Enable(IDC_FP_APPEND, selection >= 1);
    m_c.Enable(IDC_FP_INSERT, selection >= 1);
    m_c.Enable(IDC_FP_SPLIT, selection >= 1);
    m_c.Enable(IDC_FP_DELETE, selection >= 2);
    m_c.Enable(IDC_FP_EDIT, selection >= 0);
    CString hint;
    if (selection >= 0 && selection < 2)
        hint = AfxLoadString(IDS_FP_HINT_STOCK);
    else if (selection >= 2 && count > 2 && selection >= count - 2)
        hint = AfxLoadString(IDS_FP_HINT_MIRROR);
    m_c.SetText(IDC_FP_HINT, hint);
}

void CFinishedProductLogic::Command(int id, EControlEvent event)
{
    if (id == IDC_FP_LIST) {
        if (event == EControlEvent::SelChange)
            SelectionChanged();
        else if (event == EControlEvent::DblClk)
            Edit();
        return;
    }
    if (event != EControlEvent::Clicked)
        return;
    switch (id) {
    case IDC_FP_EDIT: Edit(); break;
    case IDC_FP_APPEND: Append(); break;
    case IDC_FP_INSERT: Insert(); break;
    case IDC_FP_SPLIT: Split(); break;
    case IDC_FP_DELETE: Delete(); break;
    case IDC_FP_MIRROR: Mirror(); break;
    // A click on the radio already in force must not toggle, since ToggleStockKind flips the flag,
    // replaces sections and marks the product as modified.
    case IDC_FP_COLD_SIZES:
        if (!m_bHot)
            ToggleStockKind();
        break;
    case IDC_FP_HOT_SIZES:
        if (m_bHot)
            ToggleStockKind();
        break;
    case IDC_FP_DEFAULTS:
        if (openDefaults)
            openDefaults();
        break;
    default: break;
    }
}

void CFinishedProductLogic::Edit()
{
    const int selection = Selection();
    if (selection < 0 || !editPosition)
        return;
    if (editPosition(m_product, selection) == IDOK) {
        m_bModified = true;
        Fill(selection);
    }
}

void CFinishedProductLogic::Append()
{
    const int selection = Selection();
    if (selection < 1)
        return;
    auto copy = CopyPosition(m_product, selection, m_dDefaultRadius);
    if (!copy)
        return;
    m_product.AddPosition(std::move(copy));
    m_bModified = true;
    Fill(m_product.GetPositionCount() - 1);
}

void CFinishedProductLogic::Insert()
{
    const int selection = Selection();
    if (selection < 1)
        return;
    auto copy = CopyPosition(m_product, selection, m_dDefaultRadius);
    if (!copy)
        return;
    m_product.InsertPosition(selection, std::move(copy));
    m_bModified = true;
    Fill(selection);
}

// Halves a position and puts a copy with an intermediate area in front of it. With length 100 and
// areas 400 before and 200 at a, the new position a is given length 50 and area 300, and the old
// one, now at a + 1, gets length 50. Both areas are read before the insertion shifts the indices.
void CFinishedProductLogic::Split()
{
    const int a = Selection();
    if (a < 1 || a >= m_product.GetPositionCount())
        return;
    const double length = m_product.GetPosition(a)->m_dLength;
    auto copy = CopyPosition(m_product, a, m_dDefaultRadius);
    if (!copy)
        return;
    copy->SetValue(ID_LENGTH, length * kHalf);
    copy->SetValue(ID_NOMINAL_AREA,
                   (SectionArea(m_product.GetPosition(a - 1)) + SectionArea(m_product.GetPosition(a))) * kHalf);
    m_product.SetPositionValue(a, ID_LENGTH, length * kHalf);
    m_product.InsertPosition(a, std::move(copy));
    m_bModified = true;
    Fill(a);
}

// Positions 0 and 1 cannot be deleted. Afterwards the same index is selected, which is now the
// next position, or the last one if the end was removed.
void CFinishedProductLogic::Delete()
{
    const int selection = Selection();
    if (selection < 2 || selection >= m_product.GetPositionCount())
        return;
    m_product.RemovePositions(selection, 1);
    m_bModified = true;
    Fill(std::min(selection, m_product.GetPositionCount() - 1));
}

// Appends the positions before the last in reverse order, with the last one as the middle. Each
// copy takes the length of the position after its source: from positions 0, 1, 2 come a copy of 1
// with the length of 2, then a copy of 0 with the length of 1. The count k is fixed before the
// loop, so added positions are not mirrored again.
void CFinishedProductLogic::Mirror()
{
    const int k = m_product.GetPositionCount();
    if (k < 2)
        return;
    for (int b = k - 2; b >= 0; --b) {
        auto copy = CopyPosition(m_product, b, m_dDefaultRadius);
        if (!copy)
            continue;
        copy->m_dLength = m_product.GetPosition(b + 1)->m_dLength;
        m_product.AddPosition(std::move(copy));
    }
    m_bModified = true;
    Fill(m_product.GetPositionCount() - 1);
}

// Flips the size kind and gives positions 0 and 1 the stock's section for it, fetched anew for
// each because it is moved into the product. Without a stock only the flag and the texts change.
// The product's own m_bHot follows later, in OK or Cancel.
void CFinishedProductLogic::ToggleStockKind()
{
    m_bHot = !m_bHot;
    m_c.SetCheck(IDC_FP_COLD_SIZES, m_bHot);
    m_c.SetCheck(IDC_FP_HOT_SIZES, !m_bHot);
    ShowHeader();
    if (m_pStock) {
        for (int i = 0; i < 2 && i < m_product.GetPositionCount(); ++i)
            if (auto section = m_pStock->GetCrossSection(m_bHot ? STOCK_SIZE_HOT_UNEXPANDED : STOCK_SIZE_LAST_PASS))
                m_product.SetPositionSection(i, std::move(section));
    }
    m_bModified = true;
    Fill(Selection());
}

int CFinishedProductLogic::OK()
{
    m_product.m_bHot = m_bHot ? 1 : 0;
    return 1;
}

// Does not take back what was done to the list: the commands changed the product at once, and the
// size kind is stored here too. The result tells whether anything changed. The comparison has to
// come before the assignment, which makes both sides equal.
int CFinishedProductLogic::Cancel()
{
    if ((m_product.m_bHot != 0) != m_bHot)
        m_bModified = true;
    m_product.m_bHot = m_bHot ? 1 : 0;
    return m_bModified ? 1 : 0;
}

// ---- size input ----

namespace {

// The convex flag of the square relations.
int Convex(const CQuerschnitt& section)
{
    return (section.m_nFlags & SECTION_CONVEX) ? 1 : 0;
}

} // namespace

// The position in the returned list is the input kind that SizeValuesOf and SizeInputOf switch on,
// so entries must not be reordered here alone. Kind 0 is the area for each listed type. Other
// types get an empty list.
std::vector<UINT> InputKindTexts(int type)
{
    switch (type) {
    case SECTION_ROUND: return {IDS_HEAD_AREA, IDS_INPUT_DIAMETER};
    case SECTION_SQUARE:
    case SECTION_FLAT: return {IDS_HEAD_AREA, IDS_INPUT_SIDE, IDS_INPUT_DIAGONAL};
    case SECTION_LENS:
    case SECTION_BOX:
    case SECTION_DIAMOND:
    case SECTION_OVAL: return {IDS_HEAD_AREA, IDS_INPUT_WIDTH_HEIGHT, IDS_INPUT_AREA_WIDTH, IDS_INPUT_AREA_HEIGHT};
    default: return {};
    }
}

// Gives what the size edits show for a section. For shapes with two values, kind 1 shows width and
// height, 2 area and width, 3 area and height; SizeInputOf reads x and y in the same order. The
// section is not const because FitContour runs on squares and flats before their extents are read.
SSizeValues SizeValuesOf(CQuerschnitt& section, int kind)
{
    const double A = section.m_dCurrentArea;
    SSizeValues v;
    v.value1 = A;
    if (kind == 0)
        return v;
    const int type = SectionType(section.m_nFlags);
    const double D = SectionDimension(&section, MEASURE_WIDTH);
    switch (type) {
    case SECTION_ROUND: v.value1 = SectionDiameter(&section); break;
    case SECTION_SQUARE:
        section.FitContour();
        v.value1 = kind == 1 ? section.GetPrimaryExtent() : D;
        break;
    case SECTION_FLAT:
        section.FitContour();
        v.value1 = kind == 1 ? section.GetPrimaryExtent() : section.GetSecondaryExtent();
        break;
    case SECTION_LENS:
    case SECTION_BOX:
    case SECTION_DIAMOND:
    case SECTION_OVAL: {
        v.second = true;
        // The second dimension is worked out from width and area, except for the oval, where it is
        // measured. A box with area 200 and width 20 gives 10; a width of 0 gives 0 instead of a
        // division.
        double other = 0.0;
        if (type == SECTION_LENS)
            other = SolveLensSizeForArea(D, A, 0.0);
        else if (type == SECTION_BOX)
            other = D > 0.0 ? A / D : 0.0;
        else if (type == SECTION_DIAMOND)
            other = section.SolveForArea(D, A);
        else
            other = SectionMeasure(&section, MEASURE_HEIGHT_B);
        if (kind == 1) {
            v.value1 = D;
            v.value2 = other;
        } else if (kind == 2) {
            v.value1 = A;
            v.value2 = D;
        } else {
            v.value1 = A;
            v.value2 = other;
        }
        break;
    }
    default: break;
    }
    return v;
}

// Turns typed values into an area and, for two-valued shapes, the ratio of width to height. Where
// x is the area, in.area keeps it and only the ratio is computed. For a box, kind 1 with 20 and 10
// gives area 200 and ratio 2; kind 2 with 200 and 20 gives 20 / (200 / 20) = 2; kind 3 with 200
// and 10 gives 2 as well. A caller has to test both results for finite and positive, as TakeValues
// does, since y is a divisor.
SSizeInput SizeInputOf(const CQuerschnitt& section, int kind, double x, double y)
{
    SSizeInput in;
    in.area = x;
    if (kind == 0)
        return in;
    const int type = SectionType(section.m_nFlags);
    switch (type) {
    case SECTION_ROUND: in.area = FlankedCircleArea(x, 0.0); break;
    case SECTION_SQUARE:
    case SECTION_FLAT:
        in.area = kind == 1 ? section.AreaForSide(x, Convex(section)) : section.AreaForDiagonal(x, Convex(section));
        break;
    case SECTION_LENS:
        if (kind == 1) {
            in.area = LensArea(y, x, 0.0);
            in.parameter = x / y;
        } else if (kind == 2) {
            in.parameter = y / SolveLensSizeForArea(y, x, 0.0);
        } else {
            in.parameter = SolveLensSizeForLargeArea(y, x, 0.0) / y;
        }
        break;
    case SECTION_BOX:
        if (kind == 1) {
            in.area = x * y;
            in.parameter = x / y;
        } else if (kind == 2) {
            in.parameter = y / (x / y);
        } else {
            in.parameter = (x / y) / y;
        }
        break;
    case SECTION_DIAMOND:
        if (kind == 1) {
            // The larger value is taken as the width, so the order of typing does not matter and
            // the ratio is at least 1: 10 and 20 give 2, as do 20 and 10.
            const double w = std::max(x, y), h = std::min(x, y);
            in.area = section.SolveDiamondArea(h, w);
            in.parameter = w / h;
        } else if (kind == 2) {
            // A width below the limit for this area is raised to it before the other dimension is
            // solved. Kind 3 lowers a height above the limit in the same way.
            const double least = section.SizeForArea(x, Convex(section));
            if (least >= y)
                y = least;
            in.parameter = y / section.SolveForArea(y, x);
        } else {
            const double most = section.SizeForArea(x, Convex(section));
            if (y >= most)
                y = most;
            in.parameter = section.SolveForLargeArea(y, x) / y;
        }
        break;
    case SECTION_OVAL:
        if (kind == 1) {
            in.area = OvalArea(y, x);
            in.parameter = x / y;
        } else if (kind == 2) {
            in.parameter = y / SolveOvalSizeForArea(y, x);
        } else {
            in.parameter = SolveOvalSizeForLargeArea(y, x) / y;
        }
        break;
    default: break;
    }
    return in;
}

// ---- one position ----

namespace {

const std::array<int, 5> kParamEdits = {IDC_EP_PARAM_1, IDC_EP_PARAM_2, IDC_EP_PARAM_3, IDC_EP_PARAM_4,
                                        IDC_EP_PARAM_5};
// The side-profile parameter ids: 0 .. 4 of the first side, 5 .. 8 and 9
// (after the unused one) of the second.
const std::array<int, 5> kFirstSideIds = {ID_SIDE_PROFILE_FIRST, ID_SIDE_PROFILE_FIRST + 1, ID_SIDE_PROFILE_FIRST + 2,
                                          ID_SIDE_PROFILE_FIRST + 3, ID_SIDE_PROFILE_FIRST + 4};
const std::array<int, 5> kSecondSideIds = {ID_SIDE_PROFILE_FIRST + 5, ID_SIDE_PROFILE_FIRST + 6,
                                           ID_SIDE_PROFILE_FIRST + 7, ID_SIDE_PROFILE_FIRST + 8, ID_SIDE_PROFILE_LAST};
// These two hold the gap that kSecondSideIds relies on: its last entry is ID_SIDE_PROFILE_FIRST +
// 10, not + 9.
static_assert(ID_SIDE_PROFILE_FIRST + 9 == ID_SIDE_PROFILE_UNUSED);
static_assert(ID_SIDE_PROFILE_UNUSED + 1 == ID_SIDE_PROFILE_LAST);
// The side-option selectors of CQuerschnitt::GetSideOption: first side 9,
// second side 5.
constexpr int kSideSelector[2] = {9, 5};
constexpr int kSideBit[2] = {0x080, 0x100};
// Which parameter edits a side option enables.
constexpr std::array<std::array<bool, 5>, 5> kOptionParams = {{
    {false, false, false, false, false},
    {true, false, true, false, false},
    {true, false, true, true, false},
    {true, true, true, true, true},
    {false, false, false, true, false},
}};

struct SEditRange {
    int id;
    double minimum, maximum;
};
// IDC_EP_VALUE1 is absent because its upper bound depends on the input kind; Fill sets it each
// time.
constexpr SEditRange kRanges[] = {
    {IDC_EP_LENGTH, 4, 1000}, {IDC_EP_RADIUS, 1, 1000}, {IDC_EP_SHAPE_PARAMETER, 1, 100},
    {IDC_EP_VALUE2, 1, 1000}, {IDC_EP_PARAM_1, 0, 100}, {IDC_EP_PARAM_2, 0, 100},
    {IDC_EP_PARAM_3, 0, 60},  {IDC_EP_PARAM_4, 0, 500}, {IDC_EP_PARAM_5, 0, 100},
};
constexpr double kAreaMaximum = 100000.0;
constexpr double kSizeMaximum = 1000.0;

} // namespace

CEditPositionLogic::CEditPositionLogic(IDialogControls& controls, CFertigprodukt* product, int index,
                                       double defaultRadius)
    : m_c(controls), m_pProduct(product), m_nIndex(index), m_dDefaultRadius(defaultRadius)
{
}

// The kind is kept per shape type, so a choice for one type survives moving to other positions and
// shapes. A type without an index gets 0, the area.
int CEditPositionLogic::GetInputKind(int type) const
{
    const int index = ShapeTypeIndex(type);
    return index >= 0 ? m_inputKind[size_t(index)] : 0;
}

// Has to succeed before the dialog is used: Load and WriteBack use m_pProduct unchecked, and Fill
// needs the working copy that Load makes. No product or an empty one gives false. An index beyond
// the end is clamped: 7 with 5 positions opens 4.
bool CEditPositionLogic::Init()
{
    if (!m_pProduct || m_pProduct->GetPositionCount() == 0)
        return false;
    m_nIndex = std::clamp(m_nIndex, 0, m_pProduct->GetPositionCount() - 1);
    m_c.FloatEdit(IDC_EP_VALUE1);
    for (const SEditRange& r : kRanges)
        m_c.FloatEdit(r.id).SetRange(r.minimum, r.maximum);
    for (int id : {IDC_EP_VALUE1, IDC_EP_VALUE2, IDC_EP_LENGTH, IDC_EP_RADIUS, IDC_EP_SHAPE_PARAMETER,
                   IDC_EP_PARAM_1, IDC_EP_PARAM_2, IDC_EP_PARAM_3, IDC_EP_PARAM_4, IDC_EP_PARAM_5})
        m_c.SetTextLimit(id, kEditTextLimit);
    Load(m_nIndex);
    SetTab(0);
    return true;
}

CString CEditPositionLogic::GetTitle() const
{
    CString title;
    title.Format(AfxLoadString(IDS_FP_EDIT_TITLE).GetString(), m_nIndex + 1);
    return title;
}

void CEditPositionLogic::SetTab(int tab)
{
    m_nTab = tab == 1 ? 1 : 0;
}

// Replaces the working copy, so WriteBack has to run first if the old one is to be kept. The flags
// and side options are drafts beside the copy: the controls change them, and TakeValues compares
// them with the section. The index must be valid, as the position is dereferenced.
void CEditPositionLogic::Load(int index)
{
    m_nIndex = index;
    m_pWorking = std::make_unique<CWalzposition>(*m_pProduct->GetPosition(index));
    CQuerschnitt* section = m_pWorking->GetSection();
    m_nFlags = section ? section->m_nFlags : 0;
    m_sideOption[0] = section ? section->GetSideOption(kSideSelector[0]) : 0;
    m_sideOption[1] = section ? section->GetSideOption(kSideSelector[1]) : 0;
    Fill();
    if (m_nTab == 1)
        m_c.FocusAndSelect(IDC_EP_PARAM_1);
    else if (m_nIndex < 2)
        m_c.FocusAndSelect(IDC_EP_LENGTH);
    else if (focusSymbol)
        focusSymbol();
    if (onChanged)
        onChanged();
}

// Offers the input kinds of the shape and lowers a remembered kind that exceeds the list: 3 for a
// round becomes 1. Each type with texts needs a ShapeTypeIndex, because the index is used as it
// comes.
void CEditPositionLogic::SelectInputKind()
{
    const int type = SectionType(m_nFlags);
    const std::vector<UINT> texts = InputKindTexts(type);
    std::vector<CString> items;
    for (UINT id : texts)
        items.push_back(AfxLoadString(id));
    m_c.SetItems(IDC_EP_INPUT_KIND, items);
    if (!texts.empty()) {
        const int index = ShapeTypeIndex(type);
        int& kind = m_inputKind[size_t(index)];
        kind = std::min(kind, int(texts.size()) - 1);
        m_c.SetSelection(IDC_EP_INPUT_KIND, kind);
        // The value fields are named by what they hold (a side, a
        // diagonal, an area), not by a bare "size".
        m_c.SetText(IDC_EP_SIZE_LABEL, items[size_t(kind)] + ":");
    }
}

// SelectInputKind comes first because it may lower the kind that GetInputKind then returns.
// m_bSecond and m_bShapeParameter are set before EnableControls reads them; AllRead and TakeValues
// later use them to know which edits count.
void CEditPositionLogic::Fill()
{
    SelectInputKind();
    CQuerschnitt* section = m_pWorking->GetSection();
    const int kind = GetInputKind(SectionType(m_nFlags));
    SSizeValues values;
    if (section)
        values = SizeValuesOf(*section, kind);
    m_bSecond = values.second;
    m_bShapeParameter = IsFlatSidedShape(m_nFlags);
    CFloatEditLogic& value1 = m_c.FloatEdit(IDC_EP_VALUE1);
    // The wide range is for areas: kind 0, or kinds 2 and 3 of two-valued shapes. Kind 2 of a
    // square is a diagonal and gets the limit 1000.
    const bool showsArea = kind == 0 || (values.second && kind >= 2);
    value1.SetRange(1.0, showsArea ? kAreaMaximum : kSizeMaximum);
    value1.SetValue(values.value1);
    if (m_bSecond)
        m_c.FloatEdit(IDC_EP_VALUE2).SetValue(values.value2);
    m_c.FloatEdit(IDC_EP_SHAPE_PARAMETER).SetValue(m_bShapeParameter && section ? SectionShapeParameter(section) : 0.0);
    m_c.FloatEdit(IDC_EP_LENGTH).SetValue(m_pWorking->m_dLength);
    m_c.FloatEdit(IDC_EP_RADIUS).SetValue(m_pWorking->m_dFilletRadius);
    FillSides();
    EnableControls();
}

// The parameters come from the section, but the option comes from the draft m_sideOption, which
// may be ahead of the section until TakeValues has run.
void CEditPositionLogic::FillSides()
{
    const CQuerschnitt* section = m_pWorking->GetSection();
    const auto& ids = m_nSide == 0 ? kFirstSideIds : kSecondSideIds;
    for (size_t i = 0; i < kParamEdits.size(); ++i)
        m_c.FloatEdit(kParamEdits[i]).SetValue(GetSectionParameter(section, ids[i]));
    const int option = m_sideOption[size_t(m_nSide)];
    for (int k = 0; k < SIDE_OPTION_COUNT; ++k)
        m_c.SetCheck(IDC_EP_SIDE_OPTION_FIRST + k, k == option);
    m_c.SetText(IDC_EP_SIDE_LABEL, AfxLoadString(m_nSide == 0 ? IDS_FP_FIRST_SIDE : IDS_FP_SECOND_SIDE));
    // The picture: options 0..4 of the first side, 0..2 of the second.
    const int picture = m_nSide == 0 ? option : option + SIDE_OPTION_COUNT;
    m_nSidePicture = picture < SIDE_OPTION_PICTURES ? picture : -1;
}

// Length and radius are open from position 1, and size, input kind and shape parameter from
// position 2, the same limits that TakeValues keeps.
void CEditPositionLogic::EnableControls()
{
    const int count = m_pProduct->GetPositionCount();
    m_c.Enable(IDC_EP_VALUE1, m_nIndex >= 2);
    m_c.Enable(IDC_EP_VALUE2, m_nIndex >= 2 && m_bSecond);
    m_c.Enable(IDC_EP_INPUT_KIND, m_nIndex >= 2);
    m_c.Enable(IDC_EP_LENGTH, m_nIndex >= 1);
    m_c.Enable(IDC_EP_RADIUS, m_nIndex >= 1);
    m_c.Enable(IDC_EP_SHAPE_PARAMETER, m_nIndex >= 2 && m_bShapeParameter);
    for (int id : {IDC_FP_APPEND, IDC_FP_INSERT, IDC_EP_FIRST, IDC_EP_PREVIOUS})
        m_c.Enable(id, m_nIndex >= 1);
    m_c.Enable(IDC_EP_NEXT, m_nIndex < count - 1);
    m_c.Enable(IDC_EP_LAST, m_nIndex < count - 1);
    const bool square = SectionType(m_nFlags) == SECTION_SQUARE;
    for (int k = 0; k < SIDE_OPTION_COUNT; ++k)
        m_c.Enable(IDC_EP_SIDE_OPTION_FIRST + k, m_nIndex >= 2 && square);
    const bool sided = (m_nFlags & (kSideBit[0] | kSideBit[1])) != 0;
    const int option = std::clamp<int>(m_sideOption[size_t(m_nSide)], 0, SIDE_OPTION_COUNT - 1);
    for (size_t i = 0; i < kParamEdits.size(); ++i)
        m_c.Enable(kParamEdits[i], sided && kOptionParams[size_t(option)][i]);
}

// Stops at the first edit that fails. The second size and the shape parameter are read only when
// in use, so leftover text in an unused one blocks nothing.
bool CEditPositionLogic::AllRead(bool silentSize)
{
    if (!m_c.FloatEdit(IDC_EP_VALUE1).ReadValue(!silentSize))
        return false;
    if (m_bSecond && !m_c.FloatEdit(IDC_EP_VALUE2).ReadValue(!silentSize))
        return false;
    for (int id : {IDC_EP_LENGTH, IDC_EP_RADIUS})
        if (!m_c.FloatEdit(id).ReadValue(true))
            return false;
    if (m_bShapeParameter && !m_c.FloatEdit(IDC_EP_SHAPE_PARAMETER).ReadValue(true))
        return false;
    for (int id : kParamEdits)
        if (!m_c.FloatEdit(id).ReadValue(true))
            return false;
    return true;
}

// Carries edits and drafts over to the working copy and tells whether anything changed, upon which
// callers refill the edits. False means either no change or a failed read, and a failed read takes
// nothing at all. The shape is changed first, so that size, shape parameter and side values act on
// the new shape. Position 0 takes nothing, position 1 only length and radius.
bool CEditPositionLogic::TakeValues()
{
    if (m_nIndex == 0)
        return false;
    if (!AllRead(true))
        return false;
    CQuerschnitt* section = m_pWorking->GetSection();
    bool changed = false;
    if (section && m_nIndex >= 2) {
        if (m_nFlags != section->m_nFlags) {
            m_pWorking->ChangeShape(m_nFlags);
            section = m_pWorking->GetSection();
            changed = true;
        }
        const int kind = GetInputKind(SectionType(m_nFlags));
        // The size input runs only for a value the user typed: after a
        // shape change the edits still show the old shape's values, which
        // mean something else in the new shape's input kind.
        const bool typed = m_c.FloatEdit(IDC_EP_VALUE1).IsModified()
                           || (m_bSecond && m_c.FloatEdit(IDC_EP_VALUE2).IsModified());
        const SSizeValues shown = SizeValuesOf(*section, kind);
        const double x = m_c.FloatEdit(IDC_EP_VALUE1).GetValue();
        const double y = m_bSecond ? m_c.FloatEdit(IDC_EP_VALUE2).GetValue() : 0.0;
        if (typed
            && (std::fabs(x - shown.value1) > kChangeTolerance
                || (m_bSecond && std::fabs(y - shown.value2) > kChangeTolerance))) {
            const SSizeInput input = SizeInputOf(*section, kind, x, y);
            // An infinite, undefined or non-positive area drops the size input and leaves the
            // section as it is. A ratio that fails its test is skipped while the area still
            // applies.
            if (std::isfinite(input.area) && input.area > 0.0) {
                section->SetArea(input.area);
                if (HasSpread(m_nFlags) && std::isfinite(input.parameter) && input.parameter > 0.0)
                    section->SetRatio(input.parameter);
                changed = true;
            }
        }
        if (m_bShapeParameter) {
            const double p = m_c.FloatEdit(IDC_EP_SHAPE_PARAMETER).GetValue();
            if (std::fabs(p - SectionShapeParameter(section)) > kChangeTolerance) {
                const double area = section->m_dCurrentArea;
                // A new shape parameter should leave the chosen size alone. The side (kind 1) or
                // diagonal (kind 2) is noted beforehand and the area recomputed from it
                // afterwards; for other kinds the old area is set again.
                const double f = kind == 1 ? section->GetPrimaryExtent() : kind == 2 ? SectionDimension(section, MEASURE_WIDTH) : 0.0;
                if (m_pWorking->SetValue(ID_FREE_DIMENSIONS, p)) {
                    if (kind == 1)
                        section->SetArea(section->AreaForSide(f, Convex(*section)));
                    else if (kind == 2)
                        section->SetArea(section->AreaForDiagonal(f, Convex(*section)));
                    else
                        section->SetArea(area);
                    changed = true;
                }
            }
        }
        for (int side = 0; side < 2; ++side)
            if (section->GetSideOption(kSideSelector[side]) != m_sideOption[size_t(side)]) {
                section->SetSideOption(kSideSelector[side], m_sideOption[size_t(side)]);
                changed = true;
            }
        // The edits hold the parameters of the side on show, so only these are compared.
        const auto& ids = m_nSide == 0 ? kFirstSideIds : kSecondSideIds;
        for (size_t i = 0; i < kParamEdits.size(); ++i) {
            const double v = m_c.FloatEdit(kParamEdits[i]).GetValue();
            if (std::fabs(v - GetSectionParameter(section, ids[i])) > kChangeTolerance) {
                m_pWorking->SetValue(ids[i], v);
                changed = true;
            }
        }
    }
    const double length = m_c.FloatEdit(IDC_EP_LENGTH).GetValue();
    if (std::fabs(length - m_pWorking->m_dLength) > kChangeTolerance) {
        m_pWorking->m_dLength = length;
        changed = true;
    }
    const double radius = m_c.FloatEdit(IDC_EP_RADIUS).GetValue();
    if (std::fabs(radius - m_pWorking->m_dFilletRadius) > kChangeTolerance) {
        m_pWorking->SetValue(ID_FILLET_RADIUS, radius);
        changed = true;
    }
    if (changed)
        m_bModified = true;
    return changed;
}

// False means that an edit could not be read and the shape stays; choosing the shape already set
// gives true. Types other than the square clear both side options before TakeValues compares them
// with the section.
bool CEditPositionLogic::ShapeChosen(int flags)
{
    if (!AllRead(true))
        return false;
    if (flags == m_nFlags)
        return true;
    m_nFlags = flags;
    if (SectionType(flags) != SECTION_SQUARE)
        m_sideOption = {0, 0};
    if (TakeValues()) {
        Fill();
        if (onChanged)
            onChanged();
    }
    return true;
}

// Puts a copy into the product, so m_pWorking stays usable. The edits are not read here: what is
// written is what TakeValues has already taken.
void CEditPositionLogic::WriteBack()
{
    m_pProduct->ReplacePosition(m_nIndex, std::make_unique<CWalzposition>(*m_pWorking));
}

// The write comes first because Load discards the working copy. Previous at position 0 asks for -1
// and is clamped to 0.
void CEditPositionLogic::Navigate(int index)
{
    WriteBack();
    Load(std::clamp(index, 0, m_pProduct->GetPositionCount() - 1));
}

// Writing back first lets the copy carry the current values, as CopyPosition reads from the
// product. An inserted copy takes the present index and pushes the original one on; an appended
// one is found at the end. Either way the copy is shown next.
void CEditPositionLogic::AddCopy(bool insert)
{
    WriteBack();
    auto copy = CopyPosition(*m_pProduct, m_nIndex, m_dDefaultRadius);
    if (!copy)
        return;
    int target = m_nIndex;
    if (insert) {
        m_pProduct->InsertPosition(m_nIndex, std::move(copy));
    } else {
        m_pProduct->AddPosition(std::move(copy));
        target = m_pProduct->GetPositionCount() - 1;
    }
    m_bModified = true;
    Load(target);
}

void CEditPositionLogic::Command(int id, EControlEvent event)
{
    if (id == IDC_EP_INPUT_KIND && event == EControlEvent::SelChange) {
        const int type = SectionType(m_nFlags);
        const int index = ShapeTypeIndex(type);
        if (index < 0)
            return;
        // Fill would overwrite the edits, so the change is refused while one of them cannot be
        // read, and the list goes back to the old kind.
        if (!AllRead(true)) {
            MessageBeep(MB_OK);
            m_c.SetSelection(IDC_EP_INPUT_KIND, m_inputKind[size_t(index)]);
            return;
        }
        m_inputKind[size_t(index)] = std::max(0, m_c.GetSelection(IDC_EP_INPUT_KIND));
        Fill();
        return;
    }
    if (event == EControlEvent::KillFocus) {
        if (TakeValues()) {
            Fill();
            if (onChanged)
                onChanged();
        }
        return;
    }
    if (event != EControlEvent::Clicked)
        return;
    const int count = m_pProduct->GetPositionCount();
    switch (id) {
    case IDC_EP_FIRST: Navigate(0); break;
    case IDC_EP_PREVIOUS: Navigate(m_nIndex - 1); break;
    case IDC_EP_NEXT: Navigate(m_nIndex + 1); break;
    case IDC_EP_LAST: Navigate(count - 1); break;
    case IDC_FP_APPEND: AddCopy(false); break;
    case IDC_FP_INSERT: AddCopy(true); break;
    case IDC_EP_SIDE_BUTTON:
        m_nSide = 1 - m_nSide;
        FillSides();
        EnableControls();
        break;
    default:
        if (id >= IDC_EP_SIDE_OPTION_FIRST && id < IDC_EP_SIDE_OPTION_FIRST + SIDE_OPTION_COUNT) {
            const int option = id - IDC_EP_SIDE_OPTION_FIRST;
            m_sideOption[size_t(m_nSide)] = BYTE(option);
            // Keeps the side's flag bit in step with the option: 0 clears it and the others set
            // it, so option 3 on the second side sets 0x100. TakeValues then passes both on to the
            // section.
            if (option == 0)
                m_nFlags &= ~kSideBit[m_nSide];
            else
                m_nFlags |= kSideBit[m_nSide];
            FillSides();
            EnableControls();
            if (TakeValues()) {
                Fill();
                if (onChanged)
                    onChanged();
            }
        }
        break;
    }
}

// The working copy is written back in either case; the result only tells whether a change was
// recorded.
int CEditPositionLogic::OK()
{
    WriteBack();
    return m_bModified ? 1 : 0;
}

// ---- the defaults ----

void CProductDefaultsLogic::Init()
{
    const SProductDefaults d = LoadProductDefaults(m_profile);
    for (int id : {IDC_PD_LENGTH, IDC_PD_RADIUS, IDC_PD_FACTOR}) {
        CFloatEditLogic& edit = m_c.FloatEdit(id);
        edit.SetFormat("%.2f");
        edit.SetRange(1.0, 1000.0);
        m_c.SetTextLimit(id, kEditTextLimit);
    }
    m_c.FloatEdit(IDC_PD_LENGTH).SetValue(d.length);
    m_c.FloatEdit(IDC_PD_RADIUS).SetValue(d.filletRadius);
    m_c.FloatEdit(IDC_PD_FACTOR).SetValue(d.third);
    // The stored flag has the same sense as m_bHot in the list: set means the cold-sizes radio.
    m_c.SetCheck(IDC_PD_COLD_SIZES, d.hot != 0);
    m_c.SetCheck(IDC_PD_HOT_SIZES, d.hot == 0);
    m_c.FocusAndSelect(IDC_PD_LENGTH);
}

void CProductDefaultsLogic::Command(int id, EControlEvent event)
{
    if (event == EControlEvent::Clicked && (id == IDC_PD_COLD_SIZES || id == IDC_PD_HOT_SIZES)) {
        m_c.SetCheck(IDC_PD_COLD_SIZES, id == IDC_PD_COLD_SIZES);
        m_c.SetCheck(IDC_PD_HOT_SIZES, id == IDC_PD_HOT_SIZES);
    }
}

// All three edits are read before the save, so one that fails means that nothing is stored.
bool CProductDefaultsLogic::OK()
{
    for (int id : {IDC_PD_LENGTH, IDC_PD_RADIUS, IDC_PD_FACTOR})
        if (!m_c.FloatEdit(id).ReadValue(true))
            return false;
    SaveProductDefaults(m_profile, m_c.FloatEdit(IDC_PD_LENGTH).GetValue(), m_c.FloatEdit(IDC_PD_RADIUS).GetValue(),
                        m_c.FloatEdit(IDC_PD_FACTOR).GetValue(), m_c.GetCheck(IDC_PD_COLD_SIZES) ? 1 : 0);
    return true;
}

} // namespace brontal
