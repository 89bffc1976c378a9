// The 3D output of the design document's export: which bodies of the pass
// plan go into the output group of one pass row (or of all rows), built by
// which call of the row, with which quadrant mask and face options, placed
// by which matrix and in which colour.
//
// The output is worked out first as a list of items (CDesignDocument::
// Plan3DOutput) and then built item by item (Build3DOutput), so that what
// the export options select can be checked without building surfaces.
#pragma once

#include "geometry/core/CTransMatrix.h"
#include "platform/Types.h"

namespace brontal {

// The calls of a pass row that build an output body.
enum EOutputBody : int {
    OUTPUT_PRODUCT_SURFACES,  // CWalzprodukt::BuildSurfaceGroup (quadrants)
    OUTPUT_PRODUCT_SOLID,     // CWalzprodukt::BuildSolidFaces (quadrants)
    OUTPUT_SEGMENT_SURFACE,   // CWalzprodukt::CopyGeometry (selector, quadrants, segment flags)
    OUTPUT_SEGMENT_SOLID,     // CWalzprodukt::BuildSideFaces (selector, quadrants, face flags)
    OUTPUT_FINISHED_PART,     // CWalzprodukt::BuildSolidFaces (quadrants) of the last row
};

// Colours of the exported bodies (the finished part keeps its own).
inline constexpr COLORREF OUTPUT_PRODUCT_COLOR = 0xFFFF66; // red 0x66, green 0xFF, blue 0xFF
inline constexpr COLORREF OUTPUT_SEGMENT_COLOR = 0xC9C99C; // red 0x9C, green 0xC9, blue 0xC9
// The name of the output group.
inline constexpr const char* OUTPUT_GROUP_NAME = "3D-Output";

// Segment selectors: the lower roll's segment, the upper roll's, and the
// base of the variant segments.
inline constexpr int OUTPUT_SEGMENT_LOWER = 6;
inline constexpr int OUTPUT_SEGMENT_UPPER = 10;
inline constexpr int OUTPUT_SEGMENT_VARIANT = 0x200;
// Face options of the closed segment bodies: without the left side face
// (a segment before it) and without the right one (a segment after it).
inline constexpr int OUTPUT_FACES_NO_LEFT = 0x10;
inline constexpr int OUTPUT_FACES_NO_RIGHT = 0x20;
// Segment flags of the open segment surfaces.
inline constexpr int OUTPUT_SEGMENT_TRIM_U = 2;
inline constexpr int OUTPUT_SEGMENT_TRIM_V = 1;
// Quadrant masks: the upper halves, the lower halves, everything.
inline constexpr int OUTPUT_QUADRANTS_UPPER = 3;
inline constexpr int OUTPUT_QUADRANTS_LOWER = 12;
inline constexpr int OUTPUT_QUADRANTS_ALL = 15;

// One body of the output.
struct SOutputItem {
    EOutputBody body = OUTPUT_PRODUCT_SURFACES;
    int row = 0;          // the pass row that builds it
    int selector = 0;     // segments: the geometry selector
    int quadrants = 0;    // the quadrant mask handed to the row
    int flags = 0;        // face options or segment flags
    // Segments whose side face a shorter neighbour covers only up to its
    // own angle: the rest of that face from that angle on (radians; 0: no
    // rest), so that the two segments close each other.
    double leftRestFrom = 0.0;
    double rightRestFrom = 0.0;
    CTransMatrix matrix;  // placed by this
    bool reverseU = false; // its U direction reversed after placing
    bool colored = true;   // given `color` (the finished part keeps its own)
    COLORREF color = 0;
};

// A quadrant mask turned by a quarter about the product axis, as the
// turned products are: 2 to 1, 1 to 8, 8 to 4, 4 to 2 (and so on for
// combinations: 3 to 9, 9 to 12, 12 to 6, 6 to 3, 15 stays 15).
int TurnQuadrants(int mask);

} // namespace brontal
