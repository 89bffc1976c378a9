// Building the template sets of a pass plan: the sets, the repeated
// outlines, the names and the annotations.

#include "CMittelschnitt.h"
#include "CSQuerschnitt.h"
#include "CSchablonenbau.h"
#include "TemplateGeometry.h"

#include "geometry/core/CProgressReporter.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CPlane.h"
#include "platform/Exceptions.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The end station of a product counts as beyond its last position only
// when the segment reaches more than this (degrees) past it.
constexpr double EXTRA_STATION_MARGIN_DEG = 0.1;
// Samples per Bezier segment of the half outline that SameOutline compares.
constexpr int OUTLINE_SAMPLES_PER_SEGMENT = 10;
// Two outlines are the same when no sample lies farther apart than this.
constexpr double SAME_OUTLINE_TOL = 0.05;
// Stations within this are one station of the mid-section marks.
constexpr double STATION_MERGE_TOL = 1e-6;
// Template names stay below this many characters.
constexpr int MAX_NAME_LENGTH = 79;

// The kinds of a product with flagged sections, by side code.
BYTE FlaggedKind(int kind, int sideCode)
{
    // Every side code but the second one gives the B kinds, so the first side of a flagged product
    // is B and the second is A.
    const bool second = sideCode == SIDE_CODE_SECOND;
    switch (kind) {
    case TEMPLATE_MID_SECTION:
        return second ? TEMPLATE_MID_SECTION_A : TEMPLATE_MID_SECTION_B;
    case TEMPLATE_AT_POSITION:
        return second ? TEMPLATE_AT_POSITION_A : TEMPLATE_AT_POSITION_B;
    case TEMPLATE_AT_END_STATION:
        return second ? TEMPLATE_AT_END_STATION_A : TEMPLATE_AT_END_STATION_B;
    case TEMPLATE_MID_WAY:
        return second ? TEMPLATE_MID_WAY_A : TEMPLATE_MID_WAY_B;
    default:
        return BYTE(kind);
    }
}

// The checks must come before the cast: a template without parts, or whose first part is not a
// CCseg, throws instead of being read as a chain.
const CCseg& FirstChain(const CSchablone& t)
{
    if (t.GetPartCount() == 0 || !t.GetPart(0)->IsCseg())
        AfxThrowInvalidArgException();
    return static_cast<const CCseg&>(*t.GetPart(0));
}

} // namespace

// For a product without section flags the side code has no effect and the plain kind is kept.
BYTE TemplateKindFor(int kind, const CWalzprodukt& product, int sideCode)
{
    return product.HasSectionFlags() ? FlaggedKind(kind, sideCode) : BYTE(kind);
}

double PositionStation(const CWalzprodukt& product, int index)
{
    const CWalzposition* pos = product.GetPosition(index);
    // The value is compared with angles converted by DegToRad, so it is in radians. An index
    // without a position gives 0, the same as a position at the start.
    return pos ? pos->m_dValue16957 : 0.0;
}

// Builds one set per usable pass, or two for a product with section flags, then marks repeats,
// names and annotates. The first set that fails ends the build with 0, before Built is set to 1.
BYTE CSchablonenbau::BuildTemplates(CKaliberplan& plan)
{
    const int n = plan.CountTemplatePasses();
    const int k = plan.GetFinishedProduct() ? plan.GetFinishedProduct()->GetPositionCount() : 0;
    g_Progress.Command(PROGRESS_NEXT_PHASE);
    g_Progress.Command(PROGRESS_SET_RANGE, n * (3 * k - 4) + 1);

    Clear();
    MidSections = std::make_unique<COwnedObArray>();
    Sections = std::make_unique<COwnedObArray>();

    int s = 0;
    // Rows are addressed from 1, so the last usable index is the row count less one.
    const int passes = std::min<int>(plan.GetPassCount(), plan.GetRowCount() - 1);
    for (int j = 1; j <= passes; ++j) {
        if (!plan.CheckIndex(j))
            continue;
        CWalzprodukt& product = plan.GetRow(j);
        // Set indices are handed out without holes: after one plain product in set 0, a flagged
        // one takes sets 1 and 2.
        if (!BuildSet(product, SIDE_CODE_FIRST, s))
            return 0;
        if (product.HasSectionFlags()) {
            if (!BuildSet(product, SIDE_CODE_SECOND, s + 1))
                return 0;
            s += 2;
        } else {
            s += 1;
        }
    }

    // NameTemplates and AnnotateAll do nothing until this is set. Their order matters too: the
    // labels of the mid-section use the names and the marked repeats.
    Built = 1;
    MarkRepeats();
    NameTemplates();
    AnnotateAll();
    g_Progress.Command(PROGRESS_STEP);
    return Built;
}

