/*
 * Exercises the lookup and creation of document resources: styles by name, stock swatches,
 * languages and the performing of actions. The fixture builds a document without a window, holding
 * one paragraph and one character style, and the tests call the qv functions or MyDoc and then
 * read the result back from the database. Lookups report a miss as kInvalidUID. Where a call may
 * change the document, tests compare command counts before and after, and injected command
 * failures show what a caller gets when the host refuses.
 */
#include "document/styles.h"

#include "document/MyDoc.h"
#include "foundation/hostConversions.h"
#include "host/Application.h"
#include "host/CPMUnknown.h"
#include "host/HostBoss.h"
#include "host/IActionComponent.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"
#include "host/IWorkspace.h"
#include "host/UndoHistory.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/faults.h"
#include "host/testing/hostState.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records where each action was performed.
class RecordingAction : public host::CPMUnknown<host::IActionComponent> {
public:
    using CPMUnknown::CPMUnknown;
    // Left empty because the test performs the action directly and checks nothing about its
    // enabled state.
    void UpdateActionStates(host::IActiveContext*, host::IActionStateList*, host::SysPoint,
                            host::IPMUnknown*) override {}
    void DoAction(host::IActiveContext* ac, host::ActionID id, host::SysPoint point,
                  host::IPMUnknown* widget) override {
        // Keeps only whether a context was passed, not the pointer, since the record is read after
        // the call has returned.
        performed.push_back({id, point, ac != nullptr, widget});
    }
    struct Call {
        host::ActionID id;
        host::SysPoint point;
        bool hadContext;
        host::IPMUnknown* widget;
    };
    std::vector<Call> performed;
};

class StylesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        // No window is opened, so there is no active context until a test opens one itself, as the
        // action test does.
        b.emplace(false);
        b->pages(1).paraStyle("Body", {}).charStyle("Strong", {});
    }
    void TearDown() override {
        b.reset();
        host::testing::resetHost();
    }
    // Goes through the builder, so this and the helpers below work only between SetUp and
    // TearDown.
    host::IDataBase* db() const { return b->doc().GetDataBase(); }
    host::IDocument* doc() const { return db()->document(); }
    const host::IStyle* style(host::UID uid) const { return db()->instantiate<host::IStyle>(uid); }
    // Reads the names from the document's own workspace in list order, which lets a test tell a
    // language copied into the document from one that only the application knows.
    std::vector<std::string> documentLanguages() const {
        std::vector<std::string> names;
        const auto* list =
            db()->instantiate<host::ILanguageList>(doc()->workspace()->GetLanguageListUID());
        for (host::UID uid : list->languages()) {
            names.push_back(
                qv::stringWithPMString(db()->instantiate<host::ILanguage>(uid)->GetName()));
        }
        return names;
    }
    std::optional<host::testing::DocBuilder> b;
};

// A name is searched only within the kind of style asked for: "Body" is found as a paragraph style
// but not as a character or table style. The match is case-sensitive, so "body" misses. A null
// database or a missing name is answered with kInvalidUID.
TEST_F(StylesTest, OnlyTheFourManagersFindStyles) {
    const host::UID body = qv::getParaStyle(db(), "Body");
    ASSERT_NE(body, host::kInvalidUID);
    EXPECT_EQ(qv::getStyle(db(), qv::kParaStyleManagerIID, "Body"), body);
    EXPECT_EQ(qv::getStyle(db(), 0x1B924, "Body"), host::kInvalidUID);
    EXPECT_EQ(qv::getCharStyle(db(), "Body"), host::kInvalidUID);
    const qv::MyDoc my(b->doc());
    EXPECT_EQ(my.getParaStyle("Body"), body);
    EXPECT_NE(my.getCharStyle("Strong"), host::kInvalidUID);
    EXPECT_EQ(qv::getParaStyle(db(), "body"), host::kInvalidUID);
    EXPECT_EQ(qv::getParaStyle(nullptr, "Body"), host::kInvalidUID);
    EXPECT_EQ(qv::getTableStyle(db(), "Body"), host::kInvalidUID);
    EXPECT_EQ(qv::getCellStyle(db(), std::nullopt), host::kInvalidUID);
}

