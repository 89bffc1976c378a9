// The IGES entity types: their numbers, and the one table of the types the
// reader parses. Each parameter reader adds its type's row from its own
// source file with a static IgesEntityTypeRegistration:
//
//   static const IgesEntityTypeRegistration s_Line(
//       {IGES_LINE, "line", 1, &CIGSFile::ReadT110});
//
// A type without a row is passed over by the reader: it yields no record,
// counts as parsed, has progress weight 0 and is never built.
#pragma once

class CIGSFile;
class CIgesDirEntry;

// Entity type numbers (directory field 1).
enum IgesEntityType : int {
    IGES_CIRCULAR_ARC = 100,
    IGES_COMPOSITE_CURVE = 102,
    IGES_CONIC_ARC = 104,
    IGES_COPIOUS_DATA = 106,
    IGES_PLANE = 108,
    IGES_LINE = 110,
    IGES_PARAMETRIC_SPLINE_CURVE = 112,
    IGES_PARAMETRIC_SPLINE_SURFACE = 114,
    IGES_POINT = 116,
    IGES_RULED_SURFACE = 118,
    IGES_SURFACE_OF_REVOLUTION = 120,
    IGES_TABULATED_CYLINDER = 122,
    IGES_DIRECTION = 123,
    IGES_TRANSFORMATION_MATRIX = 124,
    IGES_RATIONAL_BSPLINE_CURVE = 126,
    IGES_RATIONAL_BSPLINE_SURFACE = 128,
    IGES_OFFSET_SURFACE = 140,
    IGES_BOUNDARY = 141,
    IGES_CURVE_ON_SURFACE = 142,
    IGES_BOUNDED_SURFACE = 143,
    IGES_TRIMMED_SURFACE = 144,
    IGES_MANIFOLD_SOLID = 186,
    IGES_PLANE_SURFACE = 190,
    IGES_CYLINDRICAL_SURFACE = 192,
    IGES_CONICAL_SURFACE = 194,
    IGES_SPHERICAL_SURFACE = 196,
    IGES_TOROIDAL_SURFACE = 198,
    IGES_ANGULAR_DIMENSION = 202,
    IGES_GENERAL_LABEL = 210,
    IGES_GENERAL_NOTE = 212,
    IGES_LEADER = 214,
    IGES_LINEAR_DIMENSION = 216,
    IGES_RADIUS_DIMENSION = 222,
    IGES_GENERAL_SYMBOL = 228,
    IGES_SECTIONED_AREA = 230,
    IGES_SUBFIGURE_DEFINITION = 308,
    IGES_COLOR_DEFINITION = 314,
    IGES_ASSOCIATIVITY_INSTANCE = 402,
    IGES_DRAWING = 404,
    IGES_PROPERTY = 406,
    IGES_SINGULAR_SUBFIGURE_INSTANCE = 408,
    IGES_VIEW = 410,
    IGES_VERTEX_LIST = 502,
    IGES_EDGE_LIST = 504,
    IGES_LOOP = 508,
    IGES_FACE = 510,
    IGES_SHELL = 514,
};

// Subordinate switch (status digits 3-4): 0 is an independent entity.
constexpr int IGES_INDEPENDENT = 0;

// Entity use flag (status digits 5-6).
enum IgesEntityUse : int {
    IGES_USE_GEOMETRY = 0,
    IGES_USE_ANNOTATION = 1,
    IGES_USE_DEFINITION = 2,
    IGES_USE_OTHER = 3,
    IGES_USE_LOGICAL = 4,
    IGES_USE_PARAMETRIC = 5,
    IGES_USE_CONSTRUCTION = 6,
};

// Hierarchy (status digits 7-8): 1 for an entity whose subordinates keep
// their own display attributes.
constexpr int IGES_HIERARCHY_INDEPENDENT = 1;

// Orientation flags of shells, faces in a shell and edge uses: whether the
// entity runs with (1) or against (0) the one it uses.
enum IgesOrientation : int {
    IGES_ORIENTATION_REVERSED = 0,
    IGES_ORIENTATION_AGREES = 1,
};
// The outer-loop flag of a face (510) whose first loop is the outer one.
constexpr int IGES_FIRST_LOOP_OUTER = 1;

// Edge-use types of a loop (508): an edge of an edge list, or a vertex of a
// vertex list (an edge that collapses to a point).
enum IgesEdgeUseType : int {
    IGES_EDGE_USE_EDGE = 0,
    IGES_EDGE_USE_VERTEX = 1,
};

// Which entities of a type stand on their own in the model (and so go into
// the import's result): independent ones whose use is not annotation or
// "other", and a definition only where the rule allows it.
enum class IgesTopLevelRule {
    Independent,             // definitions are not top-level
    IndependentOrDefinition, // definitions are top-level too (subfigures)
};

bool IgesIsTopLevel(IgesTopLevelRule rule, int subordinateSwitch, int entityUse);

// A parameter reader: parses the entry's parameter record into its item.
using IgesParameterReader = int (CIGSFile::*)(CIgesDirEntry& entry);

// One row of the table.
struct IgesEntityTypeRow {
    int type = 0;
    const char* name = "";
    int weight = 0; // progress weight of one entity of the type
    IgesParameterReader reader = nullptr;
    IgesTopLevelRule topLevel = IgesTopLevelRule::Independent;
};

// Adds the row of its type, or replaces the one there is.
void RegisterIgesEntityType(const IgesEntityTypeRow& row);
// The row of a type, or null when the reader does not parse the type.
const IgesEntityTypeRow* FindIgesEntityType(int type);

struct IgesEntityTypeRegistration {
    explicit IgesEntityTypeRegistration(const IgesEntityTypeRow& row) { RegisterIgesEntityType(row); }
};
