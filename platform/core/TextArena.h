#pragma once

#include <cstddef>
#include <future>
#include <memory>

namespace plat {

// Memory for many small blocks that are made together and die together, such as the records
// of a loaded table: blocks are cut from chunks that grow to 2 MB, so a block costs no
// allocation (and no allocator header) of its own. A chunk is freed when the arena and every
// owner of a block cut from it are gone; blocks are never freed one by one, so one long-lived
// block keeps its whole chunk.
//
// Once chunks are at their largest, the next one is made and its pages touched on another
// thread while the current one fills: a large table otherwise spends a fifth of its load in
// the page faults of its records.
//
// One thread fills an arena; the blocks may then be shared with any thread.
class TextArena {
public:
    class Chunk;

    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // A chunk from which blocks of `bytes` in all, each aligned to at most
    // alignof(std::max_align_t), can be taken. A block larger than a quarter of a chunk gets a
    // chunk of its own. Throws std::bad_alloc.
    std::shared_ptr<Chunk> chunkWithRoom(std::size_t bytes);

    static constexpr std::size_t kFirstChunkBytes = std::size_t{64} << 10;
    static constexpr std::size_t kLargestChunkBytes = std::size_t{2} << 20;

private:
    std::shared_ptr<Chunk> current_;
    std::size_t nextChunkBytes_ = kFirstChunkBytes;
    // The next largest chunk while it is made; its destructor waits for the thread.
    std::future<std::shared_ptr<Chunk>> next_;
};

// One piece of an arena's memory, handed out front to back.
class TextArena::Chunk {
public:
    // Use TextArena::chunkWithRoom.
    explicit Chunk(std::size_t bytes);

    // `bytes` bytes aligned to `align` (a power of two, at most alignof(std::max_align_t)),
    // uninitialised; nullptr when the chunk has no room left.
    void* take(std::size_t bytes, std::size_t align) noexcept;
    // Forgets every block taken: for a chunk whose blocks have no owner yet.
    void rewind() noexcept;
    // Whether take can give `bytes` in all, in blocks of any alignment.
    bool hasRoom(std::size_t bytes) const noexcept;

private:
    struct Free {
        void operator()(std::byte* p) const noexcept;
    };
    std::unique_ptr<std::byte[], Free> memory_;
    std::size_t size_;
    std::size_t used_ = 0;
};

} // namespace plat
