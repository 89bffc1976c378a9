// What the design document needs from the windows around it: its views and
// the modal dialogs of its commands, each reached through one small
// interface. The window layer implements both; tests fake them.
//
// Every dialog is one call: it takes what the handler hands over (a working
// copy the dialog may change in place, or values), and answers the dialog's
// result (IDOK, IDCANCEL, or the dialog's own result) with the edited values
// left in the arguments. Dialogs that are missing in the window layer keep
// their commands greyed in the command table, so these calls are never made
// for them.
#pragma once

#include "platform/CString.h"
#include "platform/MessageBox.h"
#include "platform/Types.h"

#include <array>
#include <functional>

class CAusgangsmaterial;
class CDrawingSetting;
class CFertigprodukt;
class CGrenzabnahme;
class CInterfaceSettings;
class CKaliberplan;
class CMarkArray;
class CMasListArray;
class CMasListItem;
class CStringArray;
class CTitleBlock;
class CVertexArray;
class CWalzenabmessung;

namespace brontal {

class CDocOptions;

// The views of one document.
class IDesignViews {
public:
    virtual ~IDesignViews() = default;
    // Every view redraws (no hint).
    virtual void UpdateAllViews() = 0;
    // The first view of the document in view mode 16012 (imported geometry),
    // in the order of the document's views, starts picking the mass
    // distribution's outline polygon; false when no view is in that mode.
    virtual bool StartModelPolygon() = 0;
    // Each view writes the document's title into the header of its text
    // table.
    virtual void UpdateHeaderFileName(const CString& title) = 0;
    // The main window's status line shows the text (until the next prompt).
    virtual void ShowStatusText(const CString& /*text*/) {}
};

// The mass-distribution derive settings (derive dialog).
struct SDeriveMassValues {
    BYTE envelope = 1;
    int sideSelection = 0;
    int sectionCount = 0;
    BYTE axisPolygon = 0; // 1: along the outline polygon
    BYTE directAssignment = 1;
    bool polygonHasPoints = false; // given: the outline polygon has more than one point
};

// The standard settings of the mass distribution and the chart colours.
struct SMassStandardValues {
    BYTE dimensionState = 1;
    double step = 0.0;
    BYTE shape = 1;
    COLORREF color1 = 0;
    COLORREF color2 = 0;
};

// The process control values of the pass plan.
struct SProcessControlValues {
    int coupledPasses = 0; // the plan's process mode word
    int fixedPassCount = 0; // the plan kind: 1 a fixed pass count
    int passCount = 0;
};

// What a property sheet reports besides its result: whether it (or each of
// its pages) changed something and whether its save-as-default box was
// ticked.
struct SSheetReport {
    bool changed = false;
    std::array<bool, 3> pageChanged{};
    bool annotationChanged = false; // drawing layout: its annotation page
    bool saveAsDefault = false;
};

class IDesignDialogs {
public:
    virtual ~IDesignDialogs() = default;

