/*
 * Keeps the layout settings of a drawing, moves them between memory, archive and profile, and
 * answers which paper size, scale, hatch and pen apply. Paper sizes come from a table by format
 * code; scale and hatch are found by template kind through a hatch class. UpdatePaperSize brings
 * format and size into step after a profile load and, in the archive, for old or unknown formats.
 * The archive layout depends on a process-wide mode that has to be set before Serialize.
 */
#include "CDrawingSetting.h"

#include "LineClasses.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <cmath>

namespace {

int g_profileMode = SETTINGS_ARCHIVE_DOCUMENT;

constexpr const char* kDefaultName = "Drawing Setting";
// Describes the paper the constructor sets, so the two have to change together.
constexpr const char* kDefaultDescription = "A1 - 840x594, Landscape";

// Short and long side of each paper format in mm, by code; row 0 is the
// custom size.
struct SPaperSize {
    double shortSide;
    double longSide;
};

// The row number is the code that Serialize stores and PaperFormatNameId adds to the first text
// number. A row inserted in the middle would therefore give stored settings another paper and
// shift the names.
constexpr SPaperSize kPaperSizes[PAPER_FORMAT_LAST + 1] = {
    {0, 0},           // custom
    {210, 297},       // ISO A4
    {297, 420},       // ISO A3
    {420, 594},       // ISO A2
    {594, 840},       // ISO A1
    {840, 1189},      // ISO A0
    {1189, 1681},     // ISO 2A
    {250, 353},       // ISO B4
    {353, 500},       // ISO B3
    {229, 324},       // DIN C4
    {324, 458},       // DIN C3
    {257, 364},       // JIS B4
    {364, 515},       // JIS B3
    {184.1, 266.7},   // Executive
    {215.9, 279.4},   // Letter
    {215.9, 304.8},   // Fanfold German
    {215.9, 330.2},   // Folio
    {215.9, 355.6},   // Legal
    {215.9, 381},     // Fanfold US
    {228.6, 304.8},   // Arch A
    {254, 355.6},     // 10 x 14
    {279.4, 431.8},   // Ledger
    {304.8, 381},     // Fanfold 12 x 15
    {304.8, 457.2},   // Arch B
    {330.2, 482.6},   // Super A3/B
    {431.8, 558.8},   // C
    {558.8, 863.6},   // D
    {863.6, 1117.6},  // E
    {711.2, 1016},    // F
    {711.2, 1117.6},  // H
    {863.6, 1397},    // J
    {1016, 1397},     // K
};

bool IsPaperCode(int code) { return code >= PAPER_FORMAT_CUSTOM && code <= PAPER_FORMAT_LAST; }

// Template kinds by hatch class (the scale follows the class: class 0
// Scale[0], class 1 Scale[1], classes 2 to 4 Scale[2]).
constexpr int kNoHatchClass = -1;
// The index is the template kind, 0 to 22. A new kind needs an entry here; without one it counts
// as having no class, so GetScale gives 1.0 and GetHatch an inactive hatch.
constexpr int kHatchClassOfKind[] = {
    0,                             // 0 mid-section
    2, 3, 4,                       // 1 to 3 cross-sections
    1,                             // 4
    kNoHatchClass, kNoHatchClass,  // 5 to 12: sheet layers, plain and
    kNoHatchClass, kNoHatchClass,  // monitor templates
    kNoHatchClass, kNoHatchClass,
    kNoHatchClass, kNoHatchClass,
    0, 0,                          // 13, 14 mid-sections of flagged products
    kNoHatchClass, kNoHatchClass,  // 15, 16
    2, 3, 4,                       // 17 to 19 cross-sections
    2, 3, 4,                       // 20 to 22 cross-sections
};
// The index is the hatch class, the value an index into Scale: the three cross-section classes
// have their own hatches but share one scale.
constexpr int kScaleOfHatchClass[HATCH_CLASS_COUNT] = {0, 1, 2, 2, 2};

int HatchClassOfKind(int kind)
{
    // Covers negative kinds and kinds past the table, so callers may pass any number.
    if (kind < 0 || kind >= int(std::size(kHatchClassOfKind)))
        return kNoHatchClass;
    return kHatchClassOfKind[kind];
}

constexpr double kUnscaled = 1.0;
constexpr BYTE kNoHatchOn = 0;
constexpr double kNoHatchAngle = 45.0;
constexpr double kNoHatchSpacing = 10.0;

// Profile entries of the fields, in the profile's order, by the text
// number of each entry's name.
constexpr UINT kShowElementKeys[SHOW_ELEMENT_COUNT] = {12517, 12518, 12519, 12520, 12521, 12512, 12516,
                                                       12522, 12515, 12513, 12523, 12511, 12510, 12514};
// The position in each key list is the index in the field's array, and the text numbers do not
// rise with it: Scale[1] has 12643, Scale[2] has 12642. Sorting a list would tie values to the
// wrong entries.
constexpr UINT kScaleKeys[SCALE_COUNT] = {12641, 12643, 12642};
constexpr UINT kDistanceKeys[DISTANCE_COUNT] = {12650, 12651, 12653, 12652, 12655, 12654};
constexpr UINT kLineWidthKeys[LINE_WIDTH_COUNT] = {12923, 12922, 12921, 12920};
constexpr UINT kHatchOnKeys[HATCH_CLASS_COUNT] = {12670, 12673, 12674, 12672, 12671};
constexpr UINT kHatchAngleKeys[HATCH_CLASS_COUNT] = {12675, 12678, 12679, 12677, 12676};
constexpr UINT kHatchSpacingKeys[HATCH_CLASS_COUNT] = {12680, 12683, 12684, 12682, 12681};
constexpr UINT kFrameFlagKeys[FRAME_FLAG_COUNT] = {12660, 12661, 12665, 12664, 12662, 12663};
constexpr UINT kCentreMarksKey = 12691;
constexpr UINT kTextHeightKeys[TEXT_HEIGHT_COUNT] = {12693, 12692, 12694, 12695, 12690};
// The same text also begins the name in FormatDescription, so changing it there renames this
// profile entry as well.
constexpr UINT kPaperFormatKey = IDS_DRAWING_NAME;
constexpr UINT kLandscapeKey = 12631;
constexpr UINT kPaperWidthKey = 12632;
constexpr UINT kPaperHeightKey = 12633;

// Hands every profile field with its entry's text number to the visitor,
// which takes (UINT, BYTE&) and (UINT, double&), in the profile's order.
template <class Setting, class Visitor>
void VisitProfileFields(Setting& s, Visitor&& visit)
{
    // Differs from the archive order at the end: CentreMarks comes before TextHeight here, after
    // it in Serialize. The one function therefore cannot stand in for the other.
    visit(kPaperFormatKey, s.PaperFormat);
    visit(kLandscapeKey, s.Landscape);
    visit(kPaperWidthKey, s.PaperWidth);
    visit(kPaperHeightKey, s.PaperHeight);
    for (int i = 0; i < SHOW_ELEMENT_COUNT; ++i)
        visit(kShowElementKeys[i], s.ShowElement[i]);
    for (int i = 0; i < SCALE_COUNT; ++i)
        visit(kScaleKeys[i], s.Scale[i]);
    for (int i = 0; i < DISTANCE_COUNT; ++i)
        visit(kDistanceKeys[i], s.Distance[i]);
    for (int i = 0; i < LINE_WIDTH_COUNT; ++i)
        visit(kLineWidthKeys[i], s.LineWidth[i]);
    for (int i = 0; i < HATCH_CLASS_COUNT; ++i)
        visit(kHatchOnKeys[i], s.HatchOn[i]);
    for (int i = 0; i < HATCH_CLASS_COUNT; ++i)
        visit(kHatchAngleKeys[i], s.HatchAngle[i]);
    for (int i = 0; i < HATCH_CLASS_COUNT; ++i)
        visit(kHatchSpacingKeys[i], s.HatchSpacing[i]);
    for (int i = 0; i < FRAME_FLAG_COUNT; ++i)
        visit(kFrameFlagKeys[i], s.FrameFlags[i]);
    visit(kCentreMarksKey, s.CentreMarks);
    for (int i = 0; i < TEXT_HEIGHT_COUNT; ++i)
        visit(kTextHeightKeys[i], s.TextHeight[i]);
}

// Labels of the description lines.
constexpr UINT kLandscapeLabel = kLandscapeKey;
constexpr int kDescribedTemplateSets = 5;
constexpr UINT kScaleLabels[] = {12641, 12642}; // Scale[0], Scale[2]
// Runs parallel to kScaleLabels; Scale[1] is left out of the description.
constexpr int kDescribedScales[] = {0, 2};

// No element count is written, so the array lengths are part of the archive format: one element
// more would shift everything behind it.
template <class T, size_t N>
void WriteValues(CArchive& ar, const std::array<T, N>& values)
{
    for (const T v : values)
        ar << v;
}

template <class T, size_t N>
void ReadValues(CArchive& ar, std::array<T, N>& values)
{
    for (T& v : values)
        ar >> v;
}

} // namespace

