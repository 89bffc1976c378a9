// The numbers of the design document's commands: the design program's
// command table names its rows with them.
#pragma once

#include "platform/Types.h"

namespace brontal {

// The document's commands (numbers of the design program's table).
enum EDesignDocCommand : UINT {
    ID_CAD_IMPORT = 16000,
    ID_EXPORT_3D = 16001,
    ID_DERIVE_MASS = 16790,
    ID_MASS_LIST = 16791,
    ID_NOT_AVAILABLE = 16793,
    ID_MASS_STANDARD = 16796,
    ID_RECOMPUTE_MASS = 16797,
    ID_FINISHED_PRODUCT = 16800,
    ID_POSITION_SEQUENCE = 16801,
    ID_EDIT_GROOVE = 16802,
    ID_GENERATE = 16803,
    ID_STARTING_MATERIAL = 16804,
    ID_LIMIT_REDUCTION = 16805,
    ID_ROLL_SEGMENTS = 16806,
    ID_DRAWING_LAYOUT = 16812,
    ID_TITLE_BLOCK = 16814,
    ID_EXCHANGE_INTERFACE = 16816,
    ID_EXPORT_TEMPLATES_IGES = 16817,
    ID_PROCESS_CONTROL = 16819,
    ID_MASS_POLYGON = 16958,
    ID_SURFACE_CHECK = 16970,
    ID_FIRST_CONTACT = 16993,
};

} // namespace brontal
