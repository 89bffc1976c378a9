// Only a regular file is opened as a project; the check asks the file
// system without opening anything, so a named pipe never blocks it.
#include "designapp/CBrontalDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(DocumentPath, OnlyRegularFilesAreOpened)
{
    const fs::path dir = fs::temp_directory_path() / ("document-path-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "x.prj");
    std::ofstream(dir / "plan.prj") << "";
    ASSERT_EQ(::mkfifo((dir / "pipe.prj").c_str(), 0600), 0);
    fs::create_symlink(dir / "plan.prj", dir / "link.prj");
    fs::create_symlink(dir / "pipe.prj", dir / "pipelink.prj");
    fs::create_symlink(dir / "loop.prj", dir / "loop.prj");
    const struct {
        fs::path path;
        bool regular;
    } cases[] = {
        {dir / "plan.prj", true},   {dir / "link.prj", true},      {dir / "x.prj", false},
        {dir / "pipe.prj", false},  {dir / "pipelink.prj", false}, {"/dev/null", false},
        {dir / "missing.prj", false}, {dir / "loop.prj", false},   {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(brontal::CBrontalDoc::IsRegularFile(c.path.string()), c.regular);
    }
    fs::remove_all(dir);
}
