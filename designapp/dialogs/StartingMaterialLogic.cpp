/*
 * Moves the starting material's values between the working stock and the controls of two pages
 * that share one SStockSheetState. Init fills the edits from the stock; KillActive reads them
 * back, may refuse to leave the page, and stores values and sets the modified flags only where
 * something differs. The second page's mass combines the size, kind and density stored when the
 * first page was left with the factor still in its own edit, so SetActive computes it again.
 */
#include "designapp/dialogs/StartingMaterialLogic.h"

#include "rolldesign/pass/AreaFormulas.h"
#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/SectionCodes.h"

#include "platform/StringTable.h"

#include <cmath>

namespace brontal {

namespace {

constexpr int kMaterialEditTextLimit = 40;
constexpr double kPercent = 100.0;
constexpr double kMassPerMetre = 1e-6; // kg/m³ x mm² to kg/m
constexpr const char* kSizeFormat = "%.2f";
constexpr const char* kFactorFormat = "%G";
constexpr double kFactorMin = 0.8;
constexpr double kFactorMax = 0.999;

struct SStockEdit {
    int id;
    double minimum, maximum;
};
// Init takes the ranges from this table and KillActive checks the edits in its order; loading and
// storing each value is written out separately. Expansion and second coefficient are limited in
// percent.
constexpr SStockEdit kSizeEdits[] = {
    {IDC_STOCK_SIZE, 5, 1000},
    {IDC_STOCK_EXPANSION, 0, 100},
    {IDC_STOCK_SECOND_COEFFICIENT, 0, 100},
    {IDC_STOCK_CORNER_RADIUS, 0, 1},
    {IDC_STOCK_DENSITY, 100, 40000},
};

// Same within the edits' two decimals.
bool Differs(double a, double b)
{
    // The tolerance is 1e-9 and grows with b above 1, to about 7.85e-6 for a density of 7850.
    return std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(b));
}

} // namespace

int StockPresetOf(double factor)
{
    // The presets lie about 0.0134 apart, so at most one can match: 0.969 gives item 0, 0.97 gives
    // STOCK_PRESET_OTHER.
    for (size_t i = 0; i < STOCK_AREA_PRESETS.size(); ++i)
        if (std::fabs(factor - STOCK_AREA_PRESETS[i]) <= STOCK_PRESET_TOLERANCE)
            return int(i);
    return STOCK_PRESET_OTHER;
}

CString StockMassText(int kind, double size, double density, double areaFactor)
{
    // Round stock ignores the area factor. Square stock of size 100, density 7850 and factor 0.9
    // has 9000 mm² and gives "70.65".
    const double area = kind == SECTION_ROUND ? FlankedCircleArea(size, 0.0) : size * size * areaFactor;
    CString text;
    text.Format(kFactorFormat, density * area * kMassPerMetre);
    return text;
}

// ---- Size ----

void CStockSizePageLogic::Init()
{
    for (const SStockEdit& e : kSizeEdits) {
        CFloatEditLogic& edit = m_c.FloatEdit(e.id);
        edit.SetFormat(kSizeFormat);
        edit.SetRange(e.minimum, e.maximum);
        m_c.SetTextLimit(e.id, kMaterialEditTextLimit);
    }
    const CAusgangsmaterial& stock = m_state.stock;
    double expansion = 0.0, second = 0.0, radius = 0.0;
    stock.GetParameters(expansion, second, radius);
    // A kind other than round is taken as square; KillActive then finds it different from the
    // stock's kind and stores square.
    m_nKind = stock.m_nKind == SECTION_ROUND ? SECTION_ROUND : SECTION_SQUARE;
    m_c.FloatEdit(IDC_STOCK_SIZE).SetValue(stock.GetSize(STOCK_SIZE_COLD));
    // The stock holds fractions and the edits percent: 0.02 is shown as 2, and KillActive divides
    // by 100 again.
    m_c.FloatEdit(IDC_STOCK_EXPANSION).SetValue(expansion * kPercent);
    m_c.FloatEdit(IDC_STOCK_SECOND_COEFFICIENT).SetValue(second * kPercent);
    m_c.FloatEdit(IDC_STOCK_CORNER_RADIUS).SetValue(radius);
    m_c.FloatEdit(IDC_STOCK_DENSITY).SetValue(stock.m_dDensity);
    // Calling an empty std::function would throw, so a page without this callback skips it.
    if (showKind)
        showKind(m_nKind);
    ShowKindLabel();
    m_c.FocusAndSelect(IDC_STOCK_SIZE);
}

void CStockSizePageLogic::ShowKindLabel()
{
    m_c.SetText(IDC_STOCK_SIZE_LABEL,
                AfxLoadString(m_nKind == SECTION_ROUND ? IDS_STOCK_ROUND_SIZE : IDS_STOCK_SQUARE_SIZE));
}

void CStockSizePageLogic::KindChosen(int flags)
{
    // Stock is round or square: any other choice of the symbol's menu
    // stands for square.
    m_nKind = SectionType(flags) == SECTION_ROUND ? SECTION_ROUND : SECTION_SQUARE;
    ShowKindLabel();
}

