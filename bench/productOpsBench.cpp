// removeStaticFrames and frameNumberIndexSet on a 2,000-spread run result (5 frames a spread, 2
// of them anchored in the text frame's story), beside one host delete command on the same list
// of static frames in the same run: the one-command-per-frame delete is the price of the walk
// never seeing a deleted item.

#include "document/dataNode.h"
#include "document/enumerations.h"
#include "document/pageItems.h"
#include "document/productOps.h"
#include "host/testing/DocBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSpreads = 2000;

std::unique_ptr<host::testing::DocBuilder> makeResult() {
    auto made = std::make_unique<host::testing::DocBuilder>(false);
    made->pages(kSpreads);
    for (int s = 0; s < kSpreads; ++s) {
        made->onSpread(s);
        made->textFrame({0, 0, 200, 100}, u"ab");
        qv::setFrameNumberForFrame(made->last(), 1);
        made->inlineFrame(1, 10, 10);
        qv::setFrameNumberForFrame(made->last(), 2);
        made->inlineFrame(1, 10, 10);
        qv::setFrameNumberForFrame(made->last(), 3);
        made->graphicFrame({0, 200, 50, 250});
        made->graphicFrame({60, 200, 110, 250});
    }
    return made;
}

bool collectStatic(const host::UIDRef& item, void* context) {
    if (qv::frameNumberForFrame(item) == 0) {
        static_cast<host::UIDList*>(context)->Append(item.GetUID());
    }
    return true;
}

void frameNumberIndexSet(benchmark::State& state) {
    const auto result = makeResult();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::frameNumberIndexSet(result->doc()));
    }
}

void removeStaticFrames(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto result = makeResult();
        state.ResumeTiming();
        qv::removeStaticFrames(result->doc());
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
}

// The same static frames, collected by the same walk, gone in one host command.
void oneDeleteCommand(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto result = makeResult();
        state.ResumeTiming();
        host::UIDList found(result->db());
        qv::EnumBoxes(result->doc(), collectStatic, &found);
        qv::deleteFrames(found);
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(frameNumberIndexSet)->Unit(benchmark::kMillisecond);
BENCHMARK(oneDeleteCommand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(removeStaticFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
