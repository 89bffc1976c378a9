// Mid-section template: the longitudinal section of a roll segment, with the
// stations of the set's cross-section templates marked on it.
//
// Archive (runtime class "CMittelschnitt", versionable schema 0): the
// CSchablone record, then the doubles HalfHeight, Depth, SegmentAngle.
// Non-finite numbers are refused.
#pragma once

#include "CSchablone.h"

class CWalzprodukt;

class CMittelschnitt : public CSchablone {
    DECLARE_SERIAL(CMittelschnitt)
public:
    CMittelschnitt();

    // The mid-section of the product's roll segment for the side code
    // (kind 0, flagged 13 or 14): body, axes, outline and start radial.
    // 0 without a usable roll surface.
    int Build(CWalzprodukt& product, int sideCode);

    void Serialize(CArchive& ar) override;

    void BuildFromPositions(int count, const double* stations, const CString* labels) override;

    double HalfHeight = 0.0;
    double Depth = 0.0;
    double SegmentAngle = 0.0;
};