bool CStockSizePageLogic::KillActive()
{
    // Every edit is read before the stock is touched, so a refused value leaves the stock
    // unchanged.
    for (const SStockEdit& e : kSizeEdits)
        if (!m_c.FloatEdit(e.id).ReadValue(true))
            return false;
    CAusgangsmaterial& stock = m_state.stock;
    const double size = m_c.FloatEdit(IDC_STOCK_SIZE).GetValue();
    const double expansion = m_c.FloatEdit(IDC_STOCK_EXPANSION).GetValue() / kPercent;
    const double second = m_c.FloatEdit(IDC_STOCK_SECOND_COEFFICIENT).GetValue() / kPercent;
    const double radius = m_c.FloatEdit(IDC_STOCK_CORNER_RADIUS).GetValue();
    const double density = m_c.FloatEdit(IDC_STOCK_DENSITY).GetValue();
    double oldExpansion = 0.0, oldSecond = 0.0, oldRadius = 0.0;
    stock.GetParameters(oldExpansion, oldSecond, oldRadius);
    if (m_nKind != stock.m_nKind || Differs(size, stock.m_dSize) || Differs(density, stock.m_dDensity)
        || Differs(expansion, oldExpansion) || Differs(second, oldSecond) || Differs(radius, oldRadius)) {
        stock.m_nKind = BYTE(m_nKind);
        stock.m_dSize = size;
        stock.m_dDensity = density;
        stock.SetParameters(expansion, second, radius);
        m_bPageModified = true;
        m_state.modified = true;
    }
    return true;
}

void CStockSizePageLogic::OK()
{
    // The box is read only here, so leaving the page by another tab does not set the flag.
    m_state.saveAsDefaults = m_c.GetCheck(IDC_STOCK_SAVE_DEFAULTS);
}

// ---- Effektiv ----

void CStockEffectivePageLogic::Init()
{
    std::vector<CString> items;
    // The texts must follow the order of STOCK_AREA_PRESETS, with the fourth at
    // STOCK_PRESET_OTHER, because the list's row is used as the preset index.
    for (UINT id = IDS_STOCK_PRESET_FIRST; id < IDS_STOCK_PRESET_FIRST + 4; ++id)
        items.push_back(AfxLoadString(id));
    m_c.SetItems(IDC_STOCK_PRESET, items);
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_STOCK_AREA_FACTOR);
    edit.SetFormat(kFactorFormat);
    edit.SetRange(kFactorMin, kFactorMax);
    m_c.SetTextLimit(IDC_STOCK_AREA_FACTOR, kMaterialEditTextLimit);
    edit.SetValue(m_state.stock.m_dAreaFactor);
    m_nLastPreset = StockPresetOf(m_state.stock.m_dAreaFactor);
    m_c.SetSelection(IDC_STOCK_PRESET, m_nLastPreset);
    UpdateMass();
    m_c.FocusAndSelect(IDC_STOCK_AREA_FACTOR);
}

void CStockEffectivePageLogic::SetActive()
{
    UpdateMass();
}

void CStockEffectivePageLogic::UpdateMass()
{
    const CAusgangsmaterial& stock = m_state.stock;
    // The stock gets a new factor only in KillActive, so the edit is asked for the current one.
    const double factor = m_c.FloatEdit(IDC_STOCK_AREA_FACTOR).GetValue();
    m_c.SetText(IDC_STOCK_MASS, StockMassText(stock.m_nKind, stock.m_dSize, stock.m_dDensity, factor));
}

void CStockEffectivePageLogic::Command(int id, EControlEvent event)
{
    if (id == IDC_STOCK_PRESET && event == EControlEvent::SelChange) {
        const int item = m_c.GetSelection(IDC_STOCK_PRESET);
        // Choosing "other", or having no selection, keeps the factor in the edit.
        if (item >= 0 && item < int(STOCK_AREA_PRESETS.size())) {
            m_c.FloatEdit(IDC_STOCK_AREA_FACTOR).SetValue(STOCK_AREA_PRESETS[size_t(item)]);
            m_bPageModified = true;
            m_state.modified = true;
            UpdateMass();
        }
        m_nLastPreset = item;
    } else if (id == IDC_STOCK_AREA_FACTOR && event == EControlEvent::KillFocus) {
        CFloatEditLogic& edit = m_c.FloatEdit(IDC_STOCK_AREA_FACTOR);
        // A typed factor moves the list to its preset or to "other"; the stock and the modified
        // flags wait for KillActive.
        if (edit.ReadValue(false)) {
            m_nLastPreset = StockPresetOf(edit.GetValue());
            m_c.SetSelection(IDC_STOCK_PRESET, m_nLastPreset);
            UpdateMass();
        }
    }
}

bool CStockEffectivePageLogic::KillActive()
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_STOCK_AREA_FACTOR);
    if (!edit.ReadValue(true))
        return false;
    if (Differs(edit.GetValue(), m_state.stock.m_dAreaFactor)) {
        m_state.stock.m_dAreaFactor = edit.GetValue();
        m_bPageModified = true;
        m_state.modified = true;
    }
    return true;
}

} // namespace brontal
