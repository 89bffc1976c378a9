#include "CSMonitor.h"

void CSMonitor::BuildDimensions() {}
