/*
 * Moves the export options between one shared record and the controls of five dialog pages.
 * SetActive shows the record's members and KillActive writes the controls back, so a change
 * reaches the record when its page is left. Small tables and lists tie radio ids, list positions
 * and option texts to the byte codes in the record, and serve both directions. Two pages also need
 * Init first, to fill a list or to set up a number edit before a value is shown.
 */
#include "designapp/dialogs/ExportOptionLogic.h"

#include "platform/StringTable.h"

namespace brontal {

namespace {

// Content radios in the order in which a later checked one wins, with
// their content codes.
constexpr std::array<std::pair<int, BYTE>, 4> CONTENT_RADIOS = {{
    {IDC_CONTENT_SEGMENTS, EXPORT_SEGMENTS},
    {IDC_CONTENT_PRODUCTS, EXPORT_PRODUCTS},
    {IDC_CONTENT_BOTH, EXPORT_SEGMENTS_AND_PRODUCTS},
    {IDC_CONTENT_FINISHED, EXPORT_FINISHED_PART},
}};

// Arrangement radios and their codes, in the same sense.
constexpr std::array<std::pair<int, BYTE>, 3> ARRANGEMENT_RADIOS = {{
    {IDC_ARRANGE_BY_LENGTH, 0},
    {IDC_ARRANGE_AT_ORIGIN, 1},
    {IDC_ARRANGE_SPACED, 2},
}};

// Searches the table backwards from code to radio id. A code without an entry gives 0, which is
// the id of no radio in either table.
template <size_t N> int RadioOf(const std::array<std::pair<int, BYTE>, N>& radios, BYTE code)
{
    for (const auto& [id, value] : radios)
        if (value == code)
            return id;
    return 0;
}

// Goes through the whole table without stopping, so the last checked radio wins: with
// IDC_ARRANGE_BY_LENGTH and IDC_ARRANGE_SPACED both checked the result is 2. With none checked it
// is 0.
template <size_t N> BYTE CheckedCode(const IDialogControls& c, const std::array<std::pair<int, BYTE>, N>& radios)
{
    BYTE code = 0;
    for (const auto& [id, value] : radios)
        if (c.GetCheck(id))
            code = value;
    return code;
}

void Store(BYTE& member, bool on)
{
    member = on ? 1 : 0;
}

// A position outside the list leaves the grid's text untouched. Of the 17 decimals options,
// position 16 shows "16", while 17 changes nothing.
void ShowOption(const std::vector<CString>& options, int position, IOptionGrid& grid, int data)
{
    if (position >= 0 && size_t(position) < options.size())
        grid.SetText(data, options[size_t(position)]);
}

// A list item's byte: the position of its shown option. A text that is no
// option keeps the byte as it was, so that a value the list cannot show is
// not replaced by one the writers cannot use.
void StoreOption(const std::vector<CString>& options, const CString& text, BYTE& member)
{
    const BYTE position = ListOptionPosition(options, text);
    if (position != 255)
        member = position;
}

} // namespace

// A plain search, as the masks are not sorted: 6 gives entry 3, while 5 is not in the list and
// gives 0.
int QuadrantListPosition(int mask)
{
    for (size_t i = 0; i < QUADRANT_LIST.size(); ++i)
        if (QUADRANT_LIST[i] == mask)
            return int(i);
    return 0;
}

// The position of a text is the byte that gets stored, so "Default" has to stay first: it makes
// position 3 the text "3" and position 16 the last one.
std::vector<CString> DecimalsOptions()
{
    std::vector<CString> options = {"Default"};
    for (int i = 1; i <= 16; ++i) {
        CString text;
        text.Format("%d", i);
        options.push_back(text);
    }
    return options;
}

std::vector<CString> StlFormOptions()
{
    return {"Binary", "Ascii"};
}

// Compares the whole text exactly. 255 can mean not found because the lists used here have at most
// 17 entries; a list of 256 would have a real position 255.
BYTE ListOptionPosition(const std::vector<CString>& options, const CString& text)
{
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i] == text)
            return BYTE(i);
    return 255;
}

// ---------------------------------------------------------------- Elements

