#include "CWalzenabmessung.h"

#include "platform/CArchive.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CWalzenabmessung, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

int g_archiveMode = ROLL_ARCHIVE_DOCUMENT;

// Roll values with a profile key: constructor value, profile default and
// the text number of the key, by index.
struct SRollValueInfo {
    double constructorValue;
    double profileDefault;
    UINT keyId;
};

constexpr SRollValueInfo kRollValues[ROLL_PROFILE_VALUE_COUNT] = {
    {0.0, 370.0, 12422},             // roll diameter
    {0.0, 240.0, 12423},             // bore diameter
    {5.0, 5.0, 12424},               // entry edge radius
    {0.0, 3.0, 12426},               // roll gap
    {0.0, 3.0, 12425},               // collar radius
    {0.0, 3.1, 12429},               // minimum cap radius
    {0.0, 100.0, 12440},             // segment widths of stands 1 to 5
    {0.0, 100.0, 12441},
    {0.0, 100.0, 12442},
    {0.0, 100.0, 12443},
    {0.0, 100.0, 12444},
    {0.0, 0.0, 12462},               // segment angles of stands 1 to 5
    {0.0, 0.0, 12463},
    {0.0, 0.0, 12464},
    {0.0, 0.0, 12465},
    {0.0, 0.0, 12466},
    {1.0, 1.5, 12427},               // cap height
    {0.0, 0.08726646259972, 12460},  // flank angle, 5 degrees
    {1000.0, 5.1, 12428},            // cap fillet radius
};

constexpr double kValidRollDiameters[] = {300, 370, 460, 560, 680, 800, 850, 930};

// The values that the description lists after the two diameters, in order.
constexpr int kDescribedOneDecimal[] = {ROLL_ENTRY_EDGE_RADIUS, ROLL_GAP, ROLL_COLLAR_RADIUS,
                                        ROLL_CAP_HEIGHT,        ROLL_SEGMENT_WIDTH_1, ROLL_SEGMENT_ANGLE_1};

CString Label(int index) { return AfxLoadString(kRollValues[index].keyId); }

} // namespace

void SetRollDimensionArchiveMode(int mode) { g_archiveMode = mode; }
int GetRollDimensionArchiveMode() { return g_archiveMode; }

CWalzenabmessung::CWalzenabmessung() : m_strName(ROLL_DEFAULT_NAME)
{
    for (int i = 0; i < ROLL_PROFILE_VALUE_COUNT; ++i)
        m_values[i] = kRollValues[i].constructorValue;
}

void CWalzenabmessung::Serialize(CArchive& ar)
{
    const int mode = g_archiveMode;
    if (ar.IsStoring()) {
        if (mode == ROLL_ARCHIVE_DATABASE)
            ar << ROLL_ARCHIVE_VERSION << m_strName << m_strDescription;
        ar.Write(m_flags.data(), ROLL_FLAG_COUNT);
        for (const double v : m_values)
            ar << v;
        return;
    }
    if (mode != ROLL_ARCHIVE_DOCUMENT && mode != ROLL_ARCHIVE_DATABASE)
        return;
    // Read into a copy so that a damaged record leaves this one unchanged.
    CWalzenabmessung in(*this);
    if (mode == ROLL_ARCHIVE_DATABASE) {
        UINT version = 0;
        ar >> version >> in.m_strName >> in.m_strDescription;
    }
    const std::string flags = ar.ReadExact(ROLL_FLAG_COUNT, 1);
    std::copy(flags.begin(), flags.end(), in.m_flags.begin());
    // A value that is not a finite number is damage: the sections store the
    // plan's roll values and refuse such a number when the file is read again.
    for (double& v : in.m_values) {
        ar >> v;
        if (!std::isfinite(v))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    *this = in;
}

int CWalzenabmessung::Equals(const CWalzenabmessung& other) const
{
    return m_flags == other.m_flags && m_values == other.m_values ? 1 : 0;
}

int CWalzenabmessung::IsValidRollDiameter() const
{
    const double d = m_values[ROLL_DIAMETER];
    return std::find(std::begin(kValidRollDiameters), std::end(kValidRollDiameters), d)
            != std::end(kValidRollDiameters) ? 1 : 0;
}

CString CWalzenabmessung::StandardDiameterList()
{
    CString list;
    for (const double d : kValidRollDiameters) {
        CString item;
        item.Format(list.IsEmpty() ? "%.0f" : ", %.0f", d);
        list += item;
    }
    return list;
}

void CWalzenabmessung::FormatDescription()
{
    m_strName.Format("%s%.0f", ROLL_NAME_PREFIX, m_values[ROLL_DIAMETER]);
    CString line;
    m_strDescription.Format("%s: %.0f", Label(ROLL_DIAMETER).GetString(), m_values[ROLL_DIAMETER]);
    line.Format("\r\n %s: %.0f", Label(ROLL_BORE_DIAMETER).GetString(), m_values[ROLL_BORE_DIAMETER]);
    m_strDescription += line;
    for (const int index : kDescribedOneDecimal) {
        line.Format("\r\n %s: %.1f", Label(index).GetString(), m_values[index]);
        m_strDescription += line;
    }
}

std::unique_ptr<CWalzenabmessung> LoadRollDimensionDefaults(CProfile& profile)
{
    auto record = std::make_unique<CWalzenabmessung>();
    const CString section = AfxLoadString(IDS_ROLL_SECTION);
    for (int i = 0; i < ROLL_PROFILE_VALUE_COUNT; ++i)
        record->m_values[i] = profile.GetProfileDouble(section, Label(i), kRollValues[i].profileDefault);
    return record;
}

std::unique_ptr<CWalzenabmessung> LoadRollDimensionDefaults() { return LoadRollDimensionDefaults(AfxGetProfile()); }
