#include "platform/core/TextArena.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace plat {

namespace {

// Padding that blocks of any fundamental alignment may need: a few blocks per reservation.
constexpr std::size_t kAlignmentSlack = 4 * alignof(std::max_align_t);

// A largest chunk with every page written once, so that filling it takes no page fault.
std::shared_ptr<TextArena::Chunk> touchedLargestChunk() {
    auto chunk = std::make_shared<TextArena::Chunk>(TextArena::kLargestChunkBytes);
    void* memory = chunk->take(TextArena::kLargestChunkBytes, 1);
    std::memset(memory, 0, TextArena::kLargestChunkBytes);
    chunk->rewind();
    return chunk;
}

} // namespace

void TextArena::Chunk::Free::operator()(std::byte* p) const noexcept {
    std::free(p);
}

TextArena::Chunk::Chunk(std::size_t bytes) : size_(bytes) {
    // From the C heap, not mmap, so that leak checkers see the pointers the blocks hold.
    void* memory = std::aligned_alloc(alignof(std::max_align_t), bytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    memory_.reset(static_cast<std::byte*>(memory));
}

void* TextArena::Chunk::take(std::size_t bytes, std::size_t align) noexcept {
    const std::size_t start = (used_ + align - 1) & ~(align - 1);
    if (start > size_ || size_ - start < bytes) {
        return nullptr;
    }
    used_ = start + bytes;
    return memory_.get() + start;
}

void TextArena::Chunk::rewind() noexcept {
    used_ = 0;
}

bool TextArena::Chunk::hasRoom(std::size_t bytes) const noexcept {
    return used_ <= size_ && size_ - used_ >= bytes && size_ - used_ - bytes >= kAlignmentSlack;
}

std::shared_ptr<TextArena::Chunk> TextArena::chunkWithRoom(std::size_t bytes) {
    if (current_ && current_->hasRoom(bytes)) {
        return current_;
    }
    if (bytes + kAlignmentSlack < bytes) {
        throw std::bad_alloc();
    }
    const std::size_t needed = bytes + kAlignmentSlack;
    if (needed > nextChunkBytes_ / 4) {
        // Rounded up to whole alignment units, as aligned_alloc asks.
        const std::size_t size =
            (needed + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        return std::make_shared<Chunk>(size);
    }
    if (nextChunkBytes_ < kLargestChunkBytes) {
        current_ = std::make_shared<Chunk>(nextChunkBytes_);
        nextChunkBytes_ *= 2;
        return current_;
    }
    current_ = next_.valid() ? next_.get() : std::make_shared<Chunk>(kLargestChunkBytes);
    try {
        next_ = std::async(std::launch::async, touchedLargestChunk);
    } catch (const std::system_error&) {
        // No thread to spare: the next chunk is made when it is needed.
    }
    return current_;
}

} // namespace plat
