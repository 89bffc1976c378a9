// The numbers of the design document's commands: the design program's
// command table names its rows with them.
#pragma once

#include "platform/Types.h"

namespace brontal {

// The document's commands (numbers of the design program's table).
enum EDesignDocCommand : UINT {
    IDC_CAD_IMPORT = 16000,
    IDC_EXPORT_3D = 16001,
    IDC_DERIVE_MASS = 16790,
    IDC_MASS_LIST = 16791,
    IDC_NOT_AVAILABLE = 16793,
    IDC_MASS_STANDARD = 16796,
    IDC_RECOMPUTE_MASS = 16797,
    IDC_FINISHED_PRODUCT = 16800,
    IDC_POSITION_SEQUENCE = 16801,
    IDC_EDIT_GROOVE = 16802,
    IDC_GENERATE = 16803,
    IDC_STARTING_MATERIAL = 16804,
    IDC_LIMIT_REDUCTION = 16805,
    IDC_ROLL_SEGMENTS = 16806,
    IDC_DRAWING_LAYOUT = 16812,
    IDC_TITLE_BLOCK = 16814,
    IDC_EXCHANGE_INTERFACE = 16816,
    IDC_EXPORT_TEMPLATES_IGES = 16817,
    IDC_PROCESS_CONTROL = 16819,
    IDC_MASS_POLYGON = 16958,
    IDC_SURFACE_CHECK = 16970,
    IDC_FIRST_CONTACT = 16993,
};

} // namespace brontal
