// Entry point of the design program.
#include "designapp/CBrontalApp.h"

wxIMPLEMENT_APP(brontal::CBrontalApp);
