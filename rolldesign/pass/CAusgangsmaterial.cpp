/*
 * Holds the starting stock and derives its sizes, areas and cross-section from the cold size.
 * GetSize is the base of these: GetArea and GetCrossSection square its result, and IsUsable runs
 * both GetSize and GetArea to judge the stock. Nothing derived is stored, so a changed parameter
 * takes effect at the next call. The values come from an archive, from the user's profile or from
 * SetParameters, and none of these ways calls IsUsable, so a caller has to ask it before building
 * on the stock.
 */
#include "CAusgangsmaterial.h"

#include "CQuerschnitt.h"
#include "SectionCodes.h"
#include "ShapeNames.h"
#include "geometry/core/CommonHelpers.h"
#include "platform/CArchive.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <cmath>

IMPLEMENT_SERIAL(CAusgangsmaterial, CObject, VERSIONABLE_SCHEMA | 0)

void CAusgangsmaterial::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order and types here fix the record: 4 bytes of version, 1 of kind, six doubles and
        // the 80 reserved bytes make 133. The reading branch must name the same fields in the same
        // order.
        ar << STOCK_ARCHIVE_VERSION << m_nKind << m_dSize << m_dExpansion << m_dShrink << m_dSurfaceLoss
           << m_dDensity << m_dAreaFactor;
        ar.Write(m_reserved.data(), STOCK_RESERVED_BYTES);
        return;
    }
    // Read into a copy so that a damaged record leaves the stock as it was.
    CAusgangsmaterial in;
    UINT version = 0;
    ar >> version >> in.m_nKind >> in.m_dSize >> in.m_dExpansion >> in.m_dShrink >> in.m_dSurfaceLoss
        >> in.m_dDensity >> in.m_dAreaFactor;
    const std::string reserved = ar.ReadExact(STOCK_RESERVED_BYTES, 1);
    // The reserved bytes are kept in the object, so loading and storing again writes them back
    // unchanged.
    std::copy(reserved.begin(), reserved.end(), in.m_reserved.begin());
    *this = in;
}

double CAusgangsmaterial::GetSize(int kind) const
{
    const double c = 1.0 + m_dExpansion;
    // The loss is taken off after the expansion, once for each side. With the profile defaults
    // this is 60 * 1.015 - 2 * 0.1 = 60.7.
    const double hot = m_dSize * c - 2.0 * m_dSurfaceLoss;
    switch (kind) {
    case STOCK_SIZE_HOT: return hot;
    // The shrink coefficient lowers the expansion factor and does not scale the size directly:
    // (1.015 - 0.0015) * 60.7 / 1.015 is about 60.610. The next case gives 60.7 / 1.015, about
    // 59.803. Both divide by c, so an expansion of -1 yields no finite size.
    case STOCK_SIZE_LAST_PASS: return (c - m_dShrink) * hot / c;
    case STOCK_SIZE_HOT_UNEXPANDED: return hot / c;
    default: return m_dSize;
    }
}

double CAusgangsmaterial::GetArea(int kind) const
{
    const double s = GetSize(kind);
    if (m_nKind == SECTION_ROUND)
        return FlankedCircleArea(s, 0.0);
    // The square relation of a section without a fixed corner radius, with
    // this stock's area factor.
    return m_dAreaFactor * s * s;
}

std::unique_ptr<CQuerschnitt> CAusgangsmaterial::GetCrossSection(int kind) const
{
    const double s = GetSize(kind);
    // This must stay the same relation as in GetArea, or the section and the reported area would
    // disagree.
    const double area = m_nKind == SECTION_ROUND ? FlankedCircleArea(s, 0.0) : s * s * m_dAreaFactor;
    return std::unique_ptr<CQuerschnitt>(CreateCrossSection(m_nKind, area, SECTION_RATIO_DEFAULT));
}

void CAusgangsmaterial::GetParameters(double& expansion, double& shrink, double& surfaceLoss) const
{
    expansion = m_dExpansion;
    shrink = m_dShrink;
    surfaceLoss = m_dSurfaceLoss;
}

