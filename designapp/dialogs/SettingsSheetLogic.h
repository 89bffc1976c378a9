// The rules of the exchange-interface sheet (CDlgPropertySheetInterface:
// common, colour map and IGES pages over the three 20-byte blocks of the
// interface settings) and of the title-block sheet (CDlgTitleblock: common,
// main and additional entries of the title block). Each page keeps its own
// changed flag, so that the caller takes back only the parts that changed.
#pragma once

#include "designapp/dialogs/DialogControls.h"

#include "rolldesign/sheets/CInterfaceSettings.h"
#include "rolldesign/sheets/CTitleBlock.h"

#include <array>
#include <ctime>

namespace brontal {

enum : UINT {
    IDS_SAVE_AS_DEFAULTS = 12502,
    IDD_INTERFACE_COMMON = 6900,
    IDD_INTERFACE_COLORMAP = 6930,
    IDD_INTERFACE_IGES = 6920,
    IDD_TITLEBLOCK_COMMON = 6300,
    IDD_TITLEBLOCK_MAIN = 6310,
    IDD_TITLEBLOCK_ADD = 6330,
};
inline constexpr int IDC_SAVE_AS_DEFAULTS = 4834;

enum : int {
    IDC_DECIMALS_SET = 6901,
    IDC_DECIMALS_DEFAULT = 6902,
    IDC_CURVES_EXACT = 6903,
    IDC_CURVES_POLYLINES = 6904,
    IDC_LINE_CLASSES = 6932,
    IDC_IGES_COLOURS = 3302,
    IDC_ASSIGN_COLOUR = 6931,
    IDC_DRAWING_WITH_VIEWS = 6921,
    IDC_SUBFIGURES_OFF = 6922,
    IDC_SUBFIGURES_ON = 6923,
    IDC_HATCH_LINES = 6924,
    IDC_HATCH_AREAS = 6925,
    IDC_TEXT_FONT = 6926,
    IDC_DIMTEXT_MODE_0 = 6927,
    IDC_DIMTEXT_MODE_1 = 6928,
};

using InterfaceBlock = std::array<BYTE, INTERFACE_BLOCK_SIZE>;

// The line classes of the colour map in list order (string numbers); entry
// i is byte i of the block.
inline constexpr std::array<UINT, 9> LINE_CLASS_TEXTS = {12929, 12928, 12930, 12926, 12925,
                                                         12931, 12932, 12933, 12927};
// The IGES colours 0 to 8 in list order.
inline constexpr std::array<UINT, 9> IGES_COLOUR_TEXTS = {12924, 12940, 12945, 12943, 12941,
                                                          12947, 12944, 12942, 12946};
// The IGES text fonts (entry = byte).
inline constexpr int IGES_FONT_COUNT = 13;

// A page over one block with its changed flag.
class CBlockPageLogic : public IPageLogic {
public:
    CBlockPageLogic(IDialogControls& controls, InterfaceBlock& block, bool& sheetChanged)
        : m_c(controls), m_block(block), m_sheetChanged(sheetChanged)
    {
    }
    bool IsChanged() const { return m_bChanged; }

protected:
    void Store(int index, BYTE value);
    IDialogControls& m_c;
    InterfaceBlock& m_block;
    bool& m_sheetChanged;
    bool m_bChanged = false;
};

class CInterfaceCommonLogic : public CBlockPageLogic {
public:
    using CBlockPageLogic::CBlockPageLogic;
    void Init() override;
    bool KillActive() override;
};

class CInterfaceColormapLogic : public CBlockPageLogic {
public:
    using CBlockPageLogic::CBlockPageLogic;
    void Init() override;
    bool KillActive() override;
    void Command(int id, EControlEvent event) override;

private:
    InterfaceBlock m_snapshot = {};
};

class CInterfaceIgesLogic : public CBlockPageLogic {
public:
    using CBlockPageLogic::CBlockPageLogic;
    void Init() override;
    bool KillActive() override;
    void Command(int id, EControlEvent event) override;
};

// ---------------------------------------------------------------- title block

enum : int {
    IDC_LARGE_BLOCK = 6301,
    IDC_WIDE_BLOCK = 6302,
    IDC_SMALL_GRID = 6303,
    IDC_LARGE_GRID = 6304,
    IDC_LANGUAGE_GERMAN = 6305, // .. 6308: German, English, French, Chinese
    IDC_TODAY = 6315,
    IDC_DATE = 6314,
    IDC_DRAWN_BY = 6316, // the main page's edit of Texts[0]
};
// The main page's edits in order: Texts[0] to [8], then the date.
inline constexpr std::array<int, 10> TITLE_MAIN_EDITS = {IDC_DRAWN_BY, 6311, 6312, 6317, 6318,
                                                         6313, 6319, 6320, 6321, IDC_DATE};
inline constexpr int TITLE_ADD_FIRST_EDIT = 6331; // .. 6338: Texts[9] to [16]
inline constexpr int TITLE_ADD_COUNT = 8;
inline constexpr int DATE_TEXT_ROOM = 128;

// Today's date in the pack's date format (string 12011).
CString FormatToday(std::time_t now);

class CTitleblockCommonLogic : public IPageLogic {
public:
    CTitleblockCommonLogic(IDialogControls& controls, CTitleBlock& block, bool& sheetChanged, bool& saveAsDefaults)
        : m_c(controls), m_block(block), m_sheetChanged(sheetChanged), m_saveAsDefaults(saveAsDefaults)
    {
    }
    void Init() override;
    bool KillActive() override;
    void OK() override;
    bool IsChanged() const { return m_bChanged; }

private:
    IDialogControls& m_c;
    CTitleBlock& m_block;
    bool& m_sheetChanged;
    bool& m_saveAsDefaults;
    bool m_bChanged = false;
};

// The main or the additional entries: each edit shows one text.
class CTitleblockTextsLogic : public IPageLogic {
public:
    CTitleblockTextsLogic(IDialogControls& controls, CTitleBlock& block, bool& sheetChanged, bool mainPage);
    void Init() override;
    bool KillActive() override;
    void Command(int id, EControlEvent event) override;
    bool IsChanged() const { return m_bChanged; }

    // The clock of the date button (tests set it).
    std::time_t (*m_clock)(std::time_t*) = &std::time;

private:
    IDialogControls& m_c;
    CTitleBlock& m_block;
    bool& m_sheetChanged;
    std::vector<std::pair<int, int>> m_edits; // control, text index
    bool m_bChanged = false;
};

} // namespace brontal