// Makes the mid-section, then pairs of a mid-way and an end-station section, then the sections at
// the positions. This order and the numbering from 1 are what LayoutSheets counts on to find the
// first section at a position.
int CSchablonenbau::BuildSet(CWalzprodukt& product, int sideCode, int setIndex)
{
    const int m = product.GetPositionCount();
    // A set needs the entry and at least one position.
    if (m < 2)
        return 0;
    auto mid = std::make_unique<CMittelschnitt>();
    if (!mid->Build(product, sideCode))
        return 0;
    mid->PassNumber = product.m_nPassIndex;
    mid->StandNumber = product.m_nStandIndex;
    mid->SetIndex = setIndex;
    MidSections->Add(std::move(mid));

    const int last = m - 1;
    const bool same = m >= 2 && product.IsSameSection(m - 2, last);
    const double e = PositionStation(product, last);
    // The final station: the end of the segment, or the last position when that lies further on.
    const double f = std::max(e, DegToRad(product.m_dSegmentAngle));
    const double g = DegToRad(EXTRA_STATION_MARGIN_DEG);
    // Counts the entry as well. One station more is added when the segment reaches clearly past
    // the last position and the last two positions differ in section. With 4 positions, the last
    // at 90 degrees and a segment of 100, there are 5 stations.
    const int stations = !same && f > e + g ? m + 1 : m;

    std::vector<std::unique_ptr<CSQuerschnitt>> made;
    int h = 1;
    double a = PositionStation(product, 1);
    for (int i = 2; i < stations; ++i) {
        // The extra station, and a last position with the same section as the one before it, lie
        // at the final station. With positions 1 to 3 at 30, 60 and 90 degrees and a final station
        // of 100, the end stations are 60, 90 and 100, and the mid-way ones 45, 75 and 95.
        const double b = (i == m || (i == last && same)) ? f : PositionStation(product, i);
        auto midWay = std::make_unique<CSQuerschnitt>();
        if (!midWay->BuildAtStation(product, (a + b) / 2.0, TEMPLATE_MID_WAY, sideCode))
            return 0;
        midWay->Number = h;
        midWay->LengthCoordinate = (product.SumLengths(i - 1) + product.SumLengths(i)) / 2.0;
        auto end = std::make_unique<CSQuerschnitt>();
        if (!end->BuildAtStation(product, b, TEMPLATE_AT_END_STATION, sideCode))
            return 0;
        end->Number = h + 1;
        end->LengthCoordinate = product.SumLengths(i);
        made.push_back(std::move(midWay));
        made.push_back(std::move(end));
        h += 2;
        a = b;
    }
    for (int j = 1; j <= stations - 1; ++j) {
        // The extra station has no position of its own and reuses the outline of the last one; in
        // the example the indices are 1, 2, 3 and 3.
        const int index = std::min(j, last);
        auto section = std::make_unique<CSQuerschnitt>();
        if (!section->BuildAtPosition(product, index, sideCode))
            return 0;
        section->LengthCoordinate = product.SumLengths(index);
        // Moves the last section to the final station, which may lie beyond the position it was
        // built from.
        if (j == stations - 1)
            section->Station = f;
        section->Number = h++;
        made.push_back(std::move(section));
        g_Progress.Command(PROGRESS_STEP);
    }
    // Sections are added only when the whole set has been made, one after another in number order.
    // LayoutSheets relies on this when it subtracts the first index of the set to get a slot.
    for (auto& t : made) {
        t->PassNumber = product.m_nPassIndex;
        t->StandNumber = product.m_nStandIndex;
        t->SetIndex = setIndex;
        Sections->Add(std::move(t));
    }
    return 1;
}

void CSchablonenbau::MarkRepeats()
{
    if (!Sections)
        return;
    const int count = GetSectionCount();
    for (int i = 0; i + 1 < count; ++i) {
        CSchablone* t = GetSection(i);
        // A template that is itself a repeat is never taken as the model, so a stored index leads
        // straight to an original and there are no chains to follow.
        if (t->GetNumber() >= 0 || t->GetPartCount() == 0)
            continue;
        for (int j = i + 1; j < count; ++j) {
            CSchablone* u = GetSection(j);
            if (u->SetIndex != t->SetIndex || u->GetPartCount() == 0)
                continue;
            // A section at a position may repeat only another one at a position. It is not
            // replaced by an end-station section with the same outline.
            if (IsPositionKind(u->Kind) && !IsPositionKind(t->Kind))
                continue;
            // A later match overwrites an earlier one; this can happen when two originals differ
            // by more than the tolerance but both lie within it of a third.
            if (SameOutline(*t, *u))
                u->SetNumber(i);
        }
    }
}

