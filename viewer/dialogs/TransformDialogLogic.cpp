#include "viewer/dialogs/TransformDialogLogic.h"

#include <cfloat>
#include <cmath>

#include "geometry/core/GeoConst.h"
#include "platform/MessageBox.h"

namespace qap {

namespace {

// Carries values between the number edits of four transformation dialogs and their m_values
// structs. A constructor sets the defaults, OnInitDialog attaches the edits to whatever the struct
// then holds, and OnOK reads the edits into locals and copies them to the struct once all reads
// have succeeded. The zero checks come after that copy, so a refused vector has already replaced
// the stored one, while a failed read leaves the struct as it was. The shared vector, point and
// check box live in the base class.
bool IsZeroVector(const CVektor& v)
{
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

} // namespace

// ---- CBoundTriple ----

CBoundTriple::CBoundTriple(brontal::IDialogControls& controls, int firstId)
{
    for (int i = 0; i < 3; ++i)
        m_edits[i] = std::make_unique<CBoundFloatEdit>(controls, firstId + i);
}

void CBoundTriple::Attach(bool ranged, double x, double y, double z)
{
    const double values[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        // The ranged form puts the same limits, -1000000 to 1000000, on all three edits.
        if (ranged)
            m_edits[i]->Attach(kTransformEditLimit, kTransformFormat, -kTransformRange, kTransformRange, values[i]);
        else
            m_edits[i]->Attach(kTransformEditLimit, kTransformFormat, values[i]);
    }
}

void CBoundTriple::Show(double x, double y, double z)
{
    m_edits[0]->SetValue(x);
    m_edits[1]->SetValue(y);
    m_edits[2]->SetValue(z);
}

// Stops at the first edit that fails, so at most one box is complained about. If y fails, x has
// already been overwritten; callers therefore pass locals and drop them on false.
bool CBoundTriple::Read(double& x, double& y, double& z)
{
    double* out[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
        if (!m_edits[i]->Read(true))
            return false;
        *out[i] = m_edits[i]->GetValue();
    }
    return true;
}

// ---- CTransformLogic ----

CTransformLogic::CTransformLogic(brontal::IDialogControls& controls)
    : m_controls(controls), m_vector(controls, IDC_VECTOR_X), m_point(controls, IDC_POINT_X)
{
}

// ---- CTranslationLogic ----

CTranslationLogic::CTranslationLogic(brontal::IDialogControls& controls)
    : CTransformLogic(controls), m_distance(controls, IDC_DISTANCE)
{
    // With a zero direction and a zero distance, OK on an untouched dialog is refused; the user
    // has to enter both.
    m_values.m_vDirection = CVektor(0.0, 0.0, 0.0);
    m_values.m_dDistance = 0.0;
    m_values.m_bMoveOriginals = TRUE;
}

void CTranslationLogic::OnInitDialog()
{
    m_controls.SetCheck(IDC_MOVE_ORIGINALS, m_values.m_bMoveOriginals != 0);
    // The direction takes the range of the other vectors: an unbounded
    // component would reach the normalisation as infinity.
    const CVektor& d = m_values.m_vDirection;
    m_vector.Attach(true, d.x, d.y, d.z);
    // No range here, unlike the vector: OnOK looks for -DBL_MAX and DBL_MAX among the values this
    // edit returns.
    m_distance.Attach(kTransformEditLimit, kTransformFormat, m_values.m_dDistance);
    m_vector.SelectFirst();
}

bool CTranslationLogic::OnOK()
{
    CVektor direction;
    if (!ReadVector(direction))
        return false;
    if (!m_distance.Read(true))
        return false;
    double distance = m_distance.GetValue();
    // The two extreme values stand for the words "Minimum" and "Maximum". Exact comparison works
    // because they are fixed markers, not results of arithmetic.
    const bool toMinimum = distance == -DBL_MAX;
    const bool toMaximum = distance == DBL_MAX;
    if (toMinimum || toMaximum) {
        // An empty box still has its minima at +DBL_MAX: nothing to move by.
        if (!m_values.m_box.HasPoints()) {
            AfxMessageBox(IDS_NO_TRANSLATION, MB_OK);
            return false;
        }
        // Unit length makes the dot product below a true length. Example: direction (0, 0, 2)
        // becomes (0, 0, 1); with zmin = 5 "Minimum" gives the distance -5, which brings that
        // corner to 0. A typed distance skips this branch and the direction is stored as typed.
        direction = Normalize(direction);
        const CBox3D& box = m_values.m_box;
        const CVertex corner = toMinimum ? CVertex(box.xmin, box.ymin, box.zmin) : CVertex(box.xmax, box.ymax, box.zmax);
        distance = -DotProduct(corner, direction);
    }
    m_values.m_vDirection = direction;
    m_values.m_dDistance = distance;
    m_values.m_bMoveOriginals = ReadMoveFlag();
    // The absolute value lets negative distances through: -5 passes, 0.0000005 does not. A
    // "Minimum" or "Maximum" whose corner already lies at 0 along the direction also ends here.
    if (IsZeroVector(direction) || std::fabs(distance) < kMinTranslationDistance) {
        AfxMessageBox(IDS_NO_TRANSLATION, MB_OK);
        return false;
    }
    return true;
}

// ---- CRotationLogic ----

CRotationLogic::CRotationLogic(brontal::IDialogControls& controls) : CTransformLogic(controls), m_angle(controls, IDC_ANGLE)
{
    m_values.m_vAxis = CVektor(0.0, 0.0, 1.0);
    m_values.m_ptAxisPoint = CVertex(0.0, 0.0, 0.0);
    m_values.m_dAngle = 0.0;
    m_values.m_bMoveOriginals = FALSE;
}

void CRotationLogic::OnInitDialog()
{
    m_controls.SetCheck(IDC_MOVE_ORIGINALS, m_values.m_bMoveOriginals != 0);
    const CVektor& a = m_values.m_vAxis;
    const CVertex& p = m_values.m_ptAxisPoint;
    m_vector.Attach(true, a.x, a.y, a.z);
    m_point.Attach(true, p.x, p.y, p.z);
    m_angle.Attach(kTransformEditLimit, kTransformFormat, -kAngleRange, kAngleRange, m_values.m_dAngle);
    m_vector.SelectFirst();
}

bool CRotationLogic::OnOK()
{
    CVektor axis;
    CVertex point;
    // The reads are chained with ||, so after one failure the later edits are not read and show no
    // message of their own.
    if (!ReadVector(axis) || !ReadPoint(point) || !m_angle.Read(true))
        return false;
    m_values.m_vAxis = axis;
    m_values.m_ptAxisPoint = point;
    // The number read counts as degrees and is stored in radians: 90 becomes about 1.5708.
    m_values.m_dAngle = PI * m_angle.GetValue() / 180.0;
    m_values.m_bMoveOriginals = ReadMoveFlag();
    // Only the axis is checked; an angle of 0 is accepted.
    if (IsZeroVector(axis)) {
        AfxMessageBox(kNoAxisMessage, MB_OK);
        return false;
    }
    return true;
}

// ---- CDilatationLogic ----

CDilatationLogic::CDilatationLogic(brontal::IDialogControls& controls) : CTransformLogic(controls)
{
    m_values.m_vFactors = CVektor(1.0, 1.0, 1.0);
    m_values.m_ptCentre = CVertex(0.0, 0.0, 0.0);
    m_values.m_bMoveOriginals = TRUE;
}

void CDilatationLogic::OnInitDialog()
{
    m_controls.SetCheck(IDC_MOVE_ORIGINALS, m_values.m_bMoveOriginals != 0);
    const CVektor& f = m_values.m_vFactors;
    const CVertex& c = m_values.m_ptCentre;
    m_vector.Attach(true, f.x, f.y, f.z);
    m_point.Attach(true, c.x, c.y, c.z);
    m_vector.SelectFirst();
}

void CDilatationLogic::SetAllFactors(double factor)
{
    // Both places are set because OnOK takes the factors from the edits, not from the struct.
    m_values.m_vFactors = CVektor(factor, factor, factor);
    m_vector.Show(factor, factor, factor);
    m_vector.SelectFirst();
}

bool CDilatationLogic::OnOK()
{
    CVektor factors;
    CVertex centre;
    if (!ReadVector(factors) || !ReadPoint(centre))
        return false;
    m_values.m_vFactors = factors;
    m_values.m_ptCentre = centre;
    m_values.m_bMoveOriginals = ReadMoveFlag();
    // Refuses only when all three factors are 0; a single zero factor passes.
    if (IsZeroVector(factors)) {
        AfxMessageBox(kFactorTooSmallMessage, MB_OK);
        return false;
    }
    return true;
}

// ---- CMirrorLogic ----

CMirrorLogic::CMirrorLogic(brontal::IDialogControls& controls) : CTransformLogic(controls)
{
    // Normal and point together describe the plane x = 0.
    m_values.m_vNormal = CVektor(1.0, 0.0, 0.0);
    m_values.m_ptPlanePoint = CVertex(0.0, 0.0, 0.0);
    m_values.m_bMoveOriginals = FALSE;
}

void CMirrorLogic::OnInitDialog()
{
    m_controls.SetCheck(IDC_MOVE_ORIGINALS, m_values.m_bMoveOriginals != 0);
    const CVektor& n = m_values.m_vNormal;
    const CVertex& p = m_values.m_ptPlanePoint;
    m_vector.Attach(true, n.x, n.y, n.z);
    m_point.Attach(true, p.x, p.y, p.z);
    m_vector.SelectFirst();
}

bool CMirrorLogic::OnOK()
{
    CVektor normal;
    CVertex point;
    if (!ReadVector(normal) || !ReadPoint(point))
        return false;
    m_values.m_vNormal = normal;
    m_values.m_ptPlanePoint = point;
    m_values.m_bMoveOriginals = ReadMoveFlag();
    if (IsZeroVector(normal)) {
        AfxMessageBox(kNoNormalMessage, MB_OK);
        return false;
    }
    return true;
}

} // namespace qap
