// The file dialogs' type memory and filter reading.
#include "appshell/FileTypeHistory.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"

#include <gtest/gtest.h>

using namespace brontal;

namespace {

// The order of the pairs matters to the tests below: counted from 0, IGES is 1 and STL is 3, and
// index 4 is the first one past the end.
const char* const kImportFilter =
    "EDX (*.edx)|*.edx|IGES (*.igs)|*.igs|VDA-FS (*.vda)|*.vda|STL (*.stl)|*.stl||";

class FileTypes : public testing::Test {
protected:
    // The history is static and so outlives a test. Resetting it on both sides gives each test the
    // starting order and leaves no changes behind for others.
    void SetUp() override { CFileTypeHistory::Reset(); }
    void TearDown() override { CFileTypeHistory::Reset(); }
};

using List = CFileTypeHistory::List;

} // namespace

TEST_F(FileTypes, AcceptingMovesTheTypeToTheFront)
{
    EXPECT_EQ(CFileTypeHistory::Get(), (List{1, 2, 3, 4, 5, 6}));
    // The extension decides here although the filter index says 1, and its case does not matter:
    // .STL gives type 4. That entry moves to the front while the others keep their order.
    CFileTypeHistory::Accept(FileTypeOfChoice("/data/part.STL", 1));
    EXPECT_EQ(CFileTypeHistory::Get(), (List{4, 1, 2, 3, 5, 6}));
    CFileTypeHistory::Accept(FileTypeOfChoice("/data/part.igs", 1));
    EXPECT_EQ(CFileTypeHistory::Get(), (List{2, 4, 1, 3, 5, 6}));
    CFileTypeHistory::Accept(2); // at the front already
    EXPECT_EQ(CFileTypeHistory::Get(), (List{2, 4, 1, 3, 5, 6}));
    CFileTypeHistory::Accept(7); // not in the list
    CFileTypeHistory::Accept(0);
    EXPECT_EQ(CFileTypeHistory::Get(), (List{2, 4, 1, 3, 5, 6}));
    // Taking the last entry shifts all the others back by one place, and none is lost or doubled.
    CFileTypeHistory::Accept(6); // the last place
    EXPECT_EQ(CFileTypeHistory::Get(), (List{6, 2, 4, 1, 3, 5}));
}

TEST_F(FileTypes, TypeByExtensionThenByFilterIndex)
{
    EXPECT_EQ(FileTypeOfChoice("a/b.vda", 4), FILETYPE_VDA);
    EXPECT_EQ(FileTypeOfChoice("a/b.edx", 2), FILETYPE_EDX);
    // An unknown or missing extension falls back to the index, which is returned as the type
    // itself.
    EXPECT_EQ(FileTypeOfChoice("a/b.txt", 3), 3);
    EXPECT_EQ(FileTypeOfChoice("a/b", 5), 5);
}

TEST_F(FileTypes, FilterPairsAndTheirExtensions)
{
    const auto pairs = ParseFileFilter(kImportFilter);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[1].description, "IGES (*.igs)");
    EXPECT_EQ(pairs[1].pattern, "*.igs");
    // A description without a pattern makes no pair, so "Orphan" is left out.
    EXPECT_EQ(ParseFileFilter("Text|*.txt|Orphan").size(), 1u);
    EXPECT_TRUE(ParseFileFilter("").empty());
    // The last pattern of several supplies the extension: "iges", not "igs".
    EXPECT_EQ(PatternExtension("*.igs;*.iges"), "iges");
    EXPECT_EQ(PatternExtension("*"), "");

    // The index counts from 0 here, so 3 means the fourth pair. An index outside the list gives
    // the fallback passed as the last argument.
    EXPECT_EQ(DefaultExtensionOfFilter(kImportFilter, 3, "edx"), "stl");
    EXPECT_EQ(DefaultExtensionOfFilter(kImportFilter, 4, "edx"), "edx") << "no fifth filter";
    EXPECT_EQ(DefaultExtensionOfFilter(kImportFilter, -1, "edx"), "edx");
}

TEST_F(FileTypes, InitialDefaultExtensionFollowsTheRecentTypeWhenOffered)
{
    EXPECT_EQ(InitialDefaultExtension(kImportFilter), "edx"); // front entry 1
    CFileTypeHistory::Accept(FILETYPE_IGES);
    EXPECT_EQ(InitialDefaultExtension(kImportFilter), "igs");
    // A filter without that pattern keeps its first filter's extension.
    EXPECT_EQ(InitialDefaultExtension("STL (*.stl)|*.stl|All (*.*)|*.*||"), "stl");
    // A mask among several of one pattern counts.
    EXPECT_EQ(InitialDefaultExtension("CAD|*.stl;*.IGS||"), "igs");
    // IGES is now second in the history and the filter offers it, yet the answer is the first
    // filter's extension. Only the front entry is consulted.
    CFileTypeHistory::Accept(5); // a code without a pattern
    EXPECT_EQ(InitialDefaultExtension(kImportFilter), "edx");
    EXPECT_EQ(InitialDefaultExtension(""), "");
}

TEST_F(FileTypes, NamesWithoutExtensionGetTheDefault)
{
    EXPECT_EQ(WithDefaultExtension("/tmp/part", "igs"), "/tmp/part.igs");
    EXPECT_EQ(WithDefaultExtension("/tmp/part.stl", "igs"), "/tmp/part.stl");
    // The dot belongs to the folder's name, so the file still counts as having no extension.
    EXPECT_EQ(WithDefaultExtension("/tmp.d/part", "igs"), "/tmp.d/part.igs");
    EXPECT_EQ(WithDefaultExtension("/tmp/part", ""), "/tmp/part");
    // A bare star is a mask and no real extension, so it adds nothing, just like the empty default
    // above.
    EXPECT_EQ(WithDefaultExtension("/tmp/part", "*"), "/tmp/part");
}
