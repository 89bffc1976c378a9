// The starting stock of a pass schedule: a round or square billet, its cold
// size, the thermal expansion to rolling temperature and the coefficient by
// which the stock shrinks again over the passes.
//
// Archive (133 bytes, little-endian, versionable schema 0): UINT version
// (1; ignored on reading), BYTE kind, double size, expansion, shrink
// coefficient, surface loss, density, area factor, 80 reserved bytes kept
// as read.
#pragma once

#include "AreaFormulas.h"
#include "platform/CObject.h"

#include <array>
#include <memory>

class CProfile;
class CQuerschnitt;

// Which size GetSize answers.
enum EStockSize : int {
    STOCK_SIZE_COLD = 0,      // the cold size (also for any unknown kind)
    STOCK_SIZE_HOT = 1,       // expanded, less the surface loss on both sides
    STOCK_SIZE_LAST_PASS = 2, // the hot size shrunk by the shrink coefficient
    STOCK_SIZE_HOT_UNEXPANDED = 3, // the hot size without the expansion
};

inline constexpr int STOCK_RESERVED_BYTES = 80;
inline constexpr UINT STOCK_ARCHIVE_VERSION = 1;

// Profile defaults of a new stock.
inline constexpr double STOCK_DEFAULT_SIZE = 60.0;
inline constexpr double STOCK_DEFAULT_SURFACE_LOSS = 0.1;
inline constexpr double STOCK_DEFAULT_EXPANSION = 0.015;
inline constexpr double STOCK_DEFAULT_SHRINK = 0.0015;
inline constexpr double STOCK_DEFAULT_DENSITY = 7885.0;

// Text numbers of the profile section and its keys.
inline constexpr UINT IDS_STARTING_MATERIAL = 12037;
inline constexpr UINT IDS_STOCK_KEY_KIND = 12248;
inline constexpr UINT IDS_STOCK_KEY_SIZE = 12400;
inline constexpr UINT IDS_STOCK_KEY_EXPANSION = 12403;
inline constexpr UINT IDS_STOCK_KEY_SHRINK = 12404;
inline constexpr UINT IDS_STOCK_KEY_SURFACE_LOSS = 12405;
inline constexpr UINT IDS_STOCK_KEY_DENSITY = 12406;
inline constexpr UINT IDS_STOCK_KEY_AREA_FACTOR = 12407;

class CAusgangsmaterial : public CObject {
    DECLARE_SERIAL(CAusgangsmaterial)
public:
    // Kind 0, all values 0, area factor STOCK_AREA_FACTOR_DEFAULT.
    CAusgangsmaterial() = default;
    CAusgangsmaterial(const CAusgangsmaterial&) = default;
    CAusgangsmaterial& operator=(const CAusgangsmaterial&) = default;

    void Serialize(CArchive& ar) override;

    // The size of the kind (EStockSize).
    double GetSize(int kind) const;
    // Cross-section area at that size: a circle for round stock, the
    // stock's area factor times the square of the side for square stock.
    double GetArea(int kind) const;
    // A new section of the stock's shape at that size (null for a kind
    // code without a section class).
    std::unique_ptr<CQuerschnitt> GetCrossSection(int kind) const;

    // Expansion, shrink coefficient and surface loss; the setter refuses
    // (0, nothing changed) a value that is not a finite number.
    void GetParameters(double& expansion, double& shrink, double& surfaceLoss) const;
    int SetParameters(double expansion, double shrink, double surfaceLoss);
    // 1 when a pass table can be built from the stock: round or square,
    // finite values, an area factor in (0, 1] and positive sizes and areas
    // at the hot, last-pass and unexpanded sizes.
    int IsUsable() const;

    // Fills the stock from the user's stored defaults (the profile defaults
    // where none are stored); a kind text other than the round's or the
    // square's name gives square stock.
    void LoadStockDefaults(CProfile& profile);
    void LoadStockDefaults();
    // Stores the stock as the user's defaults.
    void SaveDefaults(CProfile& profile) const;
    void SaveDefaults() const;

    BYTE m_nKind = 0; // section type code: SECTION_ROUND or SECTION_SQUARE
    double m_dSize = 0.0;
    double m_dSurfaceLoss = 0.0;
    double m_dExpansion = 0.0;
    double m_dShrink = 0.0;
    double m_dDensity = 0.0;
    double m_dAreaFactor = STOCK_AREA_FACTOR_DEFAULT;
    std::array<BYTE, STOCK_RESERVED_BYTES> m_reserved = {};
};
