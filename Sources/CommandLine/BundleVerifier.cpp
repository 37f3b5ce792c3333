/*
 * Checks a ZIP archive of exported notes for the entries, members and counts it must have, and
 * reports what differs as sentences. Before libzip opens the archive, the end records in its tail
 * are read by hand, so that an oversized directory claim is refused first. Verifier then adds up
 * the compressed sizes, streams the known entries, and checks the manifest, the notes line by line
 * and the pictures. That order matters, since later steps compare against what earlier ones
 * stored. Findings pass through one method that caps the list.
 */
#include "BundleVerifier.h"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "ombel/Attachments.h"
#include "ombel/Manifest.h"

namespace ombel {

namespace {

using Json = nlohmann::ordered_json;

// The order counts: these lists are compared as a whole with the keys in document order, so a
// missing, extra or moved member fails alike. The optional "pinned" of a note is taken off before
// its comparison and so is not listed in noteKeys.
const std::vector<std::string> manifestKeys = {
    "format",   "version",     "source", "exported_at", "notes",   "skipped_locked", "skipped_deleted",
    "in_notes", "attachments", "unread", "pins",        "folders", "seconds"};
const std::vector<std::string> noteKeys = {"source",  "id",     "title", "created",    "modified",
                                           "account", "folder", "text",  "attachments"};
// The pictures' folder: an entry of its own and the start of each picture's name.
constexpr std::string_view attachmentsPrefix = "attachments/";
constexpr std::size_t sentenceBytes = 1024;
constexpr std::size_t chunkBytes = 64 << 10;

// Discards instead of closing, since the archive is only read and there is nothing to write back.
struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// SHA-256 over bytes that arrive in pieces.
class StreamDigest {
 public:
  // A failure here throws out of the whole verification instead of becoming a problem in the
  // report, because it says nothing about the archive.
  StreamDigest() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
      throw std::runtime_error("SHA-256 is not available");
  }
  void update(std::string_view bytes) { EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()); }
  // The first 16 bytes of the digest in lower-case hex, as attachmentName begins.
  std::string hexPrefix() {
    // Finalizing ends the digest, so this may be called once, after the last update. A byte of
    // 0xA3 gives "a3", high half first, and the 16 bytes make 32 characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest.data(), &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < 16; ++i) {
      text += hex[digest[i] >> 4];
      text += hex[digest[i] & 0xf];
    }
    return text;
  }

 private:
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

// Thrown from the parser's callback when a document is bigger than it may be; says how.
struct TooBig {
  std::string what;
};

// Counts what a JSON document holds as it is read, stopping once it holds more than the limits allow.
struct SizeCounter : nlohmann::json_sax<Json> {
  // Keeps only a reference, so the limits must outlive the counter.
  explicit SizeCounter(const VerifyLimits& limits) : limits(limits) {}

  // Containers and keys count as well as plain values: {"a":1} comes to three, for the object, its
  // key and the number. Returning false makes the parser stop at once, and tooBig then tells this
  // stop apart from a syntax error.
  bool value() {
    if (++values <= limits.jsonValues) return true;
    tooBig = "more than " + std::to_string(limits.jsonValues) + " JSON values";
    return false;
  }
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override {
    // Objects nest, so each open one has its own member count on this stack. key() raises the top
    // one and end_object() drops it, which lets the outer object go on from its own count.
    members.push_back(0);
    return value();
  }
  bool key(string_t&) override {
    if (++members.back() <= limits.objectMembers) return value();
    tooBig = "an object of more than " + std::to_string(limits.objectMembers) + " members";
    return false;
  }
  bool end_object() override {
    members.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return value(); }
  bool end_array() override { return true; }
  // Json::parse, run next, throws the error with its message.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  const VerifyLimits& limits;
  std::size_t values = 0;
  std::vector<std::size_t> members;  // of each open object
  std::optional<std::string> tooBig;
};

// Returns the keys in the order of the document, which ordered_json keeps. The comparisons with
// the key lists rest on that, as a sorted map would lose the order.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.items()) keys.push_back(member.key());
  return keys;
}

