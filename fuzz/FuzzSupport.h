// What every fuzz entry point needs around the reader it drives: the
// English texts that readers format their messages from, message boxes that
// answer at once without writing anything, and a private temporary folder
// (in memory under /dev/shm where there is one and $TMPDIR is not set) for
// readers that read from a path and for writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brontalfuzz {

// Loads the English language pack and installs the silent message boxes;
// the first call does it, later calls do nothing.
void SetUp();

// Writes the input to a file of the given name in a folder of this process
// (made at the first call, removed at exit) and answers its path. The
// folder also serves as $TMPDIR, so that scratch files of the code under
// test land there.
const std::string& WriteInputFile(const uint8_t* data, size_t size, const char* name);

// The path of a file of the given name in that folder, for files that the
// code under test writes.
const std::string& ScratchPath(const char* name);

} // namespace brontalfuzz