// Gives 0 for a code outside the table.
UINT PaperFormatNameId(int code) { return IsPaperCode(code) ? IDS_PAPER_FORMAT_FIRST + UINT(code) : 0; }

double PaperFormatWidth(int code, int landscape)
{
    if (!IsPaperCode(code))
        return 0.0;
    // A4 is 297 wide in landscape and 210 upright; PaperFormatHeight returns the other side. The
    // custom code gives 0, as its row holds no size.
    return landscape ? kPaperSizes[code].longSide : kPaperSizes[code].shortSide;
}

double PaperFormatHeight(int code, int landscape)
{
    if (!IsPaperCode(code))
        return 0.0;
    return landscape ? kPaperSizes[code].shortSide : kPaperSizes[code].longSide;
}

int FindPaperFormat(double width, double height, int landscape)
{
    // Skips the custom row, which has no size to compare. The orientation counts: 594 x 420 is
    // compared with A2 as 594 x 420 in landscape, but as 420 x 594 upright. The first row within
    // the tolerance on both sides wins.
    for (int code = PAPER_FORMAT_CUSTOM + 1; code <= PAPER_FORMAT_LAST; ++code)
        if (std::fabs(PaperFormatWidth(code, landscape) - width) <= PAPER_MATCH_TOLERANCE
            && std::fabs(PaperFormatHeight(code, landscape) - height) <= PAPER_MATCH_TOLERANCE)
            return code;
    return PAPER_FORMAT_CUSTOM;
}