// A number written as 1.0 is a float and no count. An unsigned number beyond the signed range
// turns negative in the conversion, so 9223372036854775808 is refused too.
bool isCount(const Json& value) { return value.is_number_integer() && value.get<std::int64_t>() >= 0; }

// An empty result makes the later comparisons of totals skip this member, so a malformed count is
// reported once and not also as a mismatch.
std::optional<std::int64_t> countOf(const Json& value) {
  return isCount(value) ? std::optional(value.get<std::int64_t>()) : std::nullopt;
}

// The sentence cut to at most `sentenceBytes` bytes at a UTF-8 boundary, "…" marking a cut.
std::string shortened(std::string sentence) {
  if (sentence.size() <= sentenceBytes) return sentence;
  // Leaves room for the three bytes of the ellipsis. If a four-byte character starts at byte 1019,
  // the cut moves back from 1021 to 1019 and the result is 1022 bytes long. Without the step back,
  // half a character would be left in the sentence.
  std::size_t end = sentenceBytes - 3;
  while (end > 0 && (static_cast<unsigned char>(sentence[end]) & 0xC0) == 0x80) --end;
  sentence.resize(end);
  return sentence + "\u2026";
}

// What the end records say about the central directory. These are claims read from the archive,
// not sizes that were measured.
struct DirectoryClaim {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
};

// Filled in two steps: the digest check is settled while the entry is streamed, and the reference
// is set later, when a line of the notes lists the picture.
struct Attachment {
  bool namedByDigest = false;
  bool referenced = false;
};

// Serves one archive. Totals, findings and the pictures' marks build up in its fields, and both
// run() and report() move the report out, so a second use would start from leftovers. It holds the
// limits by reference, and the caller must keep them alive.
class Verifier {
 public:
  explicit Verifier(const VerifyLimits& limits) : limits_(limits), buffer_(chunkBytes) {}

  BundleReport run(zip_t* opened, std::uint64_t archiveBytes) {
    // Takes over the handle, so the archive is discarded on the early return as well as at the
    // end.
    Archive archive(opened);
    archive_ = opened;
    archiveBytes_ = archiveBytes;
    if (!sizesFit() || !readEntries()) return std::move(report_);
    // Moves the text out, so its memory is freed once the manifest is checked and is not held
    // while the notes are read. The optional itself stays set.
    if (manifest_) checkManifest(std::exchange(*manifest_, {}));
    if (notes_) checkNotes();
    checkAttachments();
    return std::move(report_);
  }

  void notAnArchive(const std::string& name, const std::string& why) {
    problem(name + " is not a readable ZIP archive: " + why);
  }
  BundleReport report() { return std::move(report_); }

  // Has to run before libzip opens the archive, because opening reads the whole directory. Entries
  // are tested first, and at most one of the two problems is reported.
  bool directoryFits(const DirectoryClaim& claimed) {
    if (claimed.entries > limits_.entries)
      problem("the archive claims " + std::to_string(claimed.entries) + " entries, more than the " +
              std::to_string(limits_.entries) + " that are checked");
    else if (claimed.bytes > limits_.directoryBytes)
      problem("the archive claims a central directory of " + std::to_string(claimed.bytes) +
              " bytes, more than the " + std::to_string(limits_.directoryBytes) + " that are checked");
    else
      return true;
    return false;
  }

 private:
  // Once the list is full, further findings are only counted, which keeps the report small however
  // many faults an archive has.
  void problem(std::string sentence) {
    if (report_.problems.size() < limits_.listedProblems)
      report_.problems.push_back(shortened(std::move(sentence)));
    else
      ++report_.unlistedProblems;
  }