void CExportElementsLogic::SetActive()
{
    CheckRadio(m_c, {IDC_CONTENT_BOTH, IDC_CONTENT_SEGMENTS, IDC_CONTENT_PRODUCTS, IDC_CONTENT_FINISHED},
               RadioOf(CONTENT_RADIOS, m_r.m_nContent));
    // Both boxes are checked on each activation and KillActive does not read them, so they reflect
    // nothing in the record.
    m_c.SetCheck(IDC_ELEMENTS_SHOWN_1, true);
    m_c.SetCheck(IDC_ELEMENTS_SHOWN_2, true);
    CheckRadio(m_c, {IDC_PRODUCTS_SCALED, IDC_PRODUCTS_UNSCALED},
               m_r.m_bUnscaledProducts == 0 ? IDC_PRODUCTS_SCALED : IDC_PRODUCTS_UNSCALED);
    CheckRadio(m_c, {IDC_FINISHED_SCALED, IDC_FINISHED_UNSCALED},
               m_r.m_bUnscaledFinishedPart == 0 ? IDC_FINISHED_SCALED : IDC_FINISHED_UNSCALED);
}

bool CExportElementsLogic::KillActive()
{
    m_r.m_nContent = CheckedCode(m_c, CONTENT_RADIOS);
    Store(m_r.m_bUnscaledProducts, !m_c.GetCheck(IDC_PRODUCTS_SCALED));
    Store(m_r.m_bUnscaledFinishedPart, !m_c.GetCheck(IDC_FINISHED_SCALED));
    return true;
}

// ---------------------------------------------------------------- Solid

void CExportSolidLogic::Init()
{
    // The texts have consecutive string ids in the order of QUADRANT_LIST, so the two must change
    // together: entry 3, mask 6, takes IDS_QUADRANT_FIRST + 3 = 12166.
    std::vector<CString> items;
    for (size_t i = 0; i < QUADRANT_LIST.size(); ++i)
        items.push_back(AfxLoadString(IDS_QUADRANT_FIRST + UINT(i)));
    m_c.SetItems(IDC_QUADRANTS, items);
}

void CExportSolidLogic::SetActive()
{
    CheckRadio(m_c, {IDC_SOLID_SURFACES, IDC_SOLID_FACES}, m_r.m_bSolidFaces == 0 ? IDC_SOLID_SURFACES : IDC_SOLID_FACES);
    m_c.SetSelection(IDC_QUADRANTS, QuadrantListPosition(m_r.m_nQuadrants));
}

bool CExportSolidLogic::KillActive()
{
    Store(m_r.m_bSolidFaces, m_c.GetCheck(IDC_SOLID_FACES));
    // With no selection, or one past the list, entry 0 is taken and the mask becomes 15.
    const int position = m_c.GetSelection(IDC_QUADRANTS);
    m_r.m_nQuadrants = QUADRANT_LIST[position >= 0 && size_t(position) < QUADRANT_LIST.size() ? size_t(position) : 0];
    return true;
}

// ---------------------------------------------------------------- Ausrichtung

void CExportAusrichtungLogic::Init()
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_SPACING);
    m_c.SetTextLimit(IDC_SPACING, DIALOG_EDIT_LIMIT);
    edit.SetFormat(EDIT_FORMAT_2);
    edit.SetRange(SPACING_MIN, SPACING_MAX);
}

void CExportAusrichtungLogic::SetActive()
{
    CheckRadio(m_c, {IDC_ARRANGE_BY_LENGTH, IDC_ARRANGE_AT_ORIGIN, IDC_ARRANGE_SPACED},
               RadioOf(ARRANGEMENT_RADIOS, m_r.m_nArrangement));
    m_c.FloatEdit(IDC_SPACING).SetValue(m_r.m_dSpacing);
    m_c.SetCheck(IDC_ROTATE_90, m_r.m_bRotate90 != 0);
    m_c.SetCheck(IDC_ORIGIN_AT_AXIS, m_r.m_bOriginAtProductAxis != 0);
    m_c.SetCheck(IDC_FIRST_CONTACT_ANGLE, m_r.m_bFirstContactAngle != 0);
    m_c.SetCheck(IDC_PRODUCTS_TURNED, m_r.m_bProductsTurned != 0);
    // The radios must be set by now, since the enabling is read from the control and not from the
    // record.
    EnableSpacing();
}

void CExportAusrichtungLogic::EnableSpacing()
{
    m_c.Enable(IDC_SPACING, m_c.GetCheck(IDC_ARRANGE_SPACED));
}

