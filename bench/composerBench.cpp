#include "text/composer.h"

#include "host/IFrameList.h"
#include "host/ITextModel.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "host/textUtils.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace host::detail;

namespace {

// About 10,000 characters of running text: paragraphs of a few sentences each.
std::u16string story(bool oneParagraph) {
    const std::u16string sentence =
        u"The quick brown fox jumps over the lazy dog again and again. ";
    std::u16string text;
    int sentences = 0;
    while (text.size() < 10000) {
        text += sentence;
        if (!oneParagraph && ++sentences % 6 == 0) {
            text.back() = u'\r';
        }
    }
    text += u'\r';
    return text;
}

// Two columns per page, enough pages for the whole story; narrow alternates two widths so that
// every column break lays the rest of its paragraph out again.
std::vector<ColumnBox> columns(bool alternate) {
    std::vector<ColumnBox> out;
    for (int page = 0; page < 12; ++page) {
        const double top = page * 800.0;
        out.push_back({36, top + 36, 36 + 260, top + 756});
        const double width = alternate ? 200 : 260;
        out.push_back({316, top + 36, 316 + width, top + 756});
    }
    return out;
}

void composeStory(benchmark::State& state, bool oneParagraph, bool alternate) {
    const std::u16string text = story(oneParagraph);
    ComposerInput in;
    in.text = text;
    CharAttrs attrs;
    attrs.family = "DejaVu Sans";
    attrs.size = 10;
    in.charRuns.push_back({0, static_cast<int32_t>(text.size()), attrs});
    in.columns = columns(alternate);
    for (auto _ : state) {
        Composition c = compose(in);
        benchmark::DoNotOptimize(c.placedEnd);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void paragraphs(benchmark::State& state) {
    composeStory(state, false, false);
}
void oneParagraph(benchmark::State& state) {
    composeStory(state, true, false);
}
void oneParagraphChangingWidths(benchmark::State& state) {
    composeStory(state, true, true);
}

// A story of a document threaded over two-column frames: one character typed, then the overset
// test, as a fill does after its edits.
void storyRecompose(benchmark::State& state) {
    host::testing::DocBuilder b(false);
    std::u16string text = story(false);
    text.pop_back();
    b.pages(6);
    for (int32_t page = 0; page < 6; ++page) {
        b.onSpread(page).textFrame({36, 36, 576, 756}, page == 0 ? text : u"").columns(2);
        if (page > 0) {
            b.thread();
        }
    }
    host::ITextModel* model = host::textModelOf(b.currentStory());
    host::IFrameList* frames = model->frameList();
    for (auto _ : state) {
        model->insert(5000, u"x");
        benchmark::DoNotOptimize(frames->IsOverset());
        model->remove(5000, 1);
    }
    state.SetItemsProcessed(state.iterations() * model->TotalLength());
    host::testing::resetHost();
}

// Edits in a story of many short paragraphs, as a fill of one placeholder per line makes them:
// each edit should cost its paragraph, not the whole story.
void editManyParagraphs(benchmark::State& state) {
    host::testing::DocBuilder b(false);
    std::u16string text;
    for (int i = 0; i < 3000; ++i) {
        text += u"<<a>>\r";
    }
    b.textFrame({36, 36, 576, 756}, text);
    host::ITextModel* model = host::textModelOf(b.currentStory());
    for (auto _ : state) {
        model->insert(9000, u"value");
        model->remove(9000, 5);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    host::testing::resetHost();
}

} // namespace

BENCHMARK(editManyParagraphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(storyRecompose)->Unit(benchmark::kMillisecond);
BENCHMARK(paragraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(oneParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(oneParagraphChangingWidths)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
