// The program's reset (`resetAllProgramState`) puts back every state that
// outlives a call, in every layer: each mutable variable with static storage
// (of a namespace, a class's static member, a function's static) is named by
// a reset of its own module (a function `reset...` of its header or source),
// a function's static through the name of the function that holds it, and
// each such reset is reached from `resetAllProgramState` through resets
// that name each other. Otherwise one test leaves its state to the next, and
// only a process per test hides it. Read from the sources: their comments,
// literals and preprocessor lines left out, their braces told apart by what
// opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/architecture/source_tree.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;

// The program's layers, whose state the program's reset owns.
const std::vector<std::string> kLayerTops = {"platform", "morvetin"};

// The search for reached resets starts from this name. It must itself pass isResetName, or Reader
// would not record the function and nothing would be reached.
const char* const kProgramReset = "resetAllProgramState";

// What the process sets up once and every run of the program in it
// shares: the resets keep it on purpose.
const std::map<std::string, std::string> kKeptByTheProcess = {
    {"platform/dde.cpp: nextConversation's static next", "a conversation's handle is never given twice"},
    {"platform/end_requests.cpp: closeBoxOfMain", "where requests to end go, bound once with the signals' handlers"},
    {"platform/end_requests.cpp: signalPipe", "the signals' pipe, made once with the event loop's application"},
    {"platform/files.cpp: lockRoot's static lockFd", "the root's lock, held until the process ends"},
    {"platform/files.cpp: overriddenRoot", "the root the process chose"},
    {"platform/print.cpp: spoolFileName's static counter", "a spool file's name is never given twice"},
    {"platform/process.cpp: nextHandle's static next", "a program's handle is never given twice"},
    {"platform/resource.cpp: loaded's static l", "the resource, loaded once"},
    {"platform/serial.cpp: closingHook", "the waits' watch, set by the event loop's start"},
    {"platform/ui.cpp: registry's static r", "the callbacks registered by name"},
    {"platform/view.cpp: busyShown", "the busy cursor, following the event loop's busy state"},
    {"platform/view.cpp: theView", "the windows, made once when the event loop starts"},
    {"platform/waits.cpp: wakerAt's static wakers", "a timer for each depth of waits, used again"},
};

// The code of a source: comments and preprocessor lines left out, and the
// contents of string and character literals, so that only code is read.
class Code {
public:
    // Does all its work here, and `text_` is only a reference to the caller's string. Each step
    // has to move `at_` forward, or the loop would not end.
    explicit Code(const std::string& text) : text_(text)
    {
        while (at_ < text_.size()) {
            step();
        }
    }
    const std::string& code() const { return code_; }

private:
    // Gives a null character past the end, so the tests for two-character signs need no bounds
    // check of their own.
    char next(std::size_t ahead = 1) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    bool lineStart() const
    {
        // Looks at the code written so far, not at the source: a block comment has already become
        // a blank, so a directive that follows one on the same line is still recognized.
        const std::size_t line = code_.find_last_of('\n');
        return code_.find_first_not_of(" \t", line == std::string::npos ? 0 : line + 1) == std::string::npos;
    }
    void skipPast(const std::string& end)
    {
        // Without a closing sign the rest of the text is skipped, which also ends the
        // constructor's loop.
        const std::size_t found = text_.find(end, at_);
        at_ = found == std::string::npos ? text_.size() : found + end.size();
    }
    void skipDirective()
    {
        while (at_ < text_.size() && text_[at_] != '\n') {
            // A backslash takes the next character with it, so a directive continued over several
            // lines is skipped whole, including a `static` in a macro's body. The final newline is
            // left for the code.
            at_ += text_[at_] == '\\' ? 2 : 1;
        }
    }
    void skipLiteral(char quote)
    {
        for (++at_; at_ < text_.size() && text_[at_] != quote; ++at_) {
            // An escaped character is stepped over, so the quote in \" does not end the literal.
            at_ += text_[at_] == '\\' ? 1 : 0;
        }
        ++at_;
        // The empty quotes stay as a mark that a literal stood here, while any `;` or `{` inside
        // it is gone and cannot end a statement or open a scope. This is also why a linkage block
        // reaches Reader as `extern ""`.
        code_ += std::string(2, quote);
    }
    void skipRawString()
    {
        const std::size_t open = text_.find('(', at_);
        // `at_` stands on the R, so the delimiter runs from two characters further to the
        // parenthesis: R"re(...)re" gives "re", and the literal ends at `)re"`, not at the first
        // quote inside.
        const std::string delimiter = text_.substr(at_ + 2, open - at_ - 2);
        at_ = open;
        skipPast(")" + delimiter + "\"");
        code_ += "\"\"";
    }
    // In 1'000 the quote follows a digit and precedes one, so it is part of the number. Taken for
    // a literal's start, it would swallow the code up to the next quote.
    bool digitSeparator() const { return !code_.empty() && std::isalnum(static_cast<unsigned char>(code_.back())) &&
                                         std::isdigit(static_cast<unsigned char>(next())); }
    void step()
    {
        const char c = text_[at_];
        if (c == '/' && next() == '/') {
            skipPast("\n");
            // The newline is put back so that a directive on the next line is still found at the
            // start of its line.
            code_ += '\n';
        } else if (c == '/' && next() == '*') {
            skipPast("*/");
            // A blank takes the comment's place, so that two words separated only by a comment do
            // not run together.
            code_ += ' ';
        } else if (c == '#' && lineStart()) {
            skipDirective();
        } else if (c == 'R' && next() == '"' && !identifierBefore()) {
            // Has to be tried at the R, before the plain quote is reached, because backslashes and
            // quotes mean nothing special in a raw string. An R that ends a longer identifier does
            // not count.
            skipRawString();
        } else if (c == '"' || (c == '\'' && !digitSeparator())) {
            skipLiteral(c);
        } else {
            code_ += c;
            ++at_;
        }
    }
    bool identifierBefore() const
    {
        return !code_.empty() && (std::isalnum(static_cast<unsigned char>(code_.back())) || code_.back() == '_');
    }

