// The IGES output of the laid-out drawing sheets: every placed template
// becomes a subfigure definition (308) of its outline curves, hatching and
// annotations, instanced (408) at its place; with the drawing mode of the
// exchange-interface settings each sheet also becomes a drawing (404) with
// views (410) and the drawing properties (406), otherwise the sheets lie
// side by side in model space.
//
// Run LayoutSheets and PrepareSheetExport of the construction set first.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

#include <memory>

class CBox2D;
class CComposite;
class CCseg;
class CIGSFile;
class CSchablone;
class CSchablonenbau;

// Text numbers of the output.
inline constexpr UINT IDS_SHEET_VIEW_NAME = 12089;   // %d: the template set + 1
inline constexpr UINT IDS_SHEET_DRAWING_NAME = 12363; // %d: the sheet number
inline constexpr UINT IDS_SHEET_EXPORT_FAILED = 13046; // %s: the file name
// The command's save dialog: its title and its filter.
inline constexpr UINT IDS_SHEET_SAVE_TITLE = 12960;
inline constexpr UINT IDS_SHEET_SAVE_FILTER = 12961;

// Polyline approximations of the outline stay within this (mm).
inline constexpr double SHEET_POLYLINE_TOLERANCE = 0.03;

// The chain as straight pieces only, every piece within tol of the stretch
// of the chain it replaces over its whole length (not only at samples);
// null for an empty chain or one that cannot be flattened (not finite).
std::unique_ptr<CComposite> ChordPolyline(const CCseg& chain, double tol);

// Writes the file: 1 on success; 0 when the file could not be opened, a
// section or a template could not be written (reported in a message) or the
// user cancelled. The output goes to a new file that replaces the target
// only when it is complete: after a failure or a cancel nothing is left at
// the path and a file that was there stays as it was.
int ExportSheets(CIGSFile& file, const CString& path, CSchablonenbau& set);
// The parameter-section entities of every sheet; 0 on a failure or cancel.
int WriteSheets(CIGSFile& file, CSchablonenbau& set);
// One template at its place (sheet coordinates); pendingArea receives the
// sectioned area left outside the subfigure in in-place mode (0 for none).
int WriteTemplate(CIGSFile& file, CSchablone& t, const CBox2D& place, CSchablonenbau& set, int& pendingArea);