TEST_F(StylesTest, ObjectStylesInOrder) {
    b->objectStyle("Frame A").objectStyle("Frame B");
    const std::vector<std::string> names = qv::objectStyles(qv::MyDoc(b->doc()).doc());
    // Checks only the last two names, so styles that the document had before these are allowed in
    // front of them.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Frame A");
    EXPECT_EQ(names.back(), "Frame B");
    EXPECT_TRUE(qv::objectStyles(nullptr).empty());
}

TEST_F(StylesTest, StockSwatches) {
    const qv::MyDoc my(b->doc());
    // Index 2 yields the swatch named Black and index 0 the one that isNoneColor accepts. Both
    // predicates answer false, not an error, for the null database or invalid UID tried below.
    const host::UID black = my.stockColorUID(2);
    ASSERT_NE(black, host::kInvalidUID);
    EXPECT_EQ(qv::stringWithPMString(db()->instantiate<host::ISwatch>(black)->GetName()), "Black");
    EXPECT_TRUE(qv::isBlackColor(db(), black));
    EXPECT_FALSE(qv::isNoneColor(db(), black));
    EXPECT_TRUE(qv::isNoneColor(db(), my.stockColorUID(0)));
    EXPECT_FALSE(qv::isBlackColor(nullptr, black));
    EXPECT_FALSE(qv::isNoneColor(db(), host::kInvalidUID));
}

TEST_F(StylesTest, CreateParaStyle) {
    const host::UID body = qv::getParaStyle(db(), "Body");
    // Counts are compared with this starting value, so commands run earlier do not matter. The
    // first call must leave it unchanged although its based-on name "Nothing" does not exist: an
    // existing style is returned as it is.
    const int before = host::testing::commandCount(host::kCmd::kCreateParaStyle);
    // An existing name: its UID, and no command.
    EXPECT_EQ(qv::createParaStyle(doc(), "Body", "Nothing"), body);
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kCreateParaStyle), before);

    const host::UID quote = qv::createParaStyle(doc(), "Quote", "Body");
    ASSERT_NE(quote, host::kInvalidUID);
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kCreateParaStyle), before + 1);
    EXPECT_EQ(qv::getParaStyle(db(), "Quote"), quote);
    EXPECT_EQ(style(quote)->GetBasedOn(), body);
    EXPECT_EQ(qv::stringWithPMString(style(quote)->GetName()), "Quote");

    // A based-on name no style has: based on nothing.
    const host::UID loose = qv::createParaStyle(doc(), "Loose", "No such style");
    ASSERT_NE(loose, host::kInvalidUID);
    EXPECT_EQ(style(loose)->GetBasedOn(), host::kInvalidUID);
    EXPECT_EQ(qv::createParaStyle(nullptr, "Other", "Body"), host::kInvalidUID);
}

// A valid UID from createParaStyle does not prove that the new style exists. When the command
// fails, the caller gets the UID of the based-on style, or kInvalidUID if no based-on name was
// given.
TEST_F(StylesTest, CreateParaStyleThatFailsAnswersTheBasedOnStyle) {
    const host::UID body = qv::getParaStyle(db(), "Body");
    host::testing::faults().failCommand[host::kCmd::kCreateParaStyle] = host::kFailure;
    EXPECT_EQ(qv::createParaStyle(doc(), "Quote", "Body"), body);
    EXPECT_EQ(qv::createParaStyle(doc(), "Quote", std::nullopt), host::kInvalidUID);
    host::testing::faults().failCommand.clear();
    // The first fault is cleared so that this one acts alone: here the command cannot even be
    // created, whereas before it was created and then failed. Both ways must give the same answer,
    // and "Quote" must not be left behind.
    host::testing::faults().cannotCreateCommand.insert(host::kCmd::kCreateParaStyle);
    EXPECT_EQ(qv::createParaStyle(doc(), "Quote", "Body"), body);
    EXPECT_EQ(qv::getParaStyle(db(), "Quote"), host::kInvalidUID);
}

TEST_F(StylesTest, NoDocumentFindsNoParaStyle) {
    // A bare database with no document in it, so there is no workspace to search. The builder does
    // not own it, which is why the test closes it itself.
    host::IDataBase* loose = host::IDataBase::create();
    EXPECT_EQ(qv::getParaStyle(loose, "[No paragraph style]"), host::kInvalidUID);
    loose->close();
}

