// Helpers of the mass-distribution tests: hand-built archive pieces and small
// curves.
#pragma once

#include "rolldesign/mass/CMasListItem.h"
#include "rolldesign/pass/tests/PassArchiveSupport.h"

#include <initializer_list>
#include <string>

namespace mass_test {

using pass_archive::Bytes;
using pass_archive::Put;

// A string of fewer than 255 characters: its length byte and the bytes.
inline void PutString(Bytes& out, const std::string& s)
{
    out.push_back(BYTE(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// The tag of a class written for the first time: 0xFFFF, the schema WORD
// (0), the name's length WORD and the name.
inline void PutNewClass(Bytes& out, const std::string& name)
{
    Put<WORD>(out, 0xFFFF);
    Put<WORD>(out, 0);
    Put<WORD>(out, WORD(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

inline std::unique_ptr<CPoint2DArray> Curve(std::initializer_list<CPoint2D> points)
{
    auto c = std::make_unique<CPoint2DArray>();
    for (const CPoint2D& p : points)
        c->Add(p);
    return c;
}

inline CMasListItem ItemWithCurve(std::initializer_list<CPoint2D> points, const char* name = "Item",
                                  COLORREF colour = 0, int kind = MASS_KIND_TEXT_FILE)
{
    CMasListItem item{CString(name), colour, kind};
    item.m_pCurve = Curve(points);
    return item;
}

} // namespace mass_test
