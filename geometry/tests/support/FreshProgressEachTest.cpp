// Every test starts with the progress reporter as a fresh program has it.
// A test that cancels an operation leaves the reporter cancelled, as the
// program does until its next operation starts; a later test that drives
// parts of a reader or writer without that start would see the cancel when
// several tests run in one process.
#include "geometry/core/CProgressReporter.h"

#include <gtest/gtest.h>

namespace {

class FreshProgress : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { g_Progress.Command(PROGRESS_RESET); }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgress);
    return true;
}();

} // namespace
