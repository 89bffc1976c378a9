// The design program's export options: defaults, both archive layouts with
// the repairs after reading and writing, comparison, the profile defaults
// and the summary texts.
#include <gtest/gtest.h>

#include "rolldesign/sheets/CDocOptions.h"
#include "SheetsTestSupport.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace sheets_test;
using namespace brontal;

class DocOptions : public testing::Test {
protected:
    void SetUp() override { LoadEnglishPack(); }
    ArchiveStateScope m_state;
};

// The bytes of the record stored as a tagged object.
Bytes StoreObject(const CObject* object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(object);
        // Closing flushes the archive's buffer into the file; the bytes detached below would
        // otherwise be incomplete.
        ar.Close();
    }
    return file.Detach();
}

// The class tag of a first object of class CDocOptions, schema 0.
Bytes ClassTag()
{
    // The tag is the new-class mark 0xFFFF, the schema number, the name length 11 and then the
    // name's characters without a terminating zero.
    Bytes tag;
    Put(tag, WORD(0xFFFF));
    Put(tag, WORD(0));
    Put(tag, WORD(11));
    const std::string name = "CDocOptions";
    tag.insert(tag.end(), name.begin(), name.end());
    return tag;
}

// ReadObject creates the object from the class named in the tag, and the returned pointer takes
// over its ownership.
std::unique_ptr<CDocOptions> LoadObject(const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    return std::unique_ptr<CDocOptions>(static_cast<CDocOptions*>(ar.ReadObject(RUNTIME_CLASS(CDocOptions))));
}

TEST_F(DocOptions, DocumentRecordIsFiveHundredBytesAfterItsTag)
{
    CDocOptions options;
    options.m_strName = "not stored";
    options.m_nStlFormat = 1;
    // The last reserved byte and the last reserved double are set so that a body that drops or
    // shifts its tail no longer matches.
    options.m_reservedBytes.back() = 7;  // byte 99
    options.m_dSpacing = 250;
    options.m_reservedDoubles.back() = -1.5; // double 49

    Bytes expected = ClassTag();
    // Each pair is an index and a value; positions not listed are zero. The first list covers 100
    // bytes and the second 50 doubles, which gives the 100 + 50 * 8 = 500 bytes checked below.
    Append(expected, DocOptionsBody({{5, 1}, {7, 1}, {9, 15}, {15, 1}, {17, 1}, {99, 7}},
                                    {{0, 250.0}, {1, 0.1}, {2, 1000.0}, {49, -1.5}}));
    const Bytes stored = StoreObject(&options);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stored.size() - ClassTag().size(), 500u);

    const auto read = LoadObject(stored);
    ASSERT_TRUE(read);
    // IsEqual leaves the name out, so this holds although the names differ. The document layout
    // carries no name, and the object read back shows its default one.
    EXPECT_TRUE(read->IsEqual(options));
    EXPECT_EQ(read->m_strName, CString("Export Einstellungen"));

    // The defaults, field by field.
    EXPECT_EQ(StoreRecord(*std::make_unique<CDocOptions>()), DefaultDocOptionsBody());
}

TEST_F(DocOptions, DatabaseRecordPutsMarkNameAndDescriptionFirst)
{
    CDocOptions::SetProfileMode(SETTINGS_ARCHIVE_DATABASE);
    CDocOptions options;
    // The quadrant bits are 2 and 4, so byte 9 holds 6, which the summary names as the right half.
    options.m_nQuadrants = QUADRANT_UPPER_RIGHT | QUADRANT_LOWER_RIGHT;
    options.FormatSummary();
    ASSERT_EQ(options.m_strName, CString("Segmente+Produkte Rechte H\xC3\xA4lfte"));

    Bytes expected;
    PutDatabasePrefix(expected, options.m_strName, options.m_strDescription);
    Append(expected, DocOptionsBody({{5, 1}, {7, 1}, {9, 6}, {15, 1}}, {{1, 0.1}, {2, 1000.0}}));
    const Bytes stored = StoreRecord(options);
    EXPECT_EQ(stored, expected);
    // The name in the file is Windows-1252: "ä" is the one byte 0xE4.
    const std::string file(stored.begin(), stored.end());
    EXPECT_NE(file.find("Rechte H\xE4lfte"), std::string::npos);

    CDocOptions read;
    LoadRecord(read, stored);
    EXPECT_EQ(read.m_strName, options.m_strName);
    EXPECT_EQ(read.m_strDescription, options.m_strDescription);
    EXPECT_EQ(read.m_nQuadrants, 6);

    CDocOptions target;
    target.m_strName = "kept";
    // With the last byte missing, the read throws only after mark, name and description have been
    // read. The target must still hold its old name and its default body, so a failed read may not
    // leave a half-filled record.
    EXPECT_THROW(LoadRecord(target, Bytes(stored.begin(), stored.end() - 1)), CArchiveException);
    EXPECT_EQ(target.m_strName, CString("kept"));
    EXPECT_TRUE(target.IsEqual(CDocOptions()));
}

