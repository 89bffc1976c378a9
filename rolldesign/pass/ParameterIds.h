// Parameter ids of the pass design: the field numbers of the groove editor,
// which also name the values of positions, sections and roll dimensions.
#pragma once

// Roll values asked of the pass schedule by id.
inline constexpr int ID_ROLL_GAP = 16911;
inline constexpr int ID_CAP_FILLET_RADIUS = 16939;
inline constexpr int ID_COLLAR_RADIUS = 16860;
inline constexpr int ID_ROLL_DIAMETER = 16912;
