// The rules of the starting-material sheet (CDlgAusgangsmat, caption
// 12037): the Size page (layout 4200: kind in the shape symbol, raw size,
// expansion and second coefficient in percent, corner radius, density, the
// save-as-defaults box) and the Effektiv page (layout 4210: the
// effective-area factor with three presets and the mass per metre).
#pragma once

#include "designapp/dialogs/DialogControls.h"

#include "rolldesign/pass/CAusgangsmaterial.h"

#include <array>
#include <functional>

class CAusgangsmaterial;

namespace brontal {

enum : UINT {
    IDD_STOCK_SIZE = 4200,
    IDD_STOCK_EFFECTIVE = 4210,
    IDS_STOCK_ROUND_SIZE = 12401,  // the size label of round stock
    IDS_STOCK_SQUARE_SIZE = 12402, // of square stock
    IDS_STOCK_PRESET_FIRST = 12038, // .. 12041: three presets and "other"
};

enum : int {
    IDC_STOCK_SIZE_LABEL = 4201,
    IDC_STOCK_SIZE = 4202,
    IDC_STOCK_CORNER_RADIUS = 4203,
    IDC_STOCK_EXPANSION = 4204,
    IDC_STOCK_SECOND_COEFFICIENT = 4205,
    IDC_STOCK_DENSITY = 4206,
    IDC_STOCK_SYMBOL = 3203,
    IDC_STOCK_SAVE_DEFAULTS = 4834,
    IDC_STOCK_PRESET = 4211,
    IDC_STOCK_AREA_FACTOR = 4212,
    IDC_STOCK_MASS = 4213,
};

// The effective-area factors of presets 0, 1, 2; item 3 is any other.
inline constexpr std::array<double, 3> STOCK_AREA_PRESETS = {0.968264, 0.9816825, 0.995101};
inline constexpr int STOCK_PRESET_OTHER = 3;
// A factor within this of a preset selects it.
inline constexpr double STOCK_PRESET_TOLERANCE = 0.001;

// The preset item of a factor.
int StockPresetOf(double factor);
// The mass per metre of stock of that kind, raw size, density and area
// factor, as the page shows it ("%G").
CString StockMassText(int kind, double size, double density, double areaFactor);

// What the two pages share: the working stock and the sheet's flags.
struct SStockSheetState {
    CAusgangsmaterial& stock;
    bool modified = false;
    bool saveAsDefaults = false;
};

class CStockSizePageLogic : public IPageLogic {
public:
    CStockSizePageLogic(IDialogControls& controls, SStockSheetState& state) : m_c(controls), m_state(state) {}

    void Init() override;
    bool KillActive() override;
    void OK() override;

    // The kind the symbol shows (1 round, 2 square).
    int GetKind() const { return m_nKind; }
    // The user chose new flags in the symbol.
    void KindChosen(int flags);
    // The window shows the kind in the symbol.
    std::function<void(int)> showKind;
    bool IsPageModified() const { return m_bPageModified; }

private:
    void ShowKindLabel();

    IDialogControls& m_c;
    SStockSheetState& m_state;
    int m_nKind = 1;
    bool m_bPageModified = false;
};

class CStockEffectivePageLogic : public IPageLogic {
public:
    CStockEffectivePageLogic(IDialogControls& controls, SStockSheetState& state) : m_c(controls), m_state(state) {}

    void Init() override;
    void SetActive() override;
    bool KillActive() override;
    void Command(int id, EControlEvent event) override;
    bool IsPageModified() const { return m_bPageModified; }

private:
    void UpdateMass();

    IDialogControls& m_c;
    SStockSheetState& m_state;
    int m_nLastPreset = STOCK_PRESET_OTHER;
    bool m_bPageModified = false;
};

} // namespace brontal