// The paper size is written out here instead of being looked up, so it has to agree with the A1
// row read as landscape.
CDrawingSetting::CDrawingSetting()
    : Name(kDefaultName), Description(kDefaultDescription), PaperFormat(PAPER_FORMAT_A1), Landscape(1),
      PaperWidth(840.0), PaperHeight(594.0), ShowElement{1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0},
      Scale{0.5, 0.5, 0.5}, Distance{7, 5, 5, 5, 10, 10}, LineWidth{0.4, 0.25, 0.15, 0.2}, HatchOn{1, 1, 1, 1, 1},
      HatchAngle{45, 45, 45, 45, 45}, HatchSpacing{15, 15, 10, 10, 10}, FrameFlags{1, 1, 1, 1, 1, 1},
      TextHeight{2.5, 5.0, 4.5, 7.2, 2.5}, CentreMarks(1)
{
}

void CDrawingSetting::SetProfileMode(int mode) { g_profileMode = mode; }
int CDrawingSetting::GetProfileMode() { return g_profileMode; }

void CDrawingSetting::Serialize(CArchive& ar)
{
    // Has to be the mode the archive was written in, as the reading branch relies on it alone to
    // know whether a mark and two texts come first.
    const bool database = g_profileMode == SETTINGS_ARCHIVE_DATABASE;
    if (ar.IsStoring()) {
        if (database)
            ar << SETTINGS_DATABASE_MARK << Name << Description;
        ar << PaperFormat << Landscape << PaperWidth << PaperHeight;
        WriteValues(ar, ShowElement);
        WriteValues(ar, Scale);
        WriteValues(ar, Distance);
        WriteValues(ar, LineWidth);
        WriteValues(ar, HatchOn);
        WriteValues(ar, HatchAngle);
        WriteValues(ar, HatchSpacing);
        WriteValues(ar, FrameFlags);
        WriteValues(ar, TextHeight);
        ar << CentreMarks;
        return;
    }

    // Everything is read into a copy that is assigned at the end, so an exception on the way
    // leaves this object unchanged. In the document layout the copy also carries the present name
    // and description over.
    CDrawingSetting in(*this);
    if (database) {
        int mark = 0;
        ar >> mark >> in.Name >> in.Description;
    }
    // Only document archives can hold the older layout without a paper size; in database mode
    // g_FileVersion is not consulted.
    if (!database && g_FileVersion < DRAWING_SETTING_SIZED_PAPER_VERSION) {
        BYTE code = 0;
        ar >> code >> in.Landscape;
        // The older codes had no custom entry and counted from 0, so a stored 3 becomes 4, ISO A1.
        // Adding in int matters: 255 + 1 in a BYTE would wrap to 0, the custom code.
        const int format = int(code) + 1;
        // Codes past the table become the first invalid one, which UpdatePaperSize then turns into
        // custom with size 0 x 0.
        in.PaperFormat = format > PAPER_FORMAT_LAST ? BYTE(PAPER_FORMAT_LAST + 1) : BYTE(format);
        in.UpdatePaperSize();
    } else {
        ar >> in.PaperFormat >> in.Landscape >> in.PaperWidth >> in.PaperHeight;
        // Listed and custom formats keep the size just read; only an unknown code is reset.
        if (in.PaperFormat > PAPER_FORMAT_LAST)
            in.UpdatePaperSize();
    }
    ReadValues(ar, in.ShowElement);
    ReadValues(ar, in.Scale);
    ReadValues(ar, in.Distance);
    ReadValues(ar, in.LineWidth);
    ReadValues(ar, in.HatchOn);
    ReadValues(ar, in.HatchAngle);
    ReadValues(ar, in.HatchSpacing);
    ReadValues(ar, in.FrameFlags);
    ReadValues(ar, in.TextHeight);
    ar >> in.CentreMarks;
    *this = in;
}

