/*
 * Converts the 3D-export options between three forms: the fixed archive body, the entries of a
 * profile section and a German summary text. Tables of member pointers drive the conversions, so
 * the order of their rows is the order in the archive, in the profile section and in the summary.
 * MakeBody and TakeBody walk the same tables and must stay mirror images; IsEqual compares what
 * MakeBody would store. The archive layout depends on a process-wide mode, so SetProfileMode has
 * to be called before Serialize and stays in force until its next call.
 */
#include "CDocOptions.h"

#include "platform/CArchive.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cstring>

namespace brontal {

IMPLEMENT_SERIAL(CDocOptions, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// Separate from the variable of the same name in CDrawingSetting.cpp, as each lies in an unnamed
// namespace: switching one class to the database layout leaves the other alone.
int g_profileMode = SETTINGS_ARCHIVE_DOCUMENT;

using Body = std::array<BYTE, DOC_OPTIONS_BODY_SIZE>;

// The named option bytes and doubles in archive order.
constexpr BYTE CDocOptions::*kNamedBytes[DOC_OPTION_NAMED_BYTES] = {
    &CDocOptions::m_nContent,          &CDocOptions::m_nNumberFormat,        &CDocOptions::m_bSegmentParamU,
    &CDocOptions::m_bSegmentParamV,    &CDocOptions::m_nArrangement,         &CDocOptions::m_bForceDecimalPoint,
    &CDocOptions::m_bFilePerPass,      &CDocOptions::m_bIgesNurbs,           &CDocOptions::m_bSolidFaces,
    &CDocOptions::m_nQuadrants,        &CDocOptions::m_bUnscaledFinishedPart, &CDocOptions::m_bUnscaledProducts,
    &CDocOptions::m_bRotate90,         &CDocOptions::m_bFirstContactAngle,   &CDocOptions::m_bProductsTurned,
    &CDocOptions::m_bIgesModelSpaceCurves, &CDocOptions::m_bOriginAtProductAxis, &CDocOptions::m_nStlFormat,
    &CDocOptions::m_bSegmentVariant,
};
// These follow the 100 option bytes, so they lie at body offsets 100, 108 and 116; the reserved
// doubles start at 124.
constexpr double CDocOptions::*kNamedDoubles[DOC_OPTION_NAMED_DOUBLES] = {
    &CDocOptions::m_dSpacing, &CDocOptions::m_dMeshTolerance, &CDocOptions::m_dMeshMaxLength};

// Has to agree with the initialiser of the member in the class, or a new record and a repaired one
// would differ.
constexpr double kDefaultMeshTolerance = 0.1;
constexpr double kDefaultMeshMaxLength = 1000.0;

// The profile values in the order they are read; the first ten also make
// the lines of the summary, labelled with their entry names. A row names
// either a byte or a double.
struct SProfileValue {
    UINT keyId;
    BYTE CDocOptions::*byteMember;
    double CDocOptions::*doubleMember;
    // Whole numbers serve the double members too: the 100 of the spacing becomes 100.0, where a
    // plain new record has 0.0.
    int defaultValue;
    bool inSummary;
};

// Content, number format and mesh lengths have no row, so a record loaded from the profile keeps
// their class defaults.
constexpr SProfileValue kProfileValues[] = {
    {12182, &CDocOptions::m_bFilePerPass, nullptr, 0, true},
    {12183, &CDocOptions::m_bIgesNurbs, nullptr, 1, true},
    {12186, &CDocOptions::m_bSegmentParamV, nullptr, 0, true},
    {12187, &CDocOptions::m_bSegmentParamU, nullptr, 0, true},
    {12184, &CDocOptions::m_nArrangement, nullptr, 0, true},
    {12185, nullptr, &CDocOptions::m_dSpacing, 100, true},
    {12189, &CDocOptions::m_bRotate90, nullptr, 0, true},
    {12191, &CDocOptions::m_bOriginAtProductAxis, nullptr, 0, true},
    {12190, &CDocOptions::m_bFirstContactAngle, nullptr, 0, true},
    {12188, &CDocOptions::m_bSolidFaces, nullptr, 0, true},
    {12192, &CDocOptions::m_nQuadrants, nullptr, QUADRANTS_ALL, false},
    {12193, &CDocOptions::m_bUnscaledFinishedPart, nullptr, 0, false},
    {12194, &CDocOptions::m_bUnscaledProducts, nullptr, 0, false},
};

// The texts of the summary's name.
struct SNamedValue {
    int value;
    const char* text;
};

constexpr SNamedValue kContentTexts[] = {
    {EXPORT_SEGMENTS_AND_PRODUCTS, "Segmente+Produkte"},
    {EXPORT_SEGMENTS, "Segmente"},
    {EXPORT_PRODUCTS, "Produkte"},
    {EXPORT_FINISHED_PART, "Fertigteil"},
};

// The valid quadrant masks, with their texts.
constexpr SNamedValue kQuadrantTexts[] = {
    {QUADRANT_UPPER_LEFT, "Links oben"},
    {QUADRANT_UPPER_RIGHT, "Rechts oben"},
    {QUADRANT_UPPER_LEFT | QUADRANT_UPPER_RIGHT, "Oben"},
    {QUADRANT_LOWER_RIGHT, "Rechts unten"},
    {QUADRANT_UPPER_RIGHT | QUADRANT_LOWER_RIGHT, "Rechte H\xC3\xA4lfte"},
    {QUADRANT_LOWER_LEFT, "Links unten"},
    {QUADRANT_UPPER_LEFT | QUADRANT_LOWER_LEFT, "Linke H\xC3\xA4lfte"},
    {QUADRANT_LOWER_RIGHT | QUADRANT_LOWER_LEFT, "Unten"},
    {QUADRANTS_ALL, "Komplett"},
};

template <size_t N>
const char* TextOf(const SNamedValue (&table)[N], int value)
{
    for (const SNamedValue& row : table)
        if (row.value == value)
            return row.text;
    // An unlisted value gives an empty text, never null, so FormatSummary can pass the result
    // straight to Format.
    return "";
}

// The 500 bytes of the body: the option bytes, then the doubles.
Body MakeBody(const CDocOptions& o)
{
    // Filled exactly: 19 + 81 bytes, then 3 + 47 doubles of 8 bytes. A newly named option takes
    // the first reserved place, because the reserved array shrinks as the named count grows; the
    // later offsets stay.
    Body body{};
    size_t pos = 0;
    for (const auto member : kNamedBytes)
        body[pos++] = o.*member;
    for (const BYTE b : o.m_reservedBytes)
        body[pos++] = b;
    auto putDouble = [&](double v) {
        // Copied as raw bytes, because an offset such as 100 is no multiple of 8 and so not
        // aligned for a double.
        std::memcpy(body.data() + pos, &v, sizeof v);
        pos += sizeof v;
    };
    for (const auto member : kNamedDoubles)
        putDouble(o.*member);
    for (const double v : o.m_reservedDoubles)
        putDouble(v);
    return body;
}

// Expects at least DOC_OPTIONS_BODY_SIZE bytes, as the position runs on without a check. Values
// are taken over as they come; Serialize repairs them afterwards.
void TakeBody(CDocOptions& o, const std::string& body)
{
    size_t pos = 0;
    for (const auto member : kNamedBytes)
        o.*member = BYTE(body[pos++]);
    for (BYTE& b : o.m_reservedBytes)
        b = BYTE(body[pos++]);
    auto getDouble = [&]() {
        double v;
        std::memcpy(&v, body.data() + pos, sizeof v);
        pos += sizeof v;
        return v;
    };
    for (const auto member : kNamedDoubles)
        o.*member = getDouble();
    for (double& v : o.m_reservedDoubles)
        v = getDouble();
}

} // namespace

void CDocOptions::SetProfileMode(int mode) { g_profileMode = mode; }
int CDocOptions::GetProfileMode() { return g_profileMode; }

bool CDocOptions::IsValidQuadrantMask(int mask)
{
    // The text table doubles as the list of valid masks, so a new row there also admits its mask.
    // Rejected are 0, the diagonals 5 and 10 and the three-quadrant masks 7, 11, 13 and 14.
    return std::any_of(std::begin(kQuadrantTexts), std::end(kQuadrantTexts),
                       [mask](const SNamedValue& row) { return row.value == mask; });
}

void CDocOptions::RepairMeshLengths()
{
    // Replaces an exact 0 only; a negative length stays in the record and is caught by the two
    // Export getters.
    if (m_dMeshTolerance == 0.0)
        m_dMeshTolerance = kDefaultMeshTolerance;
    if (m_dMeshMaxLength == 0.0)
        m_dMeshMaxLength = kDefaultMeshMaxLength;
}

double CDocOptions::ExportMeshTolerance() const
{
    return m_dMeshTolerance > 0.0 ? m_dMeshTolerance : kDefaultMeshTolerance;
}

double CDocOptions::ExportMeshMaxLength() const
{
    return m_dMeshMaxLength > 0.0 ? m_dMeshMaxLength : kDefaultMeshMaxLength;
}

void CDocOptions::Serialize(CArchive& ar)
{
    const bool database = g_profileMode == SETTINGS_ARCHIVE_DATABASE;
    if (ar.IsStoring()) {
        if (database)
            ar << SETTINGS_DATABASE_MARK << m_strName << m_strDescription;
        const Body body = MakeBody(*this);
        ar.Write(body.data(), UINT(body.size()));
        // Runs after the write, so a length of 0 is archived as 0 and only the object in memory
        // changes; reading makes the same repair.
        RepairMeshLengths();
        return;
    }
    // Starting from a copy also keeps the present name and description in the document layout,
    // which does not carry them.
    CDocOptions in(*this);
    if (database) {
        int mark = 0;
        ar >> mark >> in.m_strName >> in.m_strDescription;
    }
    TakeBody(in, ar.ReadExact(DOC_OPTIONS_BODY_SIZE, 1));
    if (!IsValidQuadrantMask(in.m_nQuadrants))
        in.m_nQuadrants = QUADRANTS_ALL;
    in.RepairMeshLengths();
    *this = in;
}

bool CDocOptions::IsEqual(const CDocOptions& other) const
{
    return this == &other || MakeBody(*this) == MakeBody(other);
}

std::unique_ptr<CDocOptions> CDocOptions::LoadProfileDefaults(CProfile& profile)
{
    auto options = std::make_unique<CDocOptions>();
    const CString section = AfxLoadString(IDS_EXPORT_OPTIONS_SECTION);
    for (const SProfileValue& v : kProfileValues) {
        const CString key = AfxLoadString(v.keyId);
        // A row sets just one of its two pointers, so the byte pointer alone decides which reader
        // is used.
        if (v.byteMember)
            options.get()->*v.byteMember = BYTE(profile.GetProfileInt(section, key, v.defaultValue));
        else
            options.get()->*v.doubleMember = profile.GetProfileDouble(section, key, v.defaultValue);
    }
    return options;
}

std::unique_ptr<CDocOptions> CDocOptions::LoadProfileDefaults() { return LoadProfileDefaults(AfxGetProfile()); }

void CDocOptions::FormatSummary()
{
    // Replaces both texts. Content 1 with mask 6, for example, is named "Segmente Rechte Hälfte".
    m_strName.Format("%s %s", TextOf(kContentTexts, m_nContent), TextOf(kQuadrantTexts, m_nQuadrants));
    m_strDescription.Empty();
    bool first = true;
    for (const SProfileValue& v : kProfileValues) {
        if (!v.inSummary)
            continue;
        const CString label = AfxLoadString(v.keyId);
        // The break stands before each line but the first, so the description does not end in an
        // empty line.
        const char* separator = first ? "" : "\r\n ";
        if (v.byteMember)
            m_strDescription.AppendFormat("%s%s: %u", separator, label.GetString(), UINT(this->*v.byteMember));
        else
            m_strDescription.AppendFormat("%s%s: %.1f", separator, label.GetString(), this->*v.doubleMember);
        first = false;
    }
}

} // namespace brontal
