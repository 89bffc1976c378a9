// The table of exchange formats: codes and extensions both ways, and each
// row's reader and writer being its own format's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ScratchFolder.h"
#include "exchange/ExchangeFormats.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/MessageBox.h"

namespace {

std::string FormatsFixture(const std::string& name)
{
    // TEST_DATA_DIR is <exchange>/tests/data.
    const std::string data = TEST_DATA_DIR;
    // Removes "tests/data" from the end but keeps the slash, so names start at the exchange
    // folder.
    return data.substr(0, data.size() - std::string("tests/data").size()) + name;
}

} // namespace

TEST(ExchangeFormats, ExtensionsGiveTheirCodeCaseIgnored)
{
    // Besides unknown and empty extensions, the last two cases show that the lookup neither trims
    // a blank nor accepts a leading dot.
    const struct {
        const char* ext;
        int code;
    } types[] = {{"edx", 1}, {"IGS", 2}, {"igs", 2},  {"iges", 2}, {"IGES", 2},  {"Vda", 3},
                 {"stl", 4}, {"vdp", 6}, {"step", 0}, {"", 0},     {"igs ", 0}, {".igs", 0}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.ext);
        EXPECT_EQ(FileTypeFromExtension(t.ext), t.code);
    }
}

TEST(ExchangeFormats, EveryRowIsFoundByItsCodeAndByEachOfItsExtensions)
{
    // Both sets gather values over all rows; insert reports false in second when a value was there
    // already, which reveals a duplicate.
    std::set<int> codes;
    std::set<std::string> extensions;
    for (const SFileFormat& format : FileFormats()) {
        SCOPED_TRACE(format.name);
        EXPECT_TRUE(codes.insert(format.type).second) << "a code of two rows";
        EXPECT_NE(format.type, FILETYPE_NONE);
        // Compares addresses: the lookup must return the row of the table itself, and FileFormats
        // must give the same table each time.
        EXPECT_EQ(FindFileFormat(format.type), &format);
        ASSERT_FALSE(format.extensions.empty());
        for (const char* ext : format.extensions) {
            SCOPED_TRACE(ext);
            // Stored in lower case because the lookup ignores case: "IGS" in one row and "igs" in
            // another would claim the same files.
            EXPECT_TRUE(extensions.insert(CString(ext).MakeLower().std()).second) << "an extension of two rows";
            EXPECT_EQ(FileTypeFromExtension(ext), format.type);
            EXPECT_EQ(FileTypeFromExtension(CString(ext).MakeUpper()), format.type);
        }
    }
    EXPECT_EQ(FindFileFormat(FILETYPE_NONE), nullptr);
    // 5 lies in the gap between the codes 4 and 6, so no row may answer to it.
    EXPECT_EQ(FindFileFormat(5), nullptr);
    EXPECT_EQ(FindFileFormat(-1), nullptr);
}

