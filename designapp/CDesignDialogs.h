// The design document's dialogs in the window layer (IDesignDialogs). Each
// call shows its dialog modally over the main window. A dialog whose window
// does not exist yet answers Cancel; its command stays greyed in the command
// table, so the call is not made. The generation's error and warning lists
// are shown as message boxes (the warnings with OK and Cancel).
#pragma once

#include "designapp/document/DesignDocInterfaces.h"

namespace brontal {

class CDesignDialogs : public IDesignDialogs {
public:
    int DeriveMass(SDeriveMassValues& values) override;
    int MassList(CMasListArray& items, int positionCount) override;
    int MassStandard(SMassStandardValues& values) override;
    int FinishedProduct(CFertigprodukt& product, const CAusgangsmaterial* stock) override;
    int EditGroove(CKaliberplan& plan, CKaliberplan& working) override;
    void GenerationErrors(const CStringArray& errors) override;
    int GenerationWarnings(const CStringArray& warnings) override;
    int StartingMaterial(CAusgangsmaterial& stock, SSheetReport& report) override;
    int LimitReduction(CGrenzabnahme& limits) override;
    int RollSegments(CWalzenabmessung& dims, SSheetReport& report) override;
    int DrawingLayout(CDrawingSetting& layout, SSheetReport& report) override;
    int TitleBlock(CTitleBlock& block, SSheetReport& report) override;
    int ExchangeInterface(CInterfaceSettings& settings, SSheetReport& report) override;
    int ProcessControl(SProcessControlValues& values) override;
    int MassPolygon(CVertexArray& polygon, bool& pickInView) override;
    int SurfaceCheck(CMarkArray& marks) override;
    bool FirstContact(CKaliberplan& plan) override;
    void EmptyViewNotice(UINT firstText, UINT secondText, UINT bitmap) override;
    bool ChooseCadImportFile(CString& path, int& type) override;
    void CadStatistics(const CStringArray& lines) override;
    // The 3D export's and the drawing sheets' save dialogs
    // (CDesignDialogsExport.cpp).
    bool ChooseCadExportFile(const CDocOptions& options, CString& path, int& type, CDocOptions& chosen) override;
    bool ChooseSheetExportFile(CString& path) override;
    int Perspective(int& axis1, int& axis2, double& angleH, double& angleV) override;
    // The mass chart's shift, item edit and menu (CDesignDialogsMass.cpp).
    int MassShift(double& value) override;
    int MassItemEdit(CMasListItem& item) override;
    UINT MassChartMenu(int x, int y) override;
    // The mass chart's colour edit (CDesignDialogsChart.cpp).
    bool ChooseColour(COLORREF& colour) override;
};

} // namespace brontal
