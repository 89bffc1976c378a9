// Roll positions: construction, copies, shape changes, differences and the
// archive record with its after-read rules.
#include <gtest/gtest.h>

#include "CWalzposition.h"
#include "ParameterIds.h"
#include "PassArchiveSupport.h"

#include <cstring>
#include <limits>
#include <memory>

using namespace pass_archive;

namespace {

// The floor of 1.0 belongs to the constructor that takes a radius. A default-constructed position
// keeps radius 0 and has no section, so code using GetSection must expect null there.
TEST(CWalzposition, ConstructorsFloorTheRadiiAndCloneTheSection)
{
    const CWalzposition plain;
    EXPECT_EQ(plain.m_nEnable, 1);
    EXPECT_EQ(plain.m_dFilletRadius, 0.0);
    EXPECT_EQ(plain.GetSection(), nullptr);

    const CQuadrat square(400.0);
    struct Case {
        double radius;
        double expected;
    };
    // A radius of 0.3 is raised to 1.0, while 1.0 and 4.5 pass unchanged. The height and width
    // radii start from the floored value, not from the argument.
    for (const Case& c : {Case{0.3, 1.0}, Case{1.0, 1.0}, Case{4.5, 4.5}}) {
        SCOPED_TRACE(c.radius);
        const CWalzposition pos(12.0, c.radius, &square);
        EXPECT_EQ(pos.m_dLength, 12.0);
        EXPECT_EQ(pos.m_dFilletRadius, c.expected);
        EXPECT_EQ(pos.m_dHeightFilletRadius, c.expected);
        EXPECT_EQ(pos.m_dWidthFilletRadius, c.expected);
        EXPECT_EQ(pos.m_nEnable, 1);
        ASSERT_NE(pos.GetSection(), nullptr);
        // The position holds its own clone of the same class, so the caller's section may live on
        // the stack and be used for several positions.
        EXPECT_NE(pos.GetSection(), &square);
        EXPECT_TRUE(pos.GetSection()->IsKindOf(RUNTIME_CLASS(CQuadrat)));
        EXPECT_EQ(pos.GetSection()->m_dNominalArea, 400.0);
        // The back link must name the new position. The clone's source had no such owner.
        EXPECT_EQ(pos.GetSection()->m_pPosition, &pos);
    }
}

TEST(CWalzposition, CopyLeavesLinksEmptyAndOwnsItsSection)
{
    CKaliberplan* plan = reinterpret_cast<CKaliberplan*>(0x1000); // a link, never followed here
    CWalzposition a, b;
    const COval oval(300.0, 2.5);
    CWalzposition src(8.0, 2.0, &oval);
    // Both pointers are made-up addresses. They serve for comparing links, and following one would
    // crash.
    src.Link(plan, reinterpret_cast<CWalzprodukt*>(0x2000));
    src.m_pPrevious = &a;
    src.m_pNext = &b;
    src.m_dReduction = 0.2;
    src.m_dStored[5] = 7.0;
    src.m_options[3] = 9;
    src.m_dZ = 4.0;

    const CWalzposition copy(src);
    // Neighbours and product describe a place in one product's row, and a copy is not in any row
    // yet. The plan link is kept, and the copied section gets it as well.
    EXPECT_EQ(copy.m_pPrevious, nullptr);
    EXPECT_EQ(copy.m_pNext, nullptr);
    EXPECT_EQ(copy.m_pProduct, nullptr);
    EXPECT_EQ(copy.m_pPlan, plan);
    EXPECT_EQ(copy.m_dLength, 8.0);
    EXPECT_EQ(copy.m_dReduction, 0.2);
    EXPECT_EQ(copy.m_dStored[5], 7.0);
    EXPECT_EQ(copy.m_options[3], 9);
    EXPECT_EQ(copy.m_dZ, 4.0);
    ASSERT_NE(copy.GetSection(), nullptr);
    EXPECT_NE(copy.GetSection(), src.GetSection());
    EXPECT_EQ(copy.GetSection()->m_pPlan, plan);
    // Without this the cloned section would still point at the source position, and would dangle
    // once that is gone.
    EXPECT_EQ(copy.GetSection()->m_pPosition, &copy);
    EXPECT_EQ(copy.GetSection()->m_dRatio, 2.5);
}

// ChangeShape has three outcomes here: a refused code returns 0 and touches nothing, a code of the
// same shape changes the flags in place, and a code of another shape replaces the section object.
// The expected columns keep these apart.
TEST(CWalzposition, ChangeShape)
{
    struct Case {
        const char* name;
        int code;
        int result;
        int flags;        // afterwards
        bool converted;   // a new section object
        bool resetFields; // option 2, cap height, fixed flags, offsets, flank angles
    };
    // In these cases the low hex digit tells the shape: 0x192 and 0x002 share the 2 of 0x082 and
    // keep the object, while 0x008 and 0x065 do not. A fitting digit is not enough, since 0x042 is
    // refused on a square.
    const Case cases[] = {
        {"not a section code: edge cap on a square", 0x042, 0, 0x082, false, false},
        {"not a section code: 0", 0x000, 0, 0x082, false, false},
        {"not a section code: type 7", 0x007, 0, 0x082, false, false},
        {"the same code", 0x082, 1, 0x082, false, false},
        {"other flag bits, convex", 0x192, 1, 0x192, false, false},
        {"other flag bits, plain", 0x002, 1, 0x002, false, false},
        {"another shape", 0x008, 1, 0x008, true, true},
        {"another shape with options", 0x065, 1, 0x065, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuadrat square(400.0);
        // Set before the position is made, because the position clones the section as it stands at
        // that moment.
        square.m_nFlags = 0x082;
        CWalzposition pos(5.0, 2.0, &square);
        CQuerschnitt* s = pos.GetSection();
        // These fields start at values other than their reset values, so that both keeping and
        // clearing them can be seen.
        s->m_bFixed1 = s->m_bFixed2 = s->m_bFixed3 = 1;
        s->m_nOption2 = 1;
        s->m_dCapHeight = 1.5;
        s->m_dSegmentDepthOffset = 0.5;
        s->m_dSegmentWidthOffset = 0.25;
        s->m_dEntryFlankAngle = 0.1;
        s->m_dExitFlankAngle = 0.2;

        EXPECT_EQ(pos.ChangeShape(c.code), c.result);
        CQuerschnitt* after = pos.GetSection();
        EXPECT_EQ(after->m_nFlags, c.flags);
        EXPECT_EQ(after != s, c.converted);
        // The nominal area and the owner link survive in each case, even when the section object
        // is replaced.
        EXPECT_EQ(after->m_dNominalArea, 400.0);
        EXPECT_EQ(after->m_pPosition, &pos);
        // The fixed flags are cleared by an accepted code that differs from the current one, even
        // without a new object. For 0x192 they drop to 0 while the cap height stays 1.5; for 0x008
        // the cap height goes to 0 as well.
        const bool flagsChanged = c.result && c.code != 0x082;
        const int fixed = flagsChanged ? 0 : 1;
        EXPECT_EQ(after->m_bFixed1, fixed);
        EXPECT_EQ(after->m_bFixed2, fixed);
        EXPECT_EQ(after->m_bFixed3, fixed);
        const bool reset = c.resetFields;
        EXPECT_EQ(after->m_nOption2, reset ? 0 : 1);
        EXPECT_EQ(after->m_dCapHeight, reset ? 0.0 : 1.5);
        EXPECT_EQ(after->m_dSegmentDepthOffset, reset ? 0.0 : 0.5);
        EXPECT_EQ(after->m_dSegmentWidthOffset, reset ? 0.0 : 0.25);
        EXPECT_EQ(after->m_dEntryFlankAngle, reset ? 0.0 : 0.1);
        EXPECT_EQ(after->m_dExitFlankAngle, reset ? 0.0 : 0.2);
    }
}

TEST(CWalzposition, ChangeShapeToAnotherShapeMakesItsClass)
{
    const CKreis round(300.0);
    CWalzposition pos(5.0, 2.0, &round);
    // The casts let two different enumerations be combined into one shape code.
    ASSERT_EQ(pos.ChangeShape(SECTION_LENS | int(SECTION_EDGE_CAP)), 1);
    EXPECT_TRUE(pos.GetSection()->IsKindOf(RUNTIME_CLASS(CLinse)));
    // The round was built from an area alone, so the new shape starts at the smallest ratio
    // allowed for a shape with spread. Its contour has not been fitted yet.
    EXPECT_EQ(pos.GetSection()->m_dRatio, SECTION_RATIO_MIN_SPREAD);
    EXPECT_EQ(pos.GetSection()->m_bFitted, 0);
}

TEST(CWalzposition, CountDifferences)
{
    const CRaute diamond(500.0, 1.5);
    const CWalzposition base(10.0, 3.0, &diamond);
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*change)(CWalzposition&);
        int count;
    };
    // Each differing item adds one, so a change of two fields gives 2. Dimension 2 and the ratio
    // add nothing here, while the side profile parameters count one by one: indices 0, 4 and 9
    // give 3.
    const Case cases[] = {
        {"equal", [](CWalzposition&) {}, 0},
        {"length", [](CWalzposition& p) { p.m_dLength = 11.0; }, 1},
        {"length and fillet radius", [](CWalzposition& p) { p.m_dLength = 11.0, p.m_dFilletRadius = 4.0; }, 2},
        {"side options", [](CWalzposition& p) { p.GetSection()->m_nSideOptionA = 1, p.GetSection()->m_nSideOptionB = 2; }, 2},
        {"nominal area", [](CWalzposition& p) { p.GetSection()->m_dNominalArea = 501.0; }, 1},
        {"flags", [](CWalzposition& p) { p.GetSection()->m_nFlags = 0x026; }, 1},
        {"dimensions 1 and 3 of a flat-sided shape", [](CWalzposition& p) { p.GetSection()->m_dDimension1 = 2.0, p.GetSection()->m_dDimension3 = 3.0; }, 2},
        {"dimension 2 does not count", [](CWalzposition& p) { p.GetSection()->m_dDimension2 = 2.0; }, 0},
        {"ratio does not count", [](CWalzposition& p) { p.GetSection()->m_dRatio = 3.0; }, 0},
        {"three side profile parameters", [](CWalzposition& p) { for (int i : {0, 4, 9}) p.GetSection()->m_dSideProfile[i] = 1.0; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a copy makes the change below the sole difference.
        CWalzposition other(base);
        c.change(other);
        EXPECT_EQ(base.CountDifferences(other), c.count);
        // The count must not depend on which of the two positions is asked.
        EXPECT_EQ(other.CountDifferences(base), c.count);
    }

    // Dimensions count only for flat-sided shapes.
    const COval oval(500.0, 2.0);
    const CWalzposition ovalBase(10.0, 3.0, &oval);
    CWalzposition ovalOther(ovalBase);
    // The same change of dimension 1 counted on the diamond above. An oval ignores it.
    ovalOther.GetSection()->m_dDimension1 = 2.0;
    EXPECT_EQ(ovalBase.CountDifferences(ovalOther), 0);
}

// A position whose every stored item differs from the others.
std::unique_ptr<CWalzposition> NumberedPosition(const CQuerschnitt& section)
{
    // The numbers are chosen so that two items swapped in the archive cannot cancel out. The
    // constructor sets the height and width fillet radii to 3.0, so they are overwritten below.
    auto pos = std::make_unique<CWalzposition>(2.0, 3.0, &section);
    pos->m_dTaper = 4.0;
    pos->m_dSegmentLength = 5.0;
    pos->m_dValue16957 = 6.0;
    pos->m_dVolume = 8.0;
    pos->m_dHeightFilletRadius = 9.0;
    pos->m_dWidthFilletRadius = 99.0; // not stored
    pos->m_dReduction = 12.0;
    pos->m_dOffset = 1.5;
    pos->m_dAuxValue = 77.0; // not stored
    // Starts at 1 because the record does not carry index 0. The numbers 101 to 114 then name
    // their own index.
    for (int i = 1; i < POSITION_STORED_VALUES; ++i)
        pos->m_dStored[size_t(i)] = 100.0 + i;
    pos->m_nEnable = 0;
    for (int i = 0; i < POSITION_OPTION_BYTES; ++i)
        pos->m_options[size_t(i)] = BYTE(0xA0 + i);
    CQuerschnitt* s = pos->GetSection();
    // These values belong to the section, but the position's own record carries them after the
    // section object.
    s->m_dEntryCollarRadius = 13.0;
    s->m_dExitCollarRadius = 14.0;
    s->m_bOwnCollarRadii = 1;
    s->m_nOption2 = 2;
    s->m_bOwnFlankAngle = 3;
    return pos;
}

// The record is the section object, then 26 doubles, four integers and the option bytes. Existing
// archives depend on this order, so the expected bytes are written out by hand and not derived
// from the code under test.
TEST(CWalzposition, ArchiveRecordInItemOrder)
{
    const COval oval(640.0, 2.25);
    std::unique_ptr<CWalzposition> pos = NumberedPosition(oval);

    Bytes expected = StoreObject(pos->GetSection());
    ASSERT_EQ(expected.size(), 2u + 2u + 2u + 5u + 317u); // new-class tag, schema, name "COval", record
    // The stored values do not follow their index: 101 comes sixth, 113 and 114 follow the height
    // fillet radius 9.0, and 102 to 108 close the list. The 2.25 among them is the ratio of the
    // oval.
    for (double v : {2.0, 3.0, 4.0, 5.0, 6.0, 101.0, 8.0, 9.0, 113.0, 114.0, 12.0, 13.0, 14.0, 111.0, 112.0, 2.25,
                     109.0, 110.0, 1.5, 102.0, 103.0, 104.0, 105.0, 106.0, 107.0, 108.0})
        Put(expected, v);
    // Three section settings come first and the enable flag last.
    for (int v : {1, 2, 3, 0})
        Put(expected, v);
    for (int i = 0; i < POSITION_OPTION_BYTES; ++i)
        expected.push_back(BYTE(0xA0 + i));

    const Bytes written = StoreRecord(*pos);
    EXPECT_EQ(written, expected);

    CWalzposition read;
    LoadRecord(read, written);
    EXPECT_EQ(read.m_dLength, 2.0);
    EXPECT_EQ(read.m_dFilletRadius, 3.0);
    EXPECT_EQ(read.m_dTaper, 4.0);
    EXPECT_EQ(read.m_dSegmentLength, 5.0);
    EXPECT_EQ(read.m_dValue16957, 6.0);
    EXPECT_EQ(read.m_dVolume, 8.0);
    EXPECT_EQ(read.m_dHeightFilletRadius, 9.0);
    // The width fillet radius was 99.0 when stored but is not in the record. Reading gives it the
    // height fillet radius.
    EXPECT_EQ(read.m_dWidthFilletRadius, 9.0);
    EXPECT_EQ(read.m_dReduction, 12.0);
    EXPECT_EQ(read.m_dOffset, 1.5);
    // Not in the record either, so it keeps the zero of a fresh position.
    EXPECT_EQ(read.m_dAuxValue, 0.0);
    for (int i = 1; i < POSITION_STORED_VALUES; ++i)
        EXPECT_EQ(read.m_dStored[size_t(i)], 100.0 + i) << i;
    EXPECT_EQ(read.m_nEnable, 0);
    EXPECT_EQ(read.m_options, pos->m_options);
    ASSERT_NE(read.GetSection(), nullptr);
    const CQuerschnitt& s = *read.GetSection();
    EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(COval)));
    // The section read from the archive must point at the position that received it.
    EXPECT_EQ(s.m_pPosition, &read);
    EXPECT_EQ(s.m_dRatio, 2.25);
    EXPECT_EQ(s.m_bOwnCollarRadii, 1);
    EXPECT_EQ(s.m_nOption2, 2);
    EXPECT_EQ(s.m_bOwnFlankAngle, 3);
    EXPECT_EQ(s.m_dEntryCollarRadius, 13.0);
    EXPECT_EQ(s.m_dExitCollarRadius, 14.0);
}

