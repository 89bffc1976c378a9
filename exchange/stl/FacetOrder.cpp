// The spatial order of STL facets; see FacetOrder.h.
#include "exchange/stl/FacetOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

#include "exchange/stl/CSTLFile.h"
#include "platform/ThreadSlices.h"

namespace {

constexpr uint32_t ORDER_CELLS = uint32_t(1) << FACET_ORDER_AXIS_BITS;
constexpr int ORDER_KEY_BITS = 3 * FACET_ORDER_AXIS_BITS;
constexpr uint64_t ORDER_INDEX_MASK = (uint64_t(1) << FACET_ORDER_INDEX_BITS) - 1;
static_assert(ORDER_KEY_BITS + FACET_ORDER_INDEX_BITS <= 64, "a key and an index make one word");
static_assert(uint64_t(STL_MAX_FACETS) <= ORDER_INDEX_MASK + 1, "every facet read has an index");
// The sort of the keys takes this many bits a round.
constexpr int ORDER_DIGIT_BITS = 12;
constexpr size_t ORDER_BUCKETS = size_t(1) << ORDER_DIGIT_BITS;
// The passes over the records run in slices of at least this many records
// (a smaller file is done on the calling thread), a few slices a thread.
constexpr size_t ORDER_LEAST_SLICE = size_t(1) << 14;
constexpr size_t ORDER_SLICES_PER_THREAD = 4;
// A record's twelve floats: the normal, then three corners.
constexpr int ORDER_RECORD_FLOATS = 12;
constexpr int ORDER_NORMAL_FLOATS = 3;
// A corner: three floats, after the normal in the record.
constexpr size_t ORDER_CORNER_BYTES = 12;

size_t OrderSliceCount(size_t n)
{
    return std::clamp<size_t>(n / ORDER_LEAST_SLICE, 1, HardwareThreads() * ORDER_SLICES_PER_THREAD);
}

template <class F>
void ForOrderSlices(size_t n, size_t slices, F f)
{
    RunSlices(n, slices, HardwareThreads(), f);
}

// The bits of v (below 2^21) spread to every third bit.
uint64_t SpreadBits(uint32_t v)
{
    uint64_t x = v & (ORDER_CELLS - 1);
    x = (x | x << 32) & 0x001F00000000FFFFull;
    x = (x | x << 16) & 0x001F0000FF0000FFull;
    x = (x | x << 8) & 0x100F00F00F00F00Full;
    x = (x | x << 4) & 0x10C30C30C30C30C3ull;
    x = (x | x << 2) & 0x1249249249249249ull;
    return x;
}

// One axis of the bulk's box: its lower end and the cells per unit.
struct OrderAxis {
    double low = 0.0;
    double scale = 0.0;

    uint32_t Cell(float v) const
    {
        const double c = std::floor((double(v) - low) * scale);
        if (!(c > 0.0))
            return 0;
        return c >= double(ORDER_CELLS - 1) ? ORDER_CELLS - 1 : uint32_t(c);
    }
};

OrderAxis BulkAxis(const float* centres, size_t n, int axis)
{
    const size_t m = std::min(n, FACET_ORDER_SAMPLE);
    std::vector<float> sample(m);
    for (size_t j = 0; j < m; ++j)
        sample[j] = centres[3 * (j * n / m) + size_t(axis)];
    const size_t k = size_t(double(m) * FACET_ORDER_BULK_FRACTION);
    std::nth_element(sample.begin(), sample.begin() + ptrdiff_t(k), sample.end());
    const double low = sample[k];
    std::nth_element(sample.begin(), sample.begin() + ptrdiff_t(m - 1 - k), sample.end());
    const double high = sample[m - 1 - k];
    const double margin = (high - low) * FACET_ORDER_BOX_MARGIN;
    OrderAxis a;
    a.low = low - margin;
    const double size = high + margin - a.low;
    a.scale = size > 0.0 ? double(ORDER_CELLS) / size : 0.0;
    return a;
}

// Sorts the words (a key above FACET_ORDER_INDEX_BITS bits of index) by
// their keys, least significant digit first. Each round counts the digits
// of each slice and then moves each slice's words to their places, the
// slices in parallel: the words of a bucket keep their order (slice by
// slice, and in a slice as they come), so that words of equal keys keep
// their order. Digits on which all keys agree are skipped.
void SortByKeys(std::vector<uint64_t>& words)
{
    const size_t n = words.size();
    const size_t slices = OrderSliceCount(n);
    std::vector<uint64_t> to(n);
    std::vector<size_t> start(slices * ORDER_BUCKETS); // bucket b of slice s at s * ORDER_BUCKETS + b
    for (int shift = FACET_ORDER_INDEX_BITS; shift < FACET_ORDER_INDEX_BITS + ORDER_KEY_BITS;
         shift += ORDER_DIGIT_BITS) {
        const auto digit = [shift](uint64_t w) { return size_t(w >> shift) & (ORDER_BUCKETS - 1); };
        ForOrderSlices(n, slices, [&](size_t s, size_t begin, size_t end) {
            size_t* count = start.data() + s * ORDER_BUCKETS;
            std::fill(count, count + ORDER_BUCKETS, 0);
            for (size_t i = begin; i < end; ++i)
                ++count[digit(words[i])];
        });
        const size_t first = digit(words[0]);
        size_t inFirst = 0;
        for (size_t s = 0; s < slices; ++s)
            inFirst += start[s * ORDER_BUCKETS + first];
        if (inFirst == n)
            continue;
        size_t sum = 0;
        for (size_t b = 0; b < ORDER_BUCKETS; ++b)
            for (size_t s = 0; s < slices; ++s)
                sum += std::exchange(start[s * ORDER_BUCKETS + b], sum);
        ForOrderSlices(n, slices, [&](size_t s, size_t begin, size_t end) {
            size_t* place = start.data() + s * ORDER_BUCKETS;
            for (size_t i = begin; i < end; ++i)
                to[place[digit(words[i])]++] = words[i];
        });
        words.swap(to);
    }
}

} // namespace