TEST_F(StylesTest, LanguagesOfTheDocumentAndTheApplication) {
    const qv::MyDoc my(b->doc());
    // nil looks up "Neutral", which every document has.
    const host::UID neutral = my.getLanguage(std::nullopt);
    ASSERT_NE(neutral, host::kInvalidUID);
    EXPECT_EQ(my.getLanguage("Neutral"), neutral);
    EXPECT_EQ(documentLanguages(), std::vector<std::string>{"Neutral"});

    // Only the application has it: copied in once, then found in the document.
    const int before = host::testing::commandCount(host::kCmd::kAddLanguage);
    const host::UID german = my.getLanguage("Deutsch");
    ASSERT_NE(german, host::kInvalidUID);
    EXPECT_EQ(german,
              db()->instantiate<host::ILanguageList>(doc()->workspace()->GetLanguageListUID())
                  ->FindLanguage(u"Deutsch"));
    EXPECT_EQ(my.getLanguage("Deutsch"), german);
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kAddLanguage), before + 1);
    EXPECT_EQ(documentLanguages(), (std::vector<std::string>{"Neutral", "Deutsch"}));

    // Known to neither the document nor the application, so nothing is copied and the list keeps
    // its two entries. A MyDoc without a document misses even "Neutral".
    EXPECT_EQ(my.getLanguage("Klingon"), host::kInvalidUID);
    EXPECT_EQ(documentLanguages().size(), 2u);
    EXPECT_EQ(qv::MyDoc().getLanguage("Neutral"), host::kInvalidUID);
}

TEST_F(StylesTest, LanguageCopyRefusedFindsNothing) {
    // The application has the language, but the command that would copy it fails. The lookup then
    // answers kInvalidUID instead of a UID from outside the document, and the list stays as it
    // was.
    host::testing::faults().failCommand[host::kCmd::kAddLanguage] = host::kFailure;
    EXPECT_EQ(qv::MyDoc(b->doc()).getLanguage("Deutsch"), host::kInvalidUID);
    EXPECT_EQ(documentLanguages(), std::vector<std::string>{"Neutral"});
}

TEST_F(StylesTest, PerformActionInTheActiveContext) {
    host::InterfacePtr<host::IPMUnknown> boss = host::HostBoss::create(0x7E58);
    auto component = std::make_unique<RecordingAction>(boss.get());
    // Taken before release() below hands the object to the boss, and used afterwards only to read
    // the record. It stays valid as long as the boss lives.
    RecordingAction* action = component.get();
    // The boss takes ownership and destroys the component through this callback, which casts back
    // to the concrete type before deleting.
    static_cast<host::HostBoss*>(boss.get())
        ->addImplementation(
            host::kIID::kActionComponent, component.release(), [](host::IPMUnknown* p) {
                std::unique_ptr<RecordingAction> owned(static_cast<RecordingAction*>(p));
            });
    host::ActionManager::Action entry;
    entry.id = 0x7E5801;
    entry.name = "test";
    // The interface is looked up on the boss, so this must follow addImplementation.
    entry.component = host::InterfacePtr<host::IActionComponent>(boss.get());
    ASSERT_EQ(host::GetApplication().actionManager().AddAction(std::move(entry)), host::kSuccess);

    // No window, no active context: nothing happens.
    qv::performAction(0x7E5801);
    EXPECT_TRUE(action->performed.empty());

    host::GetApplication().openWindow(b->doc());
    qv::performAction(0x7E5801);
    ASSERT_EQ(action->performed.size(), 1u);
    EXPECT_EQ(action->performed[0].id, 0x7E5801u);
    // performAction supplies this fixed point and a null widget itself; its caller gives only the
    // action ID.
    EXPECT_EQ(action->performed[0].point, (host::SysPoint{-32767, -32767}));
    EXPECT_TRUE(action->performed[0].hadContext);
    EXPECT_EQ(action->performed[0].widget, nullptr);
    // The entry refers to the boss and sits in the application's action manager, which outlives
    // this test, so it is removed here.
    host::GetApplication().actionManager().Clear();
}

} // namespace
