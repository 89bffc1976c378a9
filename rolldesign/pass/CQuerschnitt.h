// The groove cross-section of a roll position and its seven shapes.
//
// CQuerschnitt holds a nominal area and a few shape parameters; from them a
// shape builds its contours on demand, fits the product contour to the
// nominal area and keeps the contours, their spline copies and the overall
// extents until a parameter changes (every setter calls ClearFitState). The
// shape classes add no data, only their virtual operations:
//   CKreis round, CQuadrat square on a corner, CLinse lens, CFlach square
//   lying on a side, CRechteck box, CRaute diamond, COval oval.
// Each shape has four constructors: the copy (from any section), the
// conversion (a copy turned into this shape: option bits dropped, ratio
// raised to the shape's floor), the value constructor (area, and a ratio for
// the shapes with spread) and the default constructor.
//
// The section belongs to a pass schedule (CKaliberplan) and to a roll
// position (CWalzposition), neither of them owned. Lengths are millimetres,
// areas square millimetres, angles radians.
//
// Archive: one record of 317 bytes for every shape, written under the
// class's name (versionable schema 0):
//   BYTE legacy shape (written 0); UINT fixed 1, 2, 3; int flags; int side
//   option B, A; 9 int reserved (0); double nominal area, ratio, roll gap
//   (from the plan, ignored on reading), product flank angle, cap height,
//   cap radius, cap fillet radius (from the plan, ignored on reading),
//   dimension 1, 2, 3, segment depth offset, segment width offset, entry
//   flank angle, 10 side profile parameters, exit flank angle; 8 double
//   reserved (0.0).
// A flags word of 0 or above 512 read from a file is replaced by the legacy
// shape byte. Reading sets the current area to the nominal area and clears
// the fit. The option words, the collar radii and the extents are stored by
// the position, not here.
#pragma once

#include "SectionCodes.h"
#include "geometry/curves/CComposite.h"
#include "platform/CObject.h"

#include <memory>

class CCseg;
class CKaliberplan;
class CWalzposition;
class CWalzprodukt;

// Deletes an owned spline copy of a contour.
struct SCsegDelete {
    void operator()(CCseg* curve) const;
};
using CCsegPtr = std::unique_ptr<CCseg, SCsegDelete>;

// Ratio of a new section; the shapes with spread have their own defaults.
inline constexpr double SECTION_RATIO_DEFAULT = 1.001;
// Smallest ratio (exclusive) of lens, oval and diamond: they must be wider
// than high.
inline constexpr double SECTION_RATIO_MIN_SPREAD = 1.001;
// Smallest ratio (exclusive) of a box.
inline constexpr double SECTION_RATIO_MIN_BOX = 0.1;
// Collar radius of a new section.
inline constexpr double SECTION_COLLAR_RADIUS_DEFAULT = 1.0;
// The section's own collar radii count at least this much.
inline constexpr double SECTION_MIN_COLLAR_RADIUS = 0.1;
// SetArea changes nothing for a difference up to this.
inline constexpr double SECTION_AREA_TOL = 0.001;

// How the last fit ended (CQuerschnitt::m_nFitStatus).
enum EFitStatus : int {
    FIT_STATUS_NONE = 0,      // not fitted since the last change
    FIT_STATUS_CONVERGED = 1, // the built area meets the nominal area
    FIT_STATUS_MISSED = 2,    // fitted, but the area did not converge
    FIT_STATUS_FAILED = 3,    // the shape cannot be built for its values
};
// Texts (language pack numbers) that say why a fit could not build the
// shape (CQuerschnitt::m_nRefusalText): a convex box too wide for its side
// arcs, or too tall for its top arc.
inline constexpr UINT IDS_REFUSED_BOX_SIDE_ARCS = 13090;
inline constexpr UINT IDS_REFUSED_BOX_TOP_ARC = 13091;
// The edge cap is checked by every build (outside a fit), or decided by the
// next build and kept (at the start of a fit); else 0 or 1 as decided.
inline constexpr int EDGE_FEATURE_UNDECIDED = -1;
inline constexpr int EDGE_FEATURE_PENDING = -2;

// Slots of the four segment contours and of the curve caches.
enum EContourSlot : int {
    SLOT_A_ENTRY = 0,
    SLOT_A_EXIT = 1,
    SLOT_B_ENTRY = 2,
    SLOT_B_EXIT = 3,
    SLOT_COUNT = 4,
};

