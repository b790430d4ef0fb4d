// prefs.h - the persistent key-value store of one device (typed int, float and string
// values), kept in an SQLite file in the data directory. Every change is its own committed
// transaction (write-through, WAL) unless a Together groups several into one. Two windows
// may share the file: AddInt changes a number against what is stored, not against what
// this window last read, a Transaction makes a check of stored values and the changes it
// allows one step no other window can come between, and a busy file is waited for.
// A change the file cannot take now (a full disk) is held in memory, shown by every read
// and written when the file accepts writes again. A file that can be read but not changed
// is read; changes to it last until the program ends. status() says which of these holds.
// A default-constructed store lives in memory (tests, the simulator); the game opens a
// file-backed one.
// Depends on: engine (Log, WorldService). SQLite is an implementation detail of prefs.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/service.h"

namespace ys {

class Log;

class Prefs : public WorldService {
 public:
  // An in-memory store.
  Prefs();
  ~Prefs() override;

  // What happens to changes.
  enum class State {
    Saving,    // every change is written to the file
    Holding,   // writes fail for now (disk full, file busy, I/O error): changes are held and retried
    ReadOnly,  // the file is read but cannot be changed: changes last until the program ends
    Unopened,  // no file could be opened: an empty store in memory stands in
  };
  struct Status {
    State state = State::Saving;
    std::string reason;     // why, in a few words for the player ("the disk is full"); empty while Saving
    bool diskFull = false;  // Holding because the disk (or the store's size limit) is full
  };

  struct OpenResult {
    std::unique_ptr<Prefs> prefs;  // null only when nothing in the folder can be used
    std::string error;             // one line for the user when prefs is null
    std::string notice;            // set when a damaged file was moved aside, or the file is read only
  };
  // Opens (creating) `dir`/prefs.sqlite. A file that is not SQLite or fails its integrity
  // check is renamed with a time stamp and a fresh store is made. A file that can be read but
  // not written (read-only file or folder, a table this program does not write) is opened for
  // reading (State::ReadOnly). Another program's lock on the file is waited for.
  static OpenResult Open(const std::string& dir, Log* log = nullptr);
  // An empty in-memory store standing in for a file that could not be opened (`why`).
  static std::unique_ptr<Prefs> Unopened(const std::string& why, Log* log = nullptr);

  [[nodiscard]] bool HasKey(const std::string& key) const;
  // The stored value, or `def` when missing or stored with another type (logged once).
  [[nodiscard]] int GetInt(const std::string& key, int def = 0) const;
  [[nodiscard]] float GetFloat(const std::string& key, float def = 0) const;
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  // Adds `delta` to the integer stored under `key` (missing, or stored as another type,
  // counts as 0) inside one transaction, so a change another window committed meanwhile is
  // kept. The sum saturates at the 32-bit range. Returns the value now stored.
  int AddInt(const std::string& key, int delta);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Every change is already committed (or held); Save folds the journal back into the file.
  void Save();
  // Runs SQLite's full integrity check on the open store (true when it reports "ok").
  [[nodiscard]] bool CheckIntegrity() const;

  // While one is alive, changes to this store are collected and committed as one
  // transaction when the outermost ends: all of them or none. Reads see them at once.
  class [[nodiscard]] Together {
   public:
    explicit Together(Prefs& p);
    ~Together();
    Together(const Together&) = delete;
    Together& operator=(const Together&) = delete;

   private:
    Prefs& p_;
  };

  // A Together that also holds the file's write lock from its start (waiting for another
  // window's write to end): reads inside it see what is stored now, and no other window
  // can change anything until it commits, so a check and the changes it allows are one.
  // Keep it short: the other windows wait for it.
  class [[nodiscard]] Transaction {
   public:
    explicit Transaction(Prefs& p);
    ~Transaction() = default;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // False when the lock could not be had (another program kept the file locked past the
    // wait): reads may then miss another window's latest change. A store no other window
    // can write (in memory, read only) counts as locked.
    [[nodiscard]] bool locked() const { return locked_; }

   private:
    bool locked_;
    Together group_;
  };

  [[nodiscard]] Status status() const;
  // Changes whenever another connection to the file (another window) has committed since
  // the last call; the same number otherwise. One small query on a file store (a few
  // microseconds); free on a store in memory, which no other window can reach.
  [[nodiscard]] uint64_t OthersVersion() const;
  // Tries to write held changes now; true when nothing is held any more. The World also
  // tries about once a second.
  bool WriteHeld();
  void OnPreUpdate(World&) override;

  // The store's file name inside the data directory.
  static constexpr const char* kFileName = "prefs.sqlite";

  void SetLog(Log* log) { log_ = log; }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  struct Impl;
  struct Edit;
  struct Unopened_ {};
  explicit Prefs(Unopened_);  // no database yet; Open() fills it
  void Apply(const Edit& e);
  bool Lock();
  std::unique_ptr<Impl> impl_;
  std::string path_;
  Log* log_ = nullptr;
};

}  // namespace ys