  // Entries of a sound archive hold distinct bytes, so their compressed sizes add up to no more than
  // the archive's size; more means entries share bytes (each read again and again) or lie.
  bool sizesFit() {
    std::uint64_t claimed = 0;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
      zip_stat_t stat;
      // An entry whose compressed size is unknown adds nothing to the sum.
      if (zip_stat_index(archive_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE)) continue;
      // Compares with what is left instead of adding first, so the sum cannot overflow. In an
      // archive of 100 bytes with entries of 60 and 50, the second is tested as 50 > 40 and
      // refused. The claimed sum never passes the archive's size, so the subtraction cannot wrap.
      if (stat.comp_size > archiveBytes_ - claimed) {
        problem("the entries' compressed sizes add up to more than the archive's " +
                std::to_string(archiveBytes_) + " bytes: entries overlap or lie about their sizes");
        return false;
      }
      claimed += stat.comp_size;
    }
    return true;
  }

  // Streams entry `index` to `consume` piece by piece; `consume` returns false once it has seen
  // enough. Only entries read the first time count towards the archive's limits. Returns why the entry
  // could not be read to its end, if it could not; an archive-wide limit also sets `stopped_`.
  std::optional<std::string> stream(zip_uint64_t index, bool firstTime,
                                    const std::function<bool(std::string_view)>& consume) {
    zip_stat_t stat;
    if (zip_stat_index(archive_, index, 0, &stat) != 0) return zip_strerror(archive_);
    const ZipFile file(zip_fopen_index(archive_, index, 0));
    if (!file) return zip_strerror(archive_);
    // The compressed size is the entry's own claim, so it is capped at the archive's size.
    // Otherwise a huge claimed size would loosen the ratio test below.
    const std::uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE)
                                         ? std::min<std::uint64_t>(stat.comp_size, archiveBytes_)
                                         : archiveBytes_;
    std::uint64_t expanded = 0;
    for (;;) {
      // The buffer is shared by all reads, so a piece handed to the consumer is valid only until
      // the next read, and a consumer must copy what it wants to keep.
      const zip_int64_t read = zip_fread(file.get(), buffer_.data(), buffer_.size());
      if (read < 0) return zip_file_strerror(file.get());
      if (read == 0) break;
      expanded += static_cast<std::uint64_t>(read);
      // Exceeding the ratio within one entry fails that entry alone, and the loop over the entries
      // goes on. The totals below set stopped_ and end the whole check.
      if (beyondRatio(expanded, compressed))
        return "it expands to more than " + std::to_string(limits_.ratio) + " times its compressed size";
      // notes.jsonl is streamed twice. Counting its second pass would charge the same bytes again
      // and could push a sound archive over the limit.
      if (firstTime) {
        expandedTotal_ += static_cast<std::uint64_t>(read);
        if (expandedTotal_ > limits_.expandedBytes)
          stopped_ = "the archive expands to more than " + std::to_string(limits_.expandedBytes) +
                     " bytes; the rest is not checked";
        else if (beyondRatio(expandedTotal_, archiveBytes_))
          stopped_ = "the archive's entries expand to more than " + std::to_string(limits_.ratio) +
                     " times the archive's size; the rest is not checked";
        if (stopped_) return stopped_;
      }
      // A consumer that has seen enough is no failure. Returning here also skips the size
      // comparison below, which makes sense only after a full read.
      if (!consume(std::string_view(buffer_.data(), static_cast<std::size_t>(read)))) return std::nullopt;
    }
    if ((stat.valid & ZIP_STAT_SIZE) && expanded != stat.size)
      return "it holds " + std::to_string(expanded) + " bytes, its header declares " +
             std::to_string(stat.size);
    return std::nullopt;
  }

  // The division tests expanded > ratio * compressed without a product that could overflow. With a
  // ratio of 100 and 10 compressed bytes, 1000 gives 999 / 100 = 9 and passes, while 1001 gives 10
  // and fails. Small outputs up to the floor pass whatever their ratio, and the floor test also
  // keeps the subtraction from wrapping at zero.
  bool beyondRatio(std::uint64_t expanded, std::uint64_t compressed) const {
    return expanded > limits_.ratioFloor && (expanded - 1) / limits_.ratio >= compressed;
  }

  // Returns false when an archive-wide limit stopped the reading.
  bool readEntries() {
    bool attachmentsFolder = false;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
      // Asks for the name's bytes as stored, without conversion, so the comparisons below see
      // exactly what the archive holds.
      const char* rawName = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
      const std::string name = rawName ? rawName : "";
      if (name == attachmentsPrefix) {
        attachmentsFolder = true;
        continue;
      }
      // Pictures lie directly in their folder: a name with a further "/" after the prefix counts
      // as unexpected.
      const bool known = name == "manifest.json" || name == "notes.jsonl" ||
                         (name.starts_with(attachmentsPrefix) &&
                          name.find('/', attachmentsPrefix.size()) == std::string::npos);
      if (!known) {
        problem("unexpected entry \"" + name + "\" in the archive");
        continue;
      }
      std::optional<std::string> failure;
      if (name == "manifest.json") {
        std::string text;
        bool tooLong = false;
        // The size is tested before the piece is added, so the text never grows beyond the limit.
        // Stopping early is not a failure, so an oversized manifest still counts as present and is
        // reported by checkManifest as too long.
        failure = stream(index, true, [&](std::string_view piece) {
          tooLong = text.size() + piece.size() > limits_.manifestBytes;
          if (!tooLong) text += piece;
          return !tooLong;
        });
        if (!failure) {
          manifest_ = tooLong ? std::string() : std::move(text);
          manifestTooLong_ = tooLong;
        }
      } else if (name == "notes.jsonl") {
        // Starts as true so that an empty file, for which the consumer is never called, is not
        // blamed for a missing line feed. Only the entry's index is kept, not its text, which
        // could be far larger than the manifest.
        NotesEntry entry{static_cast<zip_uint64_t>(index), true};
        failure = stream(index, true, [&](std::string_view piece) {
          // Overwritten by each piece, so the last one decides. A piece is never empty, because a
          // read of zero bytes ends the stream first.
          entry.endsWithLineFeed = piece.back() == '\n';
          return true;
        });
        if (!failure) notes_ = entry;
      } else {
        // The picture is hashed as it streams and is never held whole in memory.
        StreamDigest digest;
        failure = stream(index, true, [&](std::string_view piece) {
          digest.update(piece);
          return true;
        });
        if (!failure) {
          const std::string file = name.substr(attachmentsPrefix.size());
          attachments_[file] = Attachment{namedByDigest(file, digest.hexPrefix())};
        }
      }
      // Tested before the entry's own failure, so that reaching an archive-wide limit is reported
      // once, without blaming the entry as well.
      if (stopped_) {
        problem(*stopped_);
        return false;
      }
      if (failure) problem("entry \"" + name + "\" cannot be read: " + *failure);
    }
    if (!manifest_) problem("the archive has no manifest.json at its root");
    if (!notes_) problem("the archive has no notes.jsonl at its root");
    if (!attachmentsFolder) problem("the archive has no attachments/ folder at its root");
    report_.attachments = static_cast<std::int64_t>(attachments_.size());
    return true;
  }

  // The extension is what follows the first dot, and the full name must equal the digest, a dot
  // and that extension. Upper-case hex therefore fails, and so does a name without a dot, since
  // the expected name contains one.
  static bool namedByDigest(const std::string& name, const std::string& digestPrefix) {
    const std::size_t dot = name.find('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    return isPictureExtension(extension) && name == digestPrefix + "." + extension;
  }

  // Json::parse that gives up on a document of more than `jsonValues` values before they take the
  // memory that many would, and on an object of more than `objectMembers` members, whose ordered
  // members are looked up one by one. The sizes are counted in a first pass that holds nothing (the
  // parser's own callback would look through an array's elements at the end of each object in it).
  Json parseBounded(std::string_view text) const {
    // When the counting pass ends in a syntax error, tooBig is empty and the real parse runs, so
    // that the caller gets its exception and message.
    SizeCounter counter(limits_);
    if (Json::sax_parse(text, &counter) || !counter.tooBig) return Json::parse(text);
    throw TooBig{*counter.tooBig};
  }

  void checkManifest(std::string text) {
    if (manifestTooLong_) {
      problem("manifest.json is longer than " + std::to_string(limits_.manifestBytes) +
              " bytes, too long to be checked");
      return;
    }
    Json manifest;
    try {
      manifest = parseBounded(text);
    } catch (const TooBig& big) {
      problem("manifest.json holds " + big.what + ", too many to be checked");
      return;
    } catch (const Json::exception& error) {
      problem(std::string("manifest.json is not JSON: ") + error.what());
      return;
    }
    // Returning here protects what follows: the lookups below assume that the members are present.
    // After this test the checks are independent, so one bad member does not hide the next.
    if (!manifest.is_object() || keysOf(manifest) != manifestKeys) {
      problem(
          "manifest.json does not hold the members format, version, source, exported_at, notes, "
          "skipped_locked, skipped_deleted, in_notes, attachments, unread, pins, folders, seconds in "
          "that order");
      return;
    }
    if (manifest["format"] != bundleFormat)
      problem("manifest.json names the format " + manifest["format"].dump());
    if (manifest["version"] != bundleVersion)
      problem("manifest.json names the version " + manifest["version"].dump());
    if (manifest["source"] != "apple-notes")
      problem("manifest.json names the source " + manifest["source"].dump());
    for (const char* key : {"notes", "skipped_locked", "skipped_deleted", "in_notes", "attachments"})
      if (!isCount(manifest[key])) problem(std::string("manifest.json: \"") + key + "\" is not a count");
    if (!manifest["exported_at"].is_string()) problem("manifest.json: \"exported_at\" is not a text");
    if (!manifest["seconds"].is_number()) problem("manifest.json: \"seconds\" is not a number");
    checkUnread(manifest["unread"]);
    checkPins(manifest["pins"]);
    checkFolders(manifest["folders"]);
    // Kept for later: the notes are compared once their lines are counted, the pictures in
    // checkAttachments.
    manifestNotes_ = countOf(manifest["notes"]);
    manifestAttachments_ = countOf(manifest["attachments"]);
  }

  void checkUnread(const Json& unread) {
    const bool good = unread.is_array() && std::all_of(unread.begin(), unread.end(), [](const Json& entry) {
                        // The order of these tests matters. Looking up a missing key in a const
                        // object is undefined in this library, so the keys must be known to match
                        // before the values are read. The folder and pins checks depend on the
                        // same order.
                        return entry.is_object() &&
                               keysOf(entry) == std::vector<std::string>{"id", "folder"} &&
                               entry["id"].is_string() && entry["folder"].is_string();
                      });
    if (!good) problem("manifest.json: \"unread\" is not a list of {id, folder}");
  }

  void checkPins(const Json& pins) {
    const bool good = pins.is_object() && keysOf(pins) == std::vector<std::string>{"read", "pinned", "why"} &&
                      pins["read"].is_boolean() && isCount(pins["pinned"]) && pins["why"].is_string();
    if (!good) {
      problem("manifest.json: \"pins\" is not {read, pinned, why}");
      return;
    }
    // Set only for well-formed pins, so that the pinned total is not compared with a malformed
    // count.
    manifestPinned_ = pins["pinned"].get<std::int64_t>();
  }

  void checkFolders(const Json& folders) {
    const bool good =
        folders.is_array() && std::all_of(folders.begin(), folders.end(), [](const Json& entry) {
          return entry.is_object() &&
                 keysOf(entry) == std::vector<std::string>{"account", "folder", "notes", "locked"} &&
                 entry["account"].is_string() && entry["folder"].is_string() && isCount(entry["notes"]) &&
                 isCount(entry["locked"]);
        });
    if (!good) problem("manifest.json: \"folders\" is not a list of {account, folder, notes, locked}");
  }

  // Reads notes.jsonl a second time, now line by line, holding one line at a time.
  void checkNotes() {
    if (!notes_->endsWithLineFeed) problem("notes.jsonl does not end with a line feed");
    std::int64_t pinned = 0;
    std::size_t number = 0;
    std::string line;
    line.reserve(limits_.lineBytes);  // so that it never grows beyond
    bool tooLong = false;
    // Finishes one line and resets the state for the next. Empty lines pass through here too: they
    // are counted and then reported as not JSON.
    const auto endLine = [&] {
      ++number;
      pinned += checkLine(line, tooLong, number) ? 1 : 0;
      line.clear();
      tooLong = false;
    };
    const std::optional<std::string> failure = stream(notes_->index, false, [&](std::string_view piece) {
      for (;;) {
        const std::size_t end = piece.find('\n');
        const std::string_view part = piece.substr(0, end);
        // A line may spread over several pieces, so the length so far is added to the new part.
        // With a limit of 10, parts of 6 and 6 bytes go over; the text is then dropped and the
        // mark stays until the line feed, so the rest of that line is not stored either.
        tooLong = tooLong || line.size() + part.size() > limits_.lineBytes;
        if (tooLong)
          line.clear();
        else
          line += part;
        // Without a line feed the rest of the piece is the start of a line, which the next piece
        // carries on.
        if (end == std::string_view::npos) return true;
        endLine();
        piece.remove_prefix(end + 1);
      }
    });
    if (failure) problem("entry \"notes.jsonl\" cannot be read: " + *failure);
    // An overlong line has been cleared, so the mark is tested as well, or it would be missed.
    // After a closing line feed both are unset and no extra line is counted.
    if (!line.empty() || tooLong) endLine();  // the last line, without its line feed
    // Counts lines, including those that were refused, so a malformed line does not cause a second
    // complaint about the total.
    report_.notes = static_cast<std::int64_t>(number);
    if (manifestNotes_ && *manifestNotes_ != report_.notes)
      problem("manifest.json counts " + std::to_string(*manifestNotes_) + " notes, notes.jsonl holds " +
              std::to_string(report_.notes));
    if (manifestPinned_ && *manifestPinned_ != pinned)
      problem("manifest.json counts " + std::to_string(*manifestPinned_) +
              " pinned notes, notes.jsonl marks " + std::to_string(pinned));
  }

  // Returns whether the note is marked pinned.
  bool checkLine(std::string_view line, bool tooLong, std::size_t number) {
    const std::string where = "notes.jsonl line " + std::to_string(number) + ": ";
    // Beyond the listed problems a line that is no JSON is only counted, without the parser's message.
    if (report_.problems.size() >= limits_.listedProblems && !tooLong && !Json::accept(line)) {
      ++report_.unlistedProblems;
      return false;
    }
    if (tooLong) {
      problem(where + "longer than " + std::to_string(limits_.lineBytes) + " bytes, too long to be checked");
      return false;
    }
    Json note;
    try {
      note = parseBounded(line);
    } catch (const TooBig& big) {
      problem(where + big.what + ", too many to be checked");
      return false;
    } catch (const Json::exception& error) {
      problem(where + "not JSON: " + error.what());
      return false;
    }
    return checkNote(note, where);
  }

  // Returns whether the note is marked pinned.
  bool checkNote(Json& note, const std::string& where) {
    // Anything but an object gets an empty key list, which fails the comparison below. The
    // emptiness test guards back().
    std::vector<std::string> keys = note.is_object() ? keysOf(note) : std::vector<std::string>{};
    // The member's presence as the last key counts as pinned. A value other than true is reported
    // on its own and leaves the count as it is.
    const bool pinned = !keys.empty() && keys.back() == "pinned";
    if (pinned) keys.pop_back();
    if (keys != noteKeys) {
      problem(where +
              "the members are not source, id, title, created, modified, account, folder, text, "
              "attachments (and pinned) in that order");
      return false;
    }
    if (pinned && note["pinned"] != true) problem(where + "\"pinned\" is present but not true");
    if (note["source"] != "apple-notes") problem(where + "the source is not \"apple-notes\"");
    for (const char* key : {"id", "title", "account", "folder", "text"})
      if (!note[key].is_string()) problem(where + "\"" + key + "\" is not a text");
    for (const char* key : {"created", "modified"})
      if (!note[key].is_string() && !note[key].is_null())
        problem(where + "\"" + key + "\" is neither a text nor null");
    const Json& names = note["attachments"];
    if (!names.is_array() ||
        !std::all_of(names.begin(), names.end(), [](const Json& n) { return n.is_string(); })) {
      problem(where + "\"attachments\" is not a list of file names");
      return pinned;
    }
    std::unordered_set<std::string_view> listed;  // views into `note`, which stays as it is
    for (const Json& name : names) {
      const std::string& text = name.get_ref<const std::string&>();
      if (!listed.insert(text).second) problem(where + "lists " + name.dump() + " twice");
      // A name listed twice, or in several notes, marks the same picture again without harm. One
      // mark from any note is enough for checkAttachments.
      if (const auto file = attachments_.find(text); file != attachments_.end())
        file->second.referenced = true;
      else
        problem(where + "refers to " + name.dump() + ", which is not in attachments/");
    }
    if (note["text"].is_string())
      checkPictureLines(note["text"].get_ref<const std::string&>(), listed, where);
    return pinned;
  }

  void checkPictureLines(std::string_view text, const std::unordered_set<std::string_view>& listed,
                         const std::string& where) {
    static constexpr std::string_view opening = "![photo](import:";
    // Openings before one ")" all end there: it is looked for again only past it.
    std::size_t close = 0;
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
      const std::size_t start = at + opening.size();
      // The earlier ")" is reused while it still lies ahead, which spares a new search for each
      // opening. In "![photo](import:a.png)" the opening has 16 characters, so the name runs from
      // 16 up to the ")" at 21.
      if (close < start) close = text.find(')', start);
      // With no ")" left, no later opening can be complete either.
      if (close == std::string::npos) break;
      const std::string_view name = text.substr(start, close - start);
      // The name is cut before it is copied, since a ")" far away could make it nearly as long as
      // the whole text.
      if (!listed.contains(name))
        problem(where + "the text shows " + std::string(name.substr(0, sentenceBytes)) +
                ", which its attachments do not list");
    }
  }

  void checkAttachments() {
    if (manifestAttachments_ && *manifestAttachments_ != report_.attachments)
      problem("manifest.json counts " + std::to_string(*manifestAttachments_) +
              " pictures, attachments/ holds " + std::to_string(report_.attachments));
    for (const auto& [name, attachment] : attachments_) {
      if (!attachment.namedByDigest)
        problem("attachments/" + name + " is not named by its own SHA-256 digest");
      // If notes.jsonl could not be read, no picture was ever marked, and without this guard each
      // of them would be reported as unused.
      if (notes_ && !attachment.referenced)
        problem("attachments/" + name + " is not referred to by any note");
    }
  }

  struct NotesEntry {
    zip_uint64_t index;
    bool endsWithLineFeed;  // or empty
  };

  const VerifyLimits& limits_;
  std::vector<char> buffer_;
  zip_t* archive_ = nullptr;
  std::uint64_t archiveBytes_ = 0;
  std::uint64_t expandedTotal_ = 0;
  // Both the signal that an archive-wide limit was reached and the sentence that reports it.
  std::optional<std::string> stopped_;
  BundleReport report_;
  // Unset means that no manifest was read. An empty text together with manifestTooLong_ means that
  // there was one, but beyond the limit.
  std::optional<std::string> manifest_;
  bool manifestTooLong_ = false;
  std::optional<NotesEntry> notes_;
  std::map<std::string, Attachment> attachments_;
  std::optional<std::int64_t> manifestNotes_;
  std::optional<std::int64_t> manifestAttachments_;
  std::optional<std::int64_t> manifestPinned_;
};

