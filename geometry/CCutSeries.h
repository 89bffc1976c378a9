// The plane-cut records live with the free algorithms in geometry/algorithms/.
#pragma once

#include "geometry/algorithms/CCutSeries.h"
