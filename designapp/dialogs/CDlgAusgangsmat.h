// The starting-material sheet (caption 12037) over a working copy of the
// plan's stock: the Size page (4200) with the shape symbol 3203 and the
// Effektiv page (4210).
//
// Use: CDlgAusgangsmat sheet(parent, stock); DoModal() answers IDOK or
// IDCANCEL; then IsModified() and IsSaveAsDefaults(); the stock holds the
// edited values.
#pragma once

#include "designapp/dialogs/SheetWindows.h"
#include "designapp/dialogs/StartingMaterialLogic.h"

namespace brontal {

class CQuerSymbol;
class CSectionControlEvent;

class CDlgAusgangsmat : public CPackSheet {
public:
    enum { PAGE_SIZE, PAGE_EFFECTIVE };

    CDlgAusgangsmat(wxWindow* parent, CAusgangsmaterial& stock);

    bool IsModified() const { return m_state.modified; }
    bool IsSaveAsDefaults() const { return m_state.saveAsDefaults; }
    CStockSizePageLogic& SizeLogic() { return GetPage(PAGE_SIZE).LogicAs<CStockSizePageLogic>(); }
    CStockEffectivePageLogic& EffectiveLogic() { return GetPage(PAGE_EFFECTIVE).LogicAs<CStockEffectivePageLogic>(); }
    CQuerSymbol* Symbol() const;

private:
    void OnSymbol(CSectionControlEvent& event);

    SStockSheetState m_state;
};

} // namespace brontal
