/*
 * Adds to the dilatation dialog two buttons that set all its factors at once, one for each
 * direction of conversion.
 */
#include "viewer/dialogs/CDlgTransform.h"

namespace qap {

CDlgDilatation::CDlgDilatation(wxWindow* parent) : CDlgTransform(parent)
{
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.SetAllFactors(kFactorMmToInch); }, IDC_FACTORS_TO_INCH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.SetAllFactors(kFactorInchToMm); }, IDC_FACTORS_TO_MM);
}

} // namespace qap
