/*
 * Checks how a dump of separator-delimited records is read back when the note text itself may
 * contain the separators. The table-driven tests build a dump with joined, parse it with
 * readDumpRecords and compare the fields and the tally of unreadable pieces with what was
 * expected. The DumpFile tests then compare reading a file in place with parsing the same file
 * whole, so the in-memory reader serves as their reference. Random input uses fixed seeds, so a
 * failing round can be repeated.
 */
#include "DumpRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "NoteListing.h"
#include "RandomText.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

// Character 31 separates the fields of a record and character 30 ends the record. They are strings
// rather than chars so that + with a literal joins text.
const std::string US = "\x1f";
const std::string RS = "\x1e";

using Records = std::vector<std::vector<std::string>>;

// Copies the string views of a reading into owned strings, so that they can be compared with the
// expected table.
Records texts(const DumpRecords& read) {
  Records records;
  for (const std::vector<std::string_view>& fields : read.records)
    records.emplace_back(fields.begin(), fields.end());
  return records;
}

// Writes one record in the dump's form: {"a", "one"} becomes a, character 31, one, character 30.
// Separators inside a field are not escaped, which is what makes the ambiguous cases below
// possible.
std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? US : "") + fields[i];
  return text + RS;
}

// The form the last fixed field of a listing record must have. Passed as lastFits, it keeps the
// reader from taking a character 30 in a free field for a record end just because enough
// separators precede it.
bool isFlag(std::string_view field) { return field == "true" || field == "false"; }

// One row of a table. unreadable counts stretches that yield no record, not bytes: 64 NUL bytes
// count as 1, and white space and separators alone count as 0.
struct Case {
  const char* name;
  std::string dump;
  Records expected;
  std::int64_t unreadable;
};

// With no fixed fields after the body, a character 30 ends a record in these rows only where an id
// and a character 31 follow before the next character 30, or where it is the last one in the dump.
// In the body x, 30, y the first 30 is followed by y and another 30, so it stays in the body.
TEST(DumpRecordsTest, ReadsRangeRecordsWithSeparatorsInTheirBodies) {
  const Case cases[] = {
      {"two records", joined({"a", "one"}) + joined({"b", "two"}), {{"a", "one"}, {"b", "two"}}, 0},
      {"character 31 in a body", joined({"a", "x" + US + "y" + US}), {{"a", "x" + US + "y" + US}}, 0},
      {"character 30 in a body",
       joined({"a", "x" + RS + "y"}) + joined({"b", RS}),
       {{"a", "x" + RS + "y"}, {"b", RS}},
       0},
      {"a body of separators", joined({"a", US + US + RS + RS}), {{"a", US + US + RS + RS}}, 0},
      {"an empty body", joined({"a", ""}) + joined({"b", ""}), {{"a", ""}, {"b", ""}}, 0},
      // Indistinguishable from two records: the count the script printed tells them apart.
      {"a body that mimics a record end",
       joined({"a", "x" + RS + "b" + US + "y"}),
       {{"a", "x"}, {"b", "y"}},
       0},
      {"no character 30 after the last record", joined({"a", "one"}) + "b" + US + "tw", {{"a", "one"}}, 1},
      {"bytes that are no record", "garbage, no record" + RS, {}, 1},
      {"garbage after the last record", joined({"a", "one"}) + "garbage", {{"a", "one"}}, 1},
      {"NUL bytes", std::string(64, '\0'), {}, 1},
      {"white space and separators only", " \n" + RS + "\t" + RS + US, {}, 0},
      {"empty", "", {}, 0},
  };
  for (const Case& c : cases) {
    const DumpRecords read = readDumpRecords(c.dump, 0);
    EXPECT_EQ(texts(read), c.expected) << c.name;
    EXPECT_EQ(read.unreadable, c.unreadable) << c.name;
  }
}

