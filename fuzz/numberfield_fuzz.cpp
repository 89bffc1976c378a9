// Entry point: the number texts that users type.
//
// The input is the text of a bounded number field. It goes through the
// checks and scans of the number texts (IsNumberText, IsIntegerText,
// ParseNumberField, ParseDouble, ScanDouble, ScanInt), and through the
// double and int edit logic with and without bounds, as a dialog reads its
// fields. A value that a bounded field takes must lie within its bounds and
// be finite. A crash, a sanitizer report, a leak, a hang or a value out of
// bounds is a fault.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "appshell/NumberEditLogic.h"
#include "geometry/core/CommonHelpers.h"
#include "platform/NumberFormat.h"

namespace {

class CTextControl : public brontal::IEditControl {
public:
    explicit CTextControl(const CString& text) : m_text(text) {}
    bool HasWindow() const override { return true; }
    CString GetText() const override { return m_text; }
    void SetText(const CString& text) override { m_text = text; }
    bool IsModified() const override { return m_modified; }
    void SetModified(bool modified) override { m_modified = modified; }
    void FocusAndSelectAll() override {}

private:
    CString m_text;
    bool m_modified = true;
};

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s for the text \"%s\"\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    // The text as a field holds it: up to its first zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));

    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    (void)IsNumberText(buffer.data());
    buffer.assign(text.begin(), text.end());
    buffer.push_back(0);
    (void)IsIntegerText(buffer.data());
    double value = 0.0;
    if (ParseNumberField(text.c_str(), value) && !std::isfinite(value))
        Fail("ParseNumberField took a non-finite number", text);
    if (ParseDouble(text.c_str(), value) && !std::isfinite(value))
        Fail("ParseDouble took a non-finite number", text);
    const char* end = nullptr;
    (void)ScanDouble(text.c_str(), &end);
    if (end < text.c_str() || end > text.c_str() + text.size())
        Fail("ScanDouble ended outside the text", text);
    (void)ScanInt(text.c_str(), &end);
    if (end < text.c_str() || end > text.c_str() + text.size())
        Fail("ScanInt ended outside the text", text);
    const char* cursor = text.c_str();
    int number = 0;
    for (int i = 0; i < 64 && ParseNextInt(number, cursor); ++i) {
    }

    for (const bool bounded : {false, true}) {
        CTextControl control{CString(text.c_str())};
        brontal::CFloatEditLogic edit(control);
        if (bounded)
            edit.SetRange(-1000.0, 1000.0);
        edit.m_dIncrement = 0.5;
        if (edit.ReadValue(true)) {
            const double got = edit.GetValue();
            if (!std::isfinite(got) && !(got == -DBL_MAX || got == DBL_MAX))
                Fail("the double field took a non-finite number", text);
            if (bounded && (got < -1000.0 || got > 1000.0))
                Fail("the bounded double field took a number out of bounds", text);
            (void)edit.GetSteppedValue(3);
            (void)edit.CanStep(-3);
            (void)edit.SetValue(got);
        }
        CTextControl intControl{CString(text.c_str())};
        brontal::CIntEditLogic intEdit(intControl);
        if (bounded)
            intEdit.SetRange(-1000, 1000);
        if (intEdit.ReadValue(true)) {
            const int got = intEdit.GetValue();
            if (bounded && (got < -1000 || got > 1000))
                Fail("the bounded int field took a number out of bounds", text);
            (void)intEdit.SetValue(got);
        }
    }
    return 0;
}
