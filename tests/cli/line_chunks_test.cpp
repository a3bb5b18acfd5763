// The input read in parts: whatever the sizes of the reads, the parts are whole lines that
// join to the input, and their records (line numbers included) are those of the whole text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "cli/csv.hpp"
#include "cli/line_chunks.hpp"

namespace {

using namespace pelorix::cli;

struct Parts {
  std::vector<std::string> texts;
  std::string digest;
};

// The input written into a pipe `step` bytes at a time, read in parts of at least `minBytes`.
Parts readInParts(const std::string& input, std::size_t step, std::size_t minBytes) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::thread writer([&] {
    for (std::size_t i = 0; i < input.size(); i += step) {
      const std::size_t n = std::min(step, input.size() - i);
      if (::write(fds[1], input.data() + i, n) != static_cast<ssize_t>(n)) break;
    }
    ::close(fds[1]);
  });
  Parts parts;
  Sha256 digest;
  LineChunks reader(fds[0], &digest);
  std::string text;
  while (reader.next(minBytes, text, [] { return false; })) parts.texts.push_back(text);
  writer.join();
  ::close(fds[0]);
  parts.digest = digest.hex();
  return parts;
}

TEST(LineChunks, PartsAreWholeLinesWithTheRecordsOfTheWholeText) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"LF", "a,b\n1,2\n3,4\n5,6\n"},
      {"CRLF", "a,b\r\n1,2\r\n3,4\r\n5,6\r\n"},
      {"CR alone", "a,b\r1,2\r3,4\r\r5,6\r"},
      {"mixed, blank lines", "a,b\r\n\r\n1,2\n\n3,4\r\r\n  \r\n5,6\r7,8"},
      {"no line end at the end", "a,b\n1,2\n3,4"},
      {"quotes", "a,b\r\n\"x,y\",2\r\n\"open,3\r\n\"a\"\"b\",4\r\n"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    const std::vector<CsvRecord> whole = parseCsv(c.text, ',');
    for (std::size_t step : {1u, 2u, 3u, 7u, 64u})
      for (std::size_t minBytes : {1u, 4u, 9u, 1000u}) {
        SCOPED_TRACE(std::string(c.name) + ", writes of " + std::to_string(step) + ", parts of " +
                     std::to_string(minBytes));
        const Parts parts = readInParts(c.text, step, minBytes);
        std::string joined;
        std::vector<CsvRecord> records;
        std::size_t line = 1;
        for (const std::string& t : parts.texts) {
          ASSERT_FALSE(t.empty());
          joined += t;
          if (joined.size() < c.text.size()) {
            // a part ends at a line end, and never between the CR and the LF of one
            EXPECT_TRUE(t.back() == '\n' || t.back() == '\r');
            EXPECT_FALSE(t.back() == '\r' && c.text[joined.size()] == '\n');
          }
          line = parseCsvLines(t, ',', line, records);
        }
        EXPECT_EQ(joined, c.text);
        EXPECT_EQ(parts.digest, sha256Hex(c.text));
        ASSERT_EQ(records.size(), whole.size());
        for (std::size_t k = 0; k < whole.size(); ++k) {
          EXPECT_EQ(records[k].line, whole[k].line);
          EXPECT_EQ(records[k].fields, whole[k].fields);
          EXPECT_EQ(records[k].error, whole[k].error);
        }
      }
  }
}

// The digest of a known text (FIPS 180-2, "abc").
TEST(LineChunks, DigestOfKnownText) {
  EXPECT_EQ(readInParts("abc", 1, 1).digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
