// CEdxFile: the colour table, the settings and the state that reading and
// writing share. Writing is CEdxFileWrite.cpp, reading CEdxFileRead.cpp.
#include "exchange/edx/CEdxFile.h"

#include <algorithm>
#include <climits>

#include "geometry/core/CGeo.h"
#include "geometry/core/CommonHelpers.h"

namespace {

constexpr COLORREF EDX_COLORS[EDX_COLOR_COUNT] = {
    RGB(255, 255, 255), RGB(102, 255, 255), RGB(255, 0, 0),   RGB(255, 0, 171),
    RGB(0, 255, 0),     RGB(128, 0, 255),   RGB(255, 255, 0), RGB(0, 0, 255),
    RGB(255, 0, 255),   RGB(255, 0, 84),    RGB(255, 171, 0), RGB(191, 255, 0),
    RGB(0, 255, 148),   RGB(0, 148, 255),   RGB(89, 166, 166), RGB(156, 201, 201),
};

} // namespace

int RgbToEdxColor(COLORREF color)
{
    if (color & GEO_NO_COLOR)
        return 0;
    int best = 1;
    long long bestSum = LLONG_MAX;
    for (int i = 1; i < EDX_COLOR_COUNT; ++i) {
        const long long dr = int(GetRValue(color)) - int(GetRValue(EDX_COLORS[i]));
        const long long dg = int(GetGValue(color)) - int(GetGValue(EDX_COLORS[i]));
        const long long db = int(GetBValue(color)) - int(GetBValue(EDX_COLORS[i]));
        const long long sum = dr * dr + dg * dg + db * db;
        if (sum == 0)
            return i;
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

COLORREF EdxColorToRgb(int index)
{
    return EDX_COLORS[std::clamp(index, 0, EDX_COLOR_COUNT - 1)];
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

CEdxFile::CEdxFile() = default;

CEdxFile::~CEdxFile()
{
    // An export is over when Export returns: a file still open here is a
    // read, or an export cut short, which must not replace its target.
    if (IsOpen())
        Abort();
}

void CEdxFile::SetPrecision(int decimals)
{
    m_Decimals = decimals;
    m_Tolerance = decimals == 0 ? EDX_DEFAULT_TOLERANCE : 1.0 / IntPower(10.0, decimals);
}

void CEdxFile::SetWriteFlag(int index, int value)
{
    if (index >= 0 && index < EDX_WRITE_FLAG_COUNT)
        m_WriteFlags[index] = value;
}

void CEdxFile::Close()
{
    if (IsOpen())
        CStdioFile::Close();
    m_Buffer.reset();
    m_BufferSize = 0;
    m_End = nullptr;
    m_Cursor = nullptr;
    std::vector<CVertex>().swap(m_Points);
    m_GroupCounter = 0;
}
