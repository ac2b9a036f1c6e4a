/*
 * Implements what all PDF objects share: the count of live objects, the locked key, and ways to
 * walk and destroy object graphs of any depth without recursion. enumChildren checks the root and
 * hands a fresh visited set to walkContainers, which asks each container for its values through
 * childObjects.
 */
#include "pdf/MyPDFObj.h"

#include <atomic>
#include <utility>

namespace qv {

namespace {

// Atomic because documents may be dropped on the export thread while the main thread works.
std::atomic<std::int64_t> gAllocated{0};

} // namespace

MyPDFObj::MyPDFObj(Token) {
    ++gAllocated;
}

MyPDFObj::~MyPDFObj() {
    --gAllocated;
}

std::int64_t MyPDFObj::allocated() {
    return gAllocated.load();
}

std::optional<std::string> MyPDFObj::key() const {
    std::lock_guard guard(lock_);
    return key_ ? std::optional<std::string>(*key_) : std::nullopt;
}

void MyPDFObj::setKey(std::optional<std::string> key) {
    setKey(key ? std::make_shared<const std::string>(std::move(*key)) : nullptr);
}

void MyPDFObj::setKey(std::shared_ptr<const std::string> key) {
    // Declared before the guard, so it is destroyed after the lock is released; freeing the
    // previous text never happens under the lock.
    std::shared_ptr<const std::string> old;
    std::lock_guard guard(lock_);
    old = std::exchange(key_, std::move(key));
}

std::optional<std::string> MyPDFObj::boxString() const {
    return std::nullopt;
}

bool MyPDFObj::isColorSpace() const {
    // An object without a key compares unequal, so the test relies on the key it was attached
    // under, not on its content.
    return isContainer() && key() == "ColorSpace";
}

std::string MyPDFObj::pdfString() const {
    return {};
}

std::string MyPDFObj::pdfData() {
    return pdfString();
}

bool MyPDFObj::enumChildren(const std::shared_ptr<MyPDFObj>& root, const MyPDFEnumProc& proc,
                            void* userData) {
    if (!root || !root->isContainer()) {
        return false;
    }
    std::unordered_set<const MyPDFObj*> visited;
    return walkContainers(root, visited, proc, userData);
}

bool MyPDFObj::walkContainers(const std::shared_ptr<MyPDFObj>& root,
                              std::unordered_set<const MyPDFObj*>& visited,
                              const MyPDFEnumProc& proc, void* userData) {
    // One frame per container being walked: a snapshot of its values and the next index. The
    // snapshot keeps the children alive even when the procedure edits the container.
    struct Frame {
        std::vector<std::shared_ptr<MyPDFObj>> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({root->childObjects(), 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the descent, so the walk resumes with the next sibling. The
        // push below may reallocate the stack and invalidate top, which is why child is a pointer
        // of its own.
        std::shared_ptr<MyPDFObj> child = top.children[top.next++];
        // Marking the container before its children are walked is what ends reference cycles.
        if (!child || !child->isContainer() || !visited.insert(child.get()).second) {
            continue;
        }
        if (!proc(child, userData)) {
            return false;
        }
        // The snapshot is taken after proc has run, so changes proc makes to this container's
        // children are included in the walk.
        stack.push_back({child->childObjects(), 0});
    }
    return true;
}

void MyPDFObj::disposeChildren(std::vector<std::shared_ptr<MyPDFObj>> children) noexcept {
    thread_local std::vector<std::shared_ptr<MyPDFObj>> pending;
    thread_local bool draining = false;
    for (auto& child : children) {
        if (child) {
            pending.push_back(std::move(child));
        }
    }
    // Destroying an object below can bring its destructor back here with children of its own. That
    // inner call only queues them, and the outer loop frees them, so stack depth does not grow
    // with nesting. Both variables are per thread, so threads do not share a queue.
    if (draining) {
        return;
    }
    draining = true;
    while (!pending.empty()) {
        // The pointer leaves the queue before the object dies, because its destructor may push to
        // pending.
        std::shared_ptr<MyPDFObj> last = std::move(pending.back());
        pending.pop_back();
        last.reset();
    }
    draining = false;
}

} // namespace qv
