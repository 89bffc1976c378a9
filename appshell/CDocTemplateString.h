// The document template string (resource 10006 of the design program,
// 129 of the viewer): window title, document
// name, new-file name, filter name, filter extension, file type id and file
// type name, separated by "\n".
#pragma once

#include "platform/CString.h"

namespace brontal {

struct CDocTemplateString {
    enum Index { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName, count };
    CString fields[count];

    static CDocTemplateString Parse(const CString& text);
    // The extension without its dot ("prj"); empty when there is none.
    CString ExtensionWithoutDot() const;
    // The filter name without the pattern that it may end with ("Brontal
    // Projects (*.prj)" gives "Brontal Projects"): the file dialog adds the
    // pattern itself.
    CString FilterDescription() const;
};

} // namespace brontal