inline constexpr int SIDE_PROFILE_PARAM_COUNT = 10; // five of side B, then five of side A
inline constexpr int SIDE_PROFILE_PARAMS_PER_SIDE = 5;

// The slot of a selector code's side (CONTOUR_SIDE_A before CONTOUR_SIDE_B)
// and entry or exit (CONTOUR_ENTRY before CONTOUR_EXIT); -1 when the code
// has no side or no entry/exit bit.
int ContourSlot(int code);

class CQuerschnitt : public CObject {
    DECLARE_SERIAL(CQuerschnitt)
public:
    // Flags 0, ratio SECTION_RATIO_DEFAULT, collar radii 1.0, all else 0.
    CQuerschnitt();
    // Every field, the plan link and the fit state; when fitted, deep copies
    // of the product contours and product curves, when segments are built,
    // of the segment contours and segment curves. The position link and the
    // working contour start empty.
    CQuerschnitt(const CQuerschnitt& src);
    CQuerschnitt& operator=(const CQuerschnitt&) = delete;
    ~CQuerschnitt() override;

    void Serialize(CArchive& ar) override;

    // ---- virtual operations (in this order) ----
    // Section height for the current area (lens, oval, diamond, box).
    virtual double GetAreaScale() const;
    // Default values of dimensions 1 to 3 for the current area.
    virtual double GetDimension1() const;
    virtual double GetDimension2() const;
    virtual double GetDimension3() const;
    // Round: twice dimension 1; the others 0.
    virtual double GetDiameter() const;
    // Square: extent 3 and width; flat: width and extent 3; the others 0.
    virtual double GetPrimaryExtent() const;
    virtual double GetSecondaryExtent() const;
    // Validates and clamps the edge cap; 1 when the cap applies. The builds
    // of a fit use the fit's decision (m_nEdgeFeature) instead.
    virtual int CheckEdgeFeature();
    // Draws the shape's basic outline into the working contour; 1 when built.
    virtual int BuildContour();

    // ---- state ----
    void ClearFitState();
    // Deletes every element of the working contour.
    void ClearContour();
    // The flags word becomes code with this section's type code kept; the
    // fixed flags are cleared and the fit dropped.
    void SetFlagsKeepShape(int code);
    // Nominal and current area, when area differs from the nominal area by
    // more than SECTION_AREA_TOL (the fit is then dropped); a value that is
    // not a finite number changes nothing.
    void SetArea(double area);
    // Side option B when the selector has CONTOUR_SIDE_B, else side option A.
    BYTE GetSideOption(int code) const;
    // Sets side option B (CONTOUR_SIDE_B) or A of a square (the fit is
    // dropped); other shapes keep theirs. Always 1.
    int SetSideOption(int code, BYTE value);
    // The ratio of a shape with spread, at least SECTION_RATIO_MIN_BOX (the
    // fit is dropped); 0 and unchanged for the other shapes and for a value
    // that is not a finite number.
    int SetRatio(double ratio);
    // 1 when the plan link and every user value (flags, fixed flags, option
    // words, side options, extents, nominal area, ratio, side profile,
    // dimensions, offsets, flank angles and cap values) are equal.
    int IsEqual(const CQuerschnitt& other) const;
    // The rolled product of the owning position (null without one).
    CWalzprodukt* GetProduct() const;
    // Fits the product contours to the nominal area; 1 when the built area
    // meets it. Whether the edge cap applies is decided once per fit, at
    // the nominal area (a cap whose outline is no quarter outline there is
    // left off); a build that is no quarter outline (IsQuarterOutline)
    // fails the fit. The fit ends within 0.001 of the nominal area, or
    // within a millionth of it when that is less. A fit that ends without
    // reaching it answers 0 but keeps the contours of the trial that came
    // nearest (m_bFitted 1, m_nFitStatus FIT_STATUS_MISSED): they are drawn
    // and built on, and the plan checks name the section.
    int FitContour();
    // FitContour for callers that build on the contours: 1 when the
    // section has product contours, whether they meet the area or not.
    int FitContourKept();
    // Twice the areas of the two fitted product contours (0 when unfitted).
    double GetBuiltArea() const;
    // Why the last fit failed, for the place where the value was edited;
    // empty when it did not fail or no reason is known.
    CString GetRefusalText() const;
    // Fits the section and builds the four segment contours (when not
    // built yet); the segment area becomes twice the larger of the entry
    // and the exit sums.
    void EnsureContours();

