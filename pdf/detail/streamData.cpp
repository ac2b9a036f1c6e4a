/*
 * Moves PDF stream bytes between their filtered and decoded forms. When decoding, streamFilters
 * reads the filter chain from the dictionary, decodeStreamData runs it and sorts the outcome into
 * decoded, kept raw or too large, and decodeUndecoded adds the budget that streams of one file
 * share. decodeStreams and compressStreams work on many streams in the same way: they collect the
 * work on the calling thread, let queued tasks write to separate result slots, wait for the queue,
 * and only then store the results in the streams.
 */
#include "pdf/detail/streamData.h"

#include "foundation/alerts.h"
#include "pdf/MyPDFStream.h"

#include "platform/core/OperationQueue.h"

#include <algorithm>
#include <utility>

namespace qv::detail {

namespace {

// An absent entry counts as success and leaves out untouched, so the default already in it stands.
// False means a wrong type or a value outside int: 3000000000 is refused here instead of being
// changed by the cast below.
bool readParam(const plat::pdf::Object& params, const char* key, int& out) {
    const plat::pdf::Object value = params.entry(key);
    if (value.isNull()) {
        return true;
    }
    if (value.kind() != plat::pdf::ObjectKind::kInteger ||
        !std::in_range<int>(value.integerValue())) {
        return false;
    }
    out = static_cast<int>(value.integerValue());
    return true;
}

// Parameters of one filter; null or absent gives the defaults.
std::optional<plat::DecodeParams> paramsOf(const plat::pdf::Object& params) {
    plat::DecodeParams out;
    if (params.isNull()) {
        return out;
    }
    if (params.kind() != plat::pdf::ObjectKind::kDictionary) {
        return std::nullopt;
    }
    // One bad entry refuses the whole set. Decoding with a default in its place could give wrong
    // data, while no parameters at all make the caller keep the raw bytes.
    if (!readParam(params, "Predictor", out.predictor) ||
        !readParam(params, "Colors", out.colors) ||
        !readParam(params, "BitsPerComponent", out.bitsPerComponent) ||
        !readParam(params, "Columns", out.columns) ||
        !readParam(params, "EarlyChange", out.earlyChange)) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<std::vector<plat::StreamFilter>> streamFilters(const plat::pdf::Object& stream) {
    const plat::pdf::Object dict = stream.streamDictionary();
    const plat::pdf::Object filter = dict.entry("Filter");
    const plat::pdf::Object parms = dict.entry("DecodeParms");
    std::vector<plat::StreamFilter> out;
    using plat::pdf::ObjectKind;
    // An empty chain and no chain are different answers. Without a "Filter" there is nothing to
    // undo and the chain is empty; nullopt means the chain is not understood.
    if (filter.isNull()) {
        return out;
    }
    if (filter.kind() == ObjectKind::kName) {
        auto params = paramsOf(parms);
        if (!params) {
            return std::nullopt;
        }
        out.push_back({filter.name(), *params});
        return out;
    }
    if (filter.kind() != ObjectKind::kArray) {
        return std::nullopt;
    }
    const std::vector<plat::pdf::Object> names = filter.elements();
    const bool parmsByPosition = parms.kind() == ObjectKind::kArray;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Filters are undone one after the other, so leaving one out would feed the next the wrong
        // bytes; a single element that is not a name refuses the whole chain.
        if (names[i].kind() != ObjectKind::kName) {
            return std::nullopt;
        }
        // A lone dictionary beside a one-filter array still belongs to that filter.
        const plat::pdf::Object p = parmsByPosition ? parms.element(i)
                                    : i == 0        ? parms
                                                    : plat::pdf::Object{};
        // With the parameter array [null, {Predictor 12}], filter 0 gets the defaults and filter 1
        // predictor 12. With a lone dictionary, filter 0 gets it and filter 1 the defaults.
        auto params = paramsOf(p);
        if (!params) {
            return std::nullopt;
        }
        out.push_back({names[i].name(), *params});
    }
    return out;
}

DecodedStream decodeStreamData(std::span<const std::uint8_t> raw,
                               const std::optional<std::vector<plat::StreamFilter>>& filters,
                               const plat::DecodeLimits& limits) {
    DecodedStream out;
    // Raw bytes count as data too: hasData is set, so decodeUndecoded charges their size to the
    // budget like that of decoded ones.
    const auto keepRaw = [&out, raw] {
        out.data.assign(raw.begin(), raw.end());
        out.format = MyPDFStream::kFiltered;
        out.hasData = true;
    };
    if (!filters) {
        keepRaw();
        return out;
    }
    plat::DecodeResult result = plat::decodeStream(raw, *filters, limits);
    switch (result.status) {
    case plat::DecodeStatus::kOk:
        out.data.assign(result.data.begin(), result.data.end());
        out.format = static_cast<std::int32_t>(result.format);
        out.hasData = true;
        break;
    case plat::DecodeStatus::kUnsupported:
    case plat::DecodeStatus::kMalformed:
        keepRaw();
        break;
    case plat::DecodeStatus::kTooLarge:
        // hasData stays false and whatever the decoder produced before the limit is dropped, so a
        // cut-off stream cannot pass for a whole one.
        out.tooLarge = true;
        break;
    }
    return out;
}

// The budget is used twice. Before decoding, what is left of it only narrows the limit; the size
// is charged afterwards, when it is known. With cap 100 and used 70 the limit is 30; if other
// tasks take 20 more meanwhile, a result of 25 is given up, because 90 is over 100 - 25.
DecodedStream decodeUndecoded(const UndecodedData& undecoded) {
    plat::DecodeLimits capped = undecoded.limits;
    DecodeBudget* budget = undecoded.budget.get();
    if (budget != nullptr) {
        const std::size_t used = budget->used.load();
        // A budget already used up gives a limit of 0; the unsigned subtraction alone would wrap
        // to a huge one.
        capped.maxOutputBytes = std::min(capped.maxOutputBytes,
                                         used < budget->cap ? budget->cap - used : std::size_t{0});
    }
    DecodedStream decoded = decodeStreamData(undecoded.raw, undecoded.filters, capped);
    if (decoded.hasData && budget != nullptr) {
        std::size_t used = budget->used.load();
        const std::size_t size = decoded.data.size();
        // A failed exchange loads the current total into used, so the check is repeated against
        // what other tasks have charged since. Testing size against cap first keeps cap - size
        // from wrapping, and comparing with that difference avoids an overflow in used + size.
        do {
            if (size > budget->cap || used > budget->cap - size) {
                decoded = DecodedStream{};
                decoded.tooLarge = true;
                break;
            }
        } while (!budget->used.compare_exchange_weak(used, used + size));
    }
    return decoded;
}

void decodeStreams(const std::vector<std::shared_ptr<MyPDFStream>>& streams) {
    // The stream pointer does not own; the caller's vector keeps the streams alive until the
    // results are stored.
    struct Job {
        MyPDFStream* stream = nullptr;
        std::unique_ptr<UndecodedData> undecoded;
        DecodedStream result;
    };
    std::vector<Job> jobs;
    for (const auto& stream : streams) {
        if (auto undecoded = stream ? stream->takeUndecoded() : nullptr) {
            jobs.push_back({stream.get(), std::move(undecoded), {}});
        }
    }
    {
        plat::OperationQueue queue;
        // Each task holds a reference to its element of jobs, so the vector must be complete
        // before the first task is queued: growing it would move the elements.
        for (Job& job : jobs) {
            queue.addOperation([&job] {
                try {
                    job.result = decodeUndecoded(*job.undecoded);
                } catch (...) {
                    // An exception costs only this stream its data. It is not counted as too
                    // large, so it does not show up in the alert.
                    job.result = DecodedStream{};
                }
            });
        }
        // The tasks refer to jobs, and the results are read below, so nothing may go on before the
        // last one has ended.
        queue.waitUntilAllOperationsAreFinished();
    }
    std::size_t tooLarge = 0;
    for (Job& job : jobs) {
        tooLarge += job.result.tooLarge ? 1 : 0;
        job.stream->setDecoded(job.result.hasData, std::move(job.result.data), job.result.format);
    }
    if (tooLarge > 0) {
        showVerbatim(std::to_string(tooLarge) +
                     " streams of the PDF file decode to more data than allowed; they were left "
                     "empty.");
    }
}

// Decoded streams compressed on the operation queue before they are written, a batch per
// task; each stream's bytes are what the writer alone would make, so files stay the same. A
// batch that fails leaves its streams to the writer.
void compressStreams(const std::vector<std::shared_ptr<MyPDFObj>>& objects) {
    // Plain pointers into objects, which must outlive the call and hold no null pointer, since
    // each element is dereferenced.
    std::vector<MyPDFStream*> streams;
    for (const auto& object : objects) {
        if (object->isStream() && static_cast<MyPDFStream&>(*object).needsCompression()) {
            streams.push_back(static_cast<MyPDFStream*>(object.get()));
        }
    }
    // A lone stream has nothing to run beside, so it is left to the writer.
    if (streams.size() < 2) {
        return;
    }
    // 70 streams make three tasks: 0 to 31, 32 to 63 and 64 to 69.
    constexpr std::size_t kBatch = 32;
    std::vector<std::optional<std::string>> packed(streams.size());
    // char and not bool: vector<bool> packs several flags into one byte, and tasks setting
    // neighbouring flags at the same time would race.
    std::vector<char> done(streams.size(), 0);
    {
        plat::OperationQueue queue;
        for (std::size_t first = 0; first < streams.size(); first += kBatch) {
            // first is captured by value because the loop changes it while tasks are waiting; the
            // vectors are shared by reference.
            queue.addOperation([&, first] {
                const std::size_t last = std::min(first + kBatch, streams.size());
                for (std::size_t i = first; i < last; ++i) {
                    packed[i] = streams[i]->compressedCopy();
                    // Set only once compressedCopy has returned, so a throw leaves this stream and
                    // the rest of its batch at 0. The flag also tells a copy that came back empty,
                    // which is still passed to setCompressed, from one that was never made.
                    done[i] = 1;
                }
            });
        }
        queue.waitUntilAllOperationsAreFinished();
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (done[i] != 0) {
            streams[i]->setCompressed(std::move(packed[i]));
        }
    }
}

} // namespace qv::detail
