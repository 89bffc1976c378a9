#include "designapp/dialogs/SectionPictures.h"

#include "designapp/dialogs/ShapeMenuIds.h"

#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/SectionCodes.h"

#include "geometry/core/GeoConst.h"
#include "geometry/curves/CComposite.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace brontal {

namespace {

constexpr int kCellsPerStrip = 36;

constexpr std::array<SSectionStrip, 6> kStrips = {{
    {IDB_SECTIONS_SMALL_1, 20, 16, 1},
    {IDB_SECTIONS_SMALL_2, 20, 16, 1 + kCellsPerStrip},
    {IDB_SECTIONS_MEDIUM_1, 36, 29, 1},
    {IDB_SECTIONS_MEDIUM_2, 36, 29, 1 + kCellsPerStrip},
    {IDB_SECTIONS_LARGE_1, 54, 44, 1},
    {IDB_SECTIONS_LARGE_2, 54, 44, 1 + kCellsPerStrip},
}};

// The typical section of a picture: the values a new groove of the shape
// gets, with a cap, a flank and corner profiles that show at the cell size.
constexpr double kPictureArea = 1000.0;
constexpr double kPictureCapHeight = 2.5;
constexpr double kPictureCapRadius = 3.1;
constexpr double kPictureFlankAngle = 5.0 * DEG_TO_RAD;
constexpr double kPictureProfileDepth = 18.0; // of the square of area 1000
constexpr BYTE kPictureProfileKind = 1;
constexpr double kPictureRollGap = 3.0;
constexpr double kPictureCollarRadius = 3.0;
constexpr double kPictureCapFillet = 5.1;
// Points per arc of a contour.
constexpr int kArcPoints = 12;
// Pixels between the outline and the cell's edge.
constexpr int kCellMargin = 3;

double PictureRatio(int type)
{
    switch (type) {
    case SECTION_LENS:
    case SECTION_OVAL:
        return 2.0;
    case SECTION_BOX:
    case SECTION_DIAMOND:
        return 1.5;
    default:
        return 1.0;
    }
}

std::vector<CPoint2D> ContourPoints(const CComposite& contour)
{
    std::vector<CPoint2D> points;
    for (int i = 0; i < contour.Count(); ++i) {
        const CGeo& element = contour.Element(i);
        const int steps = element.IsCircle() ? kArcPoints : 1;
        for (int k = (points.empty() ? 0 : 1); k <= steps; ++k) {
            const CVertex p = element.GetPointAt(double(k) / steps);
            points.emplace_back(p.x, p.y);
        }
    }
    return points;
}

} // namespace

const SSectionStrip* FindSectionStrip(UINT id)
{
    for (const SSectionStrip& strip : kStrips)
        if (strip.id == id)
            return &strip;
    return nullptr;
}

std::vector<CPoint2D> SectionPictureOutline(int code)
{
    if (FindSectionCodeIndex(code) < 1)
        return {};
    CKaliberplan plan;
    plan.SetStartingStock(std::make_unique<CAusgangsmaterial>());
    plan.SetRollDimensionValues(std::make_unique<CWalzenabmessung>());
    auto& roll = plan.GetRollDimensions()->m_values;
    roll[size_t(ROLL_GAP)] = kPictureRollGap;
    roll[size_t(ROLL_COLLAR_RADIUS)] = kPictureCollarRadius;
    roll[size_t(ROLL_CAP_FILLET_RADIUS)] = kPictureCapFillet;
    std::unique_ptr<CQuerschnitt> section(CreateCrossSection(code, kPictureArea, PictureRatio(SectionType(code))));
    if (!section)
        return {};
    section->m_pPlan = &plan;
    section->m_dCapHeight = kPictureCapHeight;
    section->m_dCapRadius = kPictureCapRadius;
    section->m_dProductFlankAngle = kPictureFlankAngle;
    section->m_dSideProfile[0] = kPictureProfileDepth;
    section->m_dSideProfile[SIDE_PROFILE_PARAMS_PER_SIDE] = kPictureProfileDepth;
    section->m_nSideOptionA = section->m_nSideOptionB = kPictureProfileKind;
    if (!section->FitContourKept() || !section->m_pProductContourA || !section->m_pProductContourB)
        return {};
    // Each quarter runs from the vertical axis (0, y) to the horizontal one
    // (x, 0).
    const std::vector<CPoint2D> a = ContourPoints(*section->m_pProductContourA);
    const std::vector<CPoint2D> b = ContourPoints(*section->m_pProductContourB);
    std::vector<CPoint2D> outline;
    outline.reserve(2 * (a.size() + b.size()));
    for (const CPoint2D& p : a) // top right
        outline.emplace_back(p.x, p.y);
    for (auto it = b.rbegin(); it != b.rend(); ++it) // bottom right
        outline.emplace_back(it->x, -it->y);
    for (const CPoint2D& p : b) // bottom left
        outline.emplace_back(-p.x, -p.y);
    for (auto it = a.rbegin(); it != a.rend(); ++it) // top left
        outline.emplace_back(-it->x, it->y);
    return outline;
}

