/*
 * Edits a polygon through a row list and a three-field point dialog. Each command that goes
 * through changes the bound array at once, then FillList rebuilds the rows, so a row's index is
 * the index of its point. Point entry and file choice come in as callbacks, and a command whose
 * callback is not set changes nothing. Import replaces the whole array, while OK thins it before
 * counting.
 */
#include "designapp/dialogs/MassPolygonLogic.h"

#include "designapp/dialogs/MassSettingsLogic.h"

#include "exchange/ExchangeFormats.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/curves/CSpline.h"

#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

#include <filesystem>

namespace brontal {

namespace {

constexpr const char* kPolygonErrorCaption = "Error";
constexpr const char* kTooFewPoints = "Number of points less than 2";
// The VDA-FS elements that the polygon import leaves out.
const SReadOptions kPolygonReadOptions = {{{VDA_CODE_PSET, 0}, {VDA_CODE_CURVE, 0}}, false};

// Whether the polygon import reads files of the type: formats that hold
// curves.
bool PolygonFormat(int type)
{
    // An unknown type gives a null format, so the pointer is tested before its flags.
    const SFileFormat* format = FindFileFormat(type);
    return format && format->read && format->holdsCurves;
}

constexpr int kCoordinateIds[] = {IDC_COORD_X, IDC_COORD_Y, IDC_COORD_Z};

} // namespace

CString PolygonRowText(int index, const CVertex& point)
{
    // Index 0 becomes row 1, and 12.34 is shown as 12.3; the array keeps the full precision.
    return CString(
        NumFormat("%3d%8.1f%8.1f%8.1f%8.1f", index + 1, point.x, point.y, point.z, POLYGON_ROW_FIXED).c_str());
}

// The two-point test is strict: with a tolerance of 0.01, points 0.005 apart become the first one
// alone, while a distance equal to tol keeps both.
void RemoveClosePoints(CVertexArray& points, double tol)
{
    points.RemoveDuplicates(tol);
    // The array's clean-up leaves arrays under three points as they are;
    // two points closer than tol are one point all the same.
    if (points.GetSize() == 2 && PointDistance(points[0], points[1]) < tol)
        points.RemoveAt(1);
}

std::unique_ptr<CGroupList> ReadPolygonCadFile(const CString& path, int type)
{
    if (!PolygonFormat(type))
        return nullptr;
    return ReadExchangeFile(type, path, kPolygonReadOptions);
}

std::unique_ptr<CVertexArray> FirstCurvePolyline(CGroupList& group)
{
    if (group.GetObjectCount() <= 0)
        return nullptr;
    CBorrowedPtr<CGeoArray> curves(group.CollectKindOf(RUNTIME_CLASS(CSpline)));
    if (!curves)
        return nullptr;
    // The first non-null curve decides: if it gives no polyline, later curves are not tried.
    for (INT_PTR i = 0; i < curves->GetSize(); ++i)
        if (const CGeo* curve = curves->GetAt(i))
            return std::unique_ptr<CVertexArray>(
                curve->ToPolyline(POLYGON_IMPORT_COUNT, POLYGON_IMPORT_STEP, POLYGON_IMPORT_LIMIT));
    return nullptr;
}

// ---------------------------------------------------------------- polygon

void CPolygonLogic::Init()
{
    FillList(0);
}

void CPolygonLogic::FillList(int select)
{
    std::vector<CString> rows;
    for (INT_PTR i = 0; i < m_points.GetSize(); ++i)
        rows.push_back(PolygonRowText(int(i), m_points[i]));
    // The rows are replaced as a whole, so each caller says which row is selected afterwards.
    m_c.SetItems(IDC_POLYGON_LIST, rows);
    m_c.SetSelection(IDC_POLYGON_LIST, select);
    m_c.Enable(IDC_POLYGON_DELETE, m_points.GetSize() >= 1);
    m_c.Enable(IDC_POLYGON_REVERSE, m_points.GetSize() >= 2);
}

void CPolygonLogic::Append()
{
    CVertex point;
    // Calling an empty std::function throws, hence the test. IDOK is 1, the answer
    // CCoordinateLogic::OK gives for a point that was taken.
    if (m_runCoordinate && m_runCoordinate(COORD_APPEND, point) == IDOK) {
        m_points.Add(point);
        FillList(int(m_points.GetSize()) - 1);
    }
}

int CPolygonLogic::Command(int id)
{
    // Both are taken before the command acts; the delete branch relies on the old count.
    const int count = int(m_points.GetSize());
    const int sel = m_c.GetSelection(IDC_POLYGON_LIST);
    switch (id) {
    case IDC_POLYGON_APPEND:
        Append();
        break;
    case IDC_POLYGON_INSERT: {
        if (count == 0) {
            Append();
            break;
        }
        CVertex point;
        if (m_runCoordinate && m_runCoordinate(COORD_INSERT, point) == 1) {
            // The new point goes in front of the selected one: with row 2 selected it gets index 2
            // and the old point moves to 3. Without a valid selection it goes to the front.
            const int at = sel >= 0 && sel < count ? sel : 0;
            m_points.InsertAt(at, point);
            FillList(at);
        }
        break;
    }
    case IDC_POLYGON_CHANGE: {
        if (count == 0) {
            Append();
            break;
        }
        if (sel < 0 || sel >= count)
            break;
        // A copy is edited, so any result but 1 leaves the polygon as it was. Passing sel + 1
        // keeps the number above 0, apart from the append and insert codes.
        CVertex point = m_points[sel];
        if (m_runCoordinate && m_runCoordinate(sel + 1, point) == 1) {
            m_points[sel] = point;
            FillList(sel);
        }
        break;
    }
    case IDC_POLYGON_DELETE:
        if (sel < 0 || sel >= count)
            break;
        m_points.RemoveAt(sel);
        // Of five points, deleting index 1 keeps 1 selected and deleting index 4 selects 3.
        // Deleting the only point gives max(0, -1) = 0.
        FillList(sel < count - 1 ? sel : std::max(0, sel - 1));
        break;
    case IDC_POLYGON_REVERSE:
        m_points.Reverse();
        FillList(int(m_points.GetSize()) - 1);
        break;
    case IDC_POLYGON_PICK:
        // The answer is the same IDOK as for a normal end, so this flag is what tells the two
        // apart. The point check in OK is not run on this way.
        m_bPick = true;
        return IDOK;
    case IDC_POLYGON_IMPORT: {
        CString path;
        int type = 0;
        if (m_chooseCadFile && m_chooseCadFile(path, type))
            Import(path, type);
        break;
    }
    default:
        break;
    }
    return MASS_STAY_OPEN;
}

void CPolygonLogic::Import(const CString& path, int type)
{
    // Tested here too, so an unsupported type ends silently instead of with the message about a
    // missing curve.
    if (!PolygonFormat(type))
        return;
    std::unique_ptr<CGroupList> group = ReadPolygonCadFile(path, type);
    std::unique_ptr<CVertexArray> polyline = group ? FirstCurvePolyline(*group) : nullptr;
    if (!polyline) {
        const std::string name = std::filesystem::path(path.GetString()).filename().string();
        CString text;
        text.Format(AfxLoadString(IDS_POLYGON_NO_CURVE).GetString(), name.c_str());
        AfxMessageBox(text);
        return;
    }
    // The old polygon is replaced only once a polyline exists; a failed import leaves it alone.
    m_points = *polyline;
    FillList(int(m_points.GetSize()) - 1);
}

int CPolygonLogic::OK()
{
    // Thinning comes first so that only distinct points count. It changes the array even when OK
    // then refuses, which is why the list is filled again below.
    RemoveClosePoints(m_points, POLYGON_DUPLICATE_TOL);
    if (m_points.GetSize() >= 2)
        return IDOK;
    FillList(0);
    MessageBox(kTooFewPoints, kPolygonErrorCaption, MB_OK | MB_ICONERROR);
    return MASS_STAY_OPEN;
}

// ---------------------------------------------------------------- point

void CCoordinateLogic::Init()
{
    // The order must match kCoordinateIds, as both are walked with one index.
    const double values[] = {m_point.x, m_point.y, m_point.z};
    for (size_t i = 0; i < std::size(kCoordinateIds); ++i) {
        CFloatEditLogic& edit = m_c.FloatEdit(kCoordinateIds[i]);
        edit.SetFormat("%.12g");
        edit.SetRange(-COORD_LIMIT, COORD_LIMIT);
        edit.SetValue(values[i]);
    }
    m_c.FocusAndSelect(IDC_COORD_X);
}

CString CCoordinateLogic::GetTitle() const
{
    if (m_number == COORD_APPEND)
        return AfxLoadString(IDS_COORD_APPEND_TITLE);
    if (m_number == COORD_INSERT)
        return AfxLoadString(IDS_COORD_INSERT_TITLE);
    CString title;
    title.Format(IDS_COORD_CHANGE_TITLE, m_number);
    return title;
}

int CCoordinateLogic::OK()
{
    // All three edits are read into locals first, so a failure in the last one leaves the point
    // untouched.
    double values[3] = {};
    for (size_t i = 0; i < std::size(kCoordinateIds); ++i) {
        CFloatEditLogic& edit = m_c.FloatEdit(kCoordinateIds[i]);
        if (!edit.ReadValue(true))
            return MASS_STAY_OPEN;
        values[i] = edit.GetValue();
    }
    const bool changed = values[0] != m_point.x || values[1] != m_point.y || values[2] != m_point.z;
    // Only a change of an existing point can answer 0. An appended or inserted point left at its
    // starting coordinates still counts as taken.
    if (m_number > 0 && !changed)
        return 0;
    m_point = CVertex(values[0], values[1], values[2]);
    return 1;
}

} // namespace brontal