// Reads a little-endian number, starting from its highest byte: the bytes 34 12 give 0x1234. The
// cast keeps bytes above 0x7F from being extended with sign bits. The caller must make sure that
// `size` bytes exist from `at`.
std::uint64_t little(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The most entries and directory bytes that an end record among the archive's last bytes claims.
// libzip takes one of them and reads the central directory it describes whole, before any entry can
// be looked at. `readAt(offset, size)` gives up to `size` bytes of the archive from `offset`.
DirectoryClaim claimedDirectory(std::uint64_t archiveBytes,
                                const std::function<std::string(std::uint64_t, std::size_t)>& readAt) {
  constexpr std::size_t endBytes = 22, locatorBytes = 20, end64Bytes = 56;
  // An archive comment can be 0xFFFF bytes long, so the end record may start that far before the
  // end, with the ZIP64 locator just ahead of it. A smaller archive is read whole.
  const auto tailBytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(archiveBytes, 0xFFFF + endBytes + locatorBytes));
  const std::string tail = readAt(archiveBytes - tailBytes, tailBytes);
  DirectoryClaim most;
  const auto claim = [&](std::uint64_t entries, std::uint64_t bytes) {
    most.entries = std::max(most.entries, entries);
    most.bytes = std::max(most.bytes, bytes);
  };
  // The signature may also occur inside the comment, so the search goes on after each hit and the
  // largest claim wins. Records claiming 3 and 500 entries give 500, whichever of them libzip
  // takes.
  for (std::size_t at = tail.find("PK\5\6"); at != std::string::npos && at + endBytes <= tail.size();
       at = tail.find("PK\5\6", at + 1)) {
    claim(std::max(little(tail, at + 8, 2), little(tail, at + 10, 2)), little(tail, at + 12, 4));
    // The locator, where there is one, sits directly before the end record. The first test keeps
    // the subtraction from wrapping when the record is too near the start of the tail.
    if (at < locatorBytes || tail.compare(at - locatorBytes, 4, "PK\6\7") != 0) continue;
    // This offset comes from the archive and may point anywhere, so a short answer is expected and
    // the size is tested before any field is read.
    const std::string end64 = readAt(little(tail, at - locatorBytes + 8, 8), end64Bytes);
    if (end64.size() == end64Bytes && end64.starts_with("PK\6\6"))
      claim(std::max(little(end64, 24, 8), little(end64, 32, 8)), little(end64, 40, 8));
  }
  return most;
}

