// The rules of the export-option sheet's five pages (CDlgExportOption):
// which control shows which member of the export options, and how leaving
// a page stores them back. Every page works on the sheet's record.
#pragma once

#include "designapp/dialogs/ButtonRow.h"
#include "designapp/dialogs/DialogControls.h"

#include "rolldesign/sheets/CDocOptions.h"

#include <array>

namespace brontal {

// Layouts and texts of the sheet.
enum : UINT {
    IDS_EXPORT_OPTION_CAPTION = 12180,
    IDS_PROFILE_BUTTON = 12501,
    IDD_EXPORT_ELEMENTS = 1401,
    IDD_EXPORT_SOLID = 1520,
    IDD_EXPORT_AUSRICHTUNG = 1530,
    IDD_EXPORT_SEGMENTS = 1441,
    IDD_EXPORT_DATEI = 1550,
    IDS_QUADRANT_FIRST = 12163, // .. 12171, the entries of the solid list
    IDS_EXPORT_GRID_FIRST = 14000, // .. 14019, groups, names and descriptions
};

// Elements page.
enum : int {
    IDC_CONTENT_BOTH = 1504,
    IDC_CONTENT_SEGMENTS = 1444,
    IDC_CONTENT_PRODUCTS = 1503,
    IDC_CONTENT_FINISHED = 1505,
    IDC_PRODUCTS_SCALED = 1506,
    IDC_PRODUCTS_UNSCALED = 1507,
    IDC_FINISHED_SCALED = 1508,
    IDC_FINISHED_UNSCALED = 1509,
    IDC_ELEMENTS_SHOWN_1 = 1510,
    IDC_ELEMENTS_SHOWN_2 = 1511,
};
// Solid page.
enum : int { IDC_SOLID_SURFACES = 1521, IDC_SOLID_FACES = 1522, IDC_QUADRANTS = 1523 };
// Orientation page.
enum : int {
    IDC_ARRANGE_BY_LENGTH = 1532,
    IDC_ARRANGE_AT_ORIGIN = 1531,
    IDC_ARRANGE_SPACED = 1533,
    IDC_SPACING = 1534,
    IDC_ROTATE_90 = 1535,
    IDC_ORIGIN_AT_AXIS = 1536,
    IDC_FIRST_CONTACT_ANGLE = 1537,
    IDC_PRODUCTS_TURNED = 1538,
};
// Segments page.
enum : int { IDC_SEGMENT_PARAM_V = 1541, IDC_SEGMENT_PARAM_U = 1542, IDC_SEGMENT_VARIANT = 1543 };
// File page: the check box, the grid's placeholder and the grid items' data.
enum : int {
    IDC_FILE_PER_PASS = 1551,
    IDC_FILE_GRID = 1552,
    GRID_DECIMALS = 7943,
    GRID_FORCE_POINT = 7944,
    GRID_IGES_NURBS = 1553,
    GRID_IGES_MODEL_SPACE = 1554,
    GRID_STL_FORM = 7942,
    GRID_MESH_TOLERANCE = 7940,
    GRID_MESH_MAX_LENGTH = 7941,
};

// The spacing edit's bounds, format and room.
inline constexpr double SPACING_MIN = 1.0;
inline constexpr double SPACING_MAX = 1000.0;
inline constexpr int DIALOG_EDIT_LIMIT = 40;
inline constexpr const char* EDIT_FORMAT_2 = "%.2f";

// The grid's number items: bounds, spin steps, decimals.
inline constexpr double MESH_TOLERANCE_MIN = 0.001;
inline constexpr double MESH_TOLERANCE_MAX = 10.0;
inline constexpr double MESH_TOLERANCE_STEP = 0.01;
inline constexpr int MESH_TOLERANCE_DECIMALS = 3;
inline constexpr double MESH_LENGTH_MIN = 0.0;
inline constexpr double MESH_LENGTH_MAX = 1000.0;
inline constexpr double MESH_LENGTH_STEP = 1.0;
inline constexpr int MESH_LENGTH_DECIMALS = 1;

// The solid list: entry -> quadrant mask.
inline constexpr std::array<BYTE, 9> QUADRANT_LIST = {15, 9, 3, 6, 12, 8, 1, 2, 4};
// The entry that shows a mask; 0 (the complete solid) when none does.
int QuadrantListPosition(int mask);

// The options of the grid's list items.
std::vector<CString> DecimalsOptions();   // "Default", "1" .. "16"
std::vector<CString> StlFormOptions();    // "Binary", "Ascii"
// The position of the option that equals text; 255 when none does.
BYTE ListOptionPosition(const std::vector<CString>& options, const CString& text);

// The values of the file page's grid, by item data.
class IOptionGrid {
public:
    virtual ~IOptionGrid() = default;
    virtual CString GetText(int data) const = 0;
    virtual void SetText(int data, const CString& text) = 0;
    virtual bool GetCheck(int data) const = 0;
    virtual void SetCheck(int data, bool on) = 0;
    virtual double GetNumber(int data) const = 0;
    virtual void SetNumber(int data, double value) = 0;
};

class CExportPageLogic : public IPageLogic {
public:
    CExportPageLogic(IDialogControls& controls, CDocOptions& record) : m_c(controls), m_r(record) {}

protected:
    IDialogControls& m_c;
    CDocOptions& m_r;
};

class CExportElementsLogic : public CExportPageLogic {
public:
    using CExportPageLogic::CExportPageLogic;
    void SetActive() override;
    bool KillActive() override;
};

class CExportSolidLogic : public CExportPageLogic {
public:
    using CExportPageLogic::CExportPageLogic;
    void Init() override;
    void SetActive() override;
    bool KillActive() override;
};

class CExportAusrichtungLogic : public CExportPageLogic {
public:
    using CExportPageLogic::CExportPageLogic;
    void Init() override;
    void SetActive() override;
    bool KillActive() override;
    void Command(int id, EControlEvent event) override;

private:
    void EnableSpacing();
};

class CExportSegmentsLogic : public CExportPageLogic {
public:
    using CExportPageLogic::CExportPageLogic;
    void SetActive() override;
    bool KillActive() override;
};

class CExportDateiLogic : public CExportPageLogic {
public:
    CExportDateiLogic(IDialogControls& controls, CDocOptions& record, IOptionGrid& grid)
        : CExportPageLogic(controls, record), m_grid(grid)
    {
    }
    void SetActive() override;
    bool KillActive() override;

private:
    IOptionGrid& m_grid;
};

} // namespace brontal
