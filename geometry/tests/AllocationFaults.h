// Failing allocations on demand for the test programs that link
// AllocationFaults.cpp (the geometry and the pass tests): the program's
// operator new and delete are replaced there by ones that count the blocks
// still held and can fail one allocation with std::bad_alloc, so that a
// test can check that a failed step frees what it made and leaves its
// object as it was.
#pragma once

#include <cstddef>

namespace alloc_faults {

// Blocks from operator new that have not been freed.
long LiveBlocks();

// The allocation `n` allocations from now fails (0: the next one); a
// negative n fails none.
void FailAllocation(long n);

// Whether the allocation armed by FailAllocation has failed since.
bool HasFailed();

// Runs step once for k = 0, 1, 2, ... with allocation k of the step
// failing, until a round passes without a failure (at most maxRounds).
// check(k, failed) runs after each round with the faults off. Answers the
// number of rounds that failed.
template <class Step, class Check> long SweepFailures(Step&& step, Check&& check, long maxRounds = 100000)
{
    long failures = 0;
    for (long k = 0; k < maxRounds; ++k) {
        FailAllocation(k);
        step();
        const bool failed = HasFailed();
        FailAllocation(-1);
        check(k, failed);
        if (!failed)
            break;
        ++failures;
    }
    return failures;
}

} // namespace alloc_faults
