// Fills a story of 40 placeholders (20 columns, each twice, in 10 paragraphs) for each of
// 10,000 records of a data table, and beside it a plain loop that only replaces the same
// placeholder texts with the same values in a std::u16string: records per second of both and
// their ratio. The floor does no story edits, styles, rules or line handling, so it bounds what
// a fill can reach.
//   bench_placeholderFill [RECORDS]   (default 10000)
//
// Profile (perf record): before, every placeholder kept its own deep copy of the record (one
// map of all columns per placeholder); now the placeholders of one record share one copy, which
// a table's record makes without copying its texts. What remains is the host text model's
// edits, an insert and two deletes per placeholder (paragraph-run alignment, run splits and
// removal, moving the text), and their allocations. Measured (release, loaded machine): 14,100
// records/s beside 61,200 for the plain replace.

#include "merge/placeholderFill.h"
#include "datasource/MyTabData.h"
#include "host/ITextModel.h"
#include "platform/core/utf.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kColumns = 20;
constexpr int kRuns = 3;

std::string columnName(int c) {
    return "Spalte" + std::to_string(c + 1);
}

std::string tableText(int records) {
    std::string text;
    for (int c = 0; c < kColumns; ++c) {
        text += (c > 0 ? "\t" : "") + columnName(c);
    }
    for (int r = 0; r < records; ++r) {
        text += "\n";
        for (int c = 0; c < kColumns; ++c) {
            text += (c > 0 ? "\t" : "") +
                    ("Wert " + std::to_string(r) + " f\xC3\xBCr " + std::to_string(c));
        }
    }
    return text;
}

// Ten paragraphs of four placeholders each: every column twice.
std::u16string storyTemplate() {
    std::string story;
    for (int p = 0; p < 10; ++p) {
        story += "Zeile " + std::to_string(p) + ": ";
        for (int k = 0; k < 4; ++k) {
            story += "<<" + columnName((p * 4 + k) % kColumns) + ">> und ";
        }
        story += "\r";
    }
    return plat::toUtf16(story);
}

// The floor: the same placeholder texts replaced by the same values, nothing else.
std::size_t plainReplace(const std::u16string& templ, const plat::Value& record,
                         const std::vector<std::u16string>& marks,
                         const std::vector<std::string>& names) {
    std::u16string text = templ;
    for (std::size_t c = 0; c < marks.size(); ++c) {
        const std::u16string value = plat::toUtf16(record.get(names[c]).stringValue().value_or(""));
        for (std::size_t at = text.find(marks[c]); at != std::u16string::npos;
             at = text.find(marks[c], at + value.size())) {
            text.replace(at, marks[c].size(), value);
        }
    }
    return text.size();
}

template <typename Work>
double bestSeconds(Work work) {
    double best = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (i == 0 || took.count() < best) {
            best = took.count();
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    int records = 10000;
    if (argc > 1) {
        const std::string_view arg(argv[1]);
        if (std::from_chars(arg.data(), arg.data() + arg.size(), records).ec != std::errc() ||
            records <= 0) {
            std::fprintf(stderr, "usage: %s [RECORDS]\n", argv[0]);
            return 1;
        }
    }
    const auto table = qv::MyTabData::tabDataWithString(tableText(records));
    const plat::Value rows = table->rows();
    const std::u16string templ = storyTemplate();
    std::vector<std::string> names;
    std::vector<std::u16string> marks;
    for (int c = 0; c < kColumns; ++c) {
        names.push_back(columnName(c));
        marks.push_back(plat::toUtf16("<<" + columnName(c) + ">>"));
    }

    std::size_t filledUnits = 0;
    const double fill = bestSeconds([&] {
        host::ITextModel story;
        for (int r = 0; r < records; ++r) {
            story.SetText(templ);
            qv::processTextModel(&story, rows, r, false);
            filledUnits += story.text().size();
        }
    });
    std::size_t plainUnits = 0;
    const double plain = bestSeconds([&] {
        for (int r = 0; r < records; ++r) {
            plainUnits += plainReplace(templ, rows.at(static_cast<std::size_t>(r)), marks, names);
        }
    });
    std::printf("story of 40 placeholders, %d records (best of %d runs)\n", records, kRuns);
    std::printf("placeholder fill:        %10.0f records/s\n", records / fill);
    std::printf("plain u16string replace: %10.0f records/s   ratio fill / plain: %.2f\n",
                records / plain, plain / fill);
    return filledUnits == 0 || plainUnits == 0 ? 1 : 0;
}
