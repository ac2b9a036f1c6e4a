/*
 * Opens a ZIP file read-only through libzip, lists its entries and inflates single members into
 * memory. The file size is checked before libzip opens the file and the entry count before the
 * list is built, so an object made by open() is within both limits. It then owns the libzip handle
 * until it is destroyed. Reads look the name up in libzip and do not consult the entry list.
 * Failures come back as an empty result, with a message for callers that passed a string for it.
 */
#include "platform/script/ZipArchive.h"

#include <zip.h>

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace plat {

namespace {

constexpr std::uint8_t kUnixHost = 3;

void setError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// With a Unix host, the upper 16 bits of the external attributes are the file mode: 0xA1FF0000
// shifted down gives octal 120777, a symbolic link. The host must be checked because other systems
// give these bits no such meaning. Attributes that cannot be read count as no link.
bool isSymbolicLink(zip* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    const auto mode = static_cast<mode_t>(attributes >> 16);
    return system == kUnixHost && S_ISLNK(mode);
}

} // namespace

ZipArchive::ZipArchive(Key, zip* archive, std::vector<Entry> entries)
    : archive_(archive), entries_(std::move(entries)) {}

ZipArchive::~ZipArchive() {
    // Discarding frees the handle without writing anything back to the file.
    zip_discard(archive_);
}

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path, const WorkbookLimits& limits,
                                             std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        setError(error, path + ": cannot read the file");
        return nullptr;
    }
    if (size > limits.maxArchiveBytes) {
        setError(error, path + ": the archive has " + std::to_string(size) + " bytes, more than " +
                            std::to_string(limits.maxArchiveBytes));
        return nullptr;
    }
    int code = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        setError(error, path + ": not a ZIP archive");
        return nullptr;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // The sign is tested before the cast, which would turn a negative count into a huge one. From
    // zip_open until the constructor takes the handle, each early return has to discard it.
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
        zip_discard(archive);
        setError(error, path + ": the archive has " + std::to_string(count) +
                            " entries, more than " + std::to_string(limits.maxEntries));
        return nullptr;
    }
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const auto index = static_cast<zip_uint64_t>(i);
        // Skipped entries leave no gap in the list, so a position in it need not be the libzip
        // index.
        if (zip_stat_index(archive, index, 0, &stat) != 0 || stat.name == nullptr) {
            continue;
        }
        Entry entry;
        entry.name = stat.name;
        // libzip marks which fields it filled in; a size it does not know is listed as 0, the same
        // as an empty member.
        entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
        entry.isLink = isSymbolicLink(archive, index);
        entries.push_back(std::move(entry));
    }
    return std::make_unique<ZipArchive>(Key(), archive, std::move(entries));
}

bool ZipArchive::contains(const std::string& name) const {
    // Without flags the lookup compares the full stored name, case included.
    return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::optional<std::string> ZipArchive::read(const std::string& name, std::uint64_t maxBytes,
                                            std::string* error) const {
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) {
        setError(error, name + ": no such member");
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        setError(error, name + ": cannot read the member");
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            setError(error, name + ": the member is damaged");
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        // The sum is tested before the chunk is appended, so `bytes` stays within the cap. With a
        // cap of 100000, a first chunk of 65536 fits, and a second of 65536 would make 131072 and
        // is refused. Exactly maxBytes is still accepted.
        if (bytes.size() + static_cast<std::uint64_t>(got) > maxBytes) {
            setError(error, name + ": the member inflates to more than " +
                                std::to_string(maxBytes) + " bytes");
            ok = false;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    // Failed reads leave the loop by break so that they also reach this close.
    zip_fclose(file);
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace plat
