// Each reader given a file of another format: it finds nothing of its own
// format there and fails with a message, instead of handing back an empty
// group (which an import would add to the tree without a word).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "exchange/edx/CEdxFile.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/stl/CSTLFile.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/containers/CGroup.h"
#include "platform/MessageBox.h"

namespace {

std::string ExchangeFile(const std::string& name)
{
    // TEST_DATA_DIR is <exchange>/tests/data.
    const std::string data = TEST_DATA_DIR;
    return data.substr(0, data.size() - std::string("tests/data").size()) + name;
}

} // namespace

TEST(ForeignFiles, EveryReaderRefusesTheOtherFormatsWithAMessage)
{
    const struct {
        const char* format;
        std::function<std::unique_ptr<CGroupList>(const std::string&)> import;
    } readers[] = {
        {"IGES", [](const std::string& p) { return CIGSFile().Import(p.c_str()); }},
        {"STL", [](const std::string& p) { return CSTLFile(p.c_str(), 0).Import(); }},
        {"VDA-FS", [](const std::string& p) { return CVDAFile().Import(p.c_str()); }},
        {"EDX", [](const std::string& p) { return CEdxFile().Import(p.c_str()); }},
    };
    const struct {
        const char* format;
        const char* file;
    } files[] = {
        {"IGES", "iges/tests/data/surfaces.igs"}, {"STL", "stl/tests/data/cube-ascii.stl"},
        {"STL", "stl/tests/data/cube-binary.stl"}, {"VDA-FS", "vda/tests/data/face.vda"},
        {"EDX", "edx/tests/data/written.edx"},
    };
    for (const auto& reader : readers) {
        for (const auto& other : files) {
            if (std::string(reader.format) == other.format)
                continue;
            SCOPED_TRACE(std::string(reader.format) + " reader given " + other.file);
            CRecordingMessageBoxService boxes;
            CMessageBoxServiceScope scope(boxes);
            const std::unique_ptr<CGroupList> read(reader.import(ExchangeFile(other.file)));
            EXPECT_EQ(read, nullptr);
            EXPECT_FALSE(boxes.GetCalls().empty());
        }
    }
}
