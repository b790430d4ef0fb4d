// prefs.h - the persistent key-value store of one device (typed int, float and string
// values), kept in an SQLite file in the data directory. Every Set is durable once it
// returns (write-through, WAL). A default-constructed store lives in memory (tests, the
// simulator); the game opens a file-backed one.
// Depends on: engine (Log). SQLite is an implementation detail of prefs.cpp.
#pragma once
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

  struct OpenResult {
    std::unique_ptr<Prefs> prefs;  // null only when the folder cannot be used
    std::string error;             // one line for the user when prefs is null
    std::string notice;            // set when a damaged file was moved aside
  };
  // Opens (creating) `dir`/prefs.sqlite. A file that is not SQLite or fails its integrity
  // check is renamed with a time stamp and a fresh store is made.
  static OpenResult Open(const std::string& dir, Log* log = nullptr);

  [[nodiscard]] bool HasKey(const std::string& key) const;
  // The stored value, or `def` when missing or stored with another type (logged once).
  [[nodiscard]] int GetInt(const std::string& key, int def = 0) const;
  [[nodiscard]] float GetFloat(const std::string& key, float def = 0) const;
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Every Set is already durable; Save is kept for callers that flush explicitly.
  void Save();
  // Runs SQLite's full integrity check on the open store (true when it reports "ok").
  [[nodiscard]] bool CheckIntegrity() const;

  // The store's file name inside the data directory.
  static constexpr const char* kFileName = "prefs.sqlite";

  void SetLog(Log* log) { log_ = log; }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  struct Impl;
  struct Unopened {};
  explicit Prefs(Unopened);  // no database yet; Open() fills it
  std::unique_ptr<Impl> impl_;
  std::string path_;
  Log* log_ = nullptr;
};

}  // namespace ys
