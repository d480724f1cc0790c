// Microbenchmark of the free-form read of a node record: two values, CT and CC, from one line.
#include <benchmark/benchmark.h>

#include "../tests/support/memory-channel.h"
#include "recordio/free-form.h"
#include "recordio/item.h"

namespace {

void read_node_record(benchmark::State& state) {
    testing_support::MemorySource source("    0.10, 0.288\n");
    float CT = 0.0f, CC = 0.0f;
    const recordio::Item items[] = {recordio::item(CT), recordio::item(CC)};
    for (auto _ : state) {
        source.rewind();
        if (!recordio::read_free(source, items)) state.SkipWithError("the record did not read");
        benchmark::DoNotOptimize(CT);
        benchmark::DoNotOptimize(CC);
    }
    if (CT != 0.1f || CC != 0.288f) state.SkipWithError("the record read wrong values");
}
BENCHMARK(read_node_record);

}  // namespace
