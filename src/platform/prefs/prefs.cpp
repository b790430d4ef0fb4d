// prefs.cpp - the key-value store on SQLite 3: one table (key primary key, type, value),
// WAL journal, every Set its own committed transaction, prepared statements with bound
// parameters only (keys come from game code and from files).
// Depends on: engine (Log), SQLite 3. The only file that includes sqlite3.h.
#include "platform/prefs/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

#include "platform/engine/log.h"

namespace ys {

namespace fs = std::filesystem;

namespace {

// The type column: what the value was stored as.
enum StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

const char* TypeName(int t) {
  switch (t) {
    case kInt: return "int";
    case kFloat: return "float";
    case kString: return "string";
    default: return "unknown";
  }
}

// One line to the World's log, or to standard error when the store has none yet.
void Say(Log* log, LogLevel level, const std::string& line) {
  if (log) log->Write(level, line);
  else Log::StderrSink(level, line);
}

// Resets a statement when the scope that used it ends, so no read stays open.
struct StmtUse {
  sqlite3_stmt* s;
  explicit StmtUse(sqlite3_stmt* st) : s(st) {}
  ~StmtUse() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

bool IsCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// "YYYYMMDD-HHMMSS" in local time, for the name of a file moved aside.
std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

struct Prefs::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* delAll = nullptr;
  // Keys already reported for a wrong-type read (one line per key until it is set again).
  mutable std::set<std::string> warned;

  ~Impl() {
    for (sqlite3_stmt* s : {get, has, set, del, delAll}) sqlite3_finalize(s);
    if (db) sqlite3_close_v2(db);
  }

  enum class Outcome { Ok, Corrupt, Failed };

  // Opens `path` and gets it ready: integrity check (file stores only), WAL, the table and
  // the statements. `why` says what went wrong otherwise.
  Outcome Start(const std::string& path, bool file, std::string& why) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return IsCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    if (file) {
      // Closing would fold a journal into a damaged file (or delete it) before it is moved
      // aside; keep both untouched until the check has passed.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      Outcome o = Check(why);
      if (o != Outcome::Ok) return o;
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      std::string mode;
      rc = Exec("PRAGMA journal_mode=WAL", &mode);
      if (rc != SQLITE_OK) return Fail(rc, why);
      // WAL with synchronous=NORMAL keeps every commit across a process kill; only a
      // power cut can lose the last few.
      rc = Exec("PRAGMA synchronous=NORMAL", nullptr);
      if (rc != SQLITE_OK) return Fail(rc, why);
    }
    rc = Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
              nullptr);
    if (rc != SQLITE_OK) return Fail(rc, why);
    const std::pair<sqlite3_stmt**, const char*> stmts[] = {
        {&get, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&set, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
               "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&del, "DELETE FROM prefs WHERE key = ?1"},
        {&delAll, "DELETE FROM prefs"},
    };
    for (auto& [slot, sql] : stmts) {
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
      if (rc != SQLITE_OK) return Fail(rc, why);
    }
    return Outcome::Ok;
  }

  Outcome Fail(int rc, std::string& why) {
    why = sqlite3_errmsg(db);
    return IsCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
  }

  // Runs the full integrity check; anything but a single "ok" row is damage.
  Outcome Check(std::string& why) const {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    Outcome out = Outcome::Ok;
    if (rc == SQLITE_OK) {
      int rows = 0;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (rows++ == 0 && (!t || std::string(t) != "ok")) {
          why = t ? t : "integrity check failed";
          out = Outcome::Corrupt;
        }
      }
      if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        out = IsCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
      }
    } else {
      why = sqlite3_errmsg(db);
      out = IsCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
    }
    sqlite3_finalize(s);
    return out;
  }

  // Runs one statement; `firstText` (when given) receives the first column of the first row.
  int Exec(const char* sql, std::string* firstText) const {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      if (firstText && firstText->empty()) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        *firstText = t ? t : "";
      }
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  static void BindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  }
};

Prefs::Prefs() : impl_(std::make_unique<Impl>()), path_(":memory:") {
  std::string why;
  [[maybe_unused]] Impl::Outcome o = impl_->Start(":memory:", false, why);
  assert(o == Impl::Outcome::Ok && "prefs: the in-memory store could not be created");
}

Prefs::Prefs(Unopened) {}

Prefs::~Prefs() = default;

