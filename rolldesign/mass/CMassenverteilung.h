// The mass distribution of a design document: the list of area curves along
// the product, the settings that the derivation and the display use, and the
// outline polygon picked in the view.
//
// Archive (versionable schema 0):
//   dimension-state flag (BYTE), step length (double), shape code (BYTE; 0
//   is read as 1), the item list (tagged CMasListArray or null).
// The derive settings and the outline polygon are not stored: a loaded
// distribution has their defaults. Loading replaces the item list (the old
// one is deleted) only once the whole record was read; a damaged record
// raises CArchiveException and leaves the distribution as it was.
#pragma once

#include "geometry/core/CVertexArray.h"
#include "platform/CObject.h"
#include "rolldesign/mass/CMasListItem.h"

#include <memory>

class CGeo;
class CVertexMatrix;

// Profile section of the mass-distribution settings and its shape key.
inline constexpr UINT IDS_MASS_DISTRIBUTION = 12049;
inline constexpr UINT IDS_MASS_SHAPE_KEY = 12248;

// Texts of the derivations: the progress status, the cancel question, the
// message when the geometry holds no surface and no mesh.
inline constexpr UINT IDS_MASS_DERIVING = 12151;
inline constexpr UINT IDS_MASS_NO_GEOMETRY = 12236;

// Side selections (bit flags): 1 and 2 the horizontal halves, 4 and 8 the
// vertical part; MASS_SIDE_ALL is the whole section.
inline constexpr int MASS_SIDE_H_NEGATIVE = 1;
inline constexpr int MASS_SIDE_H_POSITIVE = 2;
inline constexpr int MASS_SIDE_V_UPPER = 4;
inline constexpr int MASS_SIDE_V_LOWER = 8;
inline constexpr int MASS_SIDE_ALL = 15;

// Defaults of the settings.
inline constexpr int MASS_DEFAULT_SECTION_COUNT = 1000;
inline constexpr int MASS_DEFAULT_SIDE_SELECTION = 15;
inline constexpr BYTE MASS_DEFAULT_SHAPE = 1;
inline constexpr double MASS_DEFAULT_STEP = 30.0;

class CMassenverteilung : public CObject {
    DECLARE_SERIAL(CMassenverteilung)
public:
    // The defaults, an empty item list, no outline polygon.
    CMassenverteilung();
    ~CMassenverteilung() override;

    // For a new document: an empty outline polygon, flag 1, step 30 and the
    // shape named in the profile (section 12049, key 12248; default the
    // name of shape 1); a name that names no shape gives shape 1.
    void InitDefaults();

    void Serialize(CArchive& ar) override;

    // The three stored settings.
    void GetSettings(BYTE& dimensionState, double& step, BYTE& shape) const;
    void SetSettings(BYTE dimensionState, double step, BYTE shape);
    // The derive settings (kept in memory only).
    void GetDeriveSettings(BYTE& envelope, int& sideSelection, int& sectionCount, BYTE& axisPolygon,
                           BYTE& directAssignment) const;
    void SetDeriveSettings(BYTE envelope, int sideSelection, int sectionCount, BYTE axisPolygon,
                           BYTE directAssignment);

    // Copies the points into the outline polygon (created when missing).
    void SetPolygon(const CVertexArray& points);
    // Points of the outline polygon; 0 without one.
    int GetPolygonPointCount() const;
    const CVertexArray* GetPolygon() const { return m_pPolygon.get(); }

    // The item list (never null).
    CMasListArray& GetItems() { return *m_pItems; }
    const CMasListArray& GetItems() const { return *m_pItems; }
    // Inserts a copy of the item at the index (an index past the end grows
    // the list).
    void InsertItem(int index, const CMasListItem& item);
    // True when no item has a curve with a point.
    bool IsEmpty() const;
    // CMasListItem::Recompute on every item.
    void RecomputeItems();
    // Cuts every group list longer than n to n entries, the last set to 0
    // (n <= 0 empties it).
    void TruncateItemLists(int n);
    // Asks the progress reporter whether the user cancelled: 1 when so.
    int PollCancel();

    // Derivations from imported geometry: a new item (kind 2) at the head
    // of the list, the curve of the cross-section area along the x axis or
    // along the outline polygon. The polygon derivation adds nothing when
    // the user cancels; the x-axis one keeps zeros after the cancel.
    void BuildMassDistributionX(CGeo& geometry);
    // Whether the geometry holds a surface or a mesh, which a derivation
    // cuts into sections (curves alone give none).
    static bool HasDerivableGeometry(const CGeo& geometry);
    void BuildMassDistribution(CGeo& geometry);
    // The area of one x-axis cut (horizontal y, vertical z) by the envelope
    // method and the side selection; at least 0.001.
    double GetSectionArea(const CVertexMatrix& polylines) const;
    // The boundary curves [lower, upper] of one polygon-derivation cut in
    // the frame of the axis; null without points or without material on
    // the selected side.
    std::unique_ptr<CVertexMatrix> GetSectionEnvelope(const CVertexMatrix* polylines, const CVektor& axis) const;

    // Settings, in declaration order.
    int m_nSectionCount = MASS_DEFAULT_SECTION_COUNT;
    int m_nSideSelection = MASS_DEFAULT_SIDE_SELECTION;
    BYTE m_bEnvelope = 1;
    BYTE m_bDimensionState = 1;
    BYTE m_bAxisPolygon = 0;
    BYTE m_bDirectAssignment = 1;
    BYTE m_nShape = MASS_DEFAULT_SHAPE;
    double m_dStepLength = MASS_DEFAULT_STEP;

private:
    std::unique_ptr<CVertexArray> m_pPolygon;
    std::unique_ptr<CMasListArray> m_pItems;
};
