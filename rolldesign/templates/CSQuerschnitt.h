// Cross-section template: the groove contour of a rolled product cut at one
// station on the roll (Parts at a position, at the end station of a
// position, or half-way between two stations).
//
// Archive (runtime class "CSQuerschnitt", versionable schema 0): the
// CSchablone record, then int32 RepeatOf, double Station, double
// LengthCoordinate. Non-finite numbers are refused.
#pragma once

#include "CSchablone.h"

class CSQuerschnitt : public CSchablone {
    DECLARE_SERIAL(CSQuerschnitt)
public:
    CSQuerschnitt();

    void Serialize(CArchive& ar) override;

    void BuildDimensions() override;
    int GetNumber() const override;
    void SetNumber(int number) override;
    double GetStation() const override;

    double Station = 0.0;          // angular coordinate on the roll (radians)
    double LengthCoordinate = 0.0; // coordinate along the rolled length
    int RepeatOf = -1;             // second-list index of the repeated template, -1 for none
};
