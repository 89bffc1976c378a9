// The rules of the finished-product dialogs:
//   CFinishedProductLogic   the list of the product's positions (layout
//                           4001, CDlgFertigprodukt): append, insert,
//                           split, delete, mirror, the stock-kind toggle
//   CEditPositionLogic      one position at a time (layout 4100,
//                           CDlgEditFertigProd): navigation with write
//                           back, the size input per shape and input kind,
//                           the side options of a square
//   CProductDefaultsLogic   the stored defaults (layout 4150, CDlgFPStandard)
// Positions 0 and 1 are the starting-stock positions; the product's own
// shape starts at position 2.
#pragma once

#include "designapp/dialogs/DialogControls.h"
#include "designapp/dialogs/SharedTextIds.h"

#include "rolldesign/pass/CWalzposition.h"

#include <array>
#include <functional>
#include <memory>

class CAusgangsmaterial;
class CFertigprodukt;
class CProfile;
class CQuerschnitt;

namespace brontal {

enum : UINT {
    IDD_FINISHED_PRODUCT = 4001,
    IDD_EDIT_POSITION = 4100,
    IDD_PRODUCT_DEFAULTS = 4150,
    // list header: number, shape, height, width, length, radius
    IDS_FP_COLUMN_NUMBER = 12310,
    IDS_FP_COLUMN_SHAPE = 12320,
    IDS_FP_COLUMN_HEIGHT = 12341,
    IDS_FP_COLUMN_WIDTH = 12342,
    IDS_FP_COLUMN_LENGTH = 12343,
    IDS_FP_COLUMN_RADIUS = 12340,
    IDS_FP_SIZE_LEGEND = 13194, // what height and width measure
    IDS_FP_HINT_STOCK = 12381,     // selection on a stock position
    IDS_FP_HINT_MIRROR = 12384,    // selection on one of the last two
    IDS_FP_EDIT_TITLE = 12300,     // "%d": the position number
    IDS_FP_TAB_SIZE = 12361,
    IDS_FP_TAB_SIDES = 12362,
    IDS_FP_FIRST_SIDE = 12364,
    IDS_FP_SECOND_SIDE = 12365,
    // input kinds
    IDS_INPUT_DIAMETER = 12349,
    IDS_INPUT_SIDE = 12345,
    IDS_INPUT_DIAGONAL = 12346,
    IDS_INPUT_WIDTH_HEIGHT = 12348,
    IDS_INPUT_AREA_WIDTH = 12330,
    IDS_INPUT_AREA_HEIGHT = 12331,
};

enum : int {
    // product list
    IDC_FP_HEADER = 4002,
    IDC_FP_LIST = 4003,
    IDC_FP_DELETE = 4004,
    IDC_FP_HINT = 4005,
    IDC_FP_EDIT = 3103,
    IDC_FP_APPEND = 3104,
    IDC_FP_INSERT = 3105,
    IDC_FP_SPLIT = 4833,
    IDC_FP_MIRROR = 3305,
    // The product's flag byte set: its sizes are cold ones, scaled to the
    // rolling temperature for the calculation; clear: they are hot ones.
    IDC_FP_COLD_SIZES = 3201,
    IDC_FP_HOT_SIZES = 3202,
    IDC_FP_DEFAULTS = 4834,
    // position editor
    IDC_EP_TABS = 4101,
    IDC_EP_PREVIEW = 4102,
    IDC_EP_SYMBOL = 3203,
    IDC_EP_INPUT_KIND = 4105,
    IDC_EP_VALUE1 = 4106,
    IDC_EP_VALUE2 = 4107,
    IDC_EP_SIZE_LABEL = 4108,
    IDC_EP_LENGTH = 3401,
    IDC_EP_RADIUS = 3204,
    IDC_EP_SHAPE_PARAMETER = 4113,
    IDC_EP_SIDE_PICTURE = 4122,
    IDC_EP_SIDE_BUTTON = 4115,
    IDC_EP_SIDE_LABEL = 4116,
    IDC_EP_SIDE_OPTION_FIRST = 4117, // .. 4121: options 0 .. 4
    IDC_EP_PARAM_1 = 4125,
    IDC_EP_PARAM_2 = 4126,
    IDC_EP_PARAM_3 = 4130,
    IDC_EP_PARAM_4 = 4131,
    IDC_EP_PARAM_5 = 4132,
    IDC_EP_FIRST = 4133,
    IDC_EP_PREVIOUS = 4134,
    IDC_EP_NEXT = 4135,
    IDC_EP_LAST = 4136,
    // product defaults
    IDC_PD_COLD_SIZES = 4151, // as IDC_FP_COLD_SIZES, for new products
    IDC_PD_HOT_SIZES = 4152,
    IDC_PD_LENGTH = 4153,
    IDC_PD_RADIUS = 4154,
    IDC_PD_FACTOR = 4155,
};

inline constexpr int SIDE_OPTION_COUNT = 5;
// The side-option pictures: options 0..4 of the first side, 0..2 of the
// second.
inline constexpr UINT IDB_SIDE_OPTION_FIRST = 11036;
inline constexpr int SIDE_OPTION_PICTURES = 8;

// A copy of a position for a new list entry: a stock position (index
// below 2) becomes a new position of its length, the default radius and its
// section; any other a full copy.
std::unique_ptr<CWalzposition> CopyPosition(const CFertigprodukt& product, int index, double defaultRadius);

// The header and one line per position of the fixed-pitch list.
CString ProductListHeader();
std::vector<CString> ProductListLines(const CFertigprodukt& product);
// The line below the list's column titles: the temperature of the sizes
// and what the height and width of a round and a square measure.
CString ProductListLegend(bool hot);

// ---- the product list ----

class CFinishedProductLogic {
public:
    // editPosition opens the position editor on the product at an index
    // and answers its result (IDOK: something changed); openDefaults the
    // defaults dialog. Either may be empty.
    CFinishedProductLogic(IDialogControls& controls, CFertigprodukt& product, const CAusgangsmaterial* stock,
                          double defaultRadius);

