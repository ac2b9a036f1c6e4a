#pragma once

#include "foundation/log.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

// A fresh host and a document with a front window for every test; a copy of the example's PNG
// to place.
class PageItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        b.emplace(true);
    }
    void TearDown() override {
        b.reset();
        host::testing::resetHost();
    }

    std::string pngCopy(const std::string& name = "logo.png") {
        const auto to = dir / name;
        std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) /
                                       "examples/letter/logo.png",
                                   to, std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }

    // A command line's standard output (arguments quoted by the caller; standard error dropped).
    static std::string run(const std::string& command) {
        std::string out;
        FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
        if (p == nullptr) {
            return out;
        }
        std::array<char, 4096> buf{};
        size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) {
            out.append(buf.data(), n);
        }
        ::pclose(p);
        return out;
    }

    std::filesystem::path dir = qvtest::makeTempDir("items");
    std::optional<host::testing::DocBuilder> b;
};

// The same, with the log on and its lines collected in logged_.
class LoggedPageItemTest : public PageItemTest {
protected:
    void SetUp() override {
        PageItemTest::SetUp();
        qv::setLogging(true, true);
        qv::setLogEchoSinkForTesting([this](std::string_view s) { logged_ += s; });
    }
    void TearDown() override {
        qv::setLogging(false, false);
        qv::setLogEchoSinkForTesting(nullptr);
        PageItemTest::TearDown();
    }
    std::string logged_;
};