// Compares half of the chain, from its middle towards its start. Each sample of the first outline
// is measured against the point where the second crosses the plane through the origin, the sample
// and the Z direction, so the two need not share a parametrisation.
bool SameOutline(const CSchablone& t, const CSchablone& u)
{
    const CCseg& a = FirstChain(t);
    const CCseg& b = FirstChain(u);
    const int half = a.m_SegmentCount / 2;
    const double start = a.m_Knots.GetStartParam();
    const double middle = a.m_Knots.GetBreakpoint(half);
    const int steps = OUTLINE_SAMPLES_PER_SEGMENT * half;
    // With fewer than two segments there is nothing to sample, and the division below would be by
    // zero; the outlines then count as the same.
    if (steps == 0)
        return true;
    const double step = (middle - start) / steps;
    for (int k = 0; k < steps; ++k) {
        const CVertex p = a.GetPointAt(middle - k * step);
        const CVertex q = b.GetPointAt(b.FindPlaneCrossing(CPlane(ORIGIN, p, VEC_Z)));
        if (PointDistance(p, q) > SAME_OUTLINE_TOL)
            return false;
    }
    return true;
}

// Joins the letters of the value, the stand number counted from 1, the side and the kind. With
// stand number 2, an A kind for which IsPositionKind holds ends in 3at; an end station gets no
// letter for its kind.
CString TemplateName(int value, int kind, int standNumber)
{
    std::string name = TemplateLetters(value).GetString();
    name += std::to_string(standNumber + 1);
    if (kind >= TEMPLATE_AT_POSITION_A && kind <= TEMPLATE_MID_WAY_A)
        name += 'a';
    else if (kind >= TEMPLATE_AT_POSITION_B && kind <= TEMPLATE_MID_WAY_B)
        name += 'b';
    if (IsPositionKind(kind))
        name += 't';
    else if (IsMidWayKind(kind))
        name += 'm';
    // Cuts from the end, so an overlong name would lose its side and kind letters first.
    if (int(name.size()) > MAX_NAME_LENGTH)
        name.resize(size_t(MAX_NAME_LENGTH));
    return CString(name.c_str());
}

void CSchablonenbau::NameTemplates()
{
    if (!Built)
        return;
    for (int i = 0; i < GetMidSectionCount(); ++i) {
        CSchablone* mid = GetMidSection(i);
        CString name;
        name.Format(IDS_MID_SECTION_NAME, mid->StandNumber + 1);
        if (mid->Kind == TEMPLATE_MID_SECTION_A)
            name += "a";
        else if (mid->Kind == TEMPLATE_MID_SECTION_B)
            name += "b";
        mid->Name = name;
    }
    for (int s = 0; s < GetMidSectionCount(); ++s) {
        // The three kinds are counted separately and start again in each set, so a position and an
        // end station can share letters and differ by the last one. Repeats use up a value as
        // well.
        int counters[3] = {0, 0, 0};
        int value = 0;
        const int count = CountTemplatesOf(s);
        for (int k = 1; k <= count; ++k) {
            CSchablone* t = FindTemplate(s, k);
            if (IsPositionKind(t->Kind))
                value = counters[0]++;
            else if (IsEndStationKind(t->Kind))
                value = counters[1]++;
            else if (IsMidWayKind(t->Kind))
                value = counters[2]++;
            t->Name = TemplateName(value, t->Kind, t->StandNumber);
        }
    }
}

int CSchablonenbau::AnnotateAll()
{
    if (!Built)
        return 0;
    for (int i = 0; i < GetSectionCount(); ++i)
        GetSection(i)->BuildDimensions();

    for (int m = 0; m < GetMidSectionCount(); ++m) {
        CSchablone* mid = GetMidSection(m);
        const int set = mid->SetIndex;
        std::vector<double> stations;
        for (int i = 0; i < GetSectionCount(); ++i) {
            if (GetSection(i)->SetIndex == set)
                stations.push_back(GetSection(i)->GetStation());
        }
        // Merging neighbours within the tolerance needs ascending order.
        std::sort(stations.begin(), stations.end());
        const int unique = stations.empty()
                               ? 0
                               : CompactSortedDoubles(stations.data(), int(stations.size()), STATION_MERGE_TOL);
        stations.resize(size_t(unique));
        std::vector<CString> labels(static_cast<size_t>(unique), CString());
        for (int i = 0; i < GetSectionCount(); ++i) {
            const CSchablone* t = GetSection(i);
            if (t->SetIndex != set)
                continue;
            const int repeats = t->GetNumber();
            // A repeat is labelled with the name of its original, because that is the template
            // placed on the sheet.
            const CString text =
                repeats >= 0 && repeats < GetSectionCount() ? GetSection(repeats)->Name : t->Name;
            for (int u = 0; u < unique; ++u) {
                if (std::fabs(stations[size_t(u)] - t->GetStation()) > STATION_MERGE_TOL)
                    continue;
                CString& label = labels[size_t(u)];
                // The first name at a station stays, names of positions are put in front of it and
                // other later names are dropped. An end station X followed by a position Y gives
                // "Y, X"; the comparison avoids "X, X" when both refer to one outline.
                if (label.IsEmpty())
                    label = text;
                else if (IsPositionKind(t->Kind) && label != text)
                    label = text + ", " + label;
                break;
            }
        }
        mid->BuildFromPositions(unique, stations.data(), labels.data());
    }
    // Comes last, when the dimensions of the sections and the marks of the mid-sections have been
    // built.
    ApplyTextHeights();
    return 1;
}
