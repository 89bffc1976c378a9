/*
 * Sets both mallopt thresholds, trying the second even when the first is refused.
 */
#include "platform/HeapSettings.h"

#include <malloc.h>

bool KeepLargeBlocksOnHeap()
{
    const bool limit = mallopt(M_MMAP_THRESHOLD, int(HEAP_LARGE_BLOCK_LIMIT)) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, int(HEAP_TRIM_THRESHOLD)) == 1;
    return limit && trim;
}
