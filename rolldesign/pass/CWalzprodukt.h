// Rolled products: the state of the part after one pass, as an ordered
// array of roll positions along its length (position 0 is the start of the
// part, each further position the segment from the previous one to it),
// with the roll values of its stand, its pass name, its first-contact
// record and the cached 3D geometry. The finished product is the rolled
// product that the design aims at.
//
// The product owns its positions (the elements of its object array) and
// links them to itself, to their neighbours and to the plan.
//
// Archive (versionable schema 0): the positions as an object array (count,
// then each CWalzposition with its class tag); int version 1 (ignored on
// reading), pass index, stand index (ints); segment width, segment angle,
// entry edge radius, roll diameter, bore diameter, roll gap and the
// first-contact angle (doubles); 160 reserved zero bytes. The finished
// product adds its hot-dimension flag byte.
#pragma once

#include "CErstkontakt.h"
#include "CWalzposition.h"
#include "geometry/core/CBox3D.h"
#include "platform/CObArray.h"
#include "platform/CString.h"

#include <array>
#include <memory>
#include <vector>

class CBezSurf;
class CCseg;
class CComposite;
class CDC3D;
class CDrawParams;
class CGeo;
class CGroupArray;
class CKaliberplan;
class CProfile;
class CVertexArray;

inline constexpr int PRODUCT_ARCHIVE_VERSION = 1;
inline constexpr int PRODUCT_RESERVED_BYTES = 160;
inline constexpr double PRODUCT_DEFAULT_SEGMENT_WIDTH = 100.0;
// Entry edges of this radius or less stay sharp: a segment gets its rounded
// entry edge and start face only above it.
inline constexpr double MIN_ENTRY_EDGE_RADIUS = 0.1;
// Text number of the word before the pass name in a row's caption.
inline constexpr UINT IDS_PASS_CAPTION = 12036;
// Geometry caches: three arrays of six slots.
inline constexpr int GEOMETRY_CACHE_COUNT = 3;
inline constexpr int GEOMETRY_SLOT_COUNT = 6;
// The bits of a selector that name its cache slot.
inline constexpr int GEOMETRY_SELECTOR_MASK = 0x20F;
// The selectors of the six slots, in slot order: product side A and B,
// segment side A and B, unwrapped segment side A and B.
inline constexpr std::array<int, GEOMETRY_SLOT_COUNT> kGeometrySelectors = {5, 9, 6, 10, 518, 522};

// "Finished Product": the profile section of the finished-product defaults,
// the name of its mass curve and the title of its view.
inline constexpr UINT IDS_FINISHED_PRODUCT = 12233;
// Text numbers of the finished-product defaults' keys in the profile.
inline constexpr UINT IDS_PRODUCT_KEY_LENGTH = 12382;
inline constexpr UINT IDS_PRODUCT_KEY_FILLET_RADIUS = 12383;
inline constexpr UINT IDS_PRODUCT_KEY_THIRD = 12360;
inline constexpr UINT IDS_PRODUCT_KEY_HOT = 12370;
inline constexpr double PRODUCT_DEFAULT_LENGTH = 30.0;
inline constexpr double PRODUCT_DEFAULT_FILLET_RADIUS = 3.0;
inline constexpr double PRODUCT_DEFAULT_THIRD = 100.0;
inline constexpr int PRODUCT_DEFAULT_HOT = 1;

// The finished-product defaults of the profile.
struct SProductDefaults {
    double length = PRODUCT_DEFAULT_LENGTH;
    double filletRadius = PRODUCT_DEFAULT_FILLET_RADIUS;
    double third = PRODUCT_DEFAULT_THIRD;
    int hot = PRODUCT_DEFAULT_HOT;
};
SProductDefaults LoadProductDefaults(CProfile& profile);
SProductDefaults LoadProductDefaults();
void SaveProductDefaults(CProfile& profile, double length, double filletRadius, double third, int hot);
void SaveProductDefaults(double length, double filletRadius, double third, int hot);

