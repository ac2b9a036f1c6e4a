// EnumBoxes over 5,000 spreads x 2 layers x 5 frames, beside a plain loop over the same host
// lists in the same run: the walk should stay within twice the loop's time.

#include "document/enumerations.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IHierarchy.h"
#include "host/ISpread.h"
#include "host/testing/DocBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

host::testing::DocBuilder& document() {
    static std::unique_ptr<host::testing::DocBuilder> b = [] {
        auto made = std::make_unique<host::testing::DocBuilder>(false);
        made->pages(5000);
        for (int s = 0; s < 5000; ++s) {
            made->onSpread(s);
            for (const char* layer : {"Layer 1", "B"}) {
                made->layer(layer);
                for (int i = 0; i < 5; ++i) {
                    made->emptyFrame({10.0 * i, 10, 10.0 * i + 5, 20});
                }
            }
        }
        return made;
    }();
    return *b;
}

bool count(const host::UIDRef& item, void* context) {
    *static_cast<int64_t*>(context) += item.GetUID();
    return true;
}

void enumBoxes(benchmark::State& state) {
    const host::UIDRef doc = document().doc();
    for (auto _ : state) {
        int64_t sum = 0;
        qv::EnumBoxes(doc, count, &sum);
        benchmark::DoNotOptimize(sum);
    }
}

// The same visits straight from the host's lists: no copies, no checks.
void plainLoop(benchmark::State& state) {
    host::IDataBase* db = document().db();
    const host::IDocument* doc = db->document();
    for (auto _ : state) {
        int64_t sum = 0;
        for (host::UID spreadUID : doc->spreads()) {
            const auto* spread = db->instantiate<host::ISpread>(spreadUID);
            for (size_t j = 1; j < doc->layers().size(); ++j) {
                const host::Object* layer = db->instantiate(spread->GetLayerUID(doc->layers()[j]));
                const auto& children = layer->hierarchy()->children();
                for (auto it = children.rbegin(); it != children.rend(); ++it) {
                    sum += *it;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(plainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(enumBoxes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
