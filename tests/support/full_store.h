// full_store.h - makes a real store run out of room: SQLite's page limit on the store's own
// connection, with its one table page packed so that no row on it can grow. A write that
// needs a byte more then fails with SQLITE_FULL exactly as on a full disk; lifting the
// limit is the disk getting room again.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace ys::test {

class FullStore {
 public:
  // Watches for the next connection opened in this process (open the store after this).
  FullStore() {
    last_ = nullptr;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Seen));
  }
  ~FullStore() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Seen)); }
  FullStore(const FullStore&) = delete;
  FullStore& operator=(const FullStore&) = delete;


  // Holds the file at its present size and packs the table page (the store's only one while
  // it holds a few small rows) until nothing on it can grow.
  void Fill() {
    ASSERT_NE(last_, nullptr) << "no store was opened";
    db_ = last_;  // stores opened later have disks of their own
    Exec("PRAGMA max_page_count = 1");  // clamps to the present size
    // Two rows of half a page each: growing one fills the page before either needs a page
    // of its own.
    const std::string half(1900, 'x');
    Exec("INSERT INTO prefs(key, type, value) VALUES('~filler', 2, '" + half + "'), ('~filler2', 2, '" + half + "')");
    int rc = SQLITE_OK;
    for (int i = 0; i < 5000 && rc == SQLITE_OK; ++i)
      rc = sqlite3_exec(db_, "UPDATE prefs SET value = value || 'x' WHERE key = '~filler'", nullptr, nullptr, nullptr);
    ASSERT_EQ(rc & 0xff, SQLITE_FULL) << sqlite3_errmsg(db_);
  }
  // The disk has room again.
  void Free() { Exec("PRAGMA max_page_count = 1000000"); }
  // (Another connection that grows the file raises this one's limit to the new size.)

 private:
  void Exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  }
  static int Seen(sqlite3* db, const char**, const sqlite3_api_routines*) {
    last_ = db;
    return SQLITE_OK;
  }
  static inline sqlite3* last_ = nullptr;
  sqlite3* db_ = nullptr;
};

}  // namespace ys::test
