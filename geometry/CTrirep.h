// The triangle mesh lives with the mesh code in geometry/mesh/.
#pragma once

#include "geometry/mesh/CTrirep.h"