    const std::string& text_;
    std::size_t at_ = 0;
    std::string code_;
};

// Keywords count as identifiers, and repeats are kept in order; declaratorOf relies on this to
// take the last one as the name and the rest as the type.
std::vector<std::string> identifiersOf(const std::string& text)
{
    static const std::regex kIdentifier(R"([A-Za-z_]\w*)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kIdentifier); it != std::sregex_iterator(); ++it) {
        names.push_back(it->str());
    }
    return names;
}

// Compares whole identifiers, so "counter" does not contain the word "count".
bool hasWord(const std::string& text, const std::string& word)
{
    const std::vector<std::string> names = identifiersOf(text);
    return std::find(names.begin(), names.end(), word) != names.end();
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// Passes over signs that stand before the first identifier. Text without an identifier gives an
// empty string, which equals none of the keywords it is compared with.
std::string firstWord(const std::string& text)
{
    const std::vector<std::string> names = identifiersOf(text);
    return names.empty() ? "" : names.front();
}

// Where a declaration's parts end: the first `=` (not a comparison) or `{`
// outside parentheses and template arguments, else its end.
std::size_t declaratorEnd(const std::string& text)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Angle brackets count as nesting too: in `std::map<int, int> table = {}` the depth is
        // back at 0 by the `=`, while the `=` of a default argument lies inside parentheses and is
        // passed over.
        depth += (c == '(' || c == '<' || c == '[') ? 1 : (c == ')' || c == '>' || c == ']') ? -1 : 0;
        // Reading one past the last character is allowed on a string and gives a null character,
        // so a trailing `=` is still judged correctly.
        const bool assignment = c == '=' && text[i + 1] != '=' && (i == 0 || std::string("=!<>").find(text[i - 1]) == std::string::npos);
        if (depth == 0 && (assignment || c == '{')) {
            return i;
        }
    }
    return text.size();
}

