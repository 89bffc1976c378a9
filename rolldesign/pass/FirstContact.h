#pragma once
// The first contact of stock and roll (CKaliberplan::CalcFirstContact): per
// pass the stock (the product of the previous pass, or a scanned stock read
// from an STL file) is laid along x in front of the roll segment; stock and
// segment move together, the stock advancing by the arc the segment turns
// through at the radius rc = R - W / 2, and the turning angle at which their
// meshes stop meeting is found by bisection. Angle and stock displacement
// go into the first-contact record of the row whose segment was used.

#include "platform/Types.h"

#include <memory>

class CTrirep;

// Progress kind and status text of the calculation.
inline constexpr int PROGRESS_KIND_FIRST_CONTACT = 16993;
inline constexpr UINT IDS_FIRST_CONTACT_STATUS = 12156;

// Triangulation of stock and segment surfaces.
inline constexpr double FIRST_CONTACT_MESH_TOL = 0.005;
inline constexpr double FIRST_CONTACT_MESH_LENGTH = 1.0;
inline constexpr int FIRST_CONTACT_MESH_MIN_STEPS = 2;
// The bisection ends when the angle interval is no wider than this.
inline constexpr double FIRST_CONTACT_ANGLE_TOL = 0.001;
// A larger height offset (either sign) is ignored.
inline constexpr double FIRST_CONTACT_MAX_HEIGHT_OFFSET = 100.0;
// The quarter boxes of a scanned stock: x from this far past the start to
// this far before the end, and the symmetry planes with this allowance.
inline constexpr double SCANNED_STOCK_END_MARGIN = 1.0;
inline constexpr double SCANNED_STOCK_PLANE_SLAB = 0.1;

// alpha0 = acos((R - W / 2) / R), the largest turning angle of the search;
// 0 when that is not a finite angle above 0 (no stock width, a stock that
// does not fit the roll, no roll).
double FirstContactMaxAngle(double rollRadius, double stockWidth);
// The number of bisection steps for the largest angle: log2(alpha0 / 0.001).
double FirstContactStepCount(double maxAngle);
// The row whose segment pass p meets: p; in process mode 2 p - 1 from pass
// 2 on; in process mode 3 row 1 for passes 1 and 2, then p - 2.
int FirstContactSegmentRow(int pass, int processMode);

// A stock mesh read from an STL file made to match the computed stock mesh
// (the product surface's mesh, vertices evaluated): turned so that its
// longest box axis is x, moved to start at x = 0, its end and symmetry
// faces removed, the quarter with the most triangles kept and turned into
// the quarter y >= 0, z <= 0, and mirrored in the plane through the origin
// with normal (0, 1, 1) when its mirror image lies nearer to the computed
// stock (mean distance of the vertices to their nearest computed vertex).
// Null when nothing of it is left.
std::unique_ptr<CTrirep> PrepareScannedStock(std::unique_ptr<CTrirep> mesh, const CTrirep& computed);
