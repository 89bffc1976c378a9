#include "geometry/core/GeoConst.h"

// Constant-initialised: valid before any static initialiser runs.
int g_FileVersion = CURRENT_FILE_VERSION;