int CAusgangsmaterial::SetParameters(double expansion, double shrink, double surfaceLoss)
{
    // All three are tested before the first assignment, so a refused call cannot leave a mix of
    // old and new values. Only finiteness is checked here; whether the resulting sizes are
    // positive is decided by IsUsable.
    if (!std::isfinite(expansion) || !std::isfinite(shrink) || !std::isfinite(surfaceLoss))
        return 0;
    m_dExpansion = expansion;
    m_dShrink = shrink;
    m_dSurfaceLoss = surfaceLoss;
    return 1;
}

int CAusgangsmaterial::IsUsable() const
{
    if (m_nKind != SECTION_ROUND && m_nKind != SECTION_SQUARE)
        return 0;
    // Density is not among the tested values because no size or area depends on it.
    for (double v : {m_dSize, m_dExpansion, m_dShrink, m_dSurfaceLoss, m_dAreaFactor})
        if (!std::isfinite(v))
            return 0;
    if (!(m_dAreaFactor > 0.0 && m_dAreaFactor <= 1.0))
        return 0;
    for (int kind : {STOCK_SIZE_HOT, STOCK_SIZE_LAST_PASS, STOCK_SIZE_HOT_UNEXPANDED}) {
        const double area = GetArea(kind);
        // The size needs its own test because squaring hides its sign: a square of side -0.1 still
        // has a positive area. The negated comparisons also reject NaN, and the finiteness test
        // catches an overflow or a division by a zero expansion factor.
        if (!(GetSize(kind) > 0.0) || !(area > 0.0) || !std::isfinite(area))
            return 0;
    }
    return 1;
}

void CAusgangsmaterial::LoadStockDefaults(CProfile& profile)
{
    const CString section = AfxLoadString(IDS_STARTING_MATERIAL);
    const CString& squareName = ShapeTypeName(SECTION_SQUARE);
    const CString kindName = profile.GetProfileString(section, AfxLoadString(IDS_STOCK_KEY_KIND), squareName);
    // The kind is stored as a shape name, not as a code, so it has to pass through the name table
    // in both directions.
    m_nKind = ShapeTypeFromName(kindName) == SECTION_ROUND ? SECTION_ROUND : SECTION_SQUARE;
    auto read = [&](UINT key, double fallback) { return profile.GetProfileDouble(section, AfxLoadString(key), fallback); };
    m_dSize = read(IDS_STOCK_KEY_SIZE, STOCK_DEFAULT_SIZE);
    m_dExpansion = read(IDS_STOCK_KEY_EXPANSION, STOCK_DEFAULT_EXPANSION);
    m_dShrink = read(IDS_STOCK_KEY_SHRINK, STOCK_DEFAULT_SHRINK);
    m_dSurfaceLoss = read(IDS_STOCK_KEY_SURFACE_LOSS, STOCK_DEFAULT_SURFACE_LOSS);
    m_dDensity = read(IDS_STOCK_KEY_DENSITY, STOCK_DEFAULT_DENSITY);
    m_dAreaFactor = read(IDS_STOCK_KEY_AREA_FACTOR, STOCK_AREA_FACTOR_DEFAULT);
}

void CAusgangsmaterial::LoadStockDefaults() { LoadStockDefaults(AfxGetProfile()); }

void CAusgangsmaterial::SaveDefaults(CProfile& profile) const
{
    const CString section = AfxLoadString(IDS_STARTING_MATERIAL);
    // Mirrors the choice made on loading: a kind that is not round is stored under the square's
    // name.
    const int shape = m_nKind == SECTION_ROUND ? SECTION_ROUND : SECTION_SQUARE;
    profile.WriteProfileString(section, AfxLoadString(IDS_STOCK_KEY_KIND), ShapeTypeName(shape));
    auto write = [&](UINT key, double value) { WriteProfileDouble(profile, section, AfxLoadString(key), value); };
    write(IDS_STOCK_KEY_SIZE, m_dSize);
    write(IDS_STOCK_KEY_EXPANSION, m_dExpansion);
    write(IDS_STOCK_KEY_SHRINK, m_dShrink);
    write(IDS_STOCK_KEY_SURFACE_LOSS, m_dSurfaceLoss);
    write(IDS_STOCK_KEY_DENSITY, m_dDensity);
    write(IDS_STOCK_KEY_AREA_FACTOR, m_dAreaFactor);
}

void CAusgangsmaterial::SaveDefaults() const { SaveDefaults(AfxGetProfile()); }