class CWalzprodukt : public CObArray {
    DECLARE_SERIAL(CWalzprodukt)
public:
    // No positions, segment width 100, all else 0, empty name.
    CWalzprodukt();
    // The plan link, indexes, roll values, first-contact record and name,
    // deep copies of the positions and copies of the first six cached
    // objects.
    CWalzprodukt(const CWalzprodukt& src);
    CWalzprodukt& operator=(const CWalzprodukt&) = delete;
    ~CWalzprodukt() override;

    void Serialize(CArchive& ar) override;
    // A copy of the same class.
    virtual std::unique_ptr<CWalzprodukt> Clone() const;

    // ---- positions ----
    using CObArray::Add;
    using CObArray::InsertAt;
    // Appends the position and takes it over, linking nothing; when the
    // array cannot grow the position is deleted and the exception passes
    // on. Answers its index.
    INT_PTR Add(std::unique_ptr<CWalzposition> pos);
    // Inserts the position at the index and takes it over, linking
    // nothing; when the array cannot grow the position is deleted and the
    // exception passes on.
    void InsertAt(INT_PTR index, std::unique_ptr<CWalzposition> pos);

    int GetPositionCount() const { return int(GetSize()); }
    // The position at an index; an index outside the array raises the
    // collection's invalid-argument error. A slot that SetPosition left
    // empty answers null.
    CWalzposition* GetPosition(int index) const;
    // Appends, links and invalidates; answers the index.
    int AddPosition(std::unique_ptr<CWalzposition> pos);
    // Inserts the position at the index and count - 1 copies of it after it.
    void InsertPosition(int index, std::unique_ptr<CWalzposition> pos, int count = 1);
    // Puts the position in place of the one at the index and hands the old
    // one back.
    std::unique_ptr<CWalzposition> ReplacePosition(int index, std::unique_ptr<CWalzposition> pos);
    // Stores the position at the index, growing the array when the index is
    // beyond its end; the old position there is handed back.
    std::unique_ptr<CWalzposition> SetPosition(int index, std::unique_ptr<CWalzposition> pos);
    // Gives the position at the index a new section.
    void SetPositionSection(int index, std::unique_ptr<CQuerschnitt> section);
    // The position's SetValue / SetInt; an accepted value invalidates.
    int SetPositionValue(int index, int id, double x);
    int SetPositionInt(int index, int id, int value);
    // The taper of a position in a mode (ETaperMode) over this product's
    // roll diameter; position 0 reads 0 and refuses writes, an accepted
    // write invalidates.
    double GetScaledTaper(int index, int mode) const;
    int SetScaledTaper(int index, double x, int mode);

    // ---- lengths and sections ----
    double GetPositionLength(int index) const;
    // Sum of the lengths of positions 1 to min(n, count - 1); 0 for n < 1.
    double SumLengths(int n) const;
    // count + 1 entries: 0, the running sums of the lengths of positions 1
    // to count - 1, and the last sum once more.
    std::vector<double> GetCumulativeLengths() const;
    // Stores the length and invalidates.
    void SetPositionLength(int index, double length);
    // Deletes count positions from index on, relinks and invalidates.
    void RemovePositions(int index, int count);
    // Text 12036, a blank and the pass name.
    CString GetCaption() const;
    // 1 for i = j or for sections of equal flags whose nominal areas
    // differ by at most SECTION_AREA_TOL.
    int IsSameSection(int i, int j) const;
    // The largest height across both sides (measure 13); 0 when empty.
    double GetMaxWidth() const;
    // 1 when a section has a corner profile flag.
    int HasSectionFlags() const;
    // 1 when every position has a section of a positive, finite nominal
    // area and a finite ratio, and finite lengths and fillet radii: values
    // from which a pass table can be calculated.
    int HasUsableValues() const;

    // ---- links and state ----
    void LinkToPlan(CKaliberplan* plan);
    void LinkNeighbours();
    // Clears the first-contact results, drops every position's contours and
    // frees the geometry caches.
    void Invalidate();
    // Stores the roll gap and invalidates when it changes.
    void SetRollGap(double gap);
    // The plan's roll values for this row's stand, then its roll gap.
    void ApplyRollDimensions();

