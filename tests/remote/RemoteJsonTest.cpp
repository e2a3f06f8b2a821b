// The request reader takes one flat JSON object completely or not at all.
#include "RemoteJson.h"

#include <gtest/gtest.h>

namespace amp::remote {
namespace {

TEST(RemoteJson, ReadsTheFormsThePageSends) {
    const auto o = parseJsonObject(
        R"( {"op":"recall","amps":[0, 7],"memory":12,"name":"A\u00e9\ud83c\udfb5\"","x":null,"b":true} )");
    ASSERT_TRUE(o);
    EXPECT_EQ(std::get<std::string>(std::get<JsonScalar>(o->at("op").value).value), "recall");
    const auto& amps = std::get<std::vector<JsonScalar>>(o->at("amps").value);
    ASSERT_EQ(amps.size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>(amps[1].value), 7);
    EXPECT_EQ(std::get<std::string>(std::get<JsonScalar>(o->at("name").value).value),
              "A\xC3\xA9\xF0\x9F\x8E\xB5\"");
    EXPECT_TRUE(parseJsonObject("{}"));
}

// Rejected: non-objects, truncated or trailing text, trailing commas, nesting, fractions,
// exponents, leading zeros, a lone minus, a 16-digit integer, duplicate or unquoted keys, unknown
// or short escapes, lone surrogates, a raw newline in a string, a misspelled literal and an
// unclosed string.
TEST(RemoteJson, RefusesAnythingElse) {
    for (const char* bad : {
             "",
             "[]",
             "{",
             "{\"a\":1",
             "{\"a\":1}x",
             "{\"a\":1,}",
             "{\"a\":{}}",
             "{\"a\":[[1]]}",
             "{\"a\":1.5}",
             "{\"a\":1e3}",
             "{\"a\":01}",
             "{\"a\":-}",
             "{\"a\":1234567890123456}",
             "{\"a\":1,\"a\":2}",
             "{a:1}",
             "{\"a\":\"\\x\"}",
             "{\"a\":\"\\ud800\"}",
             "{\"a\":\"\\udc00\"}",
             "{\"a\":\"\\u12\"}",
             "{\"a\":\"line\nbreak\"}",
             "{\"a\":tru}",
             "{\"a\":\"open}",
         }) {
        EXPECT_FALSE(parseJsonObject(bad)) << bad;
    }
    // Builds kMaxArray + 1 elements, one more than the limit.
    std::string many = "{\"a\":[";
    for (std::size_t i = 0; i <= kMaxArray; ++i)
        many += i ? ",1" : "1";
    EXPECT_FALSE(parseJsonObject(many + "]}"));
}

TEST(RemoteJson, QuotedTextCannotBreakOutOfAStringOrAPage) {
    EXPECT_EQ(jsonQuote("a\"b\\c\n</script>"), R"("a\"b\\c\u000a\u003c/script\u003e")");
}

} // namespace
} // namespace amp::remote