uint64_t FacetOrderKey(uint32_t x, uint32_t y, uint32_t z)
{
    return SpreadBits(x) | SpreadBits(y) << 1 | SpreadBits(z) << 2;
}

std::vector<uint32_t> SpatialOrder(const float* centres, size_t n)
{
    std::vector<uint32_t> order(n);
    if (n < 2 || n > ORDER_INDEX_MASK + 1) {
        std::iota(order.begin(), order.end(), uint32_t(0));
        return order;
    }
    const OrderAxis axes[3] = {BulkAxis(centres, n, 0), BulkAxis(centres, n, 1), BulkAxis(centres, n, 2)};
    std::vector<uint64_t> words(n);
    const size_t slices = OrderSliceCount(n);
    ForOrderSlices(n, slices, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const float* c = centres + 3 * i;
            words[i] = FacetOrderKey(axes[0].Cell(c[0]), axes[1].Cell(c[1]), axes[2].Cell(c[2]))
                           << FACET_ORDER_INDEX_BITS |
                       i;
        }
    });
    SortByKeys(words);
    ForOrderSlices(n, slices, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            order[i] = uint32_t(words[i] & ORDER_INDEX_MASK);
    });
    return order;
}

namespace {

// A sampled record's centre (the middle of its box), its size (the box's
// largest side) and where its corners' bytes lie; not finite when any of
// its values is not.
struct OrderSampleFacet {
    float centre[3] = {};
    float size = 0.0f;
    bool finite = true;
    const unsigned char* corners = nullptr;
};

OrderSampleFacet SampleFacet(const unsigned char* record)
{
    OrderSampleFacet s;
    float f[ORDER_RECORD_FLOATS];
    for (int k = 0; k < ORDER_RECORD_FLOATS; ++k) {
        f[k] = GetFloatLE(record + 4 * k);
        s.finite = s.finite && std::isfinite(f[k]);
    }
    if (!s.finite)
        return s;
    for (int a = 0; a < 3; ++a) {
        const float* c = f + ORDER_NORMAL_FLOATS + a;
        const float low = std::min({c[0], c[3], c[6]});
        const float high = std::max({c[0], c[3], c[6]});
        // Halves first: the sum of two large floats could overflow.
        s.centre[a] = 0.5f * low + 0.5f * high;
        s.size = std::max(s.size, float(double(high) - double(low)));
    }
    s.corners = record + ORDER_CORNER_BYTES;
    return s;
}

// Whether two records have a corner in common, bit for bit.
bool ShareACorner(const unsigned char* a, const unsigned char* b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::memcmp(a + ORDER_CORNER_BYTES * i, b + ORDER_CORNER_BYTES * j, ORDER_CORNER_BYTES) == 0)
                return true;
    return false;
}

} // namespace

double FacetOrderCoherence(const void* records, size_t n, size_t lag)
{
    const auto* bytes = static_cast<const unsigned char*>(records);
    if (n <= lag)
        return 1.0;
    const size_t m = std::min(n - lag, FACET_ORDER_CHECK_PAIRS);
    std::vector<OrderSampleFacet> first(m), second(m);
    std::vector<float> sizes;
    sizes.reserve(m);
    for (size_t j = 0; j < m; ++j) {
        const size_t i = j * (n - lag) / m;
        first[j] = SampleFacet(bytes + i * STL_RECORD_SIZE);
        second[j] = SampleFacet(bytes + (i + lag) * STL_RECORD_SIZE);
        if (first[j].finite)
            sizes.push_back(first[j].size);
    }
    if (sizes.empty())
        return 0.0;
    std::nth_element(sizes.begin(), sizes.begin() + ptrdiff_t(sizes.size() / 2), sizes.end());
    const double reach = double(sizes[sizes.size() / 2]) * FACET_ORDER_CLOSE_SIZES;
    size_t close = 0;
    for (size_t j = 0; j < m; ++j) {
        const OrderSampleFacet& a = first[j];
        const OrderSampleFacet& b = second[j];
        if (!a.finite || !b.finite)
            continue;
        double d = 0.0;
        for (int k = 0; k < 3; ++k)
            d = std::max(d, std::fabs(double(a.centre[k]) - double(b.centre[k])));
        close += d <= reach || ShareACorner(a.corners, b.corners);
    }
    return double(close) / double(m);
}