std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error object, so it is copied before that object is finished.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

BundleReport verifyBundle(const std::filesystem::path& zipPath, const VerifyLimits& limits) {
  Verifier verifier(limits);
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(zipPath, sizeError);
  // If the size cannot be had, the claims are not looked at and zip_open below gives the reason in
  // case the file cannot be opened.
  if (!sizeError) {
    std::ifstream file(zipPath, std::ios::binary);
    const DirectoryClaim claimed = claimedDirectory(size, [&](std::uint64_t offset, std::size_t count) {
      std::string bytes(count, '\0');
      // A short read leaves the stream in a failed state, in which the next seek would fail too.
      // The state must be cleared first.
      file.clear();
      file.seekg(static_cast<std::streamoff>(offset));
      file.read(bytes.data(), static_cast<std::streamsize>(count));
      // Cuts the string to what was really read, so the caller can tell a short read by its size.
      bytes.resize(file ? count : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
      return bytes;
    });
    if (!verifier.directoryFits(claimed)) return verifier.report();
  }
  int error = 0;
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    verifier.notAnArchive(zipPath.string(), zipErrorText(error));
    return verifier.report();
  }
  // From here run() owns the archive. Without a known size the largest number stands in, which
  // leaves the limit on expanded bytes in force while the ratio to the archive's size has no
  // effect.
  return verifier.run(archive, sizeError ? UINTMAX_MAX : size);
}

BundleReport verifyBundleBytes(std::string_view zipBytes, const std::string& name,
                               const VerifyLimits& limits) {
  Verifier verifier(limits);
  const DirectoryClaim claimed =
      claimedDirectory(zipBytes.size(), [&](std::uint64_t offset, std::size_t count) {
        // The test is needed because substr throws for an offset beyond the end.
        return offset < zipBytes.size() ? std::string(zipBytes.substr(offset, count)) : std::string();
      });
  if (!verifier.directoryFits(claimed)) return verifier.report();
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the bytes with the caller: libzip reads them in place and does not free them.
  // They outlast the archive, which run() discards before it returns.
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    // Only a successful open takes over the source, so after a failure it has to be freed here.
    if (source) zip_source_free(source);
    verifier.notAnArchive(name, zip_error_strerror(&error));
    zip_error_fini(&error);
    return verifier.report();
  }
  zip_error_fini(&error);
  return verifier.run(archive, zipBytes.size());
}

}  // namespace ombel
