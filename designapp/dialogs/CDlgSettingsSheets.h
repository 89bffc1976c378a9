// The exchange-interface sheet (caption 12900: common, colour map, IGES)
// and the title-block sheet (caption 12719: common, main, additional
// entries). Each page edits its part of the sheet's copy and keeps a
// changed flag; the caller takes back only the parts that changed.
//
// Use: CDlgPropertySheetInterface sheet(parent, settings); if (sheet.DoModal()
// == IDOK) { sheet.TakeChangedInto(settings) (answers whether anything
// changed); if (sheet.IsSaveAsDefaults()) settings.SaveDefaults(); }
// The title-block sheet is used in the same way.
#pragma once

#include "designapp/dialogs/SettingsSheetLogic.h"
#include "designapp/dialogs/SheetWindows.h"

class wxCheckBox;

namespace brontal {

class CDlgPropertySheetInterface : public CPackSheet {
public:
    enum { PAGE_COMMON, PAGE_COLORMAP, PAGE_IGES };

    CDlgPropertySheetInterface(wxWindow* parent, const CInterfaceSettings& settings);

    // The blocks of the pages that changed go into target; true when any did.
    bool TakeChangedInto(CInterfaceSettings& target);
    bool IsPageChanged(int page);
    bool IsChanged() const { return m_bChanged; }
    bool IsSaveAsDefaults() const { return m_bSaveAsDefaults; }
    const InterfaceBlock& GetBlock(int page) const { return m_blocks[size_t(page)]; }

protected:
    void OnInitSheet() override;

private:
    std::array<InterfaceBlock, 3> m_blocks = {};
    bool m_bChanged = false;
    bool m_bSaveAsDefaults = false;
};

class CDlgTitleblock : public CPackSheet {
public:
    enum { PAGE_COMMON, PAGE_MAIN, PAGE_ADD };

    CDlgTitleblock(wxWindow* parent, const CTitleBlock& block);

    // The parts of the pages that changed go into target; true when any did.
    bool TakeChangedInto(CTitleBlock& target);
    bool IsPageChanged(int page);
    bool IsChanged() const { return m_bChanged; }
    bool IsSaveAsDefaults() const { return m_bSaveAsDefaults; }
    const CTitleBlock& GetTitleBlock() const { return m_block; }

private:
    CTitleBlock m_block;
    bool m_bChanged = false;
    bool m_bSaveAsDefaults = false;
};

} // namespace brontal
