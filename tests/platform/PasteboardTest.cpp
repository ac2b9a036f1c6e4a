/*
 * Tests a pasteboard that stores contents by type, alone and through a registry of named boards.
 * Values are written as strings, property lists, file names or raw data and read back under the
 * same type, with copies keeping writer and reader apart. Later cases reach one board from several
 * threads and from two loaded modules.
 */
#include "platform/core/Pasteboard.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

using plat::Pasteboard;
using plat::Value;

TEST(Pasteboard, RegistryGivesTheSameBoardPerName) {
    EXPECT_EQ(Pasteboard::general(), Pasteboard::general());
    EXPECT_EQ(Pasteboard::withName("com.example.a"), Pasteboard::withName("com.example.a"));
    EXPECT_NE(Pasteboard::withName("com.example.a"), Pasteboard::withName("com.example.b"));
    EXPECT_NE(Pasteboard::withName("com.example.a"), Pasteboard::general());
}

TEST(Pasteboard, StringsAndPropertyListsByType) {
    Pasteboard pb("test");
    // Counts are compared with this starting value, so the test does not depend on where a new
    // board begins; the three successful writes add 3.
    const auto start = pb.changeCount();
    EXPECT_TRUE(pb.setString("12\n13\n"));
    EXPECT_TRUE(pb.setString("3", "overset"));
    auto dict = Value::dictionary();
    dict.set("rows", Value::array({Value(1), Value(2)}));
    EXPECT_TRUE(pb.setPropertyList(dict, "Quorvane"));
    EXPECT_EQ(pb.changeCount(), start + 3);

    EXPECT_EQ(pb.string(), "12\n13\n");
    EXPECT_EQ(pb.string("overset"), "3");
    EXPECT_FALSE(pb.string("missingImg"));
    EXPECT_FALSE(pb.string("Quorvane")); // a property list is no string
    EXPECT_EQ(pb.propertyList("Quorvane"), dict);
    // Types are listed in the order they were first written.
    EXPECT_EQ(pb.types(), (std::vector<std::string>{std::string(Pasteboard::kStringType), "overset",
                                                    "Quorvane"}));

    pb.clearContents();
    EXPECT_TRUE(pb.types().empty());
    EXPECT_FALSE(pb.string());
    EXPECT_FALSE(pb.propertyList("Quorvane"));
    // An empty type name is refused, and so is the empty value in the next check.
    EXPECT_FALSE(pb.setString("x", ""));
    EXPECT_FALSE(pb.setPropertyList(Value(), "nil"));
}

TEST(Pasteboard, ContentsAreCopiedInAndOut) {
    Pasteboard pb("copies");
    auto dict = Value::dictionary();
    dict.set("copies", Value(2));
    pb.setPropertyList(dict, "Quorvane");
    dict.set("copies", Value(99)); // the writer changes its own tree afterwards
    auto read = pb.propertyList("Quorvane");
    ASSERT_TRUE(read);
    // A stored reference would show 99 here; the copy made on writing still holds 2.
    EXPECT_EQ(read->get("copies"), Value(2));
    read->set("copies", Value(5)); // a reader's copy is its own and mutable
    EXPECT_EQ(pb.propertyList("Quorvane")->get("copies"), Value(2));
}

TEST(Pasteboard, FileNamesAndImageOnlyContents) {
    Pasteboard pb("files");
    EXPECT_TRUE(pb.fileNames().empty());
    pb.setFileNames({"/a/b.pdf", "/c d.txt"});
    EXPECT_EQ(pb.fileNames(), (std::vector<std::string>{"/a/b.pdf", "/c d.txt"}));
    pb.clearContents();
    pb.setData({0x89, 'P', 'N', 'G'}, Pasteboard::kPNGType);
    // Data under an image type is not offered as text.
    EXPECT_FALSE(pb.string());
    EXPECT_EQ(pb.data(Pasteboard::kPNGType), (Value::Data{0x89, 'P', 'N', 'G'}));
}

TEST(Pasteboard, WritersOnOtherThreadsAreSeen) {
    auto pb = Pasteboard::withName("com.example.threads");
    pb->clearContents();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Capturing the shared pointer by value keeps the board alive for the thread. Each thread
        // writes its own type, while all four also read "t0" to mix reads with writes.
        threads.emplace_back([pb, t] {
            for (int i = 0; i < 200; ++i) {
                pb->setString(std::to_string(i), "t" + std::to_string(t));
                (void)pb->string("t0");
            }
        });
    }
    // The joins have to come before the checks; then the last of 200 writes per type is in place,
    // which is "199".
    for (auto& t : threads) {
        t.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(pb->string("t" + std::to_string(t)), "199");
    }
}

// Closes a dlopen handle.
struct Module {
    // Null after a failed dlopen, in which case the destructor leaves it alone.
    void* handle;
    ~Module() {
        if (handle) {
            dlclose(handle);
        }
    }
};

TEST(Pasteboard, NamedBoardWrittenInOneSharedObjectIsReadInAnother) {
    // RTLD_LOCAL hides each module's symbols from the other, so a value can pass between them only
    // through a registry both reach.
    Module a{dlopen(QV_LIB_DIR "/qvtest_pbmodule_a.so", RTLD_NOW | RTLD_LOCAL)};
    Module b{dlopen(QV_LIB_DIR "/qvtest_pbmodule_b.so", RTLD_NOW | RTLD_LOCAL)};
    ASSERT_TRUE(a.handle) << dlerror();
    ASSERT_TRUE(b.handle) << dlerror();
    using Write = bool (*)(const char*, const char*, const char*);
    using Read = bool (*)(const char*, const char*, char*, unsigned long);
    // The compiler cannot check this cast: the pointer types must match the functions the modules
    // export. Both pointers stay valid while the modules are open, which is until the test ends.
    const auto write = reinterpret_cast<Write>(dlsym(a.handle, "qvtestPasteboardWrite"));
    const auto read = reinterpret_cast<Read>(dlsym(b.handle, "qvtestPasteboardRead"));
    ASSERT_TRUE(write && read);
    ASSERT_TRUE(write("com.example.channel", "overset", "page 4"));
    char text[64] = {};
    ASSERT_TRUE(read("com.example.channel", "overset", text, sizeof text));
    EXPECT_STREQ(text, "page 4");
    // The test program itself sees the same board, making it a third reader.
    EXPECT_EQ(Pasteboard::withName("com.example.channel")->string("overset"), "page 4");
    EXPECT_FALSE(read("com.example.other", "overset", text, sizeof text));
}

} // namespace