Prefs::OpenResult Prefs::Open(const std::string& dir, Log* log) {
  OpenResult result;
  std::error_code ec;
  if (dir.empty()) {
    result.error = "prefs: no data directory given";
    return result;
  }
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    result.error = "prefs: cannot use data directory '" + dir + "': " +
                   (ec ? ec.message() : std::string("not a directory"));
    return result;
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    result.error = "prefs: cannot use data directory '" + dir + "': " + std::error_code(errno, std::generic_category()).message();
    return result;
  }
  const std::string file = (fs::path(dir) / kFileName).string();

  auto impl = std::make_unique<Impl>();
  std::string why;
  Impl::Outcome o = impl->Start(file, true, why);
  if (o == Impl::Outcome::Corrupt) {
    impl.reset();  // close the damaged file before it is moved
    std::string aside = file + ".corrupt-" + Stamp();
    for (int n = 1; fs::exists(aside, ec); ++n) aside = file + ".corrupt-" + Stamp() + "-" + std::to_string(n);
    fs::rename(file, aside, ec);
    if (ec) {
      result.error = "prefs: the store '" + file + "' is damaged (" + why + ") and cannot be moved aside: " + ec.message();
      return result;
    }
    // A journal left beside the damaged file belongs to it, not to the fresh store.
    for (const char* side : {"-wal", "-shm"}) {
      if (fs::exists(file + side, ec)) fs::rename(file + side, aside + side, ec);
    }
    result.notice = "prefs: the store '" + file + "' was damaged (" + why + "); moved it to '" + aside +
                    "' and started an empty store";
    Say(log, LogLevel::Warning, result.notice);
    impl = std::make_unique<Impl>();
    o = impl->Start(file, true, why);
  }
  if (o != Impl::Outcome::Ok) {
    result.error = "prefs: cannot open the store '" + file + "': " + why;
    return result;
  }
  result.prefs.reset(new Prefs(Unopened{}));
  result.prefs->impl_ = std::move(impl);
  result.prefs->path_ = file;
  result.prefs->log_ = log;
  return result;
}

bool Prefs::HasKey(const std::string& key) const {
  sqlite3_stmt* s = impl_->has;
  StmtUse use(s);
  Impl::BindKey(s, key);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    Say(log_, LogLevel::Error, "prefs: reading '" + key + "' failed: " + sqlite3_errmsg(impl_->db));
  return rc == SQLITE_ROW;
}

// Looks up `key`; true with the statement on its row when it is stored as `want`.
// A missing key is silent; another stored type says so once for that key.
static bool Lookup(sqlite3_stmt* s, sqlite3* db, const std::string& key, int want, Log* log,
                   std::set<std::string>& warned) {
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) {
    Say(log, LogLevel::Error, "prefs: reading '" + key + "' failed: " + sqlite3_errmsg(db));
    return false;
  }
  int type = sqlite3_column_int(s, 0);
  if (type == want) return true;
  if (warned.insert(key).second)
    Say(log, LogLevel::Warning,
        "prefs: '" + key + "' is stored as " + TypeName(type) + ", not " + TypeName(want) + "; using the default");
  return false;
}

int Prefs::GetInt(const std::string& key, int def) const {
  StmtUse use(impl_->get);
  if (!Lookup(impl_->get, impl_->db, key, kInt, log_, impl_->warned)) return def;
  sqlite3_int64 v = sqlite3_column_int64(impl_->get, 1);
  // A value written by something else may not fit; clamp instead of wrapping.
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

float Prefs::GetFloat(const std::string& key, float def) const {
  StmtUse use(impl_->get);
  if (!Lookup(impl_->get, impl_->db, key, kFloat, log_, impl_->warned)) return def;
  // SQLite keeps NaN as NULL.
  if (sqlite3_column_type(impl_->get, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sqlite3_column_double(impl_->get, 1));
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  StmtUse use(impl_->get);
  if (!Lookup(impl_->get, impl_->db, key, kString, log_, impl_->warned)) return def;
  const auto* t = static_cast<const char*>(sqlite3_column_blob(impl_->get, 1));
  int n = sqlite3_column_bytes(impl_->get, 1);
  return t ? std::string(t, static_cast<size_t>(n)) : std::string();
}

// Writes one row in its own committed transaction (autocommit).
static void Store(sqlite3_stmt* s, sqlite3* db, const std::string& key, Log* log, const char* what) {
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE)
    Say(log, LogLevel::Error, "prefs: " + std::string(what) + " '" + key + "' failed: " + sqlite3_errmsg(db));
}

void Prefs::SetInt(const std::string& key, int value) {
  sqlite3_stmt* s = impl_->set;
  StmtUse use(s);
  Impl::BindKey(s, key);
  sqlite3_bind_int(s, 2, kInt);
  sqlite3_bind_int64(s, 3, value);
  Store(s, impl_->db, key, log_, "writing");
  impl_->warned.erase(key);
}

void Prefs::SetFloat(const std::string& key, float value) {
  sqlite3_stmt* s = impl_->set;
  StmtUse use(s);
  Impl::BindKey(s, key);
  sqlite3_bind_int(s, 2, kFloat);
  sqlite3_bind_double(s, 3, static_cast<double>(value));
  Store(s, impl_->db, key, log_, "writing");
  impl_->warned.erase(key);
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  sqlite3_stmt* s = impl_->set;
  StmtUse use(s);
  Impl::BindKey(s, key);
  sqlite3_bind_int(s, 2, kString);
  sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  Store(s, impl_->db, key, log_, "writing");
  impl_->warned.erase(key);
}

void Prefs::DeleteKey(const std::string& key) {
  sqlite3_stmt* s = impl_->del;
  StmtUse use(s);
  Impl::BindKey(s, key);
  Store(s, impl_->db, key, log_, "deleting");
  impl_->warned.erase(key);
}

void Prefs::DeleteAll() {
  sqlite3_stmt* s = impl_->delAll;
  StmtUse use(s);
  Store(s, impl_->db, "*", log_, "deleting");
  impl_->warned.clear();
}

void Prefs::Save() {
  // Every change is committed already; folding the journal back is housekeeping only.
  if (path_ != ":memory:") sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool Prefs::CheckIntegrity() const {
  std::string why;
  return impl_->Check(why) == Impl::Outcome::Ok;
}

}  // namespace ys
