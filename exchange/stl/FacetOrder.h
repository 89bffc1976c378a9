// The facets of a binary STL file put into a spatially coherent order
// before they are read, for a reader that shows the mesh and never writes
// it back (the viewer).
//
// Files are often written in no useful order: facets that share corners
// lie far apart in the file, so that every pass that builds a table over
// the mesh (the shared corners, the neighbour links, the feature edges,
// the display arrays) misses the processor's caches at almost every
// facet. Sorting the facets along a Z-order (Morton) curve through their
// centres first keeps neighbours close together in memory.
//
// The order is deterministic: facets whose centres fall into the same cell
// (the same facet twice, its corners in another order or reversed) keep
// their order in the file, so that of such copies the reader keeps the
// same one as without the ordering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Bits of each axis in a facet's Z-order key: 4096 cells an axis over the
// bulk's box, finer than the facets of meshes up to some ten million
// facets (on a larger one a few neighbours share a cell, in file order).
// The key (36 bits) and the facet's index (28 bits, enough for the most
// facets a file is read with) make one 64-bit word: the sort moves 8 bytes
// a facet in three rounds.
constexpr int FACET_ORDER_AXIS_BITS = 12;
constexpr int FACET_ORDER_INDEX_BITS = 28;
// The box in which the centres are placed on the grid is that of the bulk
// of the centres: on each axis the centres from this fraction of them up
// to one minus it (of a sample), widened by FACET_ORDER_BOX_MARGIN of its
// size on both sides. A few far facets then lie outside it and are moved
// onto its border, instead of stretching the box so far that the bulk
// falls into a single cell.
constexpr double FACET_ORDER_BULK_FRACTION = 1.0 / 64.0;
constexpr double FACET_ORDER_BOX_MARGIN = 0.25;
// Centres sampled, at most, to find the bulk's box.
constexpr size_t FACET_ORDER_SAMPLE = 65536;

// Whether a file's facets already lie in a coherent order is told from
// this many pairs of consecutive records, at most, spread over the file.
constexpr size_t FACET_ORDER_CHECK_PAIRS = 4096;
// Two facets are close when their centres lie within this many typical
// facet sizes (the median of the sampled facets' largest box sides) of each
// other on every axis, or when they share a corner bit for bit.
constexpr double FACET_ORDER_CLOSE_SIZES = 4.0;
// The share of close pairs from which a file is read in its own order.
// Measured: a generator's torus in its order has all of its pairs close, a
// real scanned head of 10^5 facets 78 %, the torus with its facets
// shuffled none, and the torus shuffled in blocks of 300 facets (a coherent
// walk broken every few hundred facets) 99.7 %; every one but the shuffled
// torus is read faster in its own order.
constexpr double FACET_ORDER_COHERENT_SHARE = 0.5;

// The share of sampled pairs of records (i, i + lag) among n binary STL
// records (the first at records) whose facets are close; pairs with a value
// that is not finite are not. 1 when there is no such pair.
double FacetOrderCoherence(const void* records, size_t n, size_t lag);

// The Z-order key of a point's grid cell (each coordinate below 2^12): the
// bits of x, y and z interleaved, x in the lowest bit.
uint64_t FacetOrderKey(uint32_t x, uint32_t y, uint32_t z);

// The order of n points (x, y, z of point i at 3i) along the Z-order curve
// through their cells in the bulk's box: the indices of the points, each
// once; points in the same cell in their given order. Coordinates must be
// finite. More than 2^28 points are left in their order.
std::vector<uint32_t> SpatialOrder(const float* centres, size_t n);

// The bytes of a binary STL file (header, count, records and whatever
// follows them) with the records that the reader takes put into spatial
// order by their centres (the middle of each facet's box): the records up
// to the first one holding a value that is not finite, at most maxRecords.
// Every other byte stays where it is, so that the reader meets the same
// header, the same defects at the same places and the same facets. Null
// when there is nothing to order: not a binary STL file, fewer than two
// such records, records already in a coherent order (at least
// FACET_ORDER_COHERENT_SHARE of the sampled consecutive pairs close), or no
// memory for the order (the file is then read in its own order).
// `releaseInput` (given by the owner of a file's mapping) gives the pages of
// the input before a byte offset back to the system: they are read again
// from the file when touched. `readInput` (the same owner's) copies the
// input's bytes from an offset into a buffer, answering how many it
// copied: the copy then reads the records from the file a stretch at a
// time instead of faulting the mapping's pages in again. The input then
// takes memory only while its centres are taken, not beside the copy.
struct OrderedStlBytes {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
};
using StlInputReader = std::function<size_t(size_t offset, void* buffer, size_t bytes)>;
OrderedStlBytes OrderStlFacets(const void* data, size_t size, size_t maxRecords,
                               const std::function<void(size_t)>& releaseInput = nullptr,
                               const StlInputReader& readInput = nullptr);
