// The design document's export of the drawing sheets (command 16817): the
// templates laid out on sheets and written as one IGES file.
#include "designapp/document/CDesignDocument.h"

#include "exchange/iges/CIGSFile.h"
#include "rolldesign/templates/CSchablonenbau.h"
#include "rolldesign/templates/SheetExport.h"

namespace brontal {

void CDesignDocument::OnExportTemplatesIges()
{
    if (!m_pSchablonenbau || !m_pDialogs)
        return;
    CSchablonenbau& set = *m_pSchablonenbau;
    set.LayoutSheets();
    set.PrepareSheetExport();
    CString path;
    if (!m_pDialogs->ChooseSheetExportFile(path))
        return;
    CIGSFile file;
    ExportSheets(file, path, set);
}

} // namespace brontal