    // ---- contour pipeline (ContourPipeline.cpp) ----
    // Every contour is a quarter section: from its top point on the y axis
    // clockwise to the x axis; side B above, side A below the axis.
    // Builds the product contour of the selector code into the working
    // contour (the edge cap only with withCap); 0 when the shape cannot be
    // built.
    int BuildShapeContour(int code, int withCap);
    // Builds the segment contour of the code into the working contour
    // (SegmentContours.cpp); always 1.
    int BuildSegmentContour(int code);
    // A spline copy of the cached product or segment contour of the code,
    // kept in the curve slot of the code; 1 when made.
    int BuildContourCurve(int code);
    // Stores the curve (owned from now on) in the slot of the code; the old
    // one is deleted. A code without side or entry/exit bits deletes it.
    void SetContourCurve(int code, CCseg* curve);
    // The steps of a build, on the working contour.
    void CloseContourAtAxis();
    void CutContourAtAxis();
    // The square's corner profile of the code's side; a profile that does
    // not give a quarter outline leaves the contour unchanged.
    void ApplyCornerProfile(int code); // CornerProfiles.cpp
    // Applies the profile; 0 when it cannot be built (the contour may then
    // be half changed).
    int ApplyCornerProfileToContour(int code);
    void ApplyFlankAngle(int code);
    void RoundContourAtAxis();
    void AddEdgeCap();
    void AddRollGapAndCollar(int code); // SegmentContours.cpp
    // The plan's roll value of a parameter id (0 without a plan).
    double GetRollValue(int id) const;
    // The collar radius of the lens limit and the segment contours: the own
    // radius of the code's entry or exit (at least SECTION_MIN_COLLAR_RADIUS)
    // when the section has its own, else the plan's.
    double GetCollarRadius(int code) const;
    // The cached contour of a selector code (product: side A or B; segment:
    // side and entry or exit); null when none.
    CComposite* GetCachedContour(int code) const;
    // The spline copy of the product or segment contour of a selector
    // (side A before side B, entry or exit), built on demand and kept by
    // the section; null for a selector without side or entry/exit bits and
    // when the contour cannot be built.
    CCseg* GetContour(int code);

    // ---- area relations (AreaFormulas.cpp) ----
    // Area factor of the plan's starting stock (the default without a plan).
    double GetStockAreaFactor() const;
    // Corner radius that gives a square of area A the stock's area factor.
    double CornerRadiusForArea(double area) const;
    // Side and corner radius of a convex square of area A.
    double ConvexSideRadius(double area) const;
    double ConvexCornerRadius(double area) const;
    // Square relations between area, diagonal (across the rounded corners)
    // and side: convex, else with the fixed corner radius (dimension 3 when
    // fixed), else with the stock's area factor.
    double AreaForDiagonal(double x, int convex) const;
    double SizeForArea(double area, int convex) const;
    double SideForDiagonal(double x, int convex) const;
    double DiagonalForSide(double x, int convex) const;
    double SideForArea(double area, int convex) const;
    double AreaForSide(double x, int convex) const;
    // Height of a box of width ratio x height and area A.
    double BoxHeightForArea(double area, double ratio) const;
    // Corner radii and half height of a diamond of area A and ratio.
    double DiamondTopCornerRadius(double area, double ratio) const;
    double DiamondSideCornerRadius(double area, double ratio) const;
    double DiamondHalfHeight(double area, double ratio) const;
    // Area of a diamond of height h and width w whose radii follow its area.
    double SolveDiamondArea(double h, double w) const;
    // Height of a diamond of width w and area A; width for height h.
    double SolveForArea(double w, double area) const;
    double SolveForLargeArea(double h, double area) const;

