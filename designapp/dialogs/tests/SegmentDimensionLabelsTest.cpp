// The roll-dimension pages as the user reads them: every field's label
// (the English layouts) names the value that a number typed into it
// reaches in the plan.
#include "designapp/dialogs/SegmentDimensionLogic.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/ParameterIds.h"

#include "geometry/core/NumericHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace brontal;

namespace {

// The label shown before each text field of a page of the layouts: the
// fields and labels in their order in the page.
std::map<int, std::string> FieldLabels(const std::string& xrc, UINT page)
{
    // Keyed by the number in the field's name, so a loop over the result runs by ascending number.
    std::map<int, std::string> labels;
    // The closing quote is part of the search text, so a page number that is only the beginning of
    // a longer one does not match.
    const std::string start = "name=\"IDD_" + std::to_string(page) + "\"";
    size_t at = xrc.find(start);
    // An unknown page gives an empty map, which the caller's comparison of the two counts turns
    // into a failure as soon as the page has edits.
    if (at == std::string::npos)
        return labels;
    // The page ends where the next dialog's name begins. For the last page this is npos, the
    // largest size_t, so the test against end below lets every real position through.
    const size_t end = xrc.find("name=\"IDD_", at + start.size());
    std::string label;
    while (true) {
        const size_t l = xrc.find("<label>", at);
        const size_t f = xrc.find("class=\"wxTextCtrl\" name=\"", at);
        // Whichever comes first in the text is handled first. A search without a hit gives npos,
        // which loses against a real position, so npos here means that neither was found.
        const size_t next = std::min(l, f);
        if (next == std::string::npos || next >= end)
            break;
        if (next == l) {
            const size_t close = xrc.find("</label>", l);
            // 7 is the length of the opening tag. The label stays in force until the next one, so
            // each field gets the nearest label before it.
            label = xrc.substr(l + 7, close - l - 7);
            at = close;
        } else {
            const size_t name = f + std::string("class=\"wxTextCtrl\" name=\"").size();
            // The name is cut out between its quotes and must begin with a number, since std::stoi
            // throws otherwise.
            labels[std::stoi(xrc.substr(name, xrc.find('"', name) - name))] = label;
            at = name;
        }
    }
    return labels;
}

// What each label names: the roll value and how the plan gives it back.
struct SLabelled {
    const char* label;
    // Index into the plan's m_values, where the test looks for the typed number.
    int value;
    // True where the record holds radians although the field shows degrees; the stored value is
    // then converted back before it is compared.
    bool degrees;
};

// The texts must equal the layout's labels character for character. The segment entries count up
// from the id of segment 1, so they need those ids to be consecutive. Only the flank angle is
// converted; the segment angles are compared as they are stored.
constexpr SLabelled kLabelled[] = {
    {"Roll diameter (mm):", ROLL_DIAMETER, false},
    {"Bore diameter (mm):", ROLL_BORE_DIAMETER, false},
    {"Entry edge radius (mm):", ROLL_ENTRY_EDGE_RADIUS, false},
    {"Roll gap (mm):", ROLL_GAP, false},
    {"Collar radius (mm):", ROLL_COLLAR_RADIUS, false},
    {"Minimum cap radius (mm):", ROLL_MIN_CAP_RADIUS, false},
    {"Segment 1 width (mm):", ROLL_SEGMENT_WIDTH_1, false},
    {"Segment 2 width (mm):", ROLL_SEGMENT_WIDTH_1 + 1, false},
    {"Segment 3 width (mm):", ROLL_SEGMENT_WIDTH_1 + 2, false},
    {"Segment 4 width (mm):", ROLL_SEGMENT_WIDTH_1 + 3, false},
    {"Segment 5 width (mm):", ROLL_SEGMENT_WIDTH_1 + 4, false},
    {"Segment 1 angle (degrees):", ROLL_SEGMENT_ANGLE_1, false},
    {"Segment 2 angle (degrees):", ROLL_SEGMENT_ANGLE_1 + 1, false},
    {"Segment 3 angle (degrees):", ROLL_SEGMENT_ANGLE_1 + 2, false},
    {"Segment 4 angle (degrees):", ROLL_SEGMENT_ANGLE_1 + 3, false},
    {"Segment 5 angle (degrees):", ROLL_SEGMENT_ANGLE_1 + 4, false},
    {"Cap height (mm):", ROLL_CAP_HEIGHT, false},
    {"Flank angle (degrees):", ROLL_FLANK_ANGLE, true},
    {"Cap fillet radius (mm):", ROLL_CAP_FILLET_RADIUS, false},
};

} // namespace