    std::function<int(CFertigprodukt&, int)> editPosition;
    std::function<void()> openDefaults;

    void Init();
    void Command(int id, EControlEvent event);
    // The dialog's result on OK (1) and on Cancel (the modified flag).
    int OK();
    int Cancel();

    bool IsModified() const { return m_bModified; }
    bool GetDimensionState() const { return m_bHot; }

    // The list operations on the selected position.
    void Append();
    void Insert();
    void Split();
    void Delete();
    void Mirror();
    void ToggleStockKind();
    // The column titles with the legend below them.
    void ShowHeader();
    void Edit();

private:
    void Fill(int selection);
    void SelectionChanged();
    int Selection() const;

    IDialogControls& m_c;
    CFertigprodukt& m_product;
    const CAusgangsmaterial* m_pStock;
    double m_dDefaultRadius;
    bool m_bModified = false;
    bool m_bHot = false;
};

// ---- one position ----

// The size input of one shape and kind: what the edits show (value 2 only
// when second is set) and what they give.
struct SSizeValues {
    double value1 = 0.0;
    double value2 = 0.0;
    bool second = false;
};

// The values that the edits show for the section in that input kind.
SSizeValues SizeValuesOf(CQuerschnitt& section, int kind);
// The target area and shape parameter of the input (x value 1, y value 2).
struct SSizeInput {
    double area = 0.0;
    double parameter = 1.0;
};
SSizeInput SizeInputOf(const CQuerschnitt& section, int kind, double x, double y);
// The input kinds of a shape type (text numbers, kind 0 first); none for a
// type without a class.
std::vector<UINT> InputKindTexts(int type);

class CEditPositionLogic {
public:
    CEditPositionLogic(IDialogControls& controls, CFertigprodukt* product, int index, double defaultRadius);

    // false: no product, end at once with 0.
    bool Init();
    void Command(int id, EControlEvent event);
    // OK writes back and answers the modified flag; Cancel answers it.
    int OK();
    int Cancel() const { return m_bModified ? 1 : 0; }

    int GetIndex() const { return m_nIndex; }
    // The tab shown: 0 size, 1 sides (the window shows its page).
    int GetTab() const { return m_nTab; }
    void SetTab(int tab);
    int GetSide() const { return m_nSide; }
    bool IsModified() const { return m_bModified; }
    bool ShowsSecondValue() const { return m_bSecond; }
    int GetFlags() const { return m_nFlags; }
    // The side-option picture shown (0..7, IDB_SIDE_OPTION_FIRST + n), -1
    // for none.
    int GetSidePicture() const { return m_nSidePicture; }
    CWalzposition& Working() { return *m_pWorking; }
    // Whether the product's sizes are hot ones at the last pass (the list's
    // second radio) rather than cold ones scaled to rolling.
    bool HasHotSizes() const;
    int GetInputKind(int type) const;
    // Called after the values changed (the window redraws its preview and
    // the symbol).
    std::function<void()> onChanged;
    // Puts the focus on the shape symbol (a loaded product position).
    std::function<void()> focusSymbol;
    // The title of the window.
    CString GetTitle() const;

    // Loads the product's position at the index.
    void Load(int index);
    void WriteBack();
    // The user chose other section flags in the symbol: false when the
    // values do not all read (the change is refused).
    bool ShapeChosen(int flags);
    // Reads the controls into the working copy; answers whether something
    // changed.
    bool TakeValues();
    void Fill();

private:
    void Navigate(int index);
    void AddCopy(bool insert);
    void FillSides();
    void EnableControls();
    void SelectInputKind();
    bool AllRead(bool silentSize);

    IDialogControls& m_c;
    CFertigprodukt* m_pProduct;
    int m_nIndex;
    double m_dDefaultRadius;
    std::unique_ptr<CWalzposition> m_pWorking;
    int m_nFlags = 0;
    std::array<BYTE, 2> m_sideOption{};
    int m_nTab = 0;
    int m_nSide = 0;
    bool m_bModified = false;
    bool m_bSecond = false;
    bool m_bShapeParameter = false;
    int m_nSidePicture = 0;
    // in shape order: round, oval, lens, square, flat, box, diamond
    std::array<int, 7> m_inputKind = {1, 0, 0, 1, 1, 0, 0};
};

// ---- the defaults ----

class CProductDefaultsLogic {
public:
    CProductDefaultsLogic(IDialogControls& controls, CProfile& profile) : m_c(controls), m_profile(profile) {}
    void Init();
    void Command(int id, EControlEvent event);
    // false: an edit does not read, the dialog stays.
    bool OK();

private:
    IDialogControls& m_c;
    CProfile& m_profile;
};

} // namespace brontal