    // ---- queries ----
    double GetTotalLength() const;
    CBox3D GetBoundingBox() const;
    // The largest nominal area over positions 0.. (fromStart) or 2..
    double GetMaxArea(int fromStart) const;
    // Segment volumes of the positions as frustums between their areas.
    void ComputeVolumes();
    // Measures the volume of every position from the row's product
    // surfaces (parameter 16956).
    void ComputePositionVolumes();
    // One point per position: x the distance from the start (lengths when
    // bit 0 of the code is set, else segment lengths), y half the section's
    // measure of the code, z 0.
    std::unique_ptr<CVertexArray> SampleProfile(int code) const;
    // Height and width fillet radii fitted to the given fillet radii.
    void ComputeFilletRadii();
    // Tapers of positions 2..: the mean of 7/40 of the reductions of the
    // segment's two ends (each only above 0.06 and with spread); then the
    // row is invalidated.
    void RecomputeRow();
    // The index from start on of the position with the fewest differences
    // from position `index` of `other` (-1 when there is none).
    int FindBestMatch(const CWalzprodukt& other, int index, int start) const;
    // For a finished product with the hot-dimension flag a cold copy scaled
    // by x (lengths, radii and section sizes × x, areas × x²); otherwise a
    // plain copy.
    virtual std::unique_ptr<CWalzprodukt> GetScaledCopy(double x) const;

    // ---- name and first contact ----
    CString GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    CErstkontakt* GetErstkontakt() { return &m_contact; }
    const CErstkontakt* GetErstkontakt() const { return &m_contact; }

    // ---- geometry caches ----
    // The slot of a selector (kGeometrySelectors), -1 when it has none.
    static int GeometrySlot(int selector);
    // Frees the slot of the selector and keeps a copy of the geometry.
    void SetCachedGeometry(int selector, const CGeo& geo);
    CGeo* GetCachedGeometry(int selector) const;
    // Frees every cached object.
    void FreeGeometry();

    // ---- outlines and drawing (ProductOutline.cpp) ----
    // Codes 5, 9, 49, 6, 10, 50 (of code & 0x3F) index the outline slots.
    static int OutlineSlotIndex(int code);
    // The longitudinal profile of a code: the half measures per position,
    // corners rounded by the fillet radii, a horizontal run-out cut at the
    // last position's x when the last step rises; owned by the product.
    CComposite* GetOutline(int code);
    // The spline copy of the outline; owned by the product.
    CCseg* GetContourGeometry(int code);
    void BuildOutline(int code);
    void BuildOutlineCurve(int code);
    // The largest section width (dimension 49) over the positions.
    double GetMaxSectionWidth() const;
    // Side B above the axis, side A mirrored below it, a line at every
    // position end, optionally the shape labels and position numbers.
    void Draw(const CDrawParams& params, int withNames, int withNumbers);
    void DrawShapeNames(CDC3D* dc);
    void DrawPositionNumbers(CDC3D* dc);
    // The ends of every position line (side B, then side A mirrored below
    // the axis) on the two outline curves.
    std::vector<std::pair<CVertex, CVertex>> PositionLineEnds(const CCseg& sideB, const CCseg& sideA) const;
    // 500 points (x of the side-B outline curve, 2 (y9 + y5), 0); new.
    std::unique_ptr<CVertexArray> SampleOutline();

    // ---- 3D surfaces (Product3DSurfaces.cpp, Product3DLoft.cpp) ----
    // The cached surface of a selector (kGeometrySelectors), built on
    // demand; null when the row cannot give one. Owned by the product.
    CGeo* GetGeometry(int selector);
    // Build the surface and put it in the selector's slot (the slot is
    // emptied when the build fails).
    void BuildProductSurface(int selector);
    void BuildSegmentSurface(int selector);
    // The loft through the positions before it is turned; null when a
    // contour is missing or a section has no height or width.
    std::unique_ptr<CBezSurf> BuildPositionSurfaces(int selector);
    // Radians: the segment angle when the positions fill less of the arc,
    // else their laid length over the roll radius.
    double GetSegmentAngle() const;
    // Sum of the segment lengths of positions 1 to min(n, count - 1).
    double SumSegmentLengths(int n) const;
    // Segment lengths, effective radii, cumulative and taper angles of the
    // positions from 1 on; the row is invalidated.
    void ComputeSegmentLengths();