    // 16790: the derive dialog on the derive settings; IDOK stores them.
    virtual int DeriveMass(SDeriveMassValues& values) = 0;
    // 16791: the mass list on the distribution's items (edited in place)
    // and the finished product's position count.
    virtual int MassList(CMasListArray& items, int positionCount) = 0;
    // 16796: the standard settings and colours.
    virtual int MassStandard(SMassStandardValues& values) = 0;
    // 16800: the finished-product dialog on a copy of the product, with the
    // starting stock (null when the plan has none); nonzero when it changed.
    virtual int FinishedProduct(CFertigprodukt& product, const CAusgangsmaterial* stock) = 0;
    // 16802: the groove editor on the document's plan and its working copy;
    // 1 (OK) installs the copy.
    virtual int EditGroove(CKaliberplan& plan, CKaliberplan& working) = 0;
    // 16803: the error list (shown, nothing asked) and the warning list
    // (0 is its cancel).
    virtual void GenerationErrors(const CStringArray& errors) = 0;
    virtual int GenerationWarnings(const CStringArray& warnings) = 0;
    // 16804: the starting-material sheet on a copy.
    virtual int StartingMaterial(CAusgangsmaterial& stock, SSheetReport& report) = 0;
    // 16805: the limit-reduction dialog on a copy.
    virtual int LimitReduction(CGrenzabnahme& limits) = 0;
    // 16806: the roll-dimension sheet on a copy.
    virtual int RollSegments(CWalzenabmessung& dims, SSheetReport& report) = 0;
    // 16812: the drawing-layout sheet on a copy.
    virtual int DrawingLayout(CDrawingSetting& layout, SSheetReport& report) = 0;
    // 16814: the title-block sheet on a copy; pages: the four flag bytes,
    // texts 0 to 8 and the date, texts 9 to 16.
    virtual int TitleBlock(CTitleBlock& block, SSheetReport& report) = 0;
    // 16816: the exchange-interface sheet on a copy; one page per 20-byte
    // block.
    virtual int ExchangeInterface(CInterfaceSettings& settings, SSheetReport& report) = 0;
    // 16819: the process control dialog.
    virtual int ProcessControl(SProcessControlValues& values) = 0;
    // 16958: the polygon dialog on a copy of the outline polygon; nonzero
    // when it ended with a change; pickInView asks for picking in the view.
    virtual int MassPolygon(CVertexArray& polygon, bool& pickInView) = 0;
    // 16970: the surface-check dialog on the marks.
    virtual int SurfaceCheck(CMarkArray& marks) = 0;
    // 16993: the first-contact dialog on the plan; whether it reports a
    // change, whatever button closed it.
    virtual bool FirstContact(CKaliberplan& plan) = 0;
    // The notice of a view mode that has nothing to show: two texts and a
    // picture by number (0 leaves a text as the layout has it, shows no
    // picture). Nothing is asked.
    virtual void EmptyViewNotice(UINT /*firstText*/, UINT /*secondText*/, UINT /*bitmap*/) {}
    // 16000: the CAD import's open dialog (it remembers the folder and the
    // format); true with the chosen path and its type (1 to 4).
    virtual bool ChooseCadImportFile(CString& path, int& type) = 0;
    // The statistics dialog on ready-made lines.
    virtual void CadStatistics(const CStringArray& lines) = 0;
    // 16001: the export's save dialog with its options button, which edits
    // a copy of the options; true with the chosen path, its type (1 to 4)
    // and the options as the dialog leaves them in `chosen`.
    virtual bool ChooseCadExportFile(const CDocOptions& /*options*/, CString& /*path*/, int& /*type*/,
                                     CDocOptions& /*chosen*/)
    {
        return false;
    }
    // 16817: the save dialog of the drawing sheets' IGES file.
    virtual bool ChooseSheetExportFile(CString& /*path*/) { return false; }
    // 16102: the perspective picker on the view orientation (the axes along
    // the screen's x and y, 0 to 5, and the two angles in degrees); nonzero
    // when the values were changed.
    virtual int Perspective(int& /*axis1*/, int& /*axis2*/, double& /*angleH*/, double& /*angleV*/) { return 0; }

    // ---- the mass chart's edits (view mode 16009) ----
    // The shift dialog (8051): IDOK with the shift entered in value.
    virtual int MassShift(double& /*value*/) { return IDCANCEL; }
    // The item edit dialog (3309) on a document item, edited in place.
    virtual int MassItemEdit(CMasListItem& /*item*/) { return IDCANCEL; }
    // The chart's pop-up menu (10085, its first submenu) at a screen
    // point of the view: the chosen command, 0 when dismissed.
    virtual UINT MassChartMenu(int /*x*/, int /*y*/) { return 0; }
    // The colour dialog on a colour; true with the chosen one.
    virtual bool ChooseColour(COLORREF& /*colour*/) { return false; }
};

// Where the document's progress commands go (code and value, as
// CProgressReporter::Command takes them); by default the program's reporter.
using ProgressSink = std::function<int(int code, INT_PTR value)>;

} // namespace brontal