TEST(ExchangeFormats, TheFourExchangeFormatsAndTheirCodes)
{
    // The codes are stored in documents and the profile; the first
    // extension is the file dialogs' pattern; the name is in messages.
    const struct {
        int type;
        const char* name;
        const char* pattern;
        bool curves;
        // One flag stands for reader and writer together: a row has both or, like VDP, neither.
        bool exchanged;
    } rows[] = {
        {1, "EDX", "edx", true, true},     {2, "IGES", "igs", true, true}, {3, "VDA-FS", "vda", true, true},
        {4, "STL", "stl", false, true},    {6, "VDP", "vdp", false, false},
    };
    // A row added to the table must be added here too, or the test stops at this line.
    ASSERT_EQ(FileFormats().size(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SFileFormat* format = FindFileFormat(row.type);
        ASSERT_NE(format, nullptr);
        EXPECT_STREQ(format->name, row.name);
        EXPECT_STREQ(format->extensions.front(), row.pattern);
        EXPECT_EQ(format->holdsCurves, row.curves);
        EXPECT_EQ(format->read != nullptr, row.exchanged);
        EXPECT_EQ(format->write != nullptr, row.exchanged);
    }
    // The constants are checked against plain numbers, so that renumbering them, which would
    // change the meaning of stored codes, is noticed.
    EXPECT_EQ(FILETYPE_EDX, 1);
    EXPECT_EQ(FILETYPE_IGES, 2);
    EXPECT_EQ(FILETYPE_VDA, 3);
    EXPECT_EQ(FILETYPE_STL, 4);
    EXPECT_EQ(FILETYPE_VDP, 6);
}

TEST(ExchangeFormats, EachReaderReadsItsOwnFormatAndATypeWithoutReaderReadsNothing)
{
    const struct {
        int type;
        const char* file;
    } files[] = {
        {FILETYPE_IGES, "iges/tests/data/surfaces.igs"},
        {FILETYPE_STL, "stl/tests/data/cube-binary.stl"},
        {FILETYPE_VDA, "vda/tests/data/face.vda"},
        {FILETYPE_EDX, "edx/tests/data/written.edx"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        // A new recorder for each file, and the check for no messages comes before the other
        // readers run, since their refusals may add some.
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        const std::unique_ptr<CGroupList> read = ReadExchangeFile(f.type, FormatsFixture(f.file).c_str());
        ASSERT_NE(read, nullptr);
        EXPECT_GT(read->GetMembers().GetCount(), 0);
        EXPECT_TRUE(boxes.GetCalls().empty());
        // The same file through every other reader: refused.
        for (const SFileFormat& other : FileFormats()) {
            // Skips the file's own format, which would succeed, and rows without a reader, which
            // the last loop covers.
            if (other.type == f.type || !other.read)
                continue;
            SCOPED_TRACE(other.name);
            EXPECT_EQ(ReadExchangeFile(other.type, FormatsFixture(f.file).c_str()), nullptr);
        }
    }
    // Three ways to have no reader: the code for no format, a row without one, and a code without
    // a row. The file itself is a good IGES file, so the null result comes from the type.
    for (int type : {FILETYPE_NONE, FILETYPE_VDP, 5}) {
        SCOPED_TRACE(type);
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        EXPECT_EQ(ReadExchangeFile(type, FormatsFixture("iges/tests/data/surfaces.igs").c_str()), nullptr);
        EXPECT_TRUE(boxes.GetCalls().empty());
    }
}

TEST(ExchangeFormats, EachWriterWritesWhatItsReaderReadsBack)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    // One group read from IGES is the source for every writer, so each format is tried on the same
    // surfaces.
    const std::unique_ptr<CGroupList> source =
        ReadExchangeFile(FILETYPE_IGES, FormatsFixture("iges/tests/data/surfaces.igs").c_str());
    ASSERT_NE(source, nullptr);
    ScratchFolder folder("exchange-formats");
    for (const SFileFormat& format : FileFormats()) {
        SCOPED_TRACE(format.name);
        const std::string path = folder.Path(std::string("out.") + format.extensions.front());
        const bool written = WriteExchangeFile(format.type, *source, path.c_str(), SWriteOptions());
        EXPECT_EQ(written, format.write != nullptr);
        // The return value and the disk must agree: a format without a writer returns false and
        // leaves no file behind.
        EXPECT_EQ(std::filesystem::exists(path), written);
        if (!written)
            continue;
        // Read back with the same type that wrote it. Only a non-empty group is asked for, since
        // formats may keep different things.
        const std::unique_ptr<CGroupList> back = ReadExchangeFile(format.type, path.c_str());
        ASSERT_NE(back, nullptr);
        EXPECT_GT(back->GetMembers().GetCount(), 0);
    }
    EXPECT_FALSE(WriteExchangeFile(FILETYPE_NONE, *source, folder.Path("none.txt").c_str(), SWriteOptions()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("none.txt")));
}

TEST(ExchangeFormats, TheStlWriterWritesTheMeshItIsGivenAndItsOptions)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    const std::unique_ptr<CGroupList> source =
        ReadExchangeFile(FILETYPE_STL, FormatsFixture("stl/tests/data/cube-binary.stl").c_str());
    ASSERT_NE(source, nullptr);
    ScratchFolder folder("exchange-formats-stl");
    SWriteOptions options;
    options.stlText = true;
    int meshed = 0;
    // The writer calls this to get a mesh for an object. It counts its calls through a reference,
    // so meshed must outlive the write, and it hands over ownership of the mesh it returns.
    options.stlMesh = [&meshed](CGeo&) {
        ++meshed;
        auto mesh = std::make_unique<CTrirep>();
        const CVertex corners[3] = {CVertex(0.0, 0.0, 0.0), CVertex(1.0, 0.0, 0.0), CVertex(0.0, 1.0, 0.0)};
        // A single triangle, which cannot be mistaken for the cube in the source group.
        mesh->AddFacet(0, corners, CVektor(0.0, 0.0, 1.0));
        return mesh;
    };
    const std::string path = folder.Path("one.stl");
    ASSERT_TRUE(WriteExchangeFile(FILETYPE_STL, *source, path.c_str(), options));
    EXPECT_EQ(meshed, 1);
    const std::vector<std::string> lines = Lines(ReadText(path));
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match only at the very start, so this asks whether the first line
    // begins with "solid".
    EXPECT_EQ(lines.front().rfind("solid", 0), 0u) << "text output";
    size_t facets = 0;
    for (const std::string& line : lines)
        facets += line.find("facet normal") != std::string::npos;
    EXPECT_EQ(facets, 1u) << "the given mesh, not the group's cube";
}
