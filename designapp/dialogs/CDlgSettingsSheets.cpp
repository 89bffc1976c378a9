/*
 * Runs two property sheets that edit private copies of settings and hand back just the parts that
 * were touched. Each constructor copies the caller's data and gives every page its logic over that
 * copy, together with a changed flag shared by the sheet. Beside the shared flag each page logic
 * answers for itself, and TakeChangedInto asks page by page before it copies anything. The
 * caller's object is therefore not written until TakeChangedInto is called, which belongs after
 * the sheet has ended with OK.
 */
#include "designapp/dialogs/CDlgSettingsSheets.h"

#include <wx/checkbox.h>

#include <algorithm>

namespace brontal {

// ---------------------------------------------------------------- interface

CDlgPropertySheetInterface::CDlgPropertySheetInterface(wxWindow* parent, const CInterfaceSettings& settings)
    : CPackSheet(parent, IDS_EXCHANGE_INTERFACE)
{
    // The index of a block equals its page number (0 common, 1 colour map, 2 IGES). IsPageChanged,
    // GetBlock and TakeChangedInto rely on this match. Each source must hold at least
    // INTERFACE_BLOCK_SIZE bytes.
    std::copy_n(settings.Common(), INTERFACE_BLOCK_SIZE, m_blocks[0].begin());
    std::copy_n(settings.ColorMap(), INTERFACE_BLOCK_SIZE, m_blocks[1].begin());
    std::copy_n(settings.Iges(), INTERFACE_BLOCK_SIZE, m_blocks[2].begin());
    CSheetPage& common = AddPage(IDD_INTERFACE_COMMON, 0);
    // Each page logic gets its own block but the same m_bChanged, so IsChanged covers the sheet
    // and IsPageChanged a single page.
    common.SetLogic(std::make_unique<CInterfaceCommonLogic>(common.Controls(), m_blocks[0], m_bChanged));
    CSheetPage& colours = AddPage(IDD_INTERFACE_COLORMAP, 0);
    colours.SetLogic(std::make_unique<CInterfaceColormapLogic>(colours.Controls(), m_blocks[1], m_bChanged));
    CSheetPage& iges = AddPage(IDD_INTERFACE_IGES, 0);
    iges.SetLogic(std::make_unique<CInterfaceIgesLogic>(iges.Controls(), m_blocks[2], m_bChanged));
    // The check box does not exist yet; it is made in OnInitSheet. Binding by id on the sheet
    // still works, since command events travel from a control up to its parent.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { m_bSaveAsDefaults = e.IsChecked(); }, IDC_SAVE_AS_DEFAULTS);
}

void CDlgPropertySheetInterface::OnInitSheet()
{
    const wxSize b = ButtonSize();
    auto* box = new wxCheckBox(this, IDC_SAVE_AS_DEFAULTS, PackText(IDS_SAVE_AS_DEFAULTS));
    // The font has to be set before GetBestSize is asked below, because the width of the text
    // depends on it.
    if (wxWindow* ok = FindWindow(wxID_OK))
        box->SetFont(ok->GetFont());
    // This agrees with the initial false of m_bSaveAsDefaults. SetValue sends no event, so the
    // handler bound in the constructor does not run here.
    box->SetValue(false);
    // The box is as wide as a button, or as its text needs.
    const int boxWidth = std::max(b.x, box->GetBestSize().x);
    // With buttons 75 wide and a text that needs 140, the box counts as 140 wide in the row; with
    // a text that needs 60 it counts as 75.
    const SInterfaceButtonRow row = InterfaceButtonRow(GetClientSize().x, b.x, b.y, boxWidth);
    // The row may need more room than the client area offers, so the sheet takes the row's width
    // before the controls are put at their places.
    WidenTo(row.sheetWidth);
    // The box takes the top and the height of the button row, so it lines up with the buttons
    // placed next.
    box->SetSize(row.checkBoxX, RowTop(), boxWidth, b.y);
    PlaceAt(FindWindow(wxID_OK), row.okX);
    PlaceAt(FindWindow(wxID_CANCEL), row.cancelX);
    PlaceAt(FindWindow(wxID_APPLY), row.applyX);
    PlaceAt(FindWindow(wxID_HELP), row.helpX);
}

bool CDlgPropertySheetInterface::IsPageChanged(int page)
{
    // The three pages have different logic classes, but all are reached through CBlockPageLogic,
    // so no page needs a case of its own.
    return GetPage(page).LogicAs<CBlockPageLogic>().IsChanged();
}

bool CDlgPropertySheetInterface::TakeChangedInto(CInterfaceSettings& target)
{
    // The pointers stand in page order, the same order as m_blocks, so one index serves the page,
    // the source and the destination.
    BYTE* blocks[3] = {target.Common(), target.ColorMap(), target.Iges()};
    bool any = false;
    for (int page = 0; page < 3; ++page) {
        // The target keeps its own bytes for an unchanged page. If just the colour map was edited,
        // pages 0 and 2 are skipped, block 1 is copied and the answer is true.
        if (!IsPageChanged(page))
            continue;
        std::copy(m_blocks[size_t(page)].begin(), m_blocks[size_t(page)].end(), blocks[page]);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------- title block

CDlgTitleblock::CDlgTitleblock(wxWindow* parent, const CTitleBlock& block)
    : CPackSheet(parent, IDS_TITLE_BLOCK), m_block(block)
{
    CSheetPage& common = AddPage(IDD_TITLEBLOCK_COMMON, 0);
    // This page also receives m_bSaveAsDefaults, so the title-block sheet needs no extra check box
    // in its button row as the interface sheet does.
    common.SetLogic(
        std::make_unique<CTitleblockCommonLogic>(common.Controls(), m_block, m_bChanged, m_bSaveAsDefaults));
    CSheetPage& main = AddPage(IDD_TITLEBLOCK_MAIN, 0);
    // One logic class serves both text pages; the last argument tells them apart, true for the
    // main page and false for the additional entries.
    main.SetLogic(std::make_unique<CTitleblockTextsLogic>(main.Controls(), m_block, m_bChanged, true));
    CSheetPage& add = AddPage(IDD_TITLEBLOCK_ADD, 0);
    add.SetLogic(std::make_unique<CTitleblockTextsLogic>(add.Controls(), m_block, m_bChanged, false));
}

bool CDlgTitleblock::IsPageChanged(int page)
{
    // The common page has a different logic class from the two text pages, so the cast has to be
    // chosen by page number.
    if (page == PAGE_COMMON)
        return GetPage(page).LogicAs<CTitleblockCommonLogic>().IsChanged();
    return GetPage(page).LogicAs<CTitleblockTextsLogic>().IsChanged();
}

// Splits the title block by page: four layout fields for the common page, and two separate groups
// of texts for the others. A field added to a page must be added to its branch here too, or its
// edits never reach the caller.
bool CDlgTitleblock::TakeChangedInto(CTitleBlock& target)
{
    bool any = false;
    if (IsPageChanged(PAGE_COMMON)) {
        target.LargeBlock = m_block.LargeBlock;
        target.WideBlock = m_block.WideBlock;
        target.LargeGrid = m_block.LargeGrid;
        target.Language = m_block.Language;
        any = true;
    }
    if (IsPageChanged(PAGE_MAIN)) {
        // The loop includes both ends and runs over the numeric values of the enumerators, so the
        // texts of this page have to stay together between DrawnBy and ReplacedBy.
        for (int i = CTitleBlock::DrawnBy; i <= CTitleBlock::ReplacedBy; ++i)
            target.Texts[size_t(i)] = m_block.Texts[size_t(i)];
        // The date belongs to the main page as well and is copied by itself beside the range.
        target.Texts[CTitleBlock::Date] = m_block.Texts[CTitleBlock::Date];
        any = true;
    }
    if (IsPageChanged(PAGE_ADD)) {
        // The same rule holds here: Usage to DieNumber, both included, must cover the texts of the
        // additional page and no others.
        for (int i = CTitleBlock::Usage; i <= CTitleBlock::DieNumber; ++i)
            target.Texts[size_t(i)] = m_block.Texts[size_t(i)];
        any = true;
    }
    return any;
}

} // namespace brontal
