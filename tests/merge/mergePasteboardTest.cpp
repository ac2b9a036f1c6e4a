// The merge pasteboard: putting and taking the dictionary, and the two report kinds.

#include "merge/mergePasteboard.h"

#include "platform/core/Pasteboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class MergePasteboard : public ::testing::Test {
protected:
    void SetUp() override { qv::mergePasteboard()->clearContents(); }
    void TearDown() override { qv::mergePasteboard()->clearContents(); }
};

plat::Value sampleDict() {
    plat::Value dict = plat::Value::dictionary();
    dict.set("startNr", plat::Value("3"));
    plat::Value rows = plat::Value::array();
    plat::Value record = plat::Value::dictionary();
    record.set("Name", plat::Value("Ann"));
    rows.append(record);
    dict.set("rows", rows);
    return dict;
}

TEST_F(MergePasteboard, TakeReadsClearsAndGivesAMutableCopy) {
    const plat::Value put = sampleDict();
    qv::putMergeDictionary(put);
    EXPECT_EQ(qv::mergePasteboard()->name(), qv::kMergePasteboardName);
    plat::Value taken = qv::takeMergeDictionary();
    ASSERT_TRUE(taken.isDictionary());
    EXPECT_EQ(taken, put);
    EXPECT_FALSE(taken.isSameObject(put));
    EXPECT_TRUE(taken.isMutable());
    EXPECT_TRUE(taken.get("rows").isMutable());
    taken.get("rows").append(plat::Value("more"));
    EXPECT_EQ(put.get("rows").size(), 1u);
    EXPECT_TRUE(qv::mergePasteboard()->types().empty());
    EXPECT_TRUE(qv::takeMergeDictionary().isNil());
}

TEST_F(MergePasteboard, PutClearsWhatWasThere) {
    qv::writeMergeReport(qv::kOversetReport, 4);
    qv::putMergeDictionary(sampleDict());
    EXPECT_EQ(qv::mergePasteboard()->types(), std::vector<std::string>{qv::kMergeDictionaryType});
}

TEST_F(MergePasteboard, TakingDropsEntriesThatNeverTravel) {
    plat::Value dict = sampleDict();
    dict.set("dataBase", plat::Value("140737488355328"));
    for (const char* key : {"links", "srcStory", "dstStory"}) {
        plat::Value uids = plat::Value::array();
        uids.append(plat::Value(7));
        dict.set(key, uids);
    }
    qv::putMergeDictionary(dict);
    const plat::Value taken = qv::takeMergeDictionary();
    EXPECT_EQ(taken.keys(), (std::vector<std::string>{"rows", "startNr"}));
}

TEST_F(MergePasteboard, AnythingButADictionaryIsNone) {
    qv::mergePasteboard()->setPropertyList(plat::Value::array(), qv::kMergeDictionaryType);
    EXPECT_TRUE(qv::takeMergeDictionary().isNil());
    EXPECT_TRUE(qv::mergePasteboard()->types().empty());
    qv::mergePasteboard()->setString("text", qv::kMergeDictionaryType);
    EXPECT_TRUE(qv::takeMergeDictionary().isNil());
}

TEST_F(MergePasteboard, ReportsOfEachKindKeepTheirFirstPage) {
    struct Report {
        const char* kind;
        std::int64_t page;
    };
    struct Case {
        const char* label;
        std::vector<Report> writes;
        std::optional<std::int64_t> overset;
        std::optional<std::int64_t> missing;
    };
    const std::vector<Case> cases = {
        {"overset 3 then missing image 5 leave both",
         {{qv::kOversetReport, 3}, {qv::kMissingImgReport, 5}},
         3,
         5},
        {"two oversets leave the first",
         {{qv::kOversetReport, 2}, {qv::kOversetReport, 6}},
         2,
         std::nullopt},
        {"missing image, overset, missing image",
         {{qv::kMissingImgReport, 1}, {qv::kOversetReport, 8}, {qv::kMissingImgReport, 9}},
         8,
         1},
        {"none", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qv::mergePasteboard()->clearContents();
        for (const Report& r : c.writes) {
            qv::writeMergeReport(r.kind, r.page);
        }
        EXPECT_EQ(qv::mergeReport(qv::kOversetReport), c.overset);
        EXPECT_EQ(qv::mergeReport(qv::kMissingImgReport), c.missing);
    }
}

TEST_F(MergePasteboard, AReportThatIsNoNumberReadsAsNone) {
    qv::mergePasteboard()->setString("3x", qv::kOversetReport);
    EXPECT_EQ(qv::mergeReport(qv::kOversetReport), std::nullopt);
    qv::writeMergeReport(qv::kOversetReport, 4);
    EXPECT_EQ(qv::mergePasteboard()->string(qv::kOversetReport), std::string("3x"));
}

} // namespace
