#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace qv {

class MyPDFObj;

namespace detail {
void releaseUnheld(std::vector<std::shared_ptr<MyPDFObj>> dropping) noexcept;
} // namespace detail

// Procedure of the container walk: gets each container met and the walk's user data; returns
// true to go on, false to stop the whole walk.
using MyPDFEnumProc =
    std::function<bool(const std::shared_ptr<MyPDFObj>& container, void* userData)>;

// Base of the PDF object model: one object per PDF value. Containers (arrays, dictionaries,
// streams) own their children; there is no object-number table, a container becomes an indirect
// object of its own when a document is written. Objects are made only through the create()
// family of each class and shared through std::shared_ptr. Fields marked atomic are read and
// written whole under the object's own lock. File content can make reference cycles; the
// document that reaches a graph frees it, cycles included, when it goes.
class MyPDFObj {
public:
    virtual ~MyPDFObj();
    MyPDFObj(const MyPDFObj&) = delete;
    MyPDFObj& operator=(const MyPDFObj&) = delete;

    // Objects of the model alive in the process.
    static std::int64_t allocated();

    // The key under which the reader last attached this object; nothing for array elements and
    // objects made in code. Atomic.
    std::optional<std::string> key() const;
    void setKey(std::optional<std::string> key);
    // The same with a text several objects share (a reader attaches thousands of objects
    // under a handful of keys); nothing for none.
    void setKey(std::shared_ptr<const std::string> key);

    // Number given at the last write (position in the object list + 1); 0 before.
    std::int64_t objNum() const { return objNum_; }
    void setObjNum(std::int64_t objNum) { objNum_ = objNum; }

    // The box in millimetres for arrays; nothing here.
    virtual std::optional<std::string> boxString() const;

    // Type tests.
    virtual bool isIndirect() const { return false; }
    virtual bool isString() const { return false; }
    virtual bool isNumber() const { return false; }
    virtual bool isName() const { return false; }
    virtual bool isArray() const { return false; }
    virtual bool isDictionary() const { return false; }
    virtual bool isContainer() const { return isArray() || isDictionary(); }
    virtual bool isStream() const { return false; }
    virtual bool isPage() const { return false; }
    virtual bool isXObj() const { return false; }
    virtual bool isFont() const { return false; }
    virtual bool isBox() const { return false; }
    bool isColorSpace() const;
    virtual std::size_t numberOfChildren() const { return 0; }

    // Display text, for typed accessors, type tests and diagnostics.
    virtual std::string pdfString() const;
    // The bytes as they stand in a file; containers refer to container members by objNum.
    // Streams compress their decoded data here, the one change serialising makes.
    virtual std::string pdfData();
    // The same bytes appended to out, for writers that build a file in one buffer.
    virtual void appendPdfData(std::string& out) { out += pdfData(); }

    // Values of a container in order (entries in insertion order); empty for scalars.
    virtual std::vector<std::shared_ptr<MyPDFObj>> childObjects() const { return {}; }

    // Depth-first pre-order walk over the containers reachable from root, each reported once
    // (root itself is not reported unless something refers back to it). False when root is no
    // container or proc stopped the walk. Page-tree parent links are not followed. Uses its own
    // stack and visited set, so walks may run on several threads over distinct graphs.
    static bool enumChildren(const std::shared_ptr<MyPDFObj>& root, const MyPDFEnumProc& proc,
                             void* userData);

protected:
    struct Token {
        explicit Token() = default;
    };
    explicit MyPDFObj(Token);

    // Drops all children and links of a container; only the cycle collector calls it.
    virtual void releaseChildren() {}

    // Destroys children without recursing through the stack, so a long chain of nested
    // containers cannot overflow it.
    static void disposeChildren(std::vector<std::shared_ptr<MyPDFObj>> children) noexcept;

    // The lock of the atomic fields: a flag, since a file makes hundreds of thousands of
    // objects and the lock is nearly never contended (only the reader's decoding threads,
    // each on a stream of its own, and callers on other threads).
    class Lock {
    public:
        void lock() noexcept {
            while (flag_.test_and_set(std::memory_order_acquire)) {
                flag_.wait(true, std::memory_order_relaxed);
            }
        }
        bool try_lock() noexcept { return !flag_.test_and_set(std::memory_order_acquire); }
        void unlock() noexcept {
            flag_.clear(std::memory_order_release);
            flag_.notify_one();
        }

    private:
        std::atomic_flag flag_;
    };
    mutable Lock lock_;

private:
    friend class MyPDFDoc;
    friend void detail::releaseUnheld(std::vector<std::shared_ptr<MyPDFObj>> dropping) noexcept;
    // The walk with a visited set the caller seeds.
    static bool walkContainers(const std::shared_ptr<MyPDFObj>& root,
                               std::unordered_set<const MyPDFObj*>& visited,
                               const MyPDFEnumProc& proc, void* userData);

    // Shared, immutable: a pointer per object instead of a text per object.
    std::shared_ptr<const std::string> key_;
    std::int64_t objNum_ = 0;
};

} // namespace qv
