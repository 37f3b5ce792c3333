// The Notes library that the stand-in host answers from: accounts, nested folders and notes in
// Notes' order, with the faults a test wants the host to show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ombel {

struct NoteFaults {
  std::string refuseInRange;  // every range holding the note fails with this text, when not empty
  std::string refuseByID;     // fetching the note by its id fails with this text, when not empty
  bool shortRange = false;    // a range holding the note leaves out its last note
  bool reorderRange = false;  // a range holding the note returns its first two notes swapped
};

struct LibraryNote {
  std::string id;
  std::string name;
  std::string body;
  std::string created;   // the dump's date field: "2023,5,17,45296", or the raw text given
  std::string modified;  // the same for the modification date
  bool locked = false;
  bool pinned = false;
  NoteFaults faults;
};

// How the note listing spoils the folder's metadata dump, while still printing the note count.
enum class SpoiledListing {
  none,
  truncated,  // the dump cut after half its bytes
  garbage,    // as many bytes as the dump, none of them a separator, no record at all
  empty,      // nothing written
  nul,        // as many NUL bytes as the dump
};

struct LibraryFolder {
  std::string name;
  std::string id;
  SpoiledListing spoilListing = SpoiledListing::none;
  std::optional<std::int64_t> listedCount;  // the folder listing's count instead of the notes' number
  std::int64_t noteCount = 0;               // its notes, also when `notes` was not read (LibraryIndex.h)
  std::vector<LibraryNote> notes;
  std::vector<LibraryFolder> folders;
};

struct LibraryAccount {
  std::string name;
  std::vector<LibraryFolder> folders;
};

struct LibraryFaults {
  std::string refuseFolderListing;  // the folder listing fails with this text, when not empty
  bool notAllowed = false;          // every script fails as without the Automation permission
  double delaySeconds = 0;          // waited before answering a script
  bool crlf = false;                // results end in "\r\n" instead of "\n"
};

struct NotesLibrary {
  std::string store;
  LibraryFaults faults;
  std::vector<LibraryAccount> accounts;
};

// A library file that is missing, is not JSON or does not have the library's shape; the message
// names the file and, for a shape error, the member at fault.
class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the library file. Throws LibraryError.
NotesLibrary loadNotesLibrary(const std::filesystem::path& file);

// The dump's date field for a wall-clock time "YYYY-MM-DDTHH:MM:SS", as Notes' script writes it:
// year, month, day and seconds since midnight, joined with ",". Throws LibraryError when `text` is
// not such a time.
std::string dumpDateField(const std::string& text);

}  // namespace ombel
