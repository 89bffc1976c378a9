/*
 * Builds a two-page sheet whose page logics share m_state, so both work on the same stock. The
 * size page's logic pushes a shape kind to the symbol through showKind, and the symbol's
 * notifications come back through OnSymbol, which passes accepted shapes to the logic.
 */
#include "designapp/dialogs/CDlgAusgangsmat.h"

#include "designapp/dialogs/SectionControls.h"

namespace brontal {

CDlgAusgangsmat::CDlgAusgangsmat(wxWindow* parent, CAusgangsmaterial& stock)
    : CPackSheet(parent, IDS_STARTING_MATERIAL), m_state{stock}
{
    // Pages are added in the order of the enum, since Symbol and the logic accessors look them up
    // by those indexes.
    CSheetPage& size = AddPage(IDD_STOCK_SIZE, 0);
    auto sizeLogic = std::make_unique<CStockSizePageLogic>(size.Controls(), m_state);
    sizeLogic->showKind = [this](int kind) {
        if (CQuerSymbol* symbol = Symbol()) {
            symbol->AdjustSize();
            symbol->SetRestrictedMenu(true);
            symbol->SetSectionFlags(kind);
        }
    };
    size.SetLogic(std::move(sizeLogic));
    size.Bind(EVT_QUERSYMBOL_NOTIFY, &CDlgAusgangsmat::OnSymbol, this);
    CSheetPage& effective = AddPage(IDD_STOCK_EFFECTIVE, 0);
    effective.SetLogic(std::make_unique<CStockEffectivePageLogic>(effective.Controls(), m_state));
}

// Null when the page has no such control or it is of another class, so callers test the result.
CQuerSymbol* CDlgAusgangsmat::Symbol() const
{
    return dynamic_cast<CQuerSymbol*>(const_cast<CDlgAusgangsmat*>(this)->GetPage(PAGE_SIZE).FindWindow(IDC_STOCK_SYMBOL));
}

void CDlgAusgangsmat::OnSymbol(CSectionControlEvent& event)
{
    // The menu may always open; the stock takes round and square (the
    // basic shapes' menu also offers flat, which stock cannot be).
    CQuerSymbol* symbol = Symbol();
    if (event.GetNotifyCode() != QUERSYMBOL_CHANGED || !symbol) {
        event.SetResult(1);
        return;
    }
    // Only the low four bits decide acceptance; KindChosen receives the full flags.
    const int type = symbol->GetSectionFlags() & 0x0F;
    const bool stockShape = type == 1 || type == 2;
    event.SetResult(stockShape ? 1 : 0);
    if (stockShape)
        SizeLogic().KindChosen(symbol->GetSectionFlags());
}

} // namespace brontal