void CExportAusrichtungLogic::Command(int id, EControlEvent event)
{
    if (event == EControlEvent::Clicked &&
        (id == IDC_ARRANGE_BY_LENGTH || id == IDC_ARRANGE_AT_ORIGIN || id == IDC_ARRANGE_SPACED))
        EnableSpacing();
}

bool CExportAusrichtungLogic::KillActive()
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_SPACING);
    // The edit is read before anything is stored, whichever arrangement is chosen. If that fails
    // the page returns false and the record keeps its old values.
    if (!edit.ReadValue(true))
        return false;
    m_r.m_nArrangement = CheckedCode(m_c, ARRANGEMENT_RADIOS);
    m_r.m_dSpacing = edit.GetValue();
    Store(m_r.m_bRotate90, m_c.GetCheck(IDC_ROTATE_90));
    Store(m_r.m_bOriginAtProductAxis, m_c.GetCheck(IDC_ORIGIN_AT_AXIS));
    Store(m_r.m_bFirstContactAngle, m_c.GetCheck(IDC_FIRST_CONTACT_ANGLE));
    Store(m_r.m_bProductsTurned, m_c.GetCheck(IDC_PRODUCTS_TURNED));
    return true;
}

// ---------------------------------------------------------------- Segments

void CExportSegmentsLogic::SetActive()
{
    m_c.SetCheck(IDC_SEGMENT_PARAM_V, m_r.m_bSegmentParamV != 0);
    m_c.SetCheck(IDC_SEGMENT_PARAM_U, m_r.m_bSegmentParamU != 0);
    m_c.SetCheck(IDC_SEGMENT_VARIANT, m_r.m_bSegmentVariant != 0);
}

bool CExportSegmentsLogic::KillActive()
{
    Store(m_r.m_bSegmentParamV, m_c.GetCheck(IDC_SEGMENT_PARAM_V));
    Store(m_r.m_bSegmentParamU, m_c.GetCheck(IDC_SEGMENT_PARAM_U));
    Store(m_r.m_bSegmentVariant, m_c.GetCheck(IDC_SEGMENT_VARIANT));
    return true;
}

// ---------------------------------------------------------------- Datei

void CExportDateiLogic::SetActive()
{
    m_c.SetCheck(IDC_FILE_PER_PASS, m_r.m_bFilePerPass != 0);
    // The byte is a position in the option list and the grid shows the text found there.
    // KillActive searches for the text to get back to the position.
    ShowOption(DecimalsOptions(), m_r.m_nNumberFormat, m_grid, GRID_DECIMALS);
    m_grid.SetCheck(GRID_FORCE_POINT, m_r.m_bForceDecimalPoint != 0);
    m_grid.SetCheck(GRID_IGES_NURBS, m_r.m_bIgesNurbs != 0);
    m_grid.SetCheck(GRID_IGES_MODEL_SPACE, m_r.m_bIgesModelSpaceCurves != 0);
    ShowOption(StlFormOptions(), m_r.m_nStlFormat, m_grid, GRID_STL_FORM);
    m_grid.SetNumber(GRID_MESH_TOLERANCE, m_r.m_dMeshTolerance);
    m_grid.SetNumber(GRID_MESH_MAX_LENGTH, m_r.m_dMeshMaxLength);
}

bool CExportDateiLogic::KillActive()
{
    Store(m_r.m_bFilePerPass, m_c.GetCheck(IDC_FILE_PER_PASS));
    StoreOption(DecimalsOptions(), m_grid.GetText(GRID_DECIMALS), m_r.m_nNumberFormat);
    Store(m_r.m_bForceDecimalPoint, m_grid.GetCheck(GRID_FORCE_POINT));
    Store(m_r.m_bIgesNurbs, m_grid.GetCheck(GRID_IGES_NURBS));
    Store(m_r.m_bIgesModelSpaceCurves, m_grid.GetCheck(GRID_IGES_MODEL_SPACE));
    StoreOption(StlFormOptions(), m_grid.GetText(GRID_STL_FORM), m_r.m_nStlFormat);
    m_r.m_dMeshTolerance = m_grid.GetNumber(GRID_MESH_TOLERANCE);
    m_r.m_dMeshMaxLength = m_grid.GetNumber(GRID_MESH_MAX_LENGTH);
    return true;
}

} // namespace brontal
