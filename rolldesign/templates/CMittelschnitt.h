// Mid-section template: the longitudinal section of a roll segment, with the
// stations of the set's cross-section templates marked on it.
//
// Archive (runtime class "CMittelschnitt", versionable schema 0): the
// CSchablone record, then the doubles HalfHeight, Depth, SegmentAngle.
// Non-finite numbers are refused.
#pragma once

#include "CSchablone.h"

class CMittelschnitt : public CSchablone {
    DECLARE_SERIAL(CMittelschnitt)
public:
    CMittelschnitt();

    void Serialize(CArchive& ar) override;

    void BuildFromPositions(int count, const double* stations, const CString* labels) override;

    double HalfHeight = 0.0;
    double Depth = 0.0;
    double SegmentAngle = 0.0;
};
