/*
 * Exercises a named local port from both ends inside one process: a port is created with a
 * handler, and a request sent to its name brings back that handler's optional text. The cases go
 * from plain round trips through silent, missing and refused ports to the folder where the socket
 * files lie. Two of them touch that folder directly, so they depend on portsFolder() naming the
 * same place as the port code does.
 */
#include "platform/core/LocalMessagePort.h"

#include "platform/core/portRequest.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::optional<std::string> ask(std::string_view name, std::int32_t id, std::string_view data) {
    return plat::sendPortRequest(name, id, data, 5s, 5s);
}

TEST(LocalMessagePort, RequestIsAnsweredByTheHandler) {
    auto port = plat::LocalMessagePort::create(
        "com.example.echo",
        [](std::int32_t id, const std::string& data) -> std::optional<std::string> {
            return std::to_string(id) + ":" + data;
        });
    ASSERT_TRUE(port);
    EXPECT_EQ(ask("com.example.echo", 42, "hello"), "42:hello");
    EXPECT_EQ(ask("com.example.echo", -1, ""), "-1:");
    // This makes 3145728 bytes, far more than a socket usually hands over in one read, so both
    // request and reply must be put together from pieces.
    const std::string big(3 * 1024 * 1024, '\x01');
    EXPECT_EQ(ask("com.example.echo", 7, big), "7:" + big);
    // The explicit length 4 keeps the zero byte; built from the literal alone, the string would
    // end after "a".
    const std::string binary("a\0b\xff", 4);
    EXPECT_EQ(ask("com.example.echo", 0, binary), "0:" + binary);
}

TEST(LocalMessagePort, NoReplyGivesNothing) {
    auto silent = plat::LocalMessagePort::create(
        "com.example.silent", [](std::int32_t, const std::string&) -> std::optional<std::string> {
            return std::nullopt;
        });
    auto throwing = plat::LocalMessagePort::create(
        "com.example.throwing", [](std::int32_t, const std::string&) -> std::optional<std::string> {
            throw std::runtime_error("x");
        });
    // A port without a handler can still be created and holds its name; it just has nothing to
    // reply with.
    auto noHandler = plat::LocalMessagePort::create("com.example.nohandler", nullptr);
    ASSERT_TRUE(silent && throwing && noHandler);
    for (const char* name :
         {"com.example.silent", "com.example.throwing", "com.example.nohandler"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ask(name, 1, "x"));
    }
    // The port still answers after a throwing handler.
    EXPECT_FALSE(ask("com.example.throwing", 2, "y"));
}

TEST(LocalMessagePort, UnknownOrInvalidNameGivesNothingAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"com.example.nobody", "", "../escape", "a/b", ".hidden", "sp ace"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ask(name, 1, "x"));
    }
    // Two seconds is less than either 5s limit in ask(), so a single name that waited out its
    // limit would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(plat::LocalMessagePort::create("a/b", nullptr));
    EXPECT_FALSE(plat::LocalMessagePort::create(std::string(101, 'a'), nullptr));
}

TEST(LocalMessagePort, TakenNameIsRefusedAndFreedAgainAtDestruction) {
    auto first = plat::LocalMessagePort::create("com.example.once", nullptr);
    ASSERT_TRUE(first);
    EXPECT_FALSE(plat::LocalMessagePort::create("com.example.once", nullptr));
    first.reset();
    EXPECT_FALSE(ask("com.example.once", 1, "x"));
    auto second = plat::LocalMessagePort::create(
        "com.example.once",
        [](std::int32_t, const std::string&) -> std::optional<std::string> { return "again"; });
    ASSERT_TRUE(second);
    EXPECT_EQ(ask("com.example.once", 1, "x"), "again");
}

// With TMPDIR unset and user id 1000 this gives /tmp/quorvane-1000/ports.
std::filesystem::path portsFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp ? tmp : "/tmp") / ("quorvane-" + std::to_string(::getuid())) /
           "ports";
}

TEST(LocalMessagePort, LeftoverSocketFileIsReplaced) {
    // The port dies at the end of this statement; creating it makes sure the folder exists before
    // the bind below.
    ASSERT_TRUE(plat::LocalMessagePort::create("com.example.probe", nullptr));
    // A bound socket that was never listened on stands for a port whose process ended.
    const auto path = (portsFolder() / "com.example.stale").string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array keeps the final zero from the initialisation above.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // Binding creates the socket file, and closing the descriptor does not remove it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    auto port = plat::LocalMessagePort::create(
        "com.example.stale",
        [](std::int32_t, const std::string&) -> std::optional<std::string> { return "fresh"; });
    ASSERT_TRUE(port);
    EXPECT_EQ(ask("com.example.stale", 1, ""), "fresh");
}

TEST(LocalMessagePort, FolderOpenToOthersIsNotUsed) {
    ASSERT_TRUE(plat::LocalMessagePort::create("com.example.probe", nullptr));
    const auto folder = portsFolder();
    // Mode 0755 lets group and others list and enter the folder, which is enough to refuse
    // creating a port.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(plat::LocalMessagePort::create("com.example.open", nullptr));
    EXPECT_FALSE(ask("com.example.open", 1, ""));
    // The mode must go back to owner-only, as the other tests use the same folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    EXPECT_TRUE(plat::LocalMessagePort::create("com.example.open", nullptr));
}

} // namespace