void CDrawingSetting::UpdatePaperSize()
{
    // A custom size belongs to the user's values and has no table row, so it is left as it is.
    if (PaperFormat == PAPER_FORMAT_CUSTOM)
        return;
    // Must be caught before the lookup: the size functions would return 0 for such a code, but the
    // invalid format itself would remain.
    if (PaperFormat > PAPER_FORMAT_LAST) {
        PaperFormat = PAPER_FORMAT_CUSTOM;
        PaperWidth = 0.0;
        PaperHeight = 0.0;
        return;
    }
    PaperWidth = PaperFormatWidth(PaperFormat, Landscape);
    PaperHeight = PaperFormatHeight(PaperFormat, Landscape);
}

double CDrawingSetting::GetScale(int kind) const
{
    const int hatchClass = HatchClassOfKind(kind);
    // Kind 18, for example, has hatch class 3 and so uses Scale[2]; kind 15 has no class and gives
    // 1.0.
    return hatchClass == kNoHatchClass ? kUnscaled : Scale[size_t(kScaleOfHatchClass[hatchClass])];
}

void CDrawingSetting::GetHatch(int kind, BYTE& on, double& angle, double& spacing) const
{
    const int hatchClass = HatchClassOfKind(kind);
    // All three outputs are set on this path too, so callers never see old values in them.
    if (hatchClass == kNoHatchClass) {
        on = kNoHatchOn;
        angle = kNoHatchAngle;
        spacing = kNoHatchSpacing;
        return;
    }
    on = HatchOn[size_t(hatchClass)];
    angle = HatchAngle[size_t(hatchClass)];
    spacing = HatchSpacing[size_t(hatchClass)];
}

