#include "designapp/CBrontalDoc.h"

#include "platform/MessageBox.h"

#include <wx/intl.h>

#include <sys/stat.h>

namespace brontal {

wxIMPLEMENT_DYNAMIC_CLASS(CBrontalDoc, wxDocument);

bool CBrontalDoc::IsRegularFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CBrontalDoc::DoOpenDocument(const wxString& file)
{
    if (!IsRegularFile(file.utf8_string())) {
        const wxString text = wxString::Format(_("File \"%s\" could not be opened for reading."), file);
        AfxMessageBox(text.utf8_string().c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return wxDocument::DoOpenDocument(file);
}

bool CBrontalDoc::DoSaveDocument(const wxString& /*file*/)
{
    // The toolkit's default would write the (empty) stream over the file.
    return false;
}

} // namespace brontal
