#include "designapp/dialogs/SettingsSheetLogic.h"

#include "exchange/iges/CIGSFile.h"

#include "platform/StringTable.h"

namespace brontal {

void CBlockPageLogic::Store(int index, BYTE value)
{
    if (m_block[size_t(index)] == value)
        return;
    m_block[size_t(index)] = value;
    m_bChanged = true;
    m_sheetChanged = true;
}

// ---------------------------------------------------------------- common

void CInterfaceCommonLogic::Init()
{
    CheckRadio(m_c, {IDC_DECIMALS_SET, IDC_DECIMALS_DEFAULT}, m_block[0] != 0 ? IDC_DECIMALS_SET : IDC_DECIMALS_DEFAULT);
    CheckRadio(m_c, {IDC_CURVES_EXACT, IDC_CURVES_POLYLINES}, m_block[1] == 1 ? IDC_CURVES_POLYLINES : IDC_CURVES_EXACT);
    m_bChanged = false;
}

bool CInterfaceCommonLogic::KillActive()
{
    // The decimals keep a stored count while "set" stays checked; "default"
    // stores 0, and "set" over a stored 0 stores 1.
    if (m_c.GetCheck(IDC_DECIMALS_DEFAULT))
        Store(0, 0);
    else if (m_block[0] == 0)
        Store(0, 1);
    Store(1, m_c.GetCheck(IDC_CURVES_POLYLINES) ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------- colour map

void CInterfaceColormapLogic::Init()
{
    std::vector<CString> classes;
    for (UINT id : LINE_CLASS_TEXTS)
        classes.push_back(AfxLoadString(id));
    std::vector<CString> colours;
    for (UINT id : IGES_COLOUR_TEXTS)
        colours.push_back(AfxLoadString(id));
    m_c.SetItems(IDC_LINE_CLASSES, classes);
    m_c.SetItems(IDC_IGES_COLOURS, colours);
    m_c.SetSelection(IDC_LINE_CLASSES, 0);
    m_c.SetSelection(IDC_IGES_COLOURS, m_block[0]);
    m_snapshot = m_block;
    m_bChanged = false;
}

void CInterfaceColormapLogic::Command(int id, EControlEvent event)
{
    const int lineClass = m_c.GetSelection(IDC_LINE_CLASSES);
    if (id == IDC_LINE_CLASSES && event == EControlEvent::SelChange) {
        if (lineClass >= 0 && size_t(lineClass) < LINE_CLASS_TEXTS.size())
            m_c.SetSelection(IDC_IGES_COLOURS, m_block[size_t(lineClass)]);
        return;
    }
    const bool assign = (id == IDC_IGES_COLOURS && event == EControlEvent::DblClk) ||
                        (id == IDC_ASSIGN_COLOUR && event == EControlEvent::Clicked);
    const int colour = m_c.GetSelection(IDC_IGES_COLOURS);
    if (assign && lineClass >= 0 && size_t(lineClass) < LINE_CLASS_TEXTS.size() && colour >= 0)
        m_block[size_t(lineClass)] = BYTE(colour);
}

bool CInterfaceColormapLogic::KillActive()
{
    if (m_block != m_snapshot) {
        m_bChanged = true;
        m_sheetChanged = true;
    }
    return true;
}

// ---------------------------------------------------------------- IGES

void CInterfaceIgesLogic::Init()
{
    m_c.SetCheck(IDC_DRAWING_WITH_VIEWS, m_block[3] != 0);
    CheckRadio(m_c, {IDC_SUBFIGURES_OFF, IDC_SUBFIGURES_ON}, m_block[4] == 1 ? IDC_SUBFIGURES_ON : IDC_SUBFIGURES_OFF);
    CheckRadio(m_c, {IDC_HATCH_LINES, IDC_HATCH_AREAS}, m_block[0] == 1 ? IDC_HATCH_LINES : IDC_HATCH_AREAS);
    std::vector<CString> fonts;
    for (int i = 0; i < IGES_FONT_COUNT; ++i)
        fonts.push_back(AfxLoadString(IDS_IGES_TEXT_FONT_FIRST + UINT(i)));
    m_c.SetItems(IDC_TEXT_FONT, fonts);
    m_c.SetSelection(IDC_TEXT_FONT, m_block[1]);
    CheckRadio(m_c, {IDC_DIMTEXT_MODE_0, IDC_DIMTEXT_MODE_1}, m_block[2] == 1 ? IDC_DIMTEXT_MODE_1 : IDC_DIMTEXT_MODE_0);
    const bool views = m_c.GetCheck(IDC_DRAWING_WITH_VIEWS);
    m_c.Enable(IDC_SUBFIGURES_OFF, views);
    m_c.Enable(IDC_SUBFIGURES_ON, views);
    m_bChanged = false;
}

void CInterfaceIgesLogic::Command(int id, EControlEvent event)
{
    if (id != IDC_DRAWING_WITH_VIEWS || event != EControlEvent::Clicked)
        return;
    const bool views = m_c.GetCheck(IDC_DRAWING_WITH_VIEWS);
    m_c.Enable(IDC_SUBFIGURES_OFF, views);
    m_c.Enable(IDC_SUBFIGURES_ON, views);
}

bool CInterfaceIgesLogic::KillActive()
{
    Store(3, m_c.GetCheck(IDC_DRAWING_WITH_VIEWS) ? 1 : 0);
    Store(4, m_c.GetCheck(IDC_SUBFIGURES_ON) ? 1 : 0);
    Store(0, m_c.GetCheck(IDC_HATCH_LINES) ? 1 : 0);
    const int font = m_c.GetSelection(IDC_TEXT_FONT);
    if (font >= 0)
        Store(1, BYTE(font));
    Store(2, m_c.GetCheck(IDC_DIMTEXT_MODE_1) ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------- title block

CString FormatToday(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char text[DATE_TEXT_ROOM] = {};
    const CString format = AfxLoadString(IDS_DATE_FORMAT);
    if (std::strftime(text, sizeof text, format, &local) == 0)
        return CString();
    return CString(text);
}

void CTitleblockCommonLogic::Init()
{
    m_c.SetCheck(IDC_LARGE_BLOCK, m_block.LargeBlock != 0);
    m_c.SetCheck(IDC_WIDE_BLOCK, m_block.WideBlock != 0);
    CheckRadio(m_c, {IDC_SMALL_GRID, IDC_LARGE_GRID}, m_block.LargeGrid ? IDC_LARGE_GRID : IDC_SMALL_GRID);
    CheckRadio(m_c, {IDC_LANGUAGE_GERMAN, IDC_LANGUAGE_GERMAN + 1, IDC_LANGUAGE_GERMAN + 2, IDC_LANGUAGE_GERMAN + 3},
               IDC_LANGUAGE_GERMAN + m_block.Language);
    m_c.SetCheck(IDC_SAVE_AS_DEFAULTS, false);
    m_bChanged = false;
}

bool CTitleblockCommonLogic::KillActive()
{
    BYTE language = TITLE_LANGUAGE_ENGLISH;
    if (m_c.GetCheck(IDC_LANGUAGE_GERMAN))
        language = TITLE_LANGUAGE_GERMAN;
    else if (m_c.GetCheck(IDC_LANGUAGE_GERMAN + 2))
        language = TITLE_LANGUAGE_FRENCH;
    else if (m_c.GetCheck(IDC_LANGUAGE_GERMAN + 3))
        language = TITLE_LANGUAGE_CHINESE;
    const BYTE values[4] = {BYTE(m_c.GetCheck(IDC_LARGE_BLOCK) ? 1 : 0), BYTE(m_c.GetCheck(IDC_WIDE_BLOCK) ? 1 : 0),
                            BYTE(m_c.GetCheck(IDC_LARGE_GRID) ? 1 : 0), language};
    BYTE* fields[4] = {&m_block.LargeBlock, &m_block.WideBlock, &m_block.LargeGrid, &m_block.Language};
    for (int i = 0; i < 4; ++i) {
        if (*fields[i] != values[i]) {
            *fields[i] = values[i];
            m_bChanged = true;
        }
    }
    if (m_bChanged)
        m_sheetChanged = true;
    return true;
}

void CTitleblockCommonLogic::OK()
{
    m_saveAsDefaults = m_c.GetCheck(IDC_SAVE_AS_DEFAULTS);
}

CTitleblockTextsLogic::CTitleblockTextsLogic(IDialogControls& controls, CTitleBlock& block, bool& sheetChanged,
                                             bool mainPage)
    : m_c(controls), m_block(block), m_sheetChanged(sheetChanged)
{
    if (mainPage) {
        for (size_t i = 0; i + 1 < TITLE_MAIN_EDITS.size(); ++i)
            m_edits.emplace_back(TITLE_MAIN_EDITS[i], int(i));
        m_edits.emplace_back(TITLE_MAIN_EDITS.back(), int(CTitleBlock::Date));
    } else {
        for (int i = 0; i < TITLE_ADD_COUNT; ++i)
            m_edits.emplace_back(TITLE_ADD_FIRST_EDIT + i, int(CTitleBlock::Usage) + i);
    }
}

void CTitleblockTextsLogic::Init()
{
    for (const auto& [id, text] : m_edits)
        m_c.SetText(id, m_block.Texts[size_t(text)]);
    m_bChanged = false;
}

void CTitleblockTextsLogic::Command(int id, EControlEvent event)
{
    if (id == IDC_TODAY && event == EControlEvent::Clicked)
        m_c.SetText(IDC_DATE, FormatToday(m_clock(nullptr)));
}

bool CTitleblockTextsLogic::KillActive()
{
    for (const auto& [id, text] : m_edits) {
        const CString value = m_c.GetText(id);
        if (value != m_block.Texts[size_t(text)]) {
            m_block.Texts[size_t(text)] = value;
            m_bChanged = true;
        }
    }
    if (m_bChanged)
        m_sheetChanged = true;
    return true;
}

} // namespace brontal