void CDrawingSetting::GetLineStyle(UINT style, int& penStyle, double& width) const
{
    const SLineClass& lineClass = LineClassOfStyle(style);
    penStyle = lineClass.penStyle;
    // A negative index marks a line class without a width of its own and gives 0.0. Any other
    // index is used unchecked, so the line classes must stay below LINE_WIDTH_COUNT.
    width = lineClass.lineWidthIndex < 0 ? 0.0 : LineWidth[size_t(lineClass.lineWidthIndex)];
}

void CDrawingSetting::FormatDescription()
{
    // Overwrites the present name. The sizes are rounded to whole millimetres: Letter in
    // landscape, 279.4 x 215.9, appears as 279x216.
    Name.Format("%s %.0fx%.0f", AfxLoadString(IDS_DRAWING_NAME).GetString(), PaperWidth, PaperHeight);
    Description = Name;
    Description.AppendFormat("\r\n %s: %u", AfxLoadString(kLandscapeLabel).GetString(), UINT(Landscape));
    // Takes the first five show flags only and labels each with the name of its profile entry.
    for (int i = 0; i < kDescribedTemplateSets; ++i)
        Description.AppendFormat("\r\n %s: %u", AfxLoadString(kShowElementKeys[i]).GetString(),
                                 UINT(ShowElement[size_t(i)]));
    for (size_t i = 0; i < std::size(kDescribedScales); ++i)
        Description.AppendFormat("\r\n %s: %.2f", AfxLoadString(kScaleLabels[i]).GetString(),
                                 Scale[size_t(kDescribedScales[i])]);
    for (int i = 0; i < LINE_WIDTH_COUNT; ++i)
        Description.AppendFormat("\r\n %s: %.2f", AfxLoadString(kLineWidthKeys[i]).GetString(),
                                 LineWidth[size_t(i)]);
}

void CDrawingSetting::LoadDefaults(CProfile& profile)
{
    const CString section = AfxLoadString(IDS_DRAWING_LAYOUT);
    struct Reader {
        CProfile& profile;
        const CString& section;
        void operator()(UINT key, BYTE& value) const
        {
            // The value already in the field serves as the default, so a missing entry leaves the
            // setting as it was before the call.
            value = BYTE(profile.GetProfileInt(section, AfxLoadString(key), value));
        }
        void operator()(UINT key, double& value) const
        {
            value = profile.GetProfileDouble(section, AfxLoadString(key), value);
        }
    };
    VisitProfileFields(*this, Reader{profile, section});
    // Has to follow the visit, when format and orientation are both known. For a listed format the
    // table size replaces the width and height just read; a custom format keeps them.
    UpdatePaperSize();
}

void CDrawingSetting::LoadDefaults() { LoadDefaults(AfxGetProfile()); }

void CDrawingSetting::SaveDefaults(CProfile& profile) const
{
    const CString section = AfxLoadString(IDS_DRAWING_LAYOUT);
    // The object is const here, so VisitProfileFields hands over const references, which these
    // by-value parameters accept. The field's type, BYTE or double, picks the overload and with it
    // the kind of profile entry.
    struct Writer {
        CProfile& profile;
        const CString& section;
        void operator()(UINT key, BYTE value) const { profile.WriteProfileInt(section, AfxLoadString(key), value); }
        void operator()(UINT key, double value) const
        {
            profile.WriteProfileDouble(section, AfxLoadString(key), value);
        }
    };
    // Writes the width and height of listed formats as well, although LoadDefaults derives those
    // again from the format.
    VisitProfileFields(*this, Writer{profile, section});
}

void CDrawingSetting::SaveDefaults() const { SaveDefaults(AfxGetProfile()); }