    // ---- fields ----
    CKaliberplan* m_pPlan = nullptr;
    CWalzposition* m_pPosition = nullptr;
    int m_nFlags = SECTION_NONE;
    int m_bFitted = 0;
    int m_bSegmentsBuilt = 0;
    int m_nFitStatus = FIT_STATUS_NONE;     // EFitStatus of the last fit
    UINT m_nRefusalText = 0;                // after a failed fit: why, when known (0: not known)
    int m_nEdgeFeature = EDGE_FEATURE_UNDECIDED; // the cap decision of the fit
    int m_bFixed1 = 0;
    int m_bFixed2 = 0;
    int m_bFixed3 = 0;
    int m_bOwnCollarRadii = 0;
    int m_nOption2 = 0;
    int m_bOwnFlankAngle = 0;
    BYTE m_nSideOptionB = 0;
    BYTE m_nSideOptionA = 0;
    double m_dHeight = 0.0;
    double m_dWidth = 0.0;
    double m_dExtent3 = 0.0;
    double m_dCurrentArea = 0.0;
    double m_dNominalArea = 0.0;
    double m_dSegmentArea = 0.0;
    double m_dLastCollarX = 0.0;
    double m_dGapHalfWidth[SLOT_COUNT] = {};
    // How far each segment contour's collar reaches when no segment width
    // ends it (the collar's rounding plus the roll gap beyond it): what the
    // groove asks of its segment's width, whatever width it was built with.
    double m_dCollarReach[SLOT_COUNT] = {};
    double m_dRatio = SECTION_RATIO_DEFAULT;
    double m_dProductFlankAngle = 0.0;
    double m_dDimension1 = 0.0;
    double m_dDimension2 = 0.0;
    double m_dDimension3 = 0.0;
    double m_dCapHeight = 0.0;
    double m_dCapRadius = 0.0;
    double m_dSegmentDepthOffset = 0.0;
    double m_dSegmentWidthOffset = 0.0;
    double m_dEntryFlankAngle = 0.0;
    double m_dExitFlankAngle = 0.0;
    double m_dEntryCollarRadius = SECTION_COLLAR_RADIUS_DEFAULT;
    double m_dExitCollarRadius = SECTION_COLLAR_RADIUS_DEFAULT;
    double m_dSideProfile[SIDE_PROFILE_PARAM_COUNT] = {};
    std::unique_ptr<CComposite> m_pContour;          // working contour
    std::unique_ptr<CComposite> m_pProductContourA;  // fitted, selector 69
    std::unique_ptr<CComposite> m_pProductContourB;  // fitted, selector 73
    std::unique_ptr<CComposite> m_pSegmentContour[SLOT_COUNT];
    CCsegPtr m_pProductCurve[SLOT_COUNT];
    CCsegPtr m_pSegmentCurve[SLOT_COUNT];

    // Selects the conversion constructor of a shape.
    struct Convert {
        explicit Convert() = default;
    };

protected:
    // Default constructor of a shape.
    explicit CQuerschnitt(int type);
    // Value constructor of a shape: nominal and current area, and the ratio
    // raised to the shape's floor for a shape that takes one.
    CQuerschnitt(int type, double area, double ratio);
    // Conversion constructor of a shape.
    CQuerschnitt(Convert, int type, const CQuerschnitt& src);
};

// ---- the shapes ----
// Each: copy from any section; conversion (CQuerschnitt::Convert tag) from
// any section; value constructor; default constructor.

#define BRONTAL_SECTION_SHAPE_CONSTRUCTORS(class_name)                                 \
    explicit class_name(const CQuerschnitt& src) : CQuerschnitt(src) {}               \
    class_name(const class_name& src) : CQuerschnitt(src) {}                          \
    class_name(Convert tag, const CQuerschnitt& src) : CQuerschnitt(tag, TYPE, src) {} \
    class_name() : CQuerschnitt(TYPE) {}

class CKreis : public CQuerschnitt {
    DECLARE_SERIAL(CKreis)
public:
    static constexpr int TYPE = SECTION_ROUND;
    BRONTAL_SECTION_SHAPE_CONSTRUCTORS(CKreis)
    explicit CKreis(double area) : CQuerschnitt(TYPE, area, SECTION_RATIO_DEFAULT) {}
    double GetDimension1() const override;
    double GetDiameter() const override;
    int CheckEdgeFeature() override;
    int BuildContour() override;
};

class CQuadrat : public CQuerschnitt {
    DECLARE_SERIAL(CQuadrat)
public:
    static constexpr int TYPE = SECTION_SQUARE;
    BRONTAL_SECTION_SHAPE_CONSTRUCTORS(CQuadrat)
    explicit CQuadrat(double area) : CQuerschnitt(TYPE, area, SECTION_RATIO_DEFAULT) {}
    double GetDimension1() const override;
    double GetDimension2() const override;
    double GetDimension3() const override;
    double GetPrimaryExtent() const override;
    double GetSecondaryExtent() const override;
    int BuildContour() override;
};

class CLinse : public CQuerschnitt {
    DECLARE_SERIAL(CLinse)
public:
    static constexpr int TYPE = SECTION_LENS;
    BRONTAL_SECTION_SHAPE_CONSTRUCTORS(CLinse)
    CLinse(double area, double ratio) : CQuerschnitt(TYPE, area, ratio) {}
    double GetAreaScale() const override;
    double GetDimension1() const override;
    double GetDimension3() const override;
    int BuildContour() override;
};

