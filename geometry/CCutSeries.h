// The plane-cut records live with the mesh code in geometry/mesh/.
#pragma once

#include "geometry/mesh/CCutSeries.h"