TEST_F(DocOptions, RepairsAfterReadingAndWriting)
{
    struct Case {
        BYTE stored;
        BYTE read;
    };
    // One quadrant, two adjacent ones or all four are kept. The diagonal pair 5 (1 + 4), the three
    // quadrants 7, no quadrant and values above 15 turn into 15, the complete set.
    const Case quadrants[] = {{5, 15}, {7, 15}, {0, 15}, {16, 15}, {255, 15}, {1, 1}, {2, 2}, {3, 3},
                              {4, 4},  {6, 6},  {8, 8},  {9, 9},   {12, 12},  {15, 15}};
    for (const Case& c : quadrants) {
        SCOPED_TRACE(int(c.stored));
        CDocOptions read;
        LoadRecord(read, DocOptionsBody({{9, c.stored}}, {{1, 0.5}, {2, 20.0}}));
        EXPECT_EQ(read.m_nQuadrants, c.read);
        EXPECT_EQ(read.m_dMeshTolerance, 0.5);
        EXPECT_EQ(read.m_dMeshMaxLength, 20.0);
    }

    // Mesh lengths stored as 0 come back as 0.1 and 1000.0.
    CDocOptions read;
    LoadRecord(read, DocOptionsBody({{9, 15}}, {}));
    EXPECT_EQ(read.m_dMeshTolerance, 0.1);
    EXPECT_EQ(read.m_dMeshMaxLength, 1000.0);

    // Writing stores the zeros as they are and repairs the record after.
    CDocOptions zero;
    zero.m_dMeshTolerance = 0;
    zero.m_dMeshMaxLength = 0;
    // The empty second list means that all doubles are zero in the stored bytes. The repair to 0.1
    // and 1000.0 is seen only in the record afterwards, so storing it a second time would give
    // different bytes.
    EXPECT_EQ(StoreRecord(zero), DocOptionsBody({{5, 1}, {7, 1}, {9, 15}, {15, 1}}, {}));
    EXPECT_EQ(zero.m_dMeshTolerance, 0.1);
    EXPECT_EQ(zero.m_dMeshMaxLength, 1000.0);

    // The export meshes with the lengths the record will hold once stored,
    // without changing the record: 0 (and what is no length at all) stands
    // for the default.
    struct Lengths {
        double set, tolerance, maxLength;
    };
    // Only zero, negative and NaN lengths are replaced. A value as small as 0.001 is a real length
    // and passes through for both settings.
    const Lengths lengths[] = {{0.0, 0.1, 1000.0}, {-1.0, 0.1, 1000.0}, {std::nan(""), 0.1, 1000.0},
                               {0.001, 0.001, 0.001}, {1.0, 1.0, 1.0}, {10.0, 10.0, 10.0}};
    for (const Lengths& c : lengths) {
        SCOPED_TRACE(c.set);
        CDocOptions o;
        o.m_dMeshTolerance = c.set;
        o.m_dMeshMaxLength = c.set;
        EXPECT_EQ(o.ExportMeshTolerance(), c.tolerance);
        EXPECT_EQ(o.ExportMeshMaxLength(), c.maxLength);
        // NaN never compares equal to itself, so that row needs the second condition.
        EXPECT_TRUE(o.m_dMeshMaxLength == c.set || std::isnan(c.set)); // unchanged
    }
}

TEST_F(DocOptions, EqualityAndCopies)
{
    CDocOptions a;
    CDocOptions b;
    b.m_strName = "other";
    b.m_strDescription = "text";
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsEqual(a));

    b.m_reservedBytes.back() = 1;
    EXPECT_FALSE(a.IsEqual(b));
    // Each assignment from a resets b, so the next comparison fails because of a single changed
    // field.
    b = a;
    // A difference this small would vanish under any practical tolerance, yet it must make the
    // records unequal.
    b.m_reservedDoubles.back() = 1e-300;
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    b.m_bSegmentVariant = 1;
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    // As a number -0.0 equals the default 0.0; only the sign bit differs.
    b.m_dSpacing = -0.0; // compared byte for byte
    EXPECT_FALSE(a.IsEqual(b));

    a.m_strName = "copied";
    a.m_nArrangement = 2;
    a.m_reservedDoubles[10] = 4;
    const CDocOptions copy(a);
    EXPECT_EQ(copy.m_strName, CString("copied"));
    EXPECT_TRUE(copy.IsEqual(a));
    // Assigning a record to itself must not lose its texts.
    CDocOptions& self = a;
    a = self;
    EXPECT_EQ(a.m_strName, CString("copied"));
}

