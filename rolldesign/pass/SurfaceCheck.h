#pragma once
// The surface check of the roll segments (CKaliberplan::CheckSurfaces):
// every mark of a list runs over every surface of the group "3D-Segments";
// the parameter points found stay with the plan, one row per surface and
// mark, and their number is reported in a message box.

#include "platform/Types.h"

// Progress kind of the check.
inline constexpr int PROGRESS_KIND_SURFACE_CHECK = 16970;
// Status text of the progress display.
inline constexpr UINT IDS_SURFACE_CHECK_STATUS = 12047;
// The count message; its one argument is the number of points found.
inline constexpr UINT IDS_SURFACE_CHECK_COUNT = 12480;
// Marks below this kind (the kinks) take their bounds in degrees.
inline constexpr int SURFACE_CHECK_FIRST_LENGTH_KIND = 3;
