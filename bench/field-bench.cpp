// Microbenchmarks of the F editing of a real: the text of a value with six decimals, and the whole
// F10.6 field of the results listing placed in a record.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "recordio/edit-output.h"

namespace {

// A record that only counts what it receives, so that nothing but the editing is measured.
class CountingSink final : public recordio::RecordSink {
public:
    std::size_t chars = 0;

    bool put(std::string_view text) override {
        chars += text.size();
        return true;
    }
    bool end_record() override { return true; }
    bool fail(recordio::Failure) override { return false; }
};

// Node potentials and insulator voltages as the listing of a 24-node case shows them.
constexpr float values[] = {0.063955f, 0.124946f, 0.180930f, 0.230435f, 0.272201f, 0.304797f,
                            0.326161f, 0.332972f, 0.319718f, 0.277211f, -0.042507f, 1.0f};

void edit_real_f(benchmark::State& state) {
    char text[recordio::numeric_text_capacity];
    for (auto _ : state) {
        for (float v : values) {
            benchmark::DoNotOptimize(recordio::edit_real_f(text, v, 6));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(values)));
}
BENCHMARK(edit_real_f);

void real_f_field(benchmark::State& state) {
    CountingSink sink;
    recordio::FieldWriter writer(sink);
    for (auto _ : state) {
        for (float v : values) writer.real_f_field(v, 10, 6);
        benchmark::DoNotOptimize(sink.chars);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(values)));
}
BENCHMARK(real_f_field);

}  // namespace
