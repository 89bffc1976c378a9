#include "designapp/CBrontalDoc.h"

namespace brontal {

wxIMPLEMENT_DYNAMIC_CLASS(CBrontalDoc, wxDocument);

} // namespace brontal