TEST(SegmentDimensionLabels, EveryFieldReachesTheValueItsLabelNames)
{
    std::ifstream in(PACKS_SOURCE_DIR "/English30/sheets.xrc");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string xrc = text.str();
    // Takes the message boxes during the test, so that a refused number shows up as a recorded
    // call.
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);

    for (const UINT page : {IDD_SEGMENT_COMMON, IDD_SEGMENT_GRAVUR, IDD_SEGMENT_BREITE, IDD_SEGMENT_UMFANG,
                            IDD_SEGMENT_FRAESEN}) {
        const std::map<int, std::string> labels = FieldLabels(xrc, page);
        const std::vector<SSegmentEdit> edits = SegmentPageEdits(page);
        ASSERT_EQ(labels.size(), edits.size()) << page;
        // A number of its own in each field, within the field's range.
        CMemoryDialogControls controls;
        CWalzenabmessung record;
        bool modified = false;
        CSegmentPageLogic logic(controls, page, record, modified);
        // Both calls come before the typing because SetActive writes the record's values into the
        // fields and would replace the typed numbers.
        logic.Init();
        logic.SetActive();
        std::map<int, double> typed;
        int k = 0;
        for (const SSegmentEdit& e : edits) {
            // The offset grows by an eighth per field: two fields with minimum 1 get 1.375 and 1.5
            // if they come first and second. Swapped fields therefore show up as wrong numbers.
            // std::to_string writes six decimals, enough for these steps.
            typed[e.id] = e.minimum + 0.25 + 0.125 * ++k;
            controls.Type(e.id, CString(std::to_string(typed[e.id]).c_str()));
        }
        // Leaving the page moves the typed numbers into the record; true means that it accepted
        // them all.
        ASSERT_TRUE(logic.KillActive());
        ASSERT_TRUE(boxes.GetCalls().empty());

        // The plan takes the record; each label's value holds its number.
        CKaliberplan plan;
        plan.SetRollDimensionValues(std::make_unique<CWalzenabmessung>(record));
        for (const auto& [id, label] : labels) {
            SCOPED_TRACE(label);
            const SLabelled* named = nullptr;
            for (const SLabelled& l : kLabelled)
                if (label == l.label)
                    named = &l;
            ASSERT_NE(named, nullptr) << "a label that names no roll value";
            const double stored = plan.GetRollDimensions()->m_values[size_t(named->value)];
            // The tolerance absorbs the rounding of the way from degrees to radians and back.
            EXPECT_NEAR(named->degrees ? RadToDeg(stored) : stored, typed.at(id), 1e-9);
        }
        // The two values that the plan's grooves read by their ids.
        if (page == IDD_SEGMENT_COMMON || page == IDD_SEGMENT_GRAVUR) {
            for (const auto& [id, label] : labels) {
                if (label == "Roll gap (mm):") {
                    EXPECT_EQ(plan.GetRollValue(ID_ROLL_GAP), typed.at(id));
                }
                if (label == "Collar radius (mm):") {
                    EXPECT_EQ(plan.GetRollValue(ID_COLLAR_RADIUS), typed.at(id));
                }
            }
        }
    }
}
