#include "designapp/CBrontalDoc.h"

namespace brontal {

wxIMPLEMENT_DYNAMIC_CLASS(CBrontalDoc, wxDocument);

bool CBrontalDoc::DoSaveDocument(const wxString& /*file*/)
{
    // The toolkit's default would write the (empty) stream over the file.
    return false;
}

} // namespace brontal
