// Cross-section template: the groove contour of a rolled product cut at one
// station on the roll (Parts at a position, at the end station of a
// position, or half-way between two stations).
//
// Archive (runtime class "CSQuerschnitt", versionable schema 0): the
// CSchablone record, then int32 RepeatOf, double Station, double
// LengthCoordinate. Non-finite numbers are refused.
#pragma once

#include "CSchablone.h"

class CCseg;
class CWalzprodukt;

class CSQuerschnitt : public CSchablone {
    DECLARE_SERIAL(CSQuerschnitt)
public:
    CSQuerschnitt();

    // The template at a position (kind 1, 17 or 20): the position's contour
    // of the side code made whole, the plate, the centre lines; Station is
    // the position's station. 0 when the position has no contour.
    int BuildAtPosition(CWalzprodukt& product, int position, int sideCode);
    // The template at a station (kind 2 or 3, flagged 18/19 or 21/22): the
    // roll surface of the side cut at the station (clamped to the segment's
    // end less 0.001). 0 without a usable roll surface or cut.
    int BuildAtStation(CWalzprodukt& product, double station, int kind, int sideCode);

    void Serialize(CArchive& ar) override;

    void BuildDimensions() override;
    int GetNumber() const override;
    void SetNumber(int number) override;
    double GetStation() const override;

    double Station = 0.0;          // angular coordinate on the roll (radians)
    double LengthCoordinate = 0.0; // coordinate along the rolled length
    int RepeatOf = -1;             // second-list index of the repeated template, -1 for none

private:
    // Parts 0 to 3: the whole contour (thick), the plate under it (hatched),
    // the horizontal and the vertical centre line.
    void AddCommonParts(std::unique_ptr<CCseg> contour, double w, double s, double d);
};
