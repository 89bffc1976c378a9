/*
 * Moves first-contact values between the plan's records, which hold angles in radians, and the
 * grid, which shows degrees. Grid edits reach the plan only through TakeValues, which Compute
 * calls first so that the calculation sees them. Each change to the plan sets the modified flag.
 */
#include "designapp/dialogs/FirstContactLogic.h"

#include "geometry/core/NumericHelpers.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"

namespace brontal {

// Row 0 is left out: four plan rows give 3, one or none gives 0.
int CFirstContactLogic::RowCount() const
{
    return m_plan.GetRowCount() > 1 ? m_plan.GetRowCount() - 1 : 0;
}

SContactRowValues CFirstContactLogic::ValuesOf(const CErstkontakt& record)
{
    SContactRowValues v;
    v.resultAngle = RadToDeg(record.m_values[CONTACT_RESULT_ANGLE]);
    v.resultShift = record.m_values[CONTACT_RESULT_SHIFT];
    v.stlStock = record.m_flags[CONTACT_FLAG_STL_STOCK] != 0;
    v.file = record.m_strFile;
    v.heightOffset = record.m_values[CONTACT_HEIGHT_OFFSET];
    v.baseAngle = RadToDeg(record.m_values[CONTACT_BASE_ANGLE]);
    return v;
}

void CFirstContactLogic::WriteRow(int row)
{
    m_grid.Write(row, ValuesOf(*m_plan.GetRow(row).GetErstkontakt()));
}

void CFirstContactLogic::WriteAll()
{
    for (int row = 1; row <= RowCount(); ++row)
        WriteRow(row);
}

void CFirstContactLogic::TakeValues()
{
    for (int row = 1; row <= RowCount(); ++row) {
        const SContactRowValues v = m_grid.Read(row);
        CErstkontakt record(v.stlStock ? 1 : 0, v.heightOffset, DegToRad(v.baseAngle), v.file);
        const CErstkontakt& old = *m_plan.GetRow(row).GetErstkontakt();
        // The new record is built from the inputs alone, so the old results are carried over
        // before it replaces the old one.
        record.m_values[CONTACT_RESULT_ANGLE] = old.m_values[CONTACT_RESULT_ANGLE];
        record.m_values[CONTACT_RESULT_SHIFT] = old.m_values[CONTACT_RESULT_SHIFT];
        m_plan.SetErstkontakt(row, record);
    }
    m_bModified = true;
}

void CFirstContactLogic::Compute()
{
    TakeValues();
    m_plan.CalcFirstContact();
    WriteAll();
}

// Data 4727 lies in 4723..4730 and gives row 2; 4721 falls in the gap between groups and gives the
// last row.
int CFirstContactLogic::RowOfData(int data) const
{
    for (int row = 1; row <= RowCount(); ++row)
        if (data >= ContactData(row, CONTACT_ITEM_GROUP) && data <= ContactData(row, CONTACT_ITEM_BASE_ANGLE))
            return row;
    return RowCount();
}

void CFirstContactLogic::ResetSelectedRow()
{
    const int data = m_grid.SelectedData();
    // Without pass rows RowOfData would answer 0, and row 0 would be overwritten.
    if (data < 0 || RowCount() == 0)
        return;
    const int row = RowOfData(data);
    m_plan.SetErstkontakt(row, CErstkontakt());
    WriteRow(row);
    m_bModified = true;
}

} // namespace brontal
