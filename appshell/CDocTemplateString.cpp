#include "appshell/CDocTemplateString.h"

namespace brontal {

CDocTemplateString CDocTemplateString::Parse(const CString& text)
{
    CDocTemplateString result;
    int start = 0;
    for (int i = 0; i < count && start <= text.GetLength(); ++i) {
        int end = text.Find('\n', start);
        if (end < 0)
            end = text.GetLength();
        result.fields[i] = text.Mid(start, end - start);
        start = end + 1;
    }
    return result;
}

CString CDocTemplateString::ExtensionWithoutDot() const
{
    CString ext = fields[filterExt];
    ext.TrimLeft('.');
    return ext;
}

CString CDocTemplateString::FilterDescription() const
{
    CString name = fields[filterName];
    const CString ext = ExtensionWithoutDot();
    if (ext.IsEmpty())
        return name;
    const CString pattern = " (*." + ext + ")";
    if (name.GetLength() >= pattern.GetLength()
        && name.Right(pattern.GetLength()).CompareNoCase(pattern.GetString()) == 0)
        name = name.Left(name.GetLength() - pattern.GetLength());
    return name;
}

} // namespace brontal
