/*
 * Pins the text of a log prefix: the qualified name of the enclosing function and a line number,
 * as in "[Pass::Operate():54]: ". One test hands signatures to MakeLogPrefix as plain strings, so
 * both compilers' spellings are checked whichever one builds the test. The other uses LOG_PREFIX
 * inside real functions and compares it with Expected, which puts the same text together at run
 * time.
 */
#include "core/LogPrefix.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "LogCapture.h"
#include "core/Logger.h"

namespace {

template <size_t Capacity>
std::u16string Text(const LogPrefixText<Capacity>& prefix) {
    return prefix.text;
}

// Signatures as GCC and Clang write __PRETTY_FUNCTION__: the qualified name is kept, the return
// type, the parameters, template arguments after the parameters and unnamed namespaces are not.
TEST(LogPrefix, TakesTheQualifiedNameFromEitherCompilersSignature) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"void Pass::Operate()", u"[Pass::Operate():54]: "},
        {"Pass::Pass()", u"[Pass::Pass():54]: "},
        {"static void B::s()", u"[B::s():54]: "},
        {"int {anonymous}::g(int, const char*)", u"[g():54]: "},
        {"int (anonymous namespace)::g(int, const char *)", u"[g():54]: "},
        {"int {anonymous}::A::f(T) const [with T = int]", u"[A::f():54]: "},
        {"const char *Shaders::GetNextQuote(std::string_view)", u"[Shaders::GetNextQuote():54]: "},
        {"const string& Ref()", u"[Ref():54]: "},
        {"B::~B()::<lambda()>", u"[B::~B():54]: "},
        {"auto B::~B()::(anonymous class)::operator()() const", u"[B::~B():54]: "},
        {"std::map<int, std::vector<int> > Make::Map(int)", u"[Make::Map():54]: "},
        {"static int E<char>::get() [T = char]", u"[E<char>::get():54]: "},
    };
    for (const auto& [signature, expected] : cases) {
        EXPECT_EQ(Text(MakeLogPrefix<128>(signature, 54)), expected) << signature;
    }
    // The ends of the range of line numbers: 0 still gives a digit, and the largest int is written
    // in full.
    EXPECT_EQ(Text(MakeLogPrefix<32>("void f()", 0)), u"[f():0]: ");
    EXPECT_EQ(Text(MakeLogPrefix<32>("void f()", 2147483647)), u"[f():2147483647]: ");
    // Seven characters and the terminator fill the capacity of 8.
    EXPECT_EQ(Text(MakeLogPrefix<8>("void Long::Name()", 1)), u"[Long::");  // cut, terminated
}

struct Probe {
    // LOG_PREFIX and __LINE__ must stay on one source line, here and in Free and the lambda below,
    // or the two numbers differ.
    static std::pair<std::u16string, int> Member() { return {LOG_PREFIX, __LINE__}; }
};

std::pair<std::u16string, int> Free() {
    return {LOG_PREFIX, __LINE__};
}

std::u16string Expected(const char* function, int line) {
    return u"[" + WidenBytes(function) + u"():" + WidenBytes(std::to_string(line)) + u"]: ";
}

// The macro gives the function it stands in (for a lambda, the function around it) and the line
// it is on.
TEST(LogPrefix, NamesTheEnclosingFunctionAndItsLine) {
    const auto [member, memberLine] = Probe::Member();
    EXPECT_EQ(member, Expected("Probe::Member", memberLine));
    const auto [free, freeLine] = Free();
    EXPECT_EQ(free, Expected("Free", freeLine));
    const auto [inLambda, lambdaLine] = [] {
        return std::make_pair(std::u16string(LOG_PREFIX), __LINE__);
    }();
    // gtest makes a class from the suite and test names and runs the body as its TestBody, so
    // renaming this test changes the expected text.
    EXPECT_EQ(inLambda,
              Expected("LogPrefix_NamesTheEnclosingFunctionAndItsLine_Test::TestBody", lambdaLine));

    LogCapture capture;
    // Gives the line of the Log call, which must therefore follow directly.
    const int line = __LINE__ + 1;
    Log(LogLevel::Warning, LOG_PREFIX, "%s", "text");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(
        capture.Lines()[0].text,
        Expected("LogPrefix_NamesTheEnclosingFunctionAndItsLine_Test::TestBody", line) + u"text");
}

}  // namespace
