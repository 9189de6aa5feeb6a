/*
 * Holds the quick reader, readPlainDocument, to the results of the general parser. Texts it
 * accepts, including every embedded content file, must give the same tree as Json::parse, down to
 * the kind of each number. Texts it turns down must then go through parseDocument, which either
 * reads them as the general parser does or reports errors. Together the two parameter lists mark
 * the border between the readers.
 */
#include "content/json_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/embedded.h"

namespace casesim::content_detail {
namespace {

// The same values with the same kinds of number all the way down: == alone takes 1 and 1.0, or a
// signed and an unsigned 5, for one value.
void expectSameTree(const Json& got, const Json& want, const std::string& path) {
  // A failed ASSERT leaves just this call of the recursion, so the caller goes on with the next
  // sibling and one run can show several differences.
  ASSERT_EQ(got.type(), want.type()) << path;
  if (want.is_object()) {
    ASSERT_EQ(got.size(), want.size()) << path;
    for (auto it = want.begin(); it != want.end(); ++it) {
      // Equal sizes plus each wanted key being present mean equal key sets. The ASSERT also guards
      // the next line, because a const Json must not be indexed with a key it lacks.
      ASSERT_TRUE(got.contains(it.key())) << path << "/" << it.key();
      expectSameTree(got[it.key()], it.value(), path + "/" + it.key());
    }
  } else if (want.is_array()) {
    ASSERT_EQ(got.size(), want.size()) << path;
    for (std::size_t i = 0; i < want.size(); ++i) expectSameTree(got[i], want[i], path + "/" + std::to_string(i));
  } else {
    // Comparing the written form also tells -0.0 from 0.0, which are equal as numbers.
    EXPECT_EQ(got.dump(), want.dump()) << path;
  }
}

std::string nestedArrays(std::size_t count) { return std::string(count, '[') + std::string(count, ']'); }

TEST(PlainDocument, EveryShippedContentFileIsReadTheQuickWayIntoTheGeneralParsersTree) {
  // Without this an empty list would let the loop below pass with nothing checked.
  ASSERT_FALSE(embeddedContent().empty());
  for (const EmbeddedFile& file : embeddedContent()) {
    Json quick;
    ASSERT_TRUE(readPlainDocument(file.text, quick)) << file.name;
    expectSameTree(quick, Json::parse(file.text), std::string(file.name));
  }
}

class PlainText : public ::testing::TestWithParam<std::string> {};

TEST_P(PlainText, IsReadAsTheGeneralParserReadsIt) {
  Json quick;
  ASSERT_TRUE(readPlainDocument(GetParam(), quick));
  expectSameTree(quick, Json::parse(GetParam()), "");
}

// Several texts sit right on a limit: 18446744073709551615 is the largest unsigned 64-bit value
// and -9223372036854775808 the smallest signed one, while 64 levels and a key of 64 bytes are the
// most allowed. One step beyond each is in the list of texts left to the general parser.
INSTANTIATE_TEST_SUITE_P(Texts, PlainText,
                         ::testing::Values("0", "-0", "7", "-7", "18446744073709551615", "-9223372036854775808",
                                           "9223372036854775808", "1.5", "-0.0", "0.1", "1e3", "1E+2", "2.5e-3",
                                           "4.9e-324", "1e-400", "0.54509807", "-2.5e-3", "3.0e+1", "0.1e-22",
                                           "1234567890123456.7", "9007199254740993e-5", "0.000000000000000000000001",
                                           "1e22", "1e23", "1.7976931348623157e308", "5e-1000", "1e0001", "true",
                                           "false", "null", "\"\"", "\"del\x7f\"",
                                           " \t\r\n[ 1 , {\"a\" : [ ] , \"b\" : { } , \"\" : -2 } ]\n ",
                                           R"({"a": {"a": 1}, "b": [{"a": 1}, {"a": 2}]})", nestedArrays(64),
                                           "{\"" + std::string(64, 'k') + "\": 1}"));

// A text the quick reader leaves to the general parser, and whether the document is accepted then.
struct LeftText {
  std::string text;
  bool accepted;
};

std::ostream& operator<<(std::ostream& out, const LeftText& t) { return out << ::testing::PrintToString(t.text); }

class LeftToTheGeneralParser : public ::testing::TestWithParam<LeftText> {};

TEST_P(LeftToTheGeneralParser, AndTheDocumentFaresAsItWouldThere) {
  const LeftText& t = GetParam();
  Json quick;
  // Turning a text down is no verdict on it; parseDocument decides that below.
  EXPECT_FALSE(readPlainDocument(t.text, quick));
  Json read;
  std::vector<std::string> errors;
  EXPECT_EQ(parseDocument("t.json", t.text, read, errors), t.accepted) << ::testing::PrintToString(errors);
  if (t.accepted) {
    EXPECT_THAT(errors, ::testing::IsEmpty());
    expectSameTree(read, Json::parse(t.text), "");
  } else {
    EXPECT_THAT(errors, ::testing::Not(::testing::IsEmpty()));
  }
}

// The accepted texts are valid JSON beyond the quick reader: escapes, bytes outside ASCII, a byte
// order mark and integers too large for 64 bits. The others break the syntax, overflow a double as
// 1e400 does, repeat a key, or pass the limits on depth and key length.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeftToTheGeneralParser,
    ::testing::Values(LeftText{R"("a\nb")", true}, LeftText{"\"caf\xc3\xa9\"", true}, LeftText{R"("\u00e9")", true},
                      LeftText{"\xEF\xBB\xBF[1]", true}, LeftText{"18446744073709551616", true},
                      LeftText{"-9223372036854775809", true}, LeftText{"1e400", false},
                      LeftText{R"({"a": 1, "a": 2})", false}, LeftText{R"([{"b": {"a": 1, "a": 2}}])", false},
                      LeftText{nestedArrays(65), false}, LeftText{"{\"" + std::string(65, 'k') + "\": 1}", false},
                      LeftText{"[1,]", false}, LeftText{"[1 2]", false}, LeftText{"01", false}, LeftText{"1.", false},
                      LeftText{".5", false}, LeftText{"-", false}, LeftText{"1e", false}, LeftText{"tru", false},
                      LeftText{"[1] x", false}, LeftText{"", false}, LeftText{"/* note */ 1", false},
                      LeftText{"\"tab\there\"", false}, LeftText{"{\"a\" 1}", false}, LeftText{"\"open", false}));

}  // namespace
}  // namespace casesim::content_detail
