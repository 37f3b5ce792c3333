#include "LineKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace ombel {
namespace {

// Stamps of the usual shape and of others, close to each other where the packing could go wrong.
const std::vector<std::string> stamps = {
    "",
    "2023-05-17T12:34:56+02:00",
    "2023-05-17T12:34:56-02:00",
    "2023-05-17T12:34:56+00:00",
    "2023-05-17T12:34:56-00:30",
    "2023-05-17T12:34:56+14:00",
    "2023-05-17T12:34:57+02:00",
    "2023-05-18T00:00:00+02:00",
    "0000-00-00T00:00:00+00:00",
    "9999-99-99T99:99:99-99:99",
    "0999-12-31T23:59:59+00:53",
    "1000-01-01T00:00:00+00:00",
    "10000-01-01T00:00:00+01:00",    // a year of five digits
    "-0001-01-01T00:00:00+00:00",    // and one before the year 1
    "2023-05-17T12:34:56+00:53:28",  // an offset with seconds
    "2023-05-17T12:34:56Z",
    "2023-05-17T12:34:56",               // a proper prefix of the usual shape
    "2023-05-17T12:34:56+02:0",          // and one a byte short of it
    "2023-05-17T12:34:56+02:000",        // and one a byte longer
    "2023-05-17 12:34:56+02:00",         // the usual length, another separator
    "2023-05-17T12:34:56+0a:00",         // the usual length, a letter for a digit
    "2023-05-17T12:34:56*02:00",         // the usual length, another sign
    "2023-05-17T12:34:5\xC3\xA9+02:00",  // a byte above 0x7F
    "2023",
    "\xC3\xA9",
    "z",
};

// Ids that share the store's head, ids of other stores, one head a proper prefix of another.
const std::vector<std::string> ids = {
    "",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p1",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p10",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p9",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p123456",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p1234567",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p12345678",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p2345678",
    "x-coredata://0C1B2A3D-4E5F/ICNote/",
    "x-coredata://0C1B2A3D-4E5F/ICNote",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p1/2",
    "x-coredata://0C1B2A3D-4E5/ICNote/p1",
    "x-coredata://0C1B2A3D-4E5G/ICNote/p1",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p\xE4\xB8\xAD",
    "x-coredata://0C1B2A3D-4E5F/ICNote/p\xFF",
    "p1",
    "/",
    "an id without any slash at all",
};

struct Line {
  std::string created;
  std::string id;
  std::uint32_t order;
};

bool plainlyBefore(const Line& a, const Line& b) {
  // std::string compares through char_traits<char>, which orders bytes as unsigned char.
  return std::tie(a.created, a.id, a.order) < std::tie(b.created, b.id, b.order);
}

TEST(LineKeysTest, GivesBackTheTextsItWasGiven) {
  LineKeys keys;
  std::uint32_t order = 0;
  for (const std::string& created : stamps)
    for (const std::string& id : ids) {
      const LineKey key = keys.add(created, id, order++);
      EXPECT_EQ(keys.created(key), created) << created;
      EXPECT_EQ(keys.id(key), id) << id;
    }
}

TEST(LineKeysTest, OrdersEveryPairAsTheirTextsThenTheOrderAdded) {
  LineKeys keys;
  std::vector<Line> lines;
  std::vector<LineKey> added;
  // Every pair of texts twice, so that equal keys are met too.
  for (int copy = 0; copy < 2; ++copy)
    for (const std::string& created : stamps)
      for (const std::string& id : ids) {
        lines.push_back({created, id, static_cast<std::uint32_t>(lines.size())});
        added.push_back(keys.add(created, id, lines.back().order));
      }
  for (std::size_t a = 0; a < lines.size(); ++a)
    for (std::size_t b = 0; b < lines.size(); ++b)
      ASSERT_EQ(keys.before(added[a], added[b]), plainlyBefore(lines[a], lines[b]))
          << "'" << lines[a].created << "' '" << lines[a].id << "' #" << lines[a].order << " against '"
          << lines[b].created << "' '" << lines[b].id << "' #" << lines[b].order;
}

// Random stamps near the usual shape, a digit or a sign sometimes replaced by another byte, and ids
// of two stores, sorted by their keys and as texts.
TEST(LineKeysTest, SortsRandomStampsAndIdsAsTheirTexts) {
  std::mt19937 engine(13);
  const std::string pieces = "0129+-:T \xC3";
  LineKeys keys;
  std::vector<Line> lines;
  std::vector<LineKey> added;
  for (std::uint32_t order = 0; order < 5000; ++order) {
    std::string created = "2023-05-17T12:34:56+02:00";
    for (std::size_t i = 0; i < created.size(); ++i) {
      if (created[i] >= '0' && created[i] <= '9') created[i] = static_cast<char>('0' + engine() % 3);
      if (created[i] == '+' && engine() % 2) created[i] = '-';
    }
    if (engine() % 10 == 0) created[engine() % created.size()] = pieces[engine() % pieces.size()];
    if (engine() % 20 == 0) created.resize(engine() % created.size());
    const std::string id = std::string("x-coredata://") + (engine() % 4 ? "AB" : "A") + "/ICNote/p" +
                           std::to_string(engine() % (engine() % 2 ? 30 : 300000000));
    lines.push_back({created, id, order});
    added.push_back(keys.add(created, id, order));
  }
  std::sort(added.begin(), added.end(),
            [&keys](const LineKey& a, const LineKey& b) { return keys.before(a, b); });
  std::sort(lines.begin(), lines.end(), plainlyBefore);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(added[i].order, lines[i].order)
        << "at " << i << ": '" << lines[i].created << "' '" << lines[i].id << "'";
  }
}

}  // namespace
}  // namespace ombel