// Three fixed fields follow the free one here, so a record has five fields and ends at a character
// 30 right after a flag. A name holding "no" before its 30 has the shape of a record end but no
// flag, so the text stays in the name. With "yes" for a flag, the first record runs on into the
// second: one record comes back with 0 unreadable, so only a known count reveals it.
TEST(DumpRecordsTest, EndsARecordOnlyAfterItsFixedFields) {
  const Case cases[] = {
      {"one record", joined({"a", "Name", "d1", "d2", "true"}), {{"a", "Name", "d1", "d2", "true"}}, 0},
      {"separators in the free field",
       joined({"a", US + "N" + RS + "a" + RS + US, "d1", "d2", "false"}) +
           joined({"b", RS, "d1", "d2", "true"}),
       {{"a", US + "N" + RS + "a" + RS + US, "d1", "d2", "false"}, {"b", RS, "d1", "d2", "true"}},
       0},
      {"a free field that ends like a record without its flag",
       joined({"a", "x" + US + "1" + US + "2" + US + "no" + RS + "y", "d1", "d2", "true"}),
       {{"a", "x" + US + "1" + US + "2" + US + "no" + RS + "y", "d1", "d2", "true"}},
       0},
      {"a record short of fields",
       joined({"a", "d1", "d2", "true"}) + joined({"b", "N", "d1", "d2", "true"}),
       {{"b", "N", "d1", "d2", "true"}},
       1},
      {"a flag out of form is no record end",
       joined({"a", "N", "d1", "d2", "yes"}) + joined({"b", "N", "d1", "d2", "true"}),
       {{"a", "N" + US + "d1" + US + "d2" + US + "yes" + RS + "b" + US + "N", "d1", "d2", "true"}},
       0},
      {"a record cut short",
       joined({"a", "N", "d1", "d2", "true"}) + "b" + US + "Na",
       {{"a", "N", "d1", "d2", "true"}},
       1},
  };
  for (const Case& c : cases) {
    const DumpRecords read = readDumpRecords(c.dump, 3, isFlag);
    EXPECT_EQ(texts(read), c.expected) << c.name;
    EXPECT_EQ(read.unreadable, c.unreadable) << c.name;
  }
}

// The reading rule's promise, over many random free texts full of separators: whenever the
// reading holds exactly the records written and nothing unreadable, it holds them unchanged.
TEST(DumpRecordsTest, AReadingThatAddsUpIsExactlyWhatWasWritten) {
  std::mt19937 random(11);
  // These pieces can forge structure: both separators, the flag words and texts shaped like the
  // fixed fields and ids.
  const std::vector<std::string> pieces = {
      US, RS, "a", " ", "\n", "true", "false", "1,2,3,4", "x-coredata://S/p1"};
  auto freeText = [&] {
    std::string text;
    // The length is drawn once, as the loop's starting value; 0 leaves the text empty.
    for (int i = std::uniform_int_distribution(0, 8)(random); i > 0; --i)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return text;
  };
  int addedUp = 0;
  for (int round = 0; round < 20000; ++round) {
    // Even rounds write five-field records and odd ones two-field records, so both ways of reading
    // get 10000 rounds.
    const bool listing = round % 2 == 0;
    Records written;
    std::string dump;
    for (int n = std::uniform_int_distribution(0, 4)(random); n > 0; --n) {
      std::vector<std::string> fields = {"id" + std::to_string(n), freeText()};
      if (listing) fields.insert(fields.end(), {"2023,5,17,0", "1,1,1,1", n % 2 ? "true" : "false"});
      dump += joined(fields);
      written.push_back(fields);
    }
    const DumpRecords read = listing ? readDumpRecords(dump, 3, isFlag) : readDumpRecords(dump, 0);
    // A forged record end can change the number of records, so a reading that does not add up is
    // allowed and skipped.
    if (read.unreadable == 0 && read.records.size() == written.size()) {
      ++addedUp;
      EXPECT_EQ(texts(read), written) << dump;
    }
  }
  // Keeps the test from passing without checking much: more than 15000 of the 20000 rounds must
  // reach the comparison above.
  EXPECT_GT(addedUp, 15000) << "most random texts hold no forged record end";
}

// Only ASCII digits, with white space allowed around them, make a count. 19 nines exceed the
// 64-bit maximum of 9223372036854775807 and give nullopt instead of a wrapped value. The last row
// is a full-width digit one in UTF-8.
TEST(DumpRecordsTest, ReadsThePrintedCount) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"19\n", 19},
      {"0", 0},
      {" 7 \n\n", 7},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"-1", std::nullopt},
      {"1.0", std::nullopt},
      {"12abc", std::nullopt},
      {"999999999999999999", 999999999999999999},
      {"9999999999999999999", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt},
  };
  for (const auto& [output, expected] : cases) EXPECT_EQ(printedCount(output), expected) << output;
}

