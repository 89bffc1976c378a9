// A roll position: one place along a rolled product with its groove
// cross-section, the length of the segment that ends there, its fillet
// radii, reduction and working values of the 3D geometry.
//
// The position owns its section; the plan, the product and the neighbours
// are links that its product sets (CWalzprodukt). The dialogs and the pass
// calculation change a position through numbered parameters
// (ParameterIds.h, PositionValues.cpp): SetValue and SetInt answer 1 when
// they accept a value and 0 when they refuse it, and a refused value
// changes nothing.
//
// Archive (versionable schema 0): the section as an object, then length,
// fillet radius, taper, segment length, value 16957, stored value 1,
// volume, height fillet radius, stored values 13 and 14, reduction, the
// section's entry and exit collar radius, stored values 11 and 12, the
// section's ratio, stored values 9 and 10, offset, stored values 2 to 8
// (doubles); the section's own-collar-radii word, option 2 and
// own-flank-angle word, enable (ints); the ten option bytes.
#pragma once

#include "CQuerschnitt.h"
#include "geometry/core/CVertex.h"
#include "platform/CObject.h"

#include <array>
#include <memory>

class CBezSurf;
class CCseg;
class CKaliberplan;
class CWalzprodukt;

inline constexpr int POSITION_OPTION_BYTES = 10;
// Stored values 1 to 14 (index 0 unused).
inline constexpr int POSITION_STORED_VALUES = 15;
// The stored value that the plan reads as the position's aux value.
inline constexpr int POSITION_STORED_AUX = 1;
// Fillet radii of a position built with a radius are at least this.
inline constexpr double POSITION_MIN_FILLET_RADIUS = 1.0;

// Modes of the scaled taper.
enum ETaperMode : int {
    TAPER_PERCENT = 0,     // × 100
    TAPER_OVER_SEGMENT = 1, // × the position length
    TAPER_OVER_ANGLE = 2,  // × the roll angle in degrees that the length subtends
};
// A taper write is refused when its value is above this and above the
// current taper.
inline constexpr double TAPER_WRITE_LIMIT = 0.2;

class CWalzposition : public CObject {
    DECLARE_SERIAL(CWalzposition)
public:
    // Enable 1, all else 0, no section.
    CWalzposition();
    // The length, all three fillet radii max(radius, 1), a clone of the
    // section (none for a section without a class).
    CWalzposition(double length, double radius, const CQuerschnitt* section);
    // Every field but the neighbours and the product (empty); the section
    // cloned and linked to the plan and to the copy.
    CWalzposition(const CWalzposition& src);
    CWalzposition& operator=(const CWalzposition&) = delete;
    ~CWalzposition() override;

    void Serialize(CArchive& ar) override;

    // ---- parameters (PositionValues.cpp) ----
    // Refuses every value that is not a finite number, a nominal area that
    // is not positive and a dimension (16885, 16887, 16889) below the least
    // free dimension.
    int SetValue(int id, double x);
    // The offset for ID_OFFSET, 0 for every other id.
    double GetValue(int id) const;
    // Only the low byte of the value is kept.
    int SetInt(int id, int value);
    // The integer of an id as the plan's position mode reads it (0 for ids
    // that cannot be read).
    int GetInt(int id) const;
    // The taper in a mode (ETaperMode; any other mode: as stored), with the
    // roll diameter for the angle mode.
    double GetScaledTaper(int mode, double rollDiameter) const;
    // Sets the taper from a value in a mode; refused when the converted
    // value is above TAPER_WRITE_LIMIT and above the current taper, when
    // the mode's factor is 0, or when either is not a finite number.
    int SetScaledTaper(double x, int mode, double rollDiameter);

    // ---- shape ----
    // 0 for a code that is not a section code; 1 for the current code; for
    // the same shape with other options the flags change in place (fixed
    // flags cleared); for another shape the section is converted and its
    // option 2, cap height, fixed flags, segment offsets and flank angles
    // are reset.
    int ChangeShape(int code);
    // Drops the section's built contours.
    void Invalidate();
    // Differences in length, fillet radius and section (side options,
    // nominal area, flags word, dimensions 3 and 1 of flat-sided shapes and
    // the ten side profile parameters, one each).
    int CountDifferences(const CWalzposition& other) const;
    // Takes ownership of a section and links it to the plan and this.
    void SetSection(std::unique_ptr<CQuerschnitt> section);
    CQuerschnitt* GetSection() const { return m_pSection.get(); }
    // The section's contour of a selector (null without a section).
    CCseg* GetContour(int code) const;
    // Sets the plan and product links of the position and its section.
    void Link(CKaliberplan* plan, CWalzprodukt* product);