wxBitmap SectionPictureStrip(UINT id)
{
    static std::map<UINT, wxBitmap> drawn;
    if (auto it = drawn.find(id); it != drawn.end())
        return it->second;
    const SSectionStrip* strip = FindSectionStrip(id);
    if (!strip)
        return wxBitmap();
    wxBitmap bitmap(strip->cellWidth * kCellsPerStrip, strip->cellHeight, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(wxColour(40, 40, 40)));
        dc.SetBrush(wxBrush(wxColour(176, 190, 206)));
        for (int cell = 0; cell < kCellsPerStrip; ++cell) {
            const int index = strip->firstIndex + cell;
            if (index >= SECTION_CODE_COUNT)
                break;
            const std::vector<CPoint2D> outline = SectionPictureOutline(kSectionCodes[size_t(index)]);
            if (outline.size() < 3)
                continue;
            double xmax = 0.0, ymax = 0.0;
            for (const CPoint2D& p : outline) {
                xmax = std::max(xmax, std::abs(p.x));
                ymax = std::max(ymax, std::abs(p.y));
            }
            if (!(xmax > 0.0) || !(ymax > 0.0))
                continue;
            const double scale = std::min((strip->cellWidth - 2 * kCellMargin) / (2.0 * xmax),
                                          (strip->cellHeight - 2 * kCellMargin) / (2.0 * ymax));
            const double cx = cell * strip->cellWidth + 0.5 * strip->cellWidth;
            const double cy = 0.5 * strip->cellHeight;
            std::vector<wxPoint> points;
            points.reserve(outline.size());
            for (const CPoint2D& p : outline)
                points.emplace_back(int(std::lround(cx + p.x * scale)), int(std::lround(cy - p.y * scale)));
            dc.DrawPolygon(int(points.size()), points.data());
        }
        dc.SelectObject(wxNullBitmap);
    }
    drawn[id] = bitmap;
    return bitmap;
}

wxBitmap SideOptionPicture(int n)
{
    constexpr int kWidth = 48, kHeight = 40, kPictures = 8, kFirstSideOptions = 5;
    if (n < 0 || n >= kPictures)
        return wxBitmap();
    const int option = n < kFirstSideOptions ? n : n - kFirstSideOptions;
    const bool second = n >= kFirstSideOptions;
    wxBitmap bitmap(kWidth, kHeight, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(40, 40, 40)));
    dc.SetBrush(wxBrush(wxColour(176, 190, 206)));
    // The corner of a square standing on a corner: its top, the profile
    // cut across it by the option.
    const int cx = kWidth / 2, top = 4, bottom = kHeight - 4;
    std::vector<wxPoint> corner;
    switch (option) {
    case 0: corner = {{cx, top}}; break;                                       // sharp
    case 1: corner = {{cx - 6, top + 6}, {cx + 6, top + 6}}; break;            // flat cut
    case 2: corner = {{cx - 8, top + 8}, {cx - 3, top + 4}, {cx + 3, top + 4}, {cx + 8, top + 8}}; break;
    case 3: corner = {{cx - 8, top + 8}, {cx - 4, top + 3}, {cx, top + 2}, {cx + 4, top + 3}, {cx + 8, top + 8}}; break;
    default: corner = {{cx - 6, top + 6}, {cx - 2, top + 10}, {cx + 2, top + 10}, {cx + 6, top + 6}}; break;
    }
    std::vector<wxPoint> outline = {{4, bottom}};
    outline.insert(outline.end(), corner.begin(), corner.end());
    outline.emplace_back(kWidth - 4, bottom);
    if (second) // the second side lies below: the picture upside down
        for (wxPoint& p : outline)
            p.y = kHeight - 1 - p.y;
    dc.DrawPolygon(int(outline.size()), outline.data());
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap SideSelectorPicture(bool secondSide)
{
    constexpr int kSize = 28;
    constexpr int kMid = kSize / 2;
    constexpr int kInset = 3;
    wxBitmap bitmap(kSize, kSize, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxPoint upper[] = {{kInset, kMid}, {kMid, kInset}, {kSize - kInset, kMid}};
    const wxPoint lower[] = {{kInset, kMid}, {kMid, kSize - kInset}, {kSize - kInset, kMid}};
    const wxBrush shaded(wxColour(176, 190, 206));
    dc.SetPen(wxPen(wxColour(40, 40, 40)));
    dc.SetBrush(secondSide ? *wxWHITE_BRUSH : shaded);
    dc.DrawPolygon(3, upper);
    dc.SetBrush(secondSide ? shaded : *wxWHITE_BRUSH);
    dc.DrawPolygon(3, lower);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace brontal