// What DumpFile finds in place, each field read on its own, against the whole dump read at once.
Records readInPlace(const std::filesystem::path& path, std::size_t fixedAfter,
                    bool (*lastFits)(std::string_view), std::int64_t& unreadable) {
  const DumpFile file(path);
  const DumpPlaces places = file.records(fixedAfter, lastFits);
  unreadable = places.unreadable;
  Records records;
  std::vector<DumpPlace> everyField;
  for (const std::vector<DumpPlace>& fields : places.records) {
    // This reference holds only until the next emplace_back, which may move the vectors, so it is
    // not kept beyond this pass.
    std::vector<std::string>& texts = records.emplace_back();
    for (const DumpPlace& field : fields) texts.push_back(file.text(field));
    everyField.insert(everyField.end(), fields.begin(), fields.end());
  }
  // Read together, the same fields give the same texts.
  std::vector<std::string> oneByOne;
  for (const std::vector<std::string>& texts : records)
    oneByOne.insert(oneByOne.end(), texts.begin(), texts.end());
  EXPECT_EQ(file.texts(everyField), oneByOne);
  return records;
}

// Odd rounds use the five-field form and even ones the two-field form. No expected text is written
// down: both readers must agree, also on bytes that form no record.
TEST(DumpFileTest, FindsWhatTheWholeDumpReadAtOnceHoldsWhateverItsBytes) {
  const testing::TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "dump.notes";
  testing::RandomText random(13);
  for (int round = 0; round < 400; ++round) {
    // Records, separators and line ends of any kind, invalid UTF-8, and now and then a body longer
    // than the reader's block, so that fields run across blocks.
    std::string dump;
    const std::size_t records = random.pick(6);
    for (std::size_t r = 0; r < records; ++r) {
      dump += random.text(4) + US + random.text(20);
      if (random.chance(0.1)) dump += std::string(70000 + random.pick(70000), 'x') + random.text(3);
      if (round % 2 == 1)
        dump += US + random.text(2) + US + random.text(2) + US + (random.chance(0.8) ? "true" : "no");
      // Sometimes random text takes the place of the record end, so neighbouring records run
      // together or the dump stops without one.
      dump += random.chance(0.9) ? RS : random.text(2);
    }
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before either reader opens it. Opening it also empties the dump of the previous round.
    std::ofstream(path, std::ios::binary) << dump;
    const std::size_t fixedAfter = round % 2 == 1 ? 3 : 0;
    bool (*lastFits)(std::string_view) = round % 2 == 1 ? isFlag : nullptr;
    const std::string whole = readDump(path);
    const DumpRecords expected = readDumpRecords(whole, fixedAfter, lastFits);
    // Starts at -1, which is no possible count, so a value that was never set cannot pass for 0.
    std::int64_t unreadable = -1;
    // readInPlace sets unreadable as it runs, so this check has to come before the next one.
    EXPECT_EQ(readInPlace(path, fixedAfter, lastFits, unreadable), texts(expected)) << "round " << round;
    EXPECT_EQ(unreadable, expected.unreadable) << "round " << round;
  }
}

// A path without a file reads as no records and 0 unreadable, not as an error. After detach the
// path is gone, but the DumpFile opened before still reads its own data.
TEST(DumpFileTest, ReadsAMissingDumpAsEmptyAndKeepsReadingOnceDetached) {
  const testing::TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "dump.notes";
  std::int64_t unreadable = -1;
  EXPECT_EQ(readInPlace(path, 0, nullptr, unreadable), Records());
  EXPECT_EQ(unreadable, 0);

  std::ofstream(path, std::ios::binary) << "id-1" + US + "a\r\nb" + RS + "id-2" + US + "c" + RS;
  DumpFile file(path);
  file.detach();
  EXPECT_FALSE(std::filesystem::exists(path));
  std::ofstream(path, std::ios::binary) << "other";  // the path written anew leaves the file as it was
  const DumpPlaces places = file.records(0);
  // ASSERT ends the test here on a wrong size, since the lines below index into the records.
  ASSERT_EQ(places.records.size(), 2u);
  EXPECT_EQ(file.text(places.records[0][0]), "id-1");
  // The CR LF written in the body comes back as a single LF.
  EXPECT_EQ(file.text(places.records[0][1]), "a\nb");
  EXPECT_EQ(file.text(places.records[1][1]), "c");
}

}  // namespace
}  // namespace ombel