// The first parenthesis outside template arguments before the
// declaration's end, if any.
std::size_t parameters(const std::string& text)
{
    int angles = 0;
    // Parentheses after the `=` belong to the initializer: `int a = f(1)` has no parameters.
    const std::size_t end = declaratorEnd(text);
    for (std::size_t i = 0; i < end; ++i) {
        angles += text[i] == '<' ? 1 : text[i] == '>' ? -1 : 0;
        // In `std::function<void(int)> listener` the only parenthesis lies within the angle
        // brackets, so the text counts as a variable.
        if (text[i] == '(' && angles == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// Parameters: a function (or a macro's use), not a variable.
bool declaresAFunction(const std::string& text)
{
    // The word is tested separately because the sign in `operator<` looks like an opening angle
    // bracket, which hides the parameters after it.
    return parameters(text) != std::string::npos || hasWord(text, "operator");
}

struct Declarator {
    std::string name;
    std::string type;  // what stands before the name
};

std::optional<Declarator> declaratorOf(const std::string& text)
{
    static const std::regex kFunctionPointer(R"(\(\s*\*\s*([A-Za-z_]\w*)\s*\))");
    std::smatch pointer;
    // The match has to begin at the first parenthesis. In `void (*handler)(int)` it does; a
    // function that takes such a pointer as a parameter has its own parenthesis first and goes on
    // to the test below.
    if (std::regex_search(text, pointer, kFunctionPointer) &&
        static_cast<std::size_t>(pointer.position(0)) == text.find('(')) {
        // The bare star stands for the type, so isMutable sees a pointer without a const of its
        // own. A pointer with `const` before its name does not match the pattern and never gets
        // here.
        return Declarator{pointer[1], "*"};
    }
    if (declaresAFunction(text)) {
        return std::nullopt;
    }
    std::string head = text.substr(0, declaratorEnd(text));
    // Array bounds are cut off so that a constant between the brackets is not taken for the
    // variable's name.
    head = head.substr(0, head.find('['));
    const std::vector<std::string> names = identifiersOf(head);
    // A definition needs at least a type and a name; an assignment such as `count = 0` leaves one
    // identifier and declares nothing.
    if (names.size() < 2) {
        return std::nullopt;
    }
    // Searched from the back, because the same letters may also occur in the type.
    const std::size_t at = head.rfind(names.back());
    return Declarator{names.back(), trimmed(head.substr(0, at))};
}

// A declarator whose object can change: not constexpr, not const at its
// top (a pointer's own const stands after its star), not a reference.
bool isMutable(const Declarator& declarator)
{
    const std::string& type = declarator.type;
    if (hasWord(type, "constexpr") || (!type.empty() && type.back() == '&')) {
        return false;
    }
    // Only what follows the last star decides for a pointer: `const char*` can be pointed
    // elsewhere and is mutable, `const char* const` cannot. Without a star, a `const` anywhere in
    // the type counts.
    const std::size_t star = type.rfind('*');
    return !hasWord(star == std::string::npos ? type : type.substr(star), "const");
}

// Counts angle brackets to find where the head closes, so nested ones are passed: `template
// <typename T> T n(T x)` leaves ` T n(T x)`. A head that never closes leaves nothing.
std::string withoutTemplateHead(const std::string& text)
{
    if (firstWord(text) != "template") {
        return text;
    }
    int angles = 0;
    for (std::size_t i = text.find('<'); i < text.size(); ++i) {
        angles += text[i] == '<' ? 1 : text[i] == '>' ? -1 : 0;
        if (angles == 0) {
            return text.substr(i + 1);
        }
    }
    return "";
}

// The mutable variable a namespace's statement defines, if any.
std::optional<std::string> namespaceVariable(const std::string& statement)
{
    static const std::set<std::string> kNotVariables = {"using", "typedef", "static_assert", "extern",
                                                        "namespace", "friend", "template", "concept"};
    const std::string text = trimmed(statement);
    if (text.empty() || kNotVariables.contains(firstWord(text)) || firstWord(withoutTemplateHead(text)) != firstWord(text)) {
        return std::nullopt;
    }
    if (const std::string kind = firstWord(text); kind == "class" || kind == "struct" || kind == "union" || kind == "enum") {
        // A type's definition, and the variables declared with it.
        const std::size_t body = text.rfind('}');
        // A type without a body here is only declared. Reader has shortened the body to `{}`, so
        // `struct State {} state` still shows the variable after the last brace.
        if (body == std::string::npos || kind == "enum") {
            return std::nullopt;
        }
        const std::string after = trimmed(text.substr(body + 1));
        return identifiersOf(after).empty() ? std::nullopt : std::optional(firstWord(after));
    }
    const std::optional<Declarator> declarator = declaratorOf(text);
    return declarator && isMutable(*declarator) ? std::optional(declarator->name) : std::nullopt;
}

// The mutable static member a class's statement declares, if any.
std::optional<std::string> staticMember(const std::string& statement)
{
    static const std::regex kStatic(R"(\bstatic\b)");
    std::smatch found;
    // `static` is searched for anywhere, since an access label such as `public:` is not a
    // statement of its own and stays in front of the first member after it.
    if (!std::regex_search(statement, found, kStatic)) {
        return std::nullopt;
    }
    const std::optional<Declarator> declarator = declaratorOf(found.suffix().str());
    return declarator && isMutable(*declarator) ? std::optional(declarator->name) : std::nullopt;
}

// The mutable static a function's statement defines, if any.
std::optional<std::string> functionStatic(const std::string& statement)
{
    const std::string text = trimmed(statement);
    const std::string first = firstWord(text);
    // Within a function, only a variable with static storage outlives the call, so the keyword has
    // to open the statement; ordinary locals are passed over.
    if (first != "static" && first != "thread_local") {
        return std::nullopt;
    }
    std::string rest = text.substr(first.size());
    // Without this cut, `static QRegularExpression pattern("p")` would look like a function's
    // declaration, because declaratorOf treats parentheses after a name as parameters.
    rest = rest.substr(0, parameters(rest));  // a constructor's arguments
    const std::optional<Declarator> declarator = declaratorOf(rest);
    return declarator && isMutable(*declarator) ? std::optional(declarator->name) : std::nullopt;
}

struct StaticVariable {
    std::string file;
    std::string name;
    std::string holder;  // the function whose static it is, or empty
};

struct Reset {
    std::string name;
    std::string file;
    std::string body;
};

// What a source holds: its mutable statics and its reset functions.
struct Source {
    std::vector<StaticVariable> variables;
    // Several resets may share a name, in one module or in two, and all are kept:
    // resetsSharingANameIn can report the clash only if none has replaced another.
    std::multimap<std::string, Reset> resets;
};

// Accepts `reset` alone or followed by a capital, as in `resetModel`, but not `resetter`. It
// decides both which functions are recorded and which names are followed.
bool isResetName(const std::string& name)
{
    static const std::regex kReset(R"(reset([A-Z]\w*)?)");
    return std::regex_match(name, kReset);
}

// Reads a source's code brace by brace: a brace opens a namespace, a type,
// a function's body or an initializer, told by what stands before it.
class Reader {
public:
    // Reads everything at once. `at_` is a member because open and close need the position too, to
    // mark where a body starts and to look at what follows its end.
    Reader(const std::string& file, const std::string& code) : file_(file), code_(code)
    {
        for (at_ = 0; at_ < code_.size(); ++at_) {
            read(code_[at_]);
        }
    }
    const Source& source() const { return source_; }

private:
    enum class Kind { space, type, function, initializer };
    struct Scope {
        Kind kind;
        std::string statement;  // the statement open around it
        std::string function;   // the function it is the body of
        // The position of the opening brace, from which close cuts out the body of a reset.
        std::size_t start;
    };

    Kind current() const { return scopes_.empty() ? Kind::space : scopes_.back().kind; }
    // Initializers count as code because a lambda in one can hold statics: `const auto table = []
    // { static int made = 0; ... }()` has one that is reported as held by `table`.
    bool inCode() const { return current() == Kind::function || current() == Kind::initializer; }

    Kind kindOpenedBy(const std::string& head) const
    {
        const std::string text = trimmed(head);
        const std::string first = firstWord(text);
        // Inside code each inner brace keeps the kind around it, so blocks, loops and lambdas need
        // not be told apart.
        if (inCode()) {
            return current();
        }
        if (first == "namespace" || (first == "inline" && hasWord(text, "namespace")) || text == "extern \"\"") {
            return Kind::space;
        }
        const std::string bare = firstWord(withoutTemplateHead(text));
        if (bare == "enum") {
            // Enumerators are neither members nor variables; read as code, they yield nothing.
            return Kind::initializer;
        }
        // With an `=` before the brace the text is a variable of such a type, not the type's
        // definition, and falls through to the tests below.
        if ((bare == "class" || bare == "struct" || bare == "union") && declaratorEnd(text) == text.size()) {
            return Kind::type;
        }
        if (declaresAFunction(text)) {
            return Kind::function;
        }
        if (declaratorEnd(text) < text.size()) {
            return Kind::initializer;
        }
        // Brace initialization without an `=` shows by what stands before the brace: a name, a
        // template's `>` or an array's `]`, as in `int table[4]{}`.
        const bool bracedVariable = !text.empty() &&
                                    (std::isalnum(static_cast<unsigned char>(text.back())) || text.back() == '_' ||
                                     text.back() == '>' || text.back() == ']');
        return bracedVariable ? Kind::initializer : Kind::function;
    }

    static std::string functionName(const std::string& head)
    {
        // The last identifier before the parameters is taken, so `Loop::Loop() : a_(1)` gives
        // `Loop` and a qualified name loses its qualifiers.
        const std::string before = head.substr(0, parameters(head));
        const std::vector<std::string> names = identifiersOf(before);
        return names.empty() ? "" : names.back();
    }

    static std::string variableName(const std::string& head)
    {
        const std::optional<Declarator> declarator = declaratorOf(head);
        return declarator ? declarator->name : "";
    }

    // A constructor's initializers go on after a braced one.
    bool initializersGoOn() const
    {
        // For `Loop::Loop() : a_(1), b_{2} { ... }` the brace after `b_` is first read as the
        // function's body. The `{` that follows its end shows that the head goes on, so the real
        // body is opened with the same name.
        const std::size_t next = code_.find_first_not_of(" \t\n", at_ + 1);
        return next != std::string::npos && (code_[next] == ',' || code_[next] == '{');
    }

    // In a function, a statement goes on after an initializer's braces.
    static bool initializes(const std::string& statement)
    {
        const std::string first = firstWord(statement);
        // `static Loop l{}` has to survive its braces to be seen at the semicolon, whereas `if
        // (last) {...}` must be dropped, or the next statement would begin with `if` and a
        // `static` there would be missed.
        return declaratorEnd(statement) < statement.size() || first == "static" || first == "thread_local";
    }

    void open()
    {
        // Judged before the new scope is pushed, because the answer depends on the scope the brace
        // stands in.
        const Kind kind = kindOpenedBy(statement_);
        std::string function = scopes_.empty() ? "" : scopes_.back().function;
        // Within code the holder is inherited from the scope around it: a static inside an `if` of
        // `next` is still reported as next's.
        if (!inCode()) {
            function = kind == Kind::function ? functionName(statement_) : kind == Kind::initializer ? variableName(statement_) : "";
        }
        scopes_.push_back({kind, statement_, function, at_});
        statement_.clear();
    }

    void close()
    {
        if (scopes_.empty()) {
            return;
        }
        // Copied, since the pop destroys the entry. From here on current() describes the scope
        // that surrounded the brace.
        const Scope scope = scopes_.back();
        scopes_.pop_back();
        // Only functions directly in a namespace are recorded, so a `reset` defined inside a class
        // cannot pass for its module's reset.
        if (scope.kind == Kind::function && current() == Kind::space && isResetName(scope.function)) {
            source_.resets.insert(
                {scope.function, {scope.function, file_, code_.substr(scope.start, at_ - scope.start)}});
        }
        bool goesOn = scope.kind == Kind::initializer || scope.kind == Kind::type;
        if (inCode()) {
            goesOn = initializes(scope.statement);
        } else if (scope.kind == Kind::function) {
            goesOn = initializersGoOn();
        }
        // The braces' content is replaced by an empty pair, which still marks where the declarator
        // ends. The statement then continues up to its semicolon: `struct State {...} state` is
        // judged as `struct State {} state`.
        statement_ = goesOn ? scope.statement + "{}" : "";
    }

    void endStatement()
    {
        std::optional<std::string> name;
        // Where the statement stands decides what counts: only statics within functions and
        // classes, but any mutable variable in a namespace.
        if (inCode()) {
            name = functionStatic(statement_);
        } else if (current() == Kind::type) {
            name = staticMember(statement_);
        } else {
            name = namespaceVariable(statement_);
        }
        if (name) {
            // The holder comes from the innermost scope, so a statement has to be ended before its
            // scope is closed; `read` keeps that order at a closing brace.
            source_.variables.push_back({file_, *name, inCode() ? scopes_.back().function : ""});
        }
        statement_.clear();
    }

    void read(char c)
    {
        if (c == '{') {
            open();
        } else if (c == '}') {
            if (inCode()) {
                endStatement();
            }
            close();
        } else if (c == ';') {
            endStatement();
        } else {
            statement_ += c;
        }
    }

    std::string file_;
    // Refers to the caller's string and is read only while the constructor runs. sourceBelow
    // passes a temporary, so a method called later must not use it.
    const std::string& code_;
    std::size_t at_ = 0;
    std::vector<Scope> scopes_;
    std::string statement_;
    Source source_;
};

std::string moduleOf(const std::string& file) { return (fs::path(file).parent_path() / fs::path(file).stem()).string(); }

Source sourceBelow(const fs::path& root)
{
    Source all;
    for (const std::string& top : kLayerTops) {
        if (!fs::exists(root / top)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            // The file is taken as one text, because literals, comments and statements run over
            // several lines.
            text << in.rdbuf();
            const std::string file = fs::relative(entry.path(), root).string();
            // Every file gets a new Reader, so braces left open in one cannot affect how the next
            // is read.
            const Reader reader(file, Code(text.str()).code());
            const Source& found = reader.source();
            all.variables.insert(all.variables.end(), found.variables.begin(), found.variables.end());
            all.resets.insert(found.resets.begin(), found.resets.end());
        }
    }
    return all;
}

// The names a body calls or uses, not a member's (`held.reset()`).
std::vector<std::string> namesCalledIn(const std::string& body)
{
    // The character before a name is checked: after `.` or `>` it is a member's, as in
    // `held.reset()`, while the colon in `events::resetEvents()` is accepted. Word characters are
    // excluded too, so a match cannot begin in the middle of a name.
    static const std::regex kName(R"((^|[^.>\w])([A-Za-z_]\w*))");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), kName); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[2].str());
    }
    return names;
}

