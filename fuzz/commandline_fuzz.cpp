// Entry point: the design program's command line.
//
// The input is split at its zero bytes into the arguments after the program
// name. A document to open must be a path ending in ".prj" in any case (a
// quote left inside it is part of the name). A crash, a sanitizer report, a
// leak, a hang or another outcome is a fault.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "designapp/CBrontalCommandLine.h"

using brontal::CBrontalCommandLine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    const CBrontalCommandLine info = CBrontalCommandLine::Parse(args);
    if (info.m_action == CBrontalCommandLine::Action::OpenDocument) {
        std::string tail = info.m_strPath.size() >= 4 ? info.m_strPath.substr(info.m_strPath.size() - 4) : "";
        for (char& c : tail)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail != ".prj") {
            std::fprintf(stderr, "the document to open is \"%s\"\n", info.m_strPath.c_str());
            std::abort();
        }
    } else if (!info.m_strPath.empty()) {
        std::fprintf(stderr, "a path \"%s\" without a document to open\n", info.m_strPath.c_str());
        std::abort();
    }
    return 0;
}
