/*
 * Runs one script in three stages: the source becomes a list of tokens, the parser matches them
 * against one fixed sentence form, and the application that the script names answers the resulting
 * request. The workspace is asked for an application after the whole script has parsed, so a
 * syntax error never reaches one. Parsing steps report trouble by throwing ParseError, which run
 * turns into a failed result. The host keeps nothing between runs but a reference to the
 * workspace, which must outlive it.
 */
#include "platform/script/ScriptHost.h"

#include "platform/core/Workspace.h"
#include "platform/script/InProcessApplication.h"
#include "platform/script/ScriptRequest.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

namespace {

// For a string, text is the content without its quotes and with escapes resolved, so only kind
// tells the quoted "id" from the word id.
struct Token {
    enum class Kind { kWord, kString };
    Kind kind;
    std::string text;
};

// A type of its own lets run put "syntax error: " before parse failures and nothing else.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Blanks separate tokens but are not required between a word and a string: id"X" gives the word id
// and the string X. Digits and punctuation are accepted inside strings only.
std::vector<Token> tokenize(std::string_view source) {
    std::vector<Token> tokens;
    std::size_t p = 0;
    while (p < source.size()) {
        const char c = source[p];
        if (isSpace(c)) {
            ++p;
        } else if (c == '"') {
            std::string text;
            ++p;
            bool closed = false;
            while (p < source.size()) {
                const char d = source[p++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // The escaped character is consumed here together with its backslash, so a quote
                // after a backslash does not reach the closing test above: "a\"b" gives a"b.
                if (d == '\\') {
                    if (p >= source.size() || (source[p] != '"' && source[p] != '\\')) {
                        throw ParseError("only \\\" and \\\\ may follow a backslash in a string");
                    }
                    text.push_back(source[p++]);
                } else {
                    text.push_back(d);
                }
            }
            if (!closed) {
                throw ParseError("a string is not closed");
            }
            tokens.push_back({Token::Kind::kString, std::move(text)});
        } else if (isWordChar(c)) {
            const std::size_t start = p;
            while (p < source.size() && isWordChar(source[p])) {
                ++p;
            }
            tokens.push_back({Token::Kind::kWord, std::string(source.substr(start, p - start))});
        } else {
            throw ParseError(std::string("unexpected character '") + c + "'");
        }
    }
    return tokens;
}

// Reads the tokens once from left to right. word and string move on only when the token matches;
// peekWord looks without moving, which is how optional parts are chosen. Words compare exactly, so
// "Tell" is not "tell".
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    void word(std::string_view expected) {
        if (pos_ >= tokens_.size() || tokens_[pos_].kind != Token::Kind::kWord ||
            tokens_[pos_].text != expected) {
            throw ParseError("expected \"" + std::string(expected) + "\" " + where());
        }
        ++pos_;
    }

    bool peekWord(std::string_view expected) const {
        return pos_ < tokens_.size() && tokens_[pos_].kind == Token::Kind::kWord &&
               tokens_[pos_].text == expected;
    }

    std::string string() {
        if (pos_ >= tokens_.size() || tokens_[pos_].kind != Token::Kind::kString) {
            throw ParseError("expected a string " + where());
        }
        return tokens_[pos_++].text;
    }

    void end() const {
        if (pos_ != tokens_.size()) {
            throw ParseError("unexpected text " + where());
        }
    }

private:
    // Places an error by the token at pos_, which a failed match leaves unconsumed. Words are
    // quoted back, the contents of strings are not.
    std::string where() const {
        if (pos_ >= tokens_.size()) {
            return "at the end of the script";
        }
        const Token& t = tokens_[pos_];
        return t.kind == Token::Kind::kWord ? "before \"" + t.text + "\"" : "before a string";
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

struct Script {
    std::string applicationID;
    ScriptRequest request;
};

Script parse(std::string_view source) {
    Parser in(tokenize(source));
    Script script;
    in.word("tell");
    in.word("application");
    in.word("id");
    script.applicationID = in.string();
    in.word("to");
    in.word("tell");
    in.word("workbook");
    script.request.workbook = in.string();
    in.word("to");
    // One token decides: a second "tell" can only start the sheet clause. Without it request.sheet
    // stays empty, which means the first sheet.
    if (in.peekWord("tell")) {
        in.word("tell");
        in.word("sheet");
        script.request.sheet = in.string();
        in.word("to");
    }
    in.word("get");
    if (in.peekWord("sheet")) {
        in.word("sheet");
        in.word("names");
        script.request.query = ScriptRequest::Query::kSheetNames;
    } else if (in.peekWord("displayed")) {
        in.word("displayed");
        in.word("text");
        in.word("of");
        in.word("range");
        script.request.query = ScriptRequest::Query::kDisplayedText;
        // The range is passed on as written; its form is not checked here.
        script.request.range = in.string();
    } else {
        // The last alternative needs no peek. An unknown query therefore fails here, and its
        // message names "picture" as the expected word.
        in.word("picture");
        in.word("cells");
        script.request.query = ScriptRequest::Query::kPictureCells;
    }
    in.end();
    return script;
}

} // namespace

ScriptHost::ScriptHost(Workspace& workspace) : workspace_(workspace) {}

ScriptResult ScriptHost::run(std::string_view source) const {
    // Checked before any token is built, which bounds the memory parsing takes. A script of
    // exactly 65536 bytes still runs.
    if (source.size() > kMaxSourceBytes) {
        return ScriptResult::failure("the script is longer than " +
                                     std::to_string(kMaxSourceBytes) + " bytes");
    }
    Script script;
    try {
        script = parse(source);
    } catch (const ParseError& e) {
        return ScriptResult::failure(std::string("syntax error: ") + e.what());
    }
    const auto application = workspace_.inProcessApplication(script.applicationID);
    if (!application) {
        return ScriptResult::failure("can't get application id \"" + script.applicationID + "\"");
    }
    // An application should report failure in its result; an exception that escapes it all the
    // same becomes a failed result too.
    try {
        return application->answer(script.request);
    } catch (const std::exception& e) {
        return ScriptResult::failure(e.what());
    }
}

} // namespace plat