    // ---- output faces (OutputFaces.cpp); new results owned by the caller ----
    // Part types: bit 1 upper z <= 0, 2 upper z >= 0, 8 lower z <= 0, 4
    // lower z >= 0.
    std::unique_ptr<CGroupArray> BuildSurfaceGroup(int type);
    std::unique_ptr<CGroupArray> BuildSolidFaces(int type);
    // A copy of a cached surface, trimmed (bit 2: first u span dropped, bit
    // 1: first v span) and completed for the type; null without a surface.
    std::unique_ptr<CBezSurf> CopyGeometry(int selector, int type, int trim);
    // A closed segment body; option 0x10 omits "Leftside", 0x20
    // "Rightside".
    std::unique_ptr<CGroupArray> BuildSideFaces(int selector, int type, int options);
    std::unique_ptr<CGroupArray> BuildSegmentSideFace(int selector, const char* name);
    // The part of a full-width segment body's side face beyond the angle
    // `from` (radians, clockwise from +Y), where a neighbouring segment of
    // the same bore, outer radius and entry edge but a shorter angle leaves
    // it uncovered: "Leftside" or, when right, "Rightside", placed as
    // BuildSideFaces places the whole face. Empty when the rest would reach
    // into the rounded corner or there is no rest.
    std::unique_ptr<CGroupArray> BuildSegmentSideRest(double from, bool right);
    std::unique_ptr<CGroupArray> BuildSegmentCenterFace(int selector, const char* name);
    // The segment surface a body is built from: a copy of the cached one
    // with its end edges laid into the planes of the body's end faces.
    std::unique_ptr<CBezSurf> SegmentBodySurface(int selector);

    CKaliberplan* m_pPlan = nullptr;
    int m_nPassIndex = 0;
    int m_nStandIndex = 0;
    double m_dSegmentWidth = PRODUCT_DEFAULT_SEGMENT_WIDTH;
    double m_dSegmentAngle = 0.0;
    double m_dEntryEdgeRadius = 0.0;
    double m_dRollDiameter = 0.0;
    double m_dBoreDiameter = 0.0;
    double m_dRollGap = 0.0;

protected:
    // The values of the source without its positions and caches: the
    // copy constructor starts from it, so that its destructor frees the
    // positions copied so far when a later copy fails.
    struct SValuesOnly {
        explicit SValuesOnly() = default;
    };
    CWalzprodukt(const CWalzprodukt& src, SValuesOnly);

    // Reads or writes the array and the values, then the finished
    // product's flag when one is given. Loading changes nothing before the
    // whole record has been read.
    void SerializeProduct(CArchive& ar, BYTE* hotFlag);
    // Deletes every position.
    void DeletePositions();
    // Links one position to this product and the plan.
    void Adopt(CWalzposition* pos);

    CString m_strName;
    CErstkontakt m_contact;
    std::array<std::array<std::unique_ptr<CGeo>, GEOMETRY_SLOT_COUNT>, GEOMETRY_CACHE_COUNT> m_cache;
    // The outlines of the drawing (ProductOutline.cpp), freed with the
    // geometry caches.
    std::array<std::unique_ptr<CComposite>, GEOMETRY_SLOT_COUNT> m_outlines;
};

class CFertigprodukt : public CWalzprodukt {
    DECLARE_SERIAL(CFertigprodukt)
public:
    CFertigprodukt() = default;
    CFertigprodukt(const CFertigprodukt& src);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CWalzprodukt> Clone() const override;
    std::unique_ptr<CWalzprodukt> GetScaledCopy(double x) const override;

    // Same hot-dimension flag, same number of positions, and each pair
    // with equal length, fillet radius and section.
    bool operator==(const CFertigprodukt& other) const;

    // 1: the dimensions are given cold and scaled to rolling temperature.
    BYTE m_bHot = 0;
};