TEST(CWalzposition, ReadingAppliesTheCollarAndRatioRules)
{
    struct Case {
        const char* name;
        double entry, exit;
        double readEntry, readExit;
    };
    // The test is whether the exit radius is positive, not whether it is smaller: 0 and -1 take
    // the entry radius, while 0.5 beside an entry of 4 stays.
    const Case cases[] = {
        {"separate radii", 2.0, 3.0, 2.0, 3.0},
        {"equal radii", 2.0, 2.0, 2.0, 2.0},
        {"exit 0 takes the entry", 2.0, 0.0, 2.0, 2.0},
        {"negative exit takes the entry", 2.0, -1.0, 2.0, 2.0},
        {"smaller exit stays separate", 4.0, 0.5, 4.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const COval oval(640.0, 2.0);
        std::unique_ptr<CWalzposition> pos = NumberedPosition(oval);
        pos->GetSection()->m_dEntryCollarRadius = c.entry;
        pos->GetSection()->m_dExitCollarRadius = c.exit;
        CWalzposition read;
        LoadRecord(read, StoreRecord(*pos));
        EXPECT_EQ(read.GetSection()->m_dEntryCollarRadius, c.readEntry);
        EXPECT_EQ(read.GetSection()->m_dExitCollarRadius, c.readExit);
    }

    // The ratio goes in through its rule: at least 0.1 on a shape with
    // spread; the option words keep their low byte.
    COval oval(640.0, 2.0);
    std::unique_ptr<CWalzposition> pos = NumberedPosition(oval);
    // Writing the field directly goes round the rule, so the record really holds 0.05 and the
    // correction has to happen on reading.
    pos->GetSection()->m_dRatio = 0.05;
    pos->GetSection()->m_nOption2 = 0x1FF;
    CWalzposition read;
    LoadRecord(read, StoreRecord(*pos));
    EXPECT_EQ(read.GetSection()->m_dRatio, 0.1);
    // 0x1FF is stored as a full integer, and reading keeps 0x1FF & 0xFF = 0xFF.
    EXPECT_EQ(read.GetSection()->m_nOption2, 0xFF);
}

TEST(CWalzposition, ReadingRefusesABadSectionAndKeepsThePosition)
{
    const CKreis round(300.0);
    const std::unique_ptr<CWalzposition> good = NumberedPosition(round);
    const Bytes written = StoreRecord(*good);
    // The section is the first object in the record, so its size when stored alone is also the
    // offset of the first double.
    const size_t sectionBytes = StoreObject(good->GetSection()).size();
    const Bytes values(written.begin() + long(sectionBytes), written.end());

    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
    };
    CWalzposition other; // an object of another class where the section belongs
    Bytes wrongClass = StoreObject(&other);
    // The regular values follow, so the class of the object is the one thing wrong with this
    // record.
    wrongClass.insert(wrongClass.end(), values.begin(), values.end());
    Bytes nullSection;
    // A null object is archived as a zero tag of two bytes, with no class and no data after it.
    Put(nullSection, WORD(0));
    nullSection.insert(nullSection.end(), values.begin(), values.end());
    Bytes notFinite = written;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Overwrites the first double after the section, which is the length.
    std::memcpy(notFinite.data() + sectionBytes, &nan, sizeof nan);
    const Case cases[] = {
        {"a section of another class", wrongClass, CArchiveException::badClass},
        {"no section", nullSection, CArchiveException::genericException},
        {"a length that is not finite", notFinite, CArchiveException::genericException},
        {"cut short", Bytes(written.begin(), written.end() - 3), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWalzposition target(7.0, 2.0, &round);
        // The target already has its own length, radius and section. A failed load must leave
        // them, so nothing may be assigned before the record has been read and checked to its end.
        EXPECT_EQ(LoadError(target, c.bytes), c.cause);
        EXPECT_EQ(target.m_dLength, 7.0);
        EXPECT_EQ(target.m_dFilletRadius, 2.0);
        ASSERT_NE(target.GetSection(), nullptr);
        EXPECT_EQ(target.GetSection()->m_dNominalArea, 300.0);
    }
}

} // namespace
