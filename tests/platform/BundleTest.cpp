/*
 * Checks how a bundle on disk is opened, searched and found again. Each test builds a small bundle
 * folder in a temporary place before opening it, because a missing folder gives no bundle.
 * Resource lookup is confined to the Resources folder, and lookup by identifier uses the value
 * from Info.plist.
 */
#include "platform/core/Bundle.h"

#include "platform/core/plist.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(Bundle, FindsResourcesByNameAndType) {
    const auto root = qvtest::makeTempDir() / "Test.bundle";
    std::filesystem::create_directories(root / "Resources");
    qvtest::writeFile(root / "Resources" / "MyStrings_E.xml", "<r/>");
    qvtest::writeFile(root / "Resources" / "barcode", "#!");
    // Really exists one level above Resources, so the "../secret" case fails because it leaves the
    // folder and not because the file is absent.
    qvtest::writeFile(root / "secret.xml", "outside");
    auto bundle = plat::Bundle::atPath(root);
    ASSERT_TRUE(bundle);
    const struct {
        const char* label;
        const char* name;
        const char* type;
        bool found;
    } cases[] = {
        {"name and type", "MyStrings_E", "xml", true},
        {"empty type names the file", "barcode", "", true},
        {"missing", "MyStrings_D", "xml", false},
        {"leaving Resources", "../secret", "xml", false},
        {"empty name", "", "xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto path = bundle->pathForResource(c.name, c.type);
        EXPECT_EQ(path.has_value(), c.found);
        if (path) {
            EXPECT_EQ(qvtest::readFile(*path).empty(), false);
        }
    }
    // With an empty type no dot is added: the path ends in "barcode", not "barcode.".
    EXPECT_EQ(*bundle->pathForResource("barcode", ""), (root / "Resources" / "barcode").string());
    EXPECT_FALSE(plat::Bundle::atPath(root / "missing"));
}

TEST(Bundle, IsFoundAgainByIdentifier) {
    const auto root = qvtest::makeTempDir() / "Id.bundle";
    std::filesystem::create_directories(root / "Resources");
    // Written before the bundle is opened, so that the identifier is there to be read.
    qvtest::writeFile(root / "Info.plist",
                      *plat::writePlistXml(plat::Value::dictionary(
                          {{"CFBundleIdentifier", plat::Value("com.example.test")}})));
    auto bundle = plat::Bundle::atPath(root);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->identifier(), "com.example.test");
    // The lookup must give back the bundle opened above; an identifier no bundle has gives
    // nothing.
    EXPECT_EQ(plat::Bundle::withIdentifier("com.example.test"), bundle);
    EXPECT_FALSE(plat::Bundle::withIdentifier("com.example.none"));
}

} // namespace
