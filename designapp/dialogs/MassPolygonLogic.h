// The rules of the outline-polygon dialog (CDlgPolygon) and its point
// dialog (CDlgKoordinate). The polygon dialog edits the caller's copy of
// the polygon in place; OK refuses fewer than two distinct points. The
// CAD import takes the first spline curve of an EDX, IGES or VDA-FS file
// as the new polygon.
#pragma once

#include "designapp/dialogs/DialogControls.h"

#include "geometry/core/CVertexArray.h"

#include <functional>

class CGroupList;

namespace brontal {

enum : UINT {
    IDD_MASS_POLYGON = 3100,
    IDD_MASS_COORDINATE = 3110,
    IDS_COORD_APPEND_TITLE = 1702,
    IDS_COORD_INSERT_TITLE = 1703,
    IDS_COORD_CHANGE_TITLE = 1704, // "%d": the point number
    IDS_POLYGON_IMPORT_FILTER = 12160,
    IDS_POLYGON_NO_CURVE = 13012, // "%s": the file
};

enum : int {
    IDC_POLYGON_LIST = 3101,
    IDC_POLYGON_HEADING = 3102,
    IDC_POLYGON_CHANGE = 3103,
    IDC_POLYGON_APPEND = 3104,
    IDC_POLYGON_INSERT = 3105,
    IDC_POLYGON_DELETE = 3106,
    IDC_POLYGON_REVERSE = 3108,
    IDC_POLYGON_PICK = 3109,
    IDC_POLYGON_IMPORT = 3213,
    IDC_COORD_X = 3111,
    IDC_COORD_Y = 3112,
    IDC_COORD_Z = 3113,
};

// The coordinate dialog's point numbers besides n > 0 (change point n).
enum : int { COORD_APPEND = -1, COORD_INSERT = 0 };

// Points closer than this to the previous one are one point on OK.
inline constexpr double POLYGON_DUPLICATE_TOL = 0.01;
// The imported curve's polyline: count, step and limit.
inline constexpr int POLYGON_IMPORT_COUNT = 0;
inline constexpr double POLYGON_IMPORT_STEP = 0.5;
inline constexpr double POLYGON_IMPORT_LIMIT = 1000.0;
// The fixed last column of a polygon row.
inline constexpr double POLYGON_ROW_FIXED = 10.0;
inline constexpr double COORD_LIMIT = 1000000.0;

// A row of the list: "%3d%8.1f%8.1f%8.1f%8.1f" (number from 1).
CString PolygonRowText(int index, const CVertex& point);

// Drops every point within tol of the last kept one (two points included).
void RemoveClosePoints(CVertexArray& points, double tol);

// Reads a CAD file of a type whose format holds curves (EDX, IGES, VDA-FS;
// others nothing).
std::unique_ptr<CGroupList> ReadPolygonCadFile(const CString& path, int type);

// The polyline of the group's first spline curve; null when it has none.
std::unique_ptr<CVertexArray> FirstCurvePolyline(CGroupList& group);

class CPolygonLogic {
public:
    CPolygonLogic(IDialogControls& controls, CVertexArray& points) : m_c(controls), m_points(points) {}

    void Init();
    // A button or a double click in the list (IDC_POLYGON_CHANGE). Pick
    // answers IDOK (the dialog ends), the others MASS_STAY_OPEN (-1).
    int Command(int id);
    // MASS_STAY_OPEN with the message when fewer than two points are left,
    // else IDOK.
    int OK();
    // The CAD import of a chosen file.
    void Import(const CString& path, int type);

    bool IsPickRequested() const { return m_bPick; }
    void FillList(int select);

    // The point dialog: number and point in, the point out; its result.
    std::function<int(int number, CVertex& point)> m_runCoordinate;
    // The open dialog of the import: path and type (1 EDX, 2 IGES, 3 VDA-FS).
    std::function<bool(CString& path, int& type)> m_chooseCadFile;

private:
    void Append();

    IDialogControls& m_c;
    CVertexArray& m_points;
    bool m_bPick = false;
};

class CCoordinateLogic {
public:
    CCoordinateLogic(IDialogControls& controls, int number, CVertex& point)
        : m_c(controls), m_number(number), m_point(point)
    {
    }

    void Init();
    CString GetTitle() const;
    // MASS_STAY_OPEN when an edit does not read; 1 when the point was
    // taken, 0 when a changed point kept its coordinates.
    int OK();

private:
    IDialogControls& m_c;
    int m_number;
    CVertex& m_point;
};

} // namespace brontal
