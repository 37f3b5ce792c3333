#include "FolderListing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "NotesError.h"
#include "PyText.h"
#include "ScriptRunner.h"

namespace ombel {

namespace {

using nlohmann::json;

// nlohmann reads any value at the top level; NSJSONSerialization by default only arrays and objects.
json parseArrayOrObject(std::string_view output) {
  json value;
  try {
    value = json::parse(output);
  } catch (const json::out_of_range& error) {
    // nlohmann refuses a number beyond a double's range apart from its syntax errors; for the caller
    // it is text the reader could not read, as for NSJSONSerialization.
    throw json::parse_error::create(101, 0, error.what(), nullptr);
  }
  if (!value.is_array() && !value.is_object()) {
    // The value was read, so something other than JSON's white space is there.
    const std::size_t start = output.find_first_not_of(" \t\n\r");
    throw json::parse_error::create(101, start + 1, "the top level must be an array or an object", nullptr);
  }
  return value;
}

// nlohmann keeps non-negative integers as unsigned and 3.0 or 1e2 as floating point.
std::optional<std::int64_t> integralCount(const json& count) {
  constexpr auto largest = std::numeric_limits<std::int64_t>::max();
  if (count.is_number_unsigned()) {
    const auto value = count.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(largest)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (count.is_number_integer()) return count.get<std::int64_t>();
  if (count.is_number_float()) {
    const double value = count.get<double>();
    // 2^63 itself is out of range, -2^63 is not.
    constexpr double limit = 9223372036854775808.0;
    if (std::trunc(value) != value || value < -limit || value >= limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  return std::nullopt;
}

std::optional<std::string> text(const json& object, const char* key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

std::optional<NotesFolder> folderFrom(const json& object) {
  auto account = text(object, "account");
  auto folder = text(object, "folder");
  auto id = text(object, "id");
  const auto countMember = object.find("count");
  if (!account || !folder || !id || countMember == object.end()) return std::nullopt;
  const auto count = integralCount(*countMember);
  if (!count) return std::nullopt;
  return NotesFolder{std::move(*account), std::move(*folder), std::move(*id), *count};
}

}  // namespace

std::vector<NotesFolder> readFolderListing(std::string_view output) {
  const json listing = parseArrayOrObject(output);
  const auto isObject = [](const json& element) { return element.is_object(); };
  if (!listing.is_array() || !std::all_of(listing.begin(), listing.end(), isObject))
    throw NotesError::refused(std::string(unknownFolderShapeMessage));
  std::vector<NotesFolder> folders;
  for (const json& element : listing) {
    if (auto folder = folderFrom(element)) folders.push_back(std::move(*folder));
  }
  return folders;
}

std::vector<NotesFolder> fetchFolders(const Environment& environment, CancellationToken stop) {
  return readFolderListing(
      osascript(environment, folderListingScript, "JavaScript", scriptTimeout, std::move(stop)));
}

std::vector<NotesFolder> listFolders(const Environment& environment, CancellationToken stop) {
  return fetchFolders(environment, std::move(stop));
}

std::string_view NotesFolder::leaf() const { return pySplit(folder, U'/').back(); }

}  // namespace ombel

std::size_t std::hash<ombel::NotesFolder>::operator()(const ombel::NotesFolder& folder) const noexcept {
  std::size_t seed = 0;
  const auto combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  combine(std::hash<std::string>{}(folder.account));
  combine(std::hash<std::string>{}(folder.folder));
  combine(std::hash<std::string>{}(folder.id));
  combine(std::hash<std::int64_t>{}(folder.count));
  return seed;
}