class CFlach : public CQuerschnitt {
    DECLARE_SERIAL(CFlach)
public:
    static constexpr int TYPE = SECTION_FLAT;
    BRONTAL_SECTION_SHAPE_CONSTRUCTORS(CFlach)
    explicit CFlach(double area) : CQuerschnitt(TYPE, area, SECTION_RATIO_DEFAULT) {}
    double GetDimension1() const override;
    double GetDimension2() const override;
    double GetDimension3() const override;
    double GetPrimaryExtent() const override;
    double GetSecondaryExtent() const override;
    int BuildContour() override;
};

class CRechteck : public CQuerschnitt {
    DECLARE_SERIAL(CRechteck)
public:
    static constexpr int TYPE = SECTION_BOX;
    BRONTAL_SECTION_SHAPE_CONSTRUCTORS(CRechteck)
    CRechteck(double area, double ratio) : CQuerschnitt(TYPE, area, ratio) {}
    double GetAreaScale() const override;
    double GetDimension1() const override;
    double GetDimension2() const override;
    double GetDimension3() const override;
    int BuildContour() override;
};

class CRaute : public CQuerschnitt {
    DECLARE_SERIAL(CRaute)
public:
    static constexpr int TYPE = SECTION_DIAMOND;
    BRONTAL_SECTION_SHAPE_CONSTRUCTORS(CRaute)
    CRaute(double area, double ratio) : CQuerschnitt(TYPE, area, ratio) {}
    double GetAreaScale() const override;
    double GetDimension1() const override;
    double GetDimension2() const override;
    double GetDimension3() const override;
    int BuildContour() override;
};

class COval : public CQuerschnitt {
    DECLARE_SERIAL(COval)
public:
    static constexpr int TYPE = SECTION_OVAL;
    BRONTAL_SECTION_SHAPE_CONSTRUCTORS(COval)
    COval(double area, double ratio) : CQuerschnitt(TYPE, area, ratio) {}
    double GetAreaScale() const override;
    double GetDimension1() const override;
    double GetDimension3() const override;
    int BuildContour() override;
};

#undef BRONTAL_SECTION_SHAPE_CONSTRUCTORS

// ---- factories and section functions ----

// A copy of the section as the class of its type code (caller owns); null
// for type codes 0, 7 and 9 to 15 and for a null section.
CQuerschnitt* CloneCrossSection(const CQuerschnitt* section);
// A new section of the code's shape (caller owns) from the area a (and the
// ratio b for lens, box, diamond and oval); a code with option bits becomes
// the flags word. Null for a type code without a class.
CQuerschnitt* CreateCrossSection(int code, double a, double b);
// The old section converted into the code's shape (caller owns), then given
// the full code; the fit is dropped when the code differs from the old
// flags word. Null for a type code without a class or a null section.
CQuerschnitt* ConvertCrossSection(int code, const CQuerschnitt* old);

// Measure callbacks: the diameter after the fit (round only, else 0), and
// the corner radius that the user may fix after the fit (dimension 1 of
// square and diamond, dimension 2 of flat and box, else 0). 0 for null.
double SectionDiameter(CQuerschnitt* section);
double SectionShapeParameter(CQuerschnitt* section);

// The value of the plan's roll dimensions with that roll value id (0 until
// the pass schedule provides it).
double GetPlanRollValue(const CKaliberplan& plan, int id);
// The rolled product of a roll position (null before it has one).
CWalzprodukt* GetPositionProduct(const CWalzposition& position);
// Ends a segment contour at the gap line y = d (d = half the roll gap s,
// limited by the height): the contour is cut at its first crossing of the
// line and continued by the collar edge along it to x = max(the segment's
// half width hs, or the meeting point + rc + s without a segment width;
// the meeting point + rc), its corner rounded with the collar radius rc. A
// collar beyond hs is shortened to hs (but keeps a length of 0.1). Returns
// the groove's half width at the gap line (the rounded corner's tangent
// corner). With reach, also gives where the collar edge ends without a
// segment width (the meeting point + rc + s), whatever hs is.
double EndAtRollGap(CComposite& contour, double d, double s, double rc, double hs, double* reach = nullptr);
// The segment width of a rolled product.
double GetProductSegmentWidth(const CWalzprodukt& product);
// Reads a double of the pass design's records; a non-finite one raises
// the archive's generic error.
double ReadFiniteValue(CArchive& ar);
