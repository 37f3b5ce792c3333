// The values that cross the boundary of an export run: the options that go in, the progress events
// that come out while it works, and the summary that comes back. All are plain values, copied
// freely between threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Environment.h"
#include "NotesFolder.h"

namespace ombel {

struct ExportOptions {
  // The scripting host, the temporary directory and Notes' database the run uses; the front ends pass
  // readEnvironment()'s.
  Environment environment;
  // Whether the run exports the folder; called on the run's thread.
  std::function<bool(const NotesFolder&)> includes = [](const NotesFolder&) { return true; };
  // Stop the whole run once this many notes are written; at least 1. Absent: no limit.
  std::optional<std::int64_t> maxNotes;
  // A dry run: list and count, read no bodies and no pins, write no files.
  bool countOnly = false;
  // The most notes asked for in one body range; at least 1.
  std::int64_t chunk = 100;
  // The reason the pin reader gives when it may not open Notes' database.
  std::string noAccess =
      "Ombel Notes Exporter has no Full Disk Access (System Settings \u203A Privacy & Security)";
  // Leaf folder names that mark Notes' Recently Deleted folder, compared for canonical equivalence.
  std::set<std::string> deletedNames = {"Recently Deleted"};
  // The IANA zone of every date stamp and of the export time; the front ends pass the current one,
  // Environment::zone.
  std::string zone = "UTC";
};

// Progress: a folder's notes are about to be listed.
struct Listing {
  std::string folder;  // the folder's path

  friend bool operator==(const Listing&, const Listing&) = default;
};

// Progress: `done` of the folder's `of` unlocked notes have been fetched.
struct Reading {
  std::string folder;  // the folder's path
  std::int64_t done = 0;
  std::int64_t of = 0;

  friend bool operator==(const Reading&, const Reading&) = default;
};

using ExportStep = std::variant<Listing, Reading>;

// One exported folder's counts, as listed.
class FolderCount {
 public:
  FolderCount(std::string account, std::string folder, std::int64_t notes, std::int64_t locked)
      : account_(std::move(account)), folder_(std::move(folder)), notes_(notes), locked_(locked) {}

  const std::string& account() const { return account_; }
  const std::string& folder() const { return folder_; }
  std::int64_t notes() const { return notes_; }  // not password protected
  std::int64_t locked() const { return locked_; }

  friend bool operator==(const FolderCount&, const FolderCount&) = default;

 private:
  std::string account_;
  std::string folder_;
  std::int64_t notes_;
  std::int64_t locked_;
};

// A note whose body Notes would not hand over, and the path of the folder it was in. The account
// and the creation stamp help the user find it in Notes; the manifest holds only id and folder.
struct UnreadNote {
  std::string id;
  std::string folder;
  std::string account;
  std::optional<std::string> created;

  friend bool operator==(const UnreadNote&, const UnreadNote&) = default;
};

// What one run did.
class ExportSummary {
 public:
  ExportSummary(std::int64_t notes, std::int64_t skippedLocked, std::int64_t skippedDeleted,
                std::int64_t inNotes, std::int64_t attachments, std::vector<UnreadNote> unread, bool pinsRead,
                std::int64_t pinned, std::string pinsWhy, std::vector<FolderCount> folders, double seconds,
                std::optional<std::filesystem::path> bundle)
      : notes_(notes),
        skippedLocked_(skippedLocked),
        skippedDeleted_(skippedDeleted),
        inNotes_(inNotes),
        attachments_(attachments),
        unread_(std::move(unread)),
        pinsRead_(pinsRead),
        pinned_(pinned),
        pinsWhy_(std::move(pinsWhy)),
        folders_(std::move(folders)),
        seconds_(seconds),
        bundle_(std::move(bundle)) {}

  std::int64_t notes() const { return notes_; }                  // lines of notes.jsonl
  std::int64_t skippedLocked() const { return skippedLocked_; }  // in the folders listed
  std::int64_t skippedDeleted() const { return skippedDeleted_; }
  std::int64_t inNotes() const { return inNotes_; }  // in every folder looked at
  std::int64_t attachments() const { return attachments_; }
  const std::vector<UnreadNote>& unread() const { return unread_; }  // in the order met
  bool pinsRead() const { return pinsRead_; }
  std::int64_t pinned() const { return pinned_; }  // written notes that are pinned
  const std::string& pinsWhy() const { return pinsWhy_; }
  const std::vector<FolderCount>& folders() const { return folders_; }  // in listing order
  double seconds() const { return seconds_; }
  // The bundle folder written; absent after a dry run.
  const std::optional<std::filesystem::path>& bundle() const { return bundle_; }

 private:
  std::int64_t notes_;
  std::int64_t skippedLocked_;
  std::int64_t skippedDeleted_;
  std::int64_t inNotes_;
  std::int64_t attachments_;
  std::vector<UnreadNote> unread_;
  bool pinsRead_;
  std::int64_t pinned_;
  std::string pinsWhy_;
  std::vector<FolderCount> folders_;
  double seconds_;
  std::optional<std::filesystem::path> bundle_;
};

}  // namespace ombel