namespace {

// Records put in their places at once, in turn, so that the input's pages
// behind them can be given back as the copy goes.
constexpr size_t ORDER_COPY_STRETCH = size_t(1) << 16;

OrderedStlBytes OrderStlFacetsOrThrow(const void* data, size_t size, size_t maxRecords,
                                      const std::function<void(size_t)>& releaseInput, const StlInputReader& readInput)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    constexpr size_t head = STL_HEADER_SIZE + STL_COUNT_SIZE;
    const size_t detect = std::min(size, size_t(STL_DETECT_SIZE));
    if (size < head || DetectStlMode(bytes, detect, size) != STL_MODE_BINARY || IsForeignText(bytes, detect, size))
        return {};
    size_t n = std::min((size - head) / STL_RECORD_SIZE, maxRecords);
    if (n < 2)
        return {};
    // A file already in a coherent order (a generator's or an exporter's
    // walk over the faces) gains less from the ordering than it costs.
    if (FacetOrderCoherence(bytes + head, n, 1) >= FACET_ORDER_COHERENT_SHARE)
        return {};
    // The centre of each record's box (symmetric in the corners: the same
    // three corners in any order give the same centre), and in each slice
    // the first record with a value that is not finite: the reader stops
    // there, so only the records before it are ordered.
    std::vector<float> centres(3 * n);
    const size_t slices = OrderSliceCount(n);
    std::vector<size_t> firstBroken(slices, n);
    ForOrderSlices(n, slices, [&](size_t s, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const OrderSampleFacet facet = SampleFacet(bytes + head + i * STL_RECORD_SIZE);
            if (!facet.finite) {
                firstBroken[s] = i;
                return;
            }
            std::copy(facet.centre, facet.centre + 3, centres.begin() + ptrdiff_t(3 * i));
        }
    });
    n = *std::min_element(firstBroken.begin(), firstBroken.end());
    if (n < 2)
        return {};
    // The input's pages are read again, in order, as they are copied: until
    // then they need not take memory beside the copy.
    if (releaseInput)
        releaseInput(size);
    // The place of each record in the order (the inverse of the order):
    // the records are copied in the input's order, each to its place.
    std::vector<uint32_t> place(n);
    {
        const std::vector<uint32_t> order = SpatialOrder(centres.data(), n);
        std::vector<float>().swap(centres);
        for (size_t i = 0; i < n; ++i)
            place[order[i]] = uint32_t(i);
    }

    OrderedStlBytes out;
    out.bytes.reset(new unsigned char[size]); // every byte is written below
    out.size = size;
    std::memcpy(out.bytes.get(), bytes, head);
    // Read from the file a stretch at a time where the owner can, so that
    // the input's pages are not faulted in again beside the copy.
    std::vector<unsigned char> stretch(readInput ? std::min(n, ORDER_COPY_STRETCH) * STL_RECORD_SIZE : 0);
    for (size_t from = 0; from < n; from += ORDER_COPY_STRETCH) {
        const size_t to = std::min(n, from + ORDER_COPY_STRETCH);
        const size_t stretchBytes = (to - from) * STL_RECORD_SIZE;
        const unsigned char* source = bytes + head + from * STL_RECORD_SIZE;
        if (readInput && readInput(head + from * STL_RECORD_SIZE, stretch.data(), stretchBytes) == stretchBytes)
            source = stretch.data();
        ForOrderSlices(to - from, OrderSliceCount(to - from), [&](size_t, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                std::memcpy(out.bytes.get() + head + size_t(place[from + i]) * STL_RECORD_SIZE,
                            source + i * STL_RECORD_SIZE, STL_RECORD_SIZE);
        });
    }
    const size_t rest = head + n * STL_RECORD_SIZE;
    std::memcpy(out.bytes.get() + rest, bytes + rest, size - rest);
    return out;
}

} // namespace

OrderedStlBytes OrderStlFacets(const void* data, size_t size, size_t maxRecords,
                               const std::function<void(size_t)>& releaseInput, const StlInputReader& readInput)
{
    try {
        return OrderStlFacetsOrThrow(data, size, maxRecords, releaseInput, readInput);
    } catch (const std::bad_alloc&) {
        // Without the room for the order the file is read in its own.
        return {};
    }
}
