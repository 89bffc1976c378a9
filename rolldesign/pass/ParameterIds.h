// Parameter ids of the pass design: the field numbers of the groove editor,
// which also name the values of positions, sections and roll dimensions.
#pragma once

// Roll values asked of the pass schedule by id.
inline constexpr int ID_ROLL_GAP = 16911;
// A position sets nothing by the cap fillet's id but drops its fit.
inline constexpr int ID_CAP_FILLET_RADIUS = 16939;
// A position sets both collar radii of its section by it.
inline constexpr int ID_COLLAR_RADIUS = 16860;
inline constexpr int ID_ROLL_DIAMETER = 16912;

// Edits of the pass table that set no single value of a position.
enum EPlanEditId : int {
    ID_SHAPE_CODE = 16854,   // a section's shape code (its integer is the new flags word)
    ID_REDISTRIBUTE = 16901, // pass 1's reduction, the first stand redistributed at every position
};

// Double parameters of a roll position and its section.
enum EPositionValueId : int {
    ID_REDUCTION = 16856,
    ID_CAP_HEIGHT = 16861,
    ID_PRODUCT_FLANK_ANGLE = 16862,
    ID_SEGMENT_DEPTH_OFFSET = 16866,
    ID_SEGMENT_WIDTH_OFFSET = 16867,
    ID_OFFSET = 16869,
    ID_TAPER = 16870, // plan level, scaled
    ID_ENTRY_COLLAR_RADIUS = 16880,
    ID_EXIT_COLLAR_RADIUS = 16881,
    ID_ENTRY_FLANK_ANGLE = 16882,
    ID_EXIT_FLANK_ANGLE = 16883,
    ID_DIMENSION_1 = 16885,
    ID_DIMENSION_2 = 16887,
    ID_DIMENSION_3 = 16889,
    ID_COUPLED_REDUCTION = 16901, // redistributes the first stand: every position from 2 on
    ID_AUX_VALUE = 16902,
    ID_FREE_DIMENSIONS = 16904,
    ID_RATIO = 16950,
    ID_FILLET_RADIUS = 16951,
    ID_HEIGHT_FILLET_RADIUS = 16952,
    ID_WIDTH_FILLET_RADIUS = 16953,
    ID_LENGTH = 16954,
    ID_NOMINAL_AREA = 16955,
    ID_VOLUME = 16956,
    ID_VALUE_16957 = 16957,
    ID_SIDE_PROFILE_FIRST = 16994, // .. 17002 parameters 0 .. 8
    ID_SIDE_PROFILE_UNUSED = 17003,
    ID_SIDE_PROFILE_LAST = 17004, // parameter 9
};

// Integer parameters of a roll position and its section.
enum EPositionIntId : int {
    ID_ENABLE = 16820,
    ID_OWN_COLLAR_RADII = 16821,
    ID_OPTION_2 = 16822,
    ID_OWN_FLANK_ANGLE = 16823,
    ID_FIXED_1 = 16884,
    ID_FIXED_2 = 16886,
    ID_FIXED_3 = 16888,
    ID_HAS_SIDE_PROFILE = 16900,
    ID_FREE_MARKER = 16903,
    ID_SIDE_OPTION_B = 16991,
    ID_SIDE_OPTION_A = 16992,
};

// Values of a cell that the groove editor shows but nobody sets by id.
enum ECellValueId : int {
    ID_POSITION = 16855, // the position number and pass name
    ID_HEIGHT = 16857,
    ID_WIDTH = 16858,
    ID_SLOPE = 16859,
    ID_AREA = 16863,
    ID_EXTENT = 16864,
    ID_EXTENT_RATIO = 16865,
    ID_ANGLES = 16868, // the section's angle pair
};

// Section measure codes beyond the contour selector codes.
enum ESectionMeasureCode : int {
    MEASURE_HEIGHT_B = 9,        // also the product contour codes 73 and 137
    MEASURE_HEIGHT_B_ENTRY = 73,
    MEASURE_HEIGHT_B_EXIT = 137,
    MEASURE_HEIGHT_A = 5,        // also 69 and 133
    MEASURE_HEIGHT_A_ENTRY = 69,
    MEASURE_HEIGHT_A_EXIT = 133,
    MEASURE_HEIGHT = 13,
    MEASURE_HEIGHT_WITHOUT_CAP = 269,
    MEASURE_WIDTH = 49,
    MEASURE_MIN_HEIGHT = 16914,
    MEASURE_MAX_HEIGHT = 16915,
};
