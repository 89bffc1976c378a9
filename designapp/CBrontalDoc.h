// The design document. Its contents (pass schedule, mass distribution,
// templates, export options) and file format come with the document's own
// work; for now it is the class the document template creates.
#pragma once

#include <wx/docview.h>

namespace brontal {

class CBrontalDoc : public wxDocument {
public:
    CBrontalDoc() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(CBrontalDoc);
};

} // namespace brontal
