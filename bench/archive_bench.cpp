// Throughput of the binary archive: a large raw block of points, and many
// small tagged objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/CArchive.h"
#include "platform/CFile.h"

namespace bench {

class CPointObject : public CObject {
    DECLARE_SERIAL(CPointObject)
public:
    void Serialize(CArchive& ar) override
    {
        // The stream holds the three values without names, so both branches must use the same
        // order; swapping two of them in one branch would load a point with exchanged coordinates.
        if (ar.IsStoring())
            ar << x << y << z;
        else
            ar >> x >> y >> z;
    }
    double x = 1, y = 2, z = 3;
};
IMPLEMENT_SERIAL(CPointObject, CObject, 1)

} // namespace bench

using bench::CPointObject;

static void StoreRawPoints(benchmark::State& state)
{
    const size_t points = size_t(state.range(0));
    // Three doubles a point: 1 << 20 points make 3,145,728 values or 25,165,824 bytes, which still
    // fits the UINT length that Write takes.
    std::vector<double> block(points * 3, 1.25);
    for (auto _ : state) {
        // The file starts empty in every iteration, so its growth to full size is part of the
        // measured time.
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar.WriteCount(points);
        ar.Write(block.data(), UINT(block.size() * sizeof(double)));
        ar.Close();
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size() * sizeof(double)));
}
BENCHMARK(StoreRawPoints)->Arg(1 << 20);

static void LoadRawPoints(benchmark::State& state)
{
    const size_t points = size_t(state.range(0));
    std::vector<double> block(points * 3, 1.25);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteCount(points);
        ar.Write(block.data(), UINT(block.size() * sizeof(double)));
        ar.Close();
    }
    // Taken only after the inner block has closed and destroyed the archive, which points at this
    // file.
    const std::vector<BYTE> bytes = file.Detach();
    std::vector<double> back(points * 3);
    for (auto _ : state) {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        const auto n = ar.ReadCount();
        // The count comes from the stream and sets the length of the next read, so it is checked
        // first, at 24 bytes a point.
        ar.CheckCount(n, 3 * sizeof(double));
        ar.Read(back.data(), UINT(n * 3 * sizeof(double)));
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size() * sizeof(double)));
}
BENCHMARK(LoadRawPoints)->Arg(1 << 20);

static void StoreTaggedObjects(benchmark::State& state)
{
    // Each element has its own address, so the archive meets a different object every time, not
    // one object repeated.
    std::vector<CPointObject> objects(size_t(state.range(0)));
    for (auto _ : state) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        for (const auto& o : objects)
            ar << &o;
        ar.Close();
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(StoreTaggedObjects)->Arg(100000);

static void LoadTaggedObjects(benchmark::State& state)
{
    std::vector<CPointObject> objects(size_t(state.range(0)));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (const auto& o : objects)
            ar << &o;
        ar.Close();
    }
    const std::vector<BYTE> bytes = file.Detach();
    std::vector<CObject*> loaded(objects.size());
    for (auto _ : state) {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        for (auto& p : loaded)
            ar >> p;
        // The archive creates the objects and hands over bare pointers, which this loop must free
        // before the next iteration overwrites them. Their release therefore counts in the
        // measured time.
        for (auto* p : loaded)
            delete p;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(LoadTaggedObjects)->Arg(100000);

BENCHMARK_MAIN();