    // ---- 3D loft of a row (Product3DLoft.cpp) ----
    // The working values z and the band points are set by
    // CWalzprodukt::BuildPositionSurfaces; codes are section codes (kind,
    // side, entry 0x40 / exit 0x80, 0x30 for the measure along x).
    // (m/2, 0, z) for a code with 0x30 (m the section's dimension), (0, m/2,
    // z) for a code with a side bit (m the section's measure), else (0, 0, z).
    CVertex GetEdgePoint(int code) const;
    // The z length of the y band (code & 0x0C) or the x band (code & 0x30).
    double GetBandLength(int code) const;
    // From this band's end to the next position's band start (to this z
    // without a next position).
    double GetGapToNext(int code) const;
    // Either band (gap) of the selector's kind longer than the least band.
    int HasLongBand(int selector) const;
    int HasGapToNext(int selector) const;
    // Closes gaps to the next position shorter than the least band.
    void CloseGaps(int selector);
    // Widens or collapses bands shorter than the least band.
    void BalanceBands(int selector);
    // The ruled surface "Rulesurf" from the previous position's exit
    // contour at its z to this position's entry contour at this z, its
    // edges snapped to the band planes and its joints aligned; null without
    // a previous position or a contour.
    std::unique_ptr<CBezSurf> BuildRuledSurface(int selector) const;
    // The same from the two contours given (copied).
    std::unique_ptr<CBezSurf> BuildRuledSurface(int selector, const CCseg& previousExit, const CCseg& entry) const;
    CWalzposition* GetPrevious() const { return m_pPrevious; }
    CWalzposition* GetNext() const { return m_pNext; }

    int m_nEnable = 1;
    int m_nFreeMarker = 0;
    std::array<BYTE, POSITION_OPTION_BYTES> m_options = {};
    double m_dLength = 0.0;
    double m_dTaper = 0.0;
    double m_dOffset = 0.0;
    double m_dSegmentLength = 0.0;
    double m_dValue16957 = 0.0;
    double m_dFilletRadius = 0.0;
    double m_dHeightFilletRadius = 0.0;
    double m_dWidthFilletRadius = 0.0;
    double m_dVolume = 0.0;
    double m_dReduction = 0.0;
    double m_dAuxValue = 0.0;
    double m_dWork[2] = {};
    std::array<double, POSITION_STORED_VALUES> m_dStored = {};
    double m_dWork2 = 0.0;
    double m_dSpare = 0.0;
    // Segment geometry of the position (CWalzprodukt::ComputeSegmentLengths):
    // the roll radius less the product's mean half height, the ratio of the
    // roll radius to it and the angle of the contour's slope. Working
    // values: copied, not stored.
    double m_dEffectiveRadius = 0.0;
    double m_dRadiusRatio = 0.0;
    double m_dTaperAngle = 0.0;
    double m_dZ = 0.0;
    CVertex m_heightBandStart;
    CVertex m_heightBandEnd;
    CVertex m_widthBandStart;
    CVertex m_widthBandEnd;
    CWalzposition* m_pPrevious = nullptr;
    CWalzposition* m_pNext = nullptr;
    CKaliberplan* m_pPlan = nullptr;
    CWalzprodukt* m_pProduct = nullptr;

private:
    std::unique_ptr<CQuerschnitt> m_pSection;
};

// ---- section measures (PositionValues.cpp) ----
// Heights of the fitted product contours (odd codes) and depths of the
// segment contours (even codes); 0 for other codes and without contours.
double SectionMeasure(CQuerschnitt* section, int code);
// The section width (without bit CONTOUR_SEGMENT) or twice the largest
// gap half width that the code's side and entry/exit bits select.
double SectionDimension(CQuerschnitt* section, int flags);
// The cap height when the section has the edge cap, else 0.
double SectionEdgeValue(CQuerschnitt* section);
// The product flank angle when the section has the product flank, else 0.
double SectionOffsetValue(CQuerschnitt* section);
// The side profile parameter of an id (16994 .. 17002, 17004), else 0.
double GetSectionParameter(const CQuerschnitt* section, int id);