// The resets the program's reset reaches: its own and those each reached
// one names.
std::vector<Reset> reachedResets(const Source& source)
{
    std::vector<Reset> reached;
    // Holds each name that was ever queued, so resets that name each other in a circle are still
    // visited once and the loop ends.
    std::set<std::string> seen = {kProgramReset};
    std::vector<std::string> waiting = {kProgramReset};
    while (!waiting.empty()) {
        const std::string name = waiting.back();
        waiting.pop_back();
        // Every reset of the name is taken, whichever module defines it, since a call shows no
        // more than the name. A name without a recorded reset gives an empty range.
        const auto [from, to] = source.resets.equal_range(name);
        for (auto it = from; it != to; ++it) {
            reached.push_back(it->second);
            for (const std::string& named : namesCalledIn(it->second.body)) {
                if (isResetName(named) && seen.insert(named).second) {
                    waiting.push_back(named);
                }
            }
        }
    }
    return reached;
}

// The keys of kKeptByTheProcess are compared with this text exactly, so a change of its form has
// to be made there as well.
std::string shown(const StaticVariable& variable)
{
    return variable.file + ": " + (variable.holder.empty() ? variable.name : variable.holder + "'s static " + variable.name);
}

// A reset is reached by its name: two modules' resets of one name would
// stand in for each other.
std::vector<std::string> resetsSharingANameIn(const std::vector<Reset>& reached)
{
    std::map<std::string, std::set<std::string>> modules;
    for (const Reset& reset : reached) {
        // Collects modules, not files, so overloads, or a header and its source, that share the
        // name count once. Resets that are not reached do not get here and may share a name
        // freely.
        modules[reset.name].insert(moduleOf(reset.file));
    }
    std::vector<std::string> faults;
    for (const auto& [name, of] : modules) {
        if (of.size() > 1) {
            faults.push_back(name + ": a reset of " + std::to_string(of.size()) + " modules");
        }
    }
    return faults;
}

