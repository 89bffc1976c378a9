// The independent STL checker admesh, for the tests that check written STL
// files: whether it is installed, its report on a file and the numbers of
// that report.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace admeshtest {

inline bool HasAdmesh() { return std::system("command -v admesh >/dev/null 2>&1") == 0; }

// admesh's report on the file (it changes nothing in it).
inline std::string RunAdmesh(const std::string& path)
{
    std::string out;
    // admesh may spin on a broken mesh: it gets a time limit.
    FILE* p = popen(("timeout 60 admesh '" + path + "' 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    pclose(p);
    return out;
}

// The first number after the label in admesh's report; NaN when missing.
inline double ReportValue(const std::string& report, const std::string& label)
{
    const size_t at = report.find(label);
    if (at == std::string::npos)
        return NAN;
    const size_t colon = report.find_first_of(":=", at + label.size());
    if (colon == std::string::npos)
        return NAN;
    return std::strtod(report.c_str() + colon + 1, nullptr);
}

} // namespace admeshtest
