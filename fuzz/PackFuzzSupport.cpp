/*
 * Starts wxWidgets once for the entry points that load resource files, and scans raw input for the
 * object numbers worth building. SetUpPack runs the common SetUp first, then starts the toolkit
 * with or without a display, silences its log and registers the resource handlers.
 * PackObjectNumbers needs none of that state.
 */
#include "PackFuzzSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "FuzzSupport.h"
#include "appshell/CPackResources.h"

namespace brontalfuzz {

namespace {

// The assertions of wxWidgets about what a layout asks of a control are
// answers to bad input, not faults of the loader: they are counted away.
void IgnoreAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

} // namespace

void SetUpPack(bool windows)
{
    static bool done = false;
    if (done)
        return;
    // The first call fixes the mode: a later call with the other value of `windows` changes
    // nothing.
    done = true;
    SetUp();
    wxSetAssertHandler(IgnoreAssert);
    if (windows) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv)) {
            std::fprintf(stderr, "this entry point needs a display (run it under xvfb-run)\n");
            std::exit(2);
        }
    } else if (!wxInitialize()) {
        std::fprintf(stderr, "wxWidgets does not start\n");
        std::exit(2);
    }
    // SetActiveTarget hands the previous target back to the caller, who has to delete it.
    delete wxLog::SetActiveTarget(nullptr);
    wxLog::EnableLogging(false);
    // The handlers, as the programs set them up (no files yet).
    brontal::CPackResources::Load({});
}

std::vector<unsigned> PackObjectNumbers(const uint8_t* data, size_t size, const char* prefix,
                                        const std::vector<unsigned>& always)
{
    std::vector<unsigned> numbers;
    const size_t n = std::strlen(prefix);
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t i = 0; i + n < size && numbers.size() < kMaxPackObjects; ++i) {
        if (std::memcmp(text + i, prefix, n) != 0)
            continue;
        unsigned long value = 0;
        size_t j = i + n;
        // At most nine digits are read, so the value stays below 1000000000 and fits an unsigned:
        // 1234567890 gives 123456789. A prefix without a digit after it adds nothing, and 007
        // counts as 7.
        for (; j < size && j < i + n + 9 && std::isdigit(static_cast<unsigned char>(text[j])); ++j)
            value = value * 10 + unsigned(text[j] - '0');
        if (j > i + n && std::find(numbers.begin(), numbers.end(), unsigned(value)) == numbers.end())
            numbers.push_back(unsigned(value));
    }
    // The limit holds only for the scan above, so these can take the result past kMaxPackObjects.
    for (unsigned a : always)
        if (std::find(numbers.begin(), numbers.end(), a) == numbers.end())
            numbers.push_back(a);
    return numbers;
}

} // namespace brontalfuzz