// Every mutable static that no reset of its module reached from the
// program's reset names.
std::vector<std::string> unresetIn(const Source& source)
{
    const std::vector<Reset> reached = reachedResets(source);
    std::vector<std::string> faults = resetsSharingANameIn(reached);
    for (const StaticVariable& variable : source.variables) {
        // A function's static cannot be named from outside, so its function stands in for it:
        // `loop() = {}` in resetEvents covers the static inside `loop`.
        const std::string& named = variable.holder.empty() ? variable.name : variable.holder;
        // The module must match as well as the word: naming `count` in resetAllProgramState does
        // not cover the `count` of morvetin/model/model.h.
        const bool reset = std::any_of(reached.begin(), reached.end(), [&](const Reset& r) {
            return moduleOf(r.file) == moduleOf(variable.file) && hasWord(r.body, named);
        });
        if (!reset) {
            faults.push_back(shown(variable));
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

TEST(StaticState, EveryMutableStaticIsPutBackByTheProgramsReset)
{
    const Source program = sourceBelow(buildpaths::sourceFolder());
    // Guards against a wrong source folder: with no sources read there would be no variables to
    // report as missing a reset.
    ASSERT_FALSE(program.resets.empty());
    std::string faults;
    for (const std::string& fault : unresetIn(program)) {
        if (!kKeptByTheProcess.contains(fault)) {
            faults += "\n  " + fault;
        }
    }
    // The list of exceptions is checked in the other direction too, so that an entry whose
    // variable was renamed, moved or removed cannot stay behind and excuse a later one of the same
    // name.
    for (const auto& entry : kKeptByTheProcess) {
        const std::string& kept = entry.first;
        const bool stillThere = std::any_of(program.variables.begin(), program.variables.end(),
                                            [&](const StaticVariable& variable) { return shown(variable) == kept; });
        if (!stillThere) {
            faults += "\n  " + kept + ": kept, but no longer there";
        }
    }
    EXPECT_EQ(faults, "") << "(name each in a reset of its module, reached from " << kProgramReset << ")";
}

TEST(StaticState, WhatIsAndIsNotMutableStaticState)
{
    struct Case {
        const char* code;
        std::vector<std::string> found;
    };
    // The names expected are in alphabetical order, because the names found are sorted before the
    // comparison. An empty list means that nothing in the code may be taken for mutable state.
    const Case cases[] = {
        {"int count = 0;\nstd::string name;\nQTimer* timer = nullptr;\nint table[4]{};\n", {"count", "name", "table", "timer"}},
        {"std::function<void(int)> listener;\nvoid (*handler)(int) = nullptr;\nconst char* text = \"a;{\";\n",
         {"handler", "listener", "text"}},
        {"struct State { int a = 0; } state;\nnamespace { std::map<int, int> table = {{1, 2}}; }\n", {"state", "table"}},
        {"const int a = 1;\nconstexpr int b = 2;\nconst char* const c = \"x\";\nconst std::vector<int> d = {1};\n"
         "inline auto& e = state.e;\nint f(int x);\nstd::function<void()> g();\nusing H = int;\nextern int i;\n"
         "struct J { int j = 0; };\nenum class K { a, b };\nnamespace l = std::filesystem;\nQ_DECLARE_METATYPE(M)\n"
         "template <typename T> T n(T x) { return x; }\nbool operator<(const O& a, const O& b);\n",
         {}},
        {"class Counter {\npublic:\n    static int made;\n    static const int most = 3;\n    static int next();\n"
         "    int own = 0;\n};\n",
         {"made"}},
        {"int next()\n{\n    static int last = 0;\n    static const std::regex kWord(\"w\");\n"
         "    static QRegularExpression pattern(\"p\");\n    if (last) { static std::string seen; }\n    return ++last;\n}\n",
         {"next's static last", "next's static pattern", "next's static seen"}},
        {"const auto table = [] { static int made = 0; return ++made; }();\n"
         "Loop::Loop() : a_(1), b_{2} { static int ticks; }\n",
         {"Loop's static ticks", "table's static made"}},
        {"// static int commented;\n/* int also; */\n#define STATIC static int x;\nconst char* const raw = R\"(int no;)\";\n"
         "int d = 1'000;\n",
         {"d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The path is only a label here: the names are put together below without the file.
        const Reader reader("platform/x.cpp", Code(c.code).code());
        std::vector<std::string> found;
        for (const StaticVariable& variable : reader.source().variables) {
            found.push_back(variable.holder.empty() ? variable.name : variable.holder + "'s static " + variable.name);
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found);
    }
}

TEST(StaticState, FailsOnAStaticThatNoReachedResetOfItsModuleNames)
{
    const std::string programReset = "morvetin/app/program_reset.cpp";
    const std::string resetsTheModel = "void resetAllProgramState() { resetModel(); }\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::string> faults;
    };
    // A vector, as the loop below appends one case for each layer to those written out here.
    std::vector<Case> cases = {
        {"reset by its module, reached",
         {{programReset, resetsTheModel},
          {"morvetin/model/model.h", "inline int count = 0;\ninline void resetModel() { count = 0; resetOther(); }\n"},
          {"morvetin/model/other.cpp", "namespace {\nint kept;\n}\nvoid resetOther() { kept = 0; }\n"}},
         {}},
        {"a function's static, its function named",
         {{programReset, "void resetAllProgramState() { events::resetEvents(); }\n"},
          {"platform/events.cpp", "namespace events {\nLoop& loop() { static Loop l; return l; }\n"
                                  "void resetEvents() { loop() = {}; }\n}\n"}},
         {}},
        {"named by a reset not reached",
         {{programReset, "void resetAllProgramState() {}\n"},
          {"morvetin/model/model.h", "inline int count = 0;\ninline void resetModel() { count = 0; }\n"}},
         {"morvetin/model/model.h: count"}},
        {"named by another module's reset",
         {{programReset, "void resetAllProgramState() { count = 0; resetModel(); }\n"},
          {"morvetin/model/model.h", "inline int count = 0;\n"}},
         {"morvetin/model/model.h: count"}},
        {"a function's static, its function not named",
         {{programReset, resetsTheModel},
          {"morvetin/model/model.cpp", "void resetModel() {}\nint next() { static int last; return ++last; }\n"}},
         {"morvetin/model/model.cpp: next's static last"}},
        {"two modules' resets of one name, reached",
         {{programReset, resetsTheModel},
          {"morvetin/model/model.h", "inline void resetModel() {}\n"},
          {"morvetin/shell/panel.cpp", "int shown;\nvoid resetModel() { shown = 0; }\n"}},
         {"resetModel: a reset of 2 modules"}},
        {"a member's reset is not the module's",
         {{programReset, "void resetAllProgramState() { held.reset(); }\n"},
          {"platform/ui.cpp", "Model model;\nvoid reset() { model = {}; }\n"}},
         {"platform/ui.cpp: model"}},
        {"two modules' functions of one reset's name, neither reached",
         {{programReset, resetsTheModel},
          {"morvetin/model/model.h", "inline void resetModel() {}\ninline void resetMaxMin(double) {}\n"},
          {"morvetin/shell/panel.cpp", "int resetMaxMin(int, int) { return 0; }\n"}},
         {}},
        {"a class's own reset is not the module's",
         {{programReset, "void resetAllProgramState() { reset(); }\n"},
          {"platform/ui.cpp", "Model model;\nvoid reset() { model = {}; }\n"},
          {"platform/files.cpp", "bool refused;\nclass Held { void reset() { refused = false; } };\n"}},
         {"platform/files.cpp: refused"}},
        {"a class's static member",
         {{programReset, resetsTheModel},
          {"morvetin/model/model.h", "struct Model { static int made; };\ninline void resetModel() {}\n"}},
         {"morvetin/model/model.h: made"}},
    };
    // Puts the same forgotten variable into each layer in turn, which shows that every one of
    // these folders is read. A new layer has to be added to this list by hand.
    for (const std::string layer : {"platform", "morvetin/model", "morvetin/link", "morvetin/shell", "morvetin/records",
                                    "morvetin/certificates", "morvetin/app"}) {
        cases.push_back({"a variable without a reset",
                         {{programReset, resetsTheModel}, {layer + "/held.cpp", "namespace {\nint held = 0;\n}\n"}},
                         {layer + "/held.cpp: held"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceTree tree(c.files);
        // No sorting is needed, since unresetIn returns its faults sorted. The tree has to stay
        // alive until they are read, as its destructor removes the folder.
        EXPECT_EQ(unresetIn(sourceBelow(tree.root())), c.faults);
    }
}

}  // namespace
