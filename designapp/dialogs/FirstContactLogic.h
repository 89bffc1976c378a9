// The rules of the first-contact dialog (CDlgErstkontakt): one grid group
// per pass row with the row's first-contact record (results, STL flag and
// file, input value and angle). Taking the values stores new records in the
// plan's rows (keeping their results); computing takes them, runs the
// plan's first-contact calculation and shows the results; resetting gives
// the selected row a default record. The grid is reached through
// IContactGrid, so that the rules run without a window.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

class CErstkontakt;
class CKaliberplan;

namespace brontal {

enum : UINT {
    IDD_FIRST_CONTACT = 4700,
    IDS_CONTACT_RESULTS = 14050,
    IDS_CONTACT_ANGLE = 14051, // name, then description
    IDS_CONTACT_SHIFT = 14053,
    IDS_CONTACT_STL = 14055,
    IDS_CONTACT_NO_FILE = 14057,
    IDS_CONTACT_FILTER = 14058,
    IDS_CONTACT_FILE = 14059,
    IDS_CONTACT_HEIGHT = 14061,
    IDS_CONTACT_BASE_ANGLE = 14063,
};

enum : int {
    IDC_CONTACT_GRID = 4701,
    IDC_CONTACT_COMPUTE = 4702,
    IDC_CONTACT_TAKE = 5,
    IDC_CONTACT_RESET = 3106,
    IDC_CONTACT_END = 8,
};

// Item data of the grid: row r (1..n) has the base d = 4714 + 10 (r - 1);
// its group is d - 1, its items d .. d + 6.
inline constexpr int CONTACT_DATA_FIRST = 4714;
inline constexpr int CONTACT_DATA_STEP = 10;
enum EContactItem : int {
    CONTACT_ITEM_GROUP = -1,
    CONTACT_ITEM_RESULTS = 0,
    CONTACT_ITEM_RESULT_ANGLE = 1,
    CONTACT_ITEM_RESULT_SHIFT = 2,
    CONTACT_ITEM_STL = 3,
    CONTACT_ITEM_FILE = 4,
    CONTACT_ITEM_HEIGHT = 5,
    CONTACT_ITEM_BASE_ANGLE = 6,
};
inline constexpr int ContactData(int row, int item) { return CONTACT_DATA_FIRST + CONTACT_DATA_STEP * (row - 1) + item; }

// Bounds of the items.
inline constexpr double CONTACT_RESULT_ANGLE_MAX = 300.0;
inline constexpr double CONTACT_RESULT_SHIFT_MAX = 200.0;
inline constexpr double CONTACT_HEIGHT_MAX = 100.0;
inline constexpr double CONTACT_BASE_ANGLE_LIMIT = 10.0; // degrees, either side

// What the grid shows of one row; angles in degrees.
struct SContactRowValues {
    double resultAngle = 0.0;
    double resultShift = 0.0;
    bool stlStock = false;
    CString file;
    double heightOffset = 0.0;
    double baseAngle = 0.0;
};

class IContactGrid {
public:
    virtual ~IContactGrid() = default;
    virtual SContactRowValues Read(int row) const = 0;
    virtual void Write(int row, const SContactRowValues& values) = 0;
    // The data of the selected item; nullopt-like -1 when none is selected.
    virtual int SelectedData() const = 0;
};

class CFirstContactLogic {
public:
    CFirstContactLogic(IContactGrid& grid, CKaliberplan& plan) : m_grid(grid), m_plan(plan) {}

    // Pass rows 1..RowCount() of the plan.
    int RowCount() const;
    static SContactRowValues ValuesOf(const CErstkontakt& record);
    // Every row's items from its record.
    void WriteAll();

    void TakeValues();
    void Compute();
    void ResetSelectedRow();
    // The row whose items hold that data; the last row when none does.
    int RowOfData(int data) const;

    bool IsModified() const { return m_bModified; }

private:
    void WriteRow(int row);

    IContactGrid& m_grid;
    CKaliberplan& m_plan;
    bool m_bModified = false;
};

} // namespace brontal