TEST_F(DocOptions, ProfileDefaults)
{
    CProfile empty;
    const auto defaults = CDocOptions::LoadProfileDefaults(empty);
    CDocOptions expected;
    // An empty profile gives a spacing of 100, while the constructor leaves it at 0; the other
    // fields agree.
    expected.m_dSpacing = 100;
    EXPECT_TRUE(defaults->IsEqual(expected));

    CProfile profile;
    const CString section = AfxLoadString(IDS_EXPORT_OPTIONS_SECTION);
    struct Entry {
        UINT key;
        int value;
    };
    // The values differ from the defaults where possible: 12183 switches byte 7 from 1 to 0, 12184
    // puts 2 into byte 4, and 12192 puts 9, the left half, into the quadrants. The spacing is
    // written separately as text, which keeps its fraction.
    const Entry entries[] = {{12182, 1}, {12183, 0}, {12186, 1}, {12187, 1}, {12184, 2}, {12189, 1}, {12191, 1},
                             {12190, 1}, {12188, 1}, {12192, 9}, {12193, 1}, {12194, 1}};
    for (const Entry& e : entries)
        profile.WriteProfileInt(section, AfxLoadString(e.key), e.value);
    profile.WriteProfileString(section, AfxLoadString(12185), "250.5");
    const auto loaded = CDocOptions::LoadProfileDefaults(profile);
    // Bytes 5 and 15 are 1 here without a profile entry of their own; they keep the constructor's
    // value.
    EXPECT_EQ(StoreRecord(*loaded), DocOptionsBody({{0, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 1}, {7, 0}, {8, 1},
                                                    {9, 9}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {15, 1}, {16, 1}},
                                                   {{0, 250.5}, {1, 0.1}, {2, 1000.0}}));
}

std::string Text(UINT id) { return AfxLoadString(id).std(); }

TEST_F(DocOptions, SummaryTexts)
{
    CDocOptions options;
    options.FormatSummary();
    EXPECT_EQ(options.m_strName, CString("Segmente+Produkte Komplett"));
    // Ten lines are joined by a line break and one blank, with no break after the last. The
    // spacing is printed with one decimal, the other values as whole numbers.
    const std::string description = Text(12182) + ": 0\r\n " + Text(12183) + ": 1\r\n " + Text(12186) + ": 0\r\n "
        + Text(12187) + ": 0\r\n " + Text(12184) + ": 0\r\n " + Text(12185) + ": 0.0\r\n " + Text(12189) + ": 0\r\n "
        + Text(12191) + ": 0\r\n " + Text(12190) + ": 0\r\n " + Text(12188) + ": 0";
    EXPECT_EQ(options.m_strDescription.std(), description);

    options.m_bSolidFaces = 1;
    options.m_dSpacing = 12.25;
    options.m_nArrangement = 2;
    options.FormatSummary();
    // 12.25 lies exactly between two one-decimal values and comes out as 12.2, not 12.3.
    EXPECT_NE(options.m_strDescription.Find((Text(12185) + ": 12.2").c_str()), -1);
    EXPECT_NE(options.m_strDescription.Find((Text(12184) + ": 2").c_str()), -1);
    EXPECT_TRUE(options.m_strDescription.std().ends_with(Text(12188) + ": 1"));

    struct Case {
        BYTE content;
        BYTE quadrants;
        const char* name;
    };
    // The name is the content's text, a blank and the quadrants' text. An unknown content (4, 9)
    // or an unnamed quadrant set (5, 0) leaves its part empty but keeps the blank, so {9, 0} gives
    // a single blank. Formatting does not repair the quadrants: 5 stays unnamed instead of
    // becoming the complete set.
    const Case cases[] = {
        {0, 1, "Segmente+Produkte Links oben"}, {1, 2, "Segmente Rechts oben"},
        {2, 3, "Produkte Oben"},                {3, 4, "Fertigteil Rechts unten"},
        {0, 6, "Segmente+Produkte Rechte H\xC3\xA4lfte"}, {0, 8, "Segmente+Produkte Links unten"},
        {0, 9, "Segmente+Produkte Linke H\xC3\xA4lfte"}, {0, 12, "Segmente+Produkte Unten"},
        {4, 15, " Komplett"},                   {0, 5, "Segmente+Produkte "},
        {9, 0, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.m_nContent = c.content;
        options.m_nQuadrants = c.quadrants;
        options.FormatSummary();
        EXPECT_EQ(options.m_strName, CString(c.name));
    }
}

} // namespace
