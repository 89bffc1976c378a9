// How the C library's heap keeps the memory of large arrays. Both programs
// set it at the very start of main, before anything large is allocated.
#pragma once

#include <cstddef>

// Blocks up to this size come from the heap, and its freed memory is
// reused for them: a large mesh's import and first drawing take and free
// many arrays of a few megabytes up to tens of megabytes one after the
// other (the reader's, the scene pass's, the OpenGL driver's copies of
// them). By default the C library maps each block above a threshold that
// only grows as blocks are freed, so most of them arrive as fresh pages
// that the system first zeroes. 32 MiB is the most the C library accepts.
inline constexpr size_t HEAP_LARGE_BLOCK_LIMIT = size_t(32) << 20;
// Free memory at the top of the heap is given back to the system only
// beyond this size: twice the block limit, the C library's own rule for
// the threshold it adjusts by itself.
inline constexpr size_t HEAP_TRIM_THRESHOLD = 2 * HEAP_LARGE_BLOCK_LIMIT;

// Sets both; answers false when the C library refuses either (the process
// then keeps its defaults, which are correct, only slower).
bool KeepLargeBlocksOnHeap();
