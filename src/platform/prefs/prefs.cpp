// prefs.cpp - the key-value store on SQLite 3: one table (key primary key, type, value),
// WAL journal, every change (or every Together group) its own IMMEDIATE transaction,
// prepared statements with bound parameters only (keys come from game code and from files).
// Changes the file cannot take are kept as a set of held edits (a new value, a deletion or
// a sum to add) that every read lays over the file and the next successful write folds in.
// Depends on: engine (Log), SQLite 3. The only file that includes sqlite3.h.
#include "platform/prefs/prefs.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <variant>

#include "platform/engine/log.h"

namespace ys {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The type column: what the value was stored as. The value variant uses the same order;
// its last alternative stands for a type number this program does not know.
enum StoredType : int { kInt = 0, kFloat = 1, kString = 2, kUnknown = 3 };
using Value = std::variant<int64_t, double, std::string, std::monostate>;

const char* TypeName(size_t t) {
  switch (t) {
    case kInt: return "int";
    case kFloat: return "float";
    case kString: return "string";
    default: return "unknown";
  }
}

// A normal write waits this long for another window's write to end; a retry of held
// changes waits less, so a frame never stalls long while something holds the file.
constexpr int kBusyWaitMs = 5000;
constexpr int kRetryBusyWaitMs = 200;
constexpr auto kRetryEvery = std::chrono::seconds(1);
// Opening waits this long in all for another process that is creating or converting the file.
constexpr auto kOpenPatience = std::chrono::seconds(15);

int32_t Sat32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Sums of held additions stay far from int64 overflow; only the 32-bit result matters.
int64_t ClampedSum(int64_t a, int64_t b) {
  constexpr int64_t kLim = int64_t{1} << 40;
  const int64_t s = a + b;
  return s > kLim ? kLim : (s < -kLim ? -kLim : s);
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

int Primary(int rc) { return rc & 0xff; }
bool IsCorruption(int rc) { return Primary(rc) == SQLITE_NOTADB || Primary(rc) == SQLITE_CORRUPT; }
bool IsBusy(int rc) { return Primary(rc) == SQLITE_BUSY || Primary(rc) == SQLITE_LOCKED; }
bool IsUnwritable(int rc) { return Primary(rc) == SQLITE_READONLY || Primary(rc) == SQLITE_CANTOPEN; }

// SQLite's own texts (an integrity report) may run over several lines; messages are one.
std::string OneLine(std::string s) {
  for (size_t at; (at = s.find('\n')) != std::string::npos;) s.replace(at, 1, "; ");
  return s;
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

// `path` as an SQLite file: URI that opens it read-only without touching its journal.
std::string ImmutableUri(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "?immutable=1";
}

// A change to one key that is not in the file yet: a new value, a deletion, or a sum to
// add to whatever integer the file holds when it is written.
struct Held {
  enum class Base : uint8_t { Stored, Value, Deleted } base = Base::Stored;
  Value value;
  int64_t add = 0;  // base Stored only
};

// `b` made after `a`, folded into `a`.
void Compose(Held& a, const Held& b) {
  if (b.base != Held::Base::Stored) {
    a = b;
    return;
  }
  switch (a.base) {
    case Held::Base::Stored: a.add = ClampedSum(a.add, b.add); break;
    case Held::Base::Value: {
      const int64_t* v = std::get_if<int64_t>(&a.value);
      a.value = int64_t{Sat32((v ? *v : 0) + b.add)};
      break;
    }
    case Held::Base::Deleted:
      a.base = Held::Base::Value;
      a.value = int64_t{Sat32(b.add)};
      break;
  }
}

// Changes to several keys, in force together.
struct HeldSet {
  bool clearAll = false;  // every key not named below is gone
  std::map<std::string, Held> keys;

  [[nodiscard]] bool empty() const { return !clearAll && keys.empty(); }
  void Clear() {
    clearAll = false;
    keys.clear();
  }
  void Add(const std::string& key, const Held& h) {
    auto [it, fresh] = keys.try_emplace(key);
    if (fresh) it->second.base = clearAll ? Held::Base::Deleted : Held::Base::Stored;
    Compose(it->second, h);
  }
  // `later` made after these.
  void Merge(const HeldSet& later) {
    if (later.clearAll) {
      *this = later;
      return;
    }
    for (const auto& [k, h] : later.keys) Add(k, h);
  }
  // What a read of `key` finds when these lie over `below`.
  [[nodiscard]] std::optional<Value> Over(const std::string& key, std::optional<Value> below) const {
    if (clearAll) below.reset();
    auto it = keys.find(key);
    if (it == keys.end()) return below;
    const Held& h = it->second;
    switch (h.base) {
      case Held::Base::Value: return h.value;
      case Held::Base::Deleted: return std::nullopt;
      case Held::Base::Stored: break;
    }
    const int64_t* v = below ? std::get_if<int64_t>(&*below) : nullptr;
    return Value{int64_t{Sat32((v ? *v : 0) + h.add)}};
  }
};

}  // namespace

// One edit made by a caller.
struct Prefs::Edit {
  enum class Op { Set, Add, Delete, DeleteAll } op;
  const std::string& key;
  Value value{};
  int64_t add = 0;
};

struct Prefs::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* delAll = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* dataVersion = nullptr;
  bool writable = true;  // write statements exist and the file takes writes
  bool onFile = false;   // a file other windows can open too (not a private in-memory store)
  Status status;
  HeldSet held;       // not yet in the file; written by the next write that succeeds
  HeldSet group;      // collected by the open Together groups
  int groupDepth = 0;
  bool inTxn = false;  // a Transaction began the write transaction the group commits in
  SteadyClock::time_point lastTry{};
  // Keys already reported for a wrong-type read (one line per key until it is set again).
  mutable std::set<std::string> warned;

  ~Impl() {
    for (sqlite3_stmt* s : {get, set, del, delAll, begin, commit, rollback, dataVersion}) sqlite3_finalize(s);
    if (db) sqlite3_close_v2(db);
  }

  enum class Outcome { Ok, ReadOnly, Corrupt, Busy, Failed };

  // Opens `path` and gets it ready: integrity check (file stores only), WAL, the table and
  // the statements. `why` says what went wrong, or why the file is only read.
  // With `onlyRead` set the file is opened for reading only, as it is on disk, and that
  // is the reason given for not writing it.
  Outcome Start(const std::string& path, bool file, std::string& why, const char* onlyRead = nullptr) {
    std::string readOnly;  // why the file cannot be written, once known
    int rc = SQLITE_OK;
    if (onlyRead) {
      readOnly = onlyRead;
      rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
      rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    if (rc != SQLITE_OK && !onlyRead && file && fs::exists(path)) {
      sqlite3_close_v2(db);
      db = nullptr;
      rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      readOnly = "the file is read-only";
    }
    if (rc != SQLITE_OK) {
      why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return IsCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
    }
    Configure();
    if (file && readOnly.empty() && sqlite3_db_readonly(db, "main") == 1) readOnly = "the file is read-only";
    if (file) {
      // Closing would fold a journal into a damaged file (or delete it) before it is moved
      // aside; keep both untouched until the check has passed.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      Outcome o = Check(why);
      if (o == Outcome::Failed && !readOnly.empty() && IsUnwritable(sqlite3_extended_errcode(db))) {
        // A journalled file in a folder this process cannot write: read the file as it is.
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, why);
        Configure();
        o = Check(why);
      }
      if (o != Outcome::Ok) return o;
      if (readOnly.empty()) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        std::string mode;
        rc = Exec("PRAGMA journal_mode=WAL", &mode);
        if (IsBusy(rc)) return Outcome::Busy;
        if (IsUnwritable(rc)) readOnly = "the folder cannot be written";
        else if (rc != SQLITE_OK) return Fail(rc, why);
        // WAL with synchronous=NORMAL keeps every commit across a process kill; only a
        // power cut can lose the last few.
        if (readOnly.empty()) {
          rc = Exec("PRAGMA synchronous=NORMAL", nullptr);
          if (rc != SQLITE_OK) return Fail(rc, why);
        }
      }
    }
    if (readOnly.empty()) {
      rc = Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                nullptr);
      if (IsBusy(rc)) return Outcome::Busy;
      if (IsUnwritable(rc)) readOnly = "the folder cannot be written";
      else if (IsCorruption(rc)) return Fail(rc, why);
      // Any other failure (the name taken by something else) is for the statements to judge.
    }
    // Reads: our own table, or failing that any table or view with key and value columns
    // (the type then comes from the value itself).
    rc = Prepare("SELECT type, value FROM prefs WHERE key = ?1", &get);
    if (rc != SQLITE_OK && !IsBusy(rc))
      rc = Prepare("SELECT CASE typeof(value) WHEN 'integer' THEN 0 WHEN 'real' THEN 1 ELSE 2 END, value "
                   "FROM prefs WHERE key = ?1",
                   &get);
    if (IsBusy(rc)) return Outcome::Busy;
    if (rc != SQLITE_OK) {
      why = std::string("the saved data has a form this program cannot read (") + sqlite3_errmsg(db) + ")";
      return Outcome::Failed;
    }
    rc = Prepare("PRAGMA data_version", &dataVersion);
    if (rc != SQLITE_OK) return IsBusy(rc) ? Outcome::Busy : Fail(rc, why);
    if (readOnly.empty()) {
      const std::pair<sqlite3_stmt**, const char*> stmts[] = {
          {&set, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
          {&del, "DELETE FROM prefs WHERE key = ?1"},
          {&delAll, "DELETE FROM prefs"},
          {&begin, "BEGIN IMMEDIATE"},
          {&commit, "COMMIT"},
          {&rollback, "ROLLBACK"},
      };
      for (auto& [slot, sql] : stmts) {
        rc = Prepare(sql, slot);
        if (IsBusy(rc)) return Outcome::Busy;
        if (rc != SQLITE_OK) {
          readOnly = "the saved data was made by another program or version";
          break;
        }
      }
    }
    if (readOnly.empty()) return Outcome::Ok;
    writable = false;
    why = readOnly;
    return Outcome::ReadOnly;
  }

  void Configure() {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyWaitMs);
  }

  int Prepare(const char* sql, sqlite3_stmt** slot) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
  }

  Outcome Fail(int rc, std::string& why) {
    why = sqlite3_errmsg(db);
    if (IsBusy(rc)) return Outcome::Busy;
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
          why = t ? OneLine(t) : "integrity check failed";
          out = Outcome::Corrupt;
        }
      }
    }
    if (rc != SQLITE_DONE && out == Outcome::Ok) {
      why = sqlite3_errmsg(db);
      out = IsBusy(rc) ? Outcome::Busy : IsCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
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

  // Steps a prepared statement that returns no rows.
  static int Run(sqlite3_stmt* s) {
    StmtUse use(s);
    const int rc = sqlite3_step(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  static void BindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  }

  // What the file holds for `key`; `rc` receives SQLite's answer.
  std::optional<Value> ReadFile(const std::string& key, int& rc) const {
    StmtUse use(get);
    BindKey(get, key);
    rc = sqlite3_step(get);
    if (rc != SQLITE_ROW) return std::nullopt;
    rc = SQLITE_OK;
    switch (sqlite3_column_int(get, 0)) {
      case kInt: return Value{int64_t{sqlite3_column_int64(get, 1)}};
      case kFloat:
        // SQLite keeps NaN as NULL.
        if (sqlite3_column_type(get, 1) == SQLITE_NULL) return Value{std::numeric_limits<double>::quiet_NaN()};
        return Value{sqlite3_column_double(get, 1)};
      case kString: {
        const auto* t = static_cast<const char*>(sqlite3_column_blob(get, 1));
        const int n = sqlite3_column_bytes(get, 1);
        return Value{t ? std::string(t, static_cast<size_t>(n)) : std::string()};
      }
      default: return Value{std::monostate{}};
    }
  }

  // What a read of `key` finds: the file, then the held changes, then the open group's.
  std::optional<Value> Read(const std::string& key, Log* log) const {
    int rc = SQLITE_OK;
    std::optional<Value> v = ReadFile(key, rc);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
      Say(log, LogLevel::Error, "prefs: reading '" + key + "' failed: " + sqlite3_errmsg(db));
    return group.Over(key, held.Over(key, std::move(v)));
  }

  // Writes one set of changes inside the open transaction.
  int WriteSet(const HeldSet& s) {
    int rc = SQLITE_OK;
    if (s.clearAll && (rc = Run(delAll)) != SQLITE_OK) return rc;
    for (const auto& [key, h] : s.keys) {
      switch (h.base) {
        case Held::Base::Value: rc = Upsert(key, h.value); break;
        case Held::Base::Deleted: {
          BindKey(del, key);
          rc = Run(del);
          break;
        }
        case Held::Base::Stored: {
          // The sum is made against the value in the file now, inside this transaction.
          std::optional<Value> now = ReadFile(key, rc);
          if (rc != SQLITE_OK && rc != SQLITE_DONE) return rc;
          const int64_t* v = now ? std::get_if<int64_t>(&*now) : nullptr;
          rc = Upsert(key, Value{int64_t{Sat32((v ? *v : 0) + h.add)}});
          break;
        }
      }
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  }

  int Upsert(const std::string& key, const Value& v) {
    BindKey(set, key);
    sqlite3_bind_int(set, 2, static_cast<int>(v.index()));
    if (const auto* i = std::get_if<int64_t>(&v)) sqlite3_bind_int64(set, 3, *i);
    else if (const auto* f = std::get_if<double>(&v)) sqlite3_bind_double(set, 3, *f);
    else if (const auto* s = std::get_if<std::string>(&v))
      sqlite3_bind_text(set, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    return Run(set);
  }

  // Commits the held changes and then `changes` in one transaction. When that fails both
  // stay held (all of `changes` or none of it reaches the file) and the status says why.
  bool Write(const HeldSet& changes, Log* log, int busyWaitMs) {
    lastTry = SteadyClock::now();
    if (!writable) {
      inTxn = false;
      held.Merge(changes);
      return false;
    }
    sqlite3_busy_timeout(db, busyWaitMs);
    int rc = inTxn ? SQLITE_OK : Run(begin);
    inTxn = false;
    if (rc == SQLITE_OK) rc = WriteSet(held);
    if (rc == SQLITE_OK) rc = WriteSet(changes);
    if (rc == SQLITE_OK) rc = Run(commit);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    if (rc == SQLITE_OK) {
      held.Clear();
      if (status.state == State::Holding) {
        Say(log, LogLevel::Info, "prefs: the held changes are written");
        status = {};
      }
      return true;
    }
    const std::string message = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) (void)Run(rollback);
    held.Merge(changes);
    Status next;
    next.state = State::Holding;
    if (Primary(rc) == SQLITE_FULL) {
      next.reason = "the disk is full";
      next.diskFull = true;
    } else if (IsBusy(rc)) {
      next.reason = "another program keeps the saved data locked";
    } else if (Primary(rc) == SQLITE_IOERR || Primary(rc) == SQLITE_NOMEM || Primary(rc) == SQLITE_CANTOPEN) {
      next.reason = "writing failed (" + message + ")";
    } else {
      // Not something that passes: keep what we have for this run only.
      writable = false;
      next.state = State::ReadOnly;
      next.reason = Primary(rc) == SQLITE_READONLY ? "the file is read-only"
                    : IsCorruption(rc)             ? "the saved data is damaged"
                                                   : "the saved data was made by another program or version";
    }
    if (next.state != status.state || next.reason != status.reason)
      Say(log, LogLevel::Error,
          "prefs: cannot write the store (" + message + "): " + next.reason +
              (next.state == State::Holding ? "; changes are held and written when it accepts writes again"
                                            : "; changes will not be kept"));
    status = next;
    return false;
  }
};

Prefs::Prefs() : impl_(std::make_unique<Impl>()), path_(":memory:") {
  std::string why;
  [[maybe_unused]] Impl::Outcome o = impl_->Start(":memory:", false, why);
  assert(o == Impl::Outcome::Ok && "prefs: the in-memory store could not be created");
}

Prefs::Prefs(Unopened_) {}

Prefs::~Prefs() = default;

std::unique_ptr<Prefs> Prefs::Unopened(const std::string& why, Log* log) {
  auto p = std::make_unique<Prefs>();
  p->log_ = log;
  p->impl_->status.state = State::Unopened;
  constexpr std::string_view kPrefix = "prefs: ";
  p->impl_->status.reason = why.rfind(kPrefix, 0) == 0 ? why.substr(kPrefix.size()) : why;
  return p;
}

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
  const std::string file = (fs::path(dir) / kFileName).string();
  // A folder this process cannot write still lets it read a store that is there.
  if (::access(dir.c_str(), W_OK | X_OK) != 0 && !fs::exists(file, ec)) {
    result.error = "prefs: cannot use data directory '" + dir + "': " + std::error_code(errno, std::generic_category()).message();
    return result;
  }

  // Another window may be creating the file or turning on its journal at this moment: its
  // locks are waited for, and what SQLite will not wait for is tried again.
  std::unique_ptr<Impl> impl;
  std::string why;
  auto start = [&] {
    const auto until = SteadyClock::now() + kOpenPatience;
    for (int attempt = 0;; ++attempt) {
      impl = std::make_unique<Impl>();
      why.clear();
      Impl::Outcome o = impl->Start(file, true, why);
      if (o != Impl::Outcome::Busy || SteadyClock::now() > until) {
        if (o == Impl::Outcome::Busy && why.empty()) why = "another program keeps it locked";
        return o;
      }
      impl.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + 5 * std::min(attempt, 10)));
    }
  };
  Impl::Outcome o = start();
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
    o = start();
  }
  if (o == Impl::Outcome::Failed && fs::exists(file, ec)) {
    // The file is there but cannot be made ready for writing (its journal cannot be made on
    // a full disk, say): what it holds is still read, so no saved coin shows as 0.
    const std::string failure = why;
    struct statvfs fsInfo{};
    const bool full = ::statvfs(dir.c_str(), &fsInfo) == 0 && fsInfo.f_bavail == 0;
    const std::string reason = full ? "the disk is full" : "the file cannot be written (" + failure + ")";
    auto reader = std::make_unique<Impl>();
    if (reader->Start(file, true, why, reason.c_str()) == Impl::Outcome::ReadOnly) {
      impl = std::move(reader);
      o = Impl::Outcome::ReadOnly;
    } else {
      why = failure;
    }
  }
  if (o == Impl::Outcome::ReadOnly) {
    impl->status.state = State::ReadOnly;
    impl->status.reason = why;
    result.notice = "prefs: the store '" + file + "' can be read but not changed (" + why +
                    "); changes will not be kept";
    Say(log, LogLevel::Warning, result.notice);
  } else if (o != Impl::Outcome::Ok) {
    result.error = "prefs: cannot open the store '" + file + "': " + why;
    return result;
  }
  impl->onFile = true;
  result.prefs.reset(new Prefs(Unopened_{}));
  result.prefs->impl_ = std::move(impl);
  result.prefs->path_ = file;
  result.prefs->log_ = log;
  return result;
}

bool Prefs::HasKey(const std::string& key) const { return impl_->Read(key, log_).has_value(); }

namespace {

// The value of `key` when it holds type `want`; another stored type says so once per key.
template <class T>
const T* Typed(const std::optional<Value>& v, const std::string& key, Log* log, std::set<std::string>& warned) {
  if (!v) return nullptr;
  if (const T* t = std::get_if<T>(&*v)) return t;
  const size_t want = Value(T{}).index();
  if (warned.insert(key).second)
    Say(log, LogLevel::Warning,
        "prefs: '" + key + "' is stored as " + TypeName(v->index()) + ", not " + TypeName(want) + "; using the default");
  return nullptr;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int def) const {
  const auto v = impl_->Read(key, log_);
  // A value written by something else may not fit; clamp instead of wrapping.
  const int64_t* i = Typed<int64_t>(v, key, log_, impl_->warned);
  return i ? Sat32(*i) : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
  const auto v = impl_->Read(key, log_);
  const double* f = Typed<double>(v, key, log_, impl_->warned);
  return f ? static_cast<float>(*f) : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  const auto v = impl_->Read(key, log_);
  const std::string* s = Typed<std::string>(v, key, log_, impl_->warned);
  return s ? *s : def;
}

void Prefs::Apply(const Edit& e) {
  HeldSet one;
  switch (e.op) {
    case Edit::Op::Set: one.Add(e.key, Held{Held::Base::Value, e.value, 0}); break;
    case Edit::Op::Add: one.Add(e.key, Held{Held::Base::Stored, {}, e.add}); break;
    case Edit::Op::Delete: one.Add(e.key, Held{Held::Base::Deleted, {}, 0}); break;
    case Edit::Op::DeleteAll: one.clearAll = true; break;
  }
  if (e.op == Edit::Op::DeleteAll) impl_->warned.clear();
  else impl_->warned.erase(e.key);
  if (impl_->groupDepth > 0) {
    impl_->group.Merge(one);
  } else if (impl_->status.state == State::Holding) {
    // The file refused the last write: this change waits with the others for the next try.
    impl_->held.Merge(one);
  } else {
    (void)impl_->Write(one, log_, kBusyWaitMs);
  }
}

void Prefs::SetInt(const std::string& key, int value) { Apply({Edit::Op::Set, key, Value{int64_t{value}}}); }

void Prefs::SetFloat(const std::string& key, float value) {
  Apply({Edit::Op::Set, key, Value{static_cast<double>(value)}});
}

void Prefs::SetString(const std::string& key, const std::string& value) { Apply({Edit::Op::Set, key, Value{value}}); }

int Prefs::AddInt(const std::string& key, int delta) {
  Apply({Edit::Op::Add, key, {}, delta});
  return GetInt(key, 0);
}

void Prefs::DeleteKey(const std::string& key) { Apply({Edit::Op::Delete, key}); }

void Prefs::DeleteAll() {
  static const std::string kAll = "*";
  Apply({Edit::Op::DeleteAll, kAll});
}

void Prefs::Save() {
  // Every change is committed already; folding the journal back is housekeeping only.
  if (path_ != ":memory:" && impl_->writable)
    sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool Prefs::CheckIntegrity() const {
  std::string why;
  return impl_->Check(why) == Impl::Outcome::Ok;
}

Prefs::Together::Together(Prefs& p) : p_(p) { ++p_.impl_->groupDepth; }

Prefs::Together::~Together() {
  Impl& impl = *p_.impl_;
  if (--impl.groupDepth > 0) return;
  HeldSet changes = std::move(impl.group);
  impl.group.Clear();
  if (changes.empty()) {
    if (impl.inTxn) {
      impl.inTxn = false;
      (void)Impl::Run(impl.rollback);  // nothing was changed: just let the lock go
    }
    return;
  }
  // Holding the lock, the file is tried even while earlier changes are held.
  if (impl.status.state == State::Holding && !impl.inTxn) impl.held.Merge(changes);
  else (void)impl.Write(changes, p_.log_, kBusyWaitMs);
}

bool Prefs::Lock() {
  Impl& impl = *impl_;
  if (impl.inTxn) return true;
  if (!impl.writable) return true;  // only this window's own changes can differ from the file
  if (Impl::Run(impl.begin) != SQLITE_OK) {
    if (!sqlite3_get_autocommit(impl.db)) (void)Impl::Run(impl.rollback);
    Say(log_, LogLevel::Warning, std::string("prefs: cannot lock the store: ") + sqlite3_errmsg(impl.db));
    return false;
  }
  impl.inTxn = true;
  return true;
}

// The lock is taken before the group opens, so the group's end always finds it.
Prefs::Transaction::Transaction(Prefs& p) : locked_(p.Lock()), group_(p) {}

Prefs::Status Prefs::status() const { return impl_->status; }

uint64_t Prefs::OthersVersion() const {
  // Nothing but this connection can reach a store in memory: its mark never moves.
  if (!impl_->onFile) return 0;
  StmtUse use(impl_->dataVersion);
  if (sqlite3_step(impl_->dataVersion) != SQLITE_ROW) return 0;
  return static_cast<uint64_t>(sqlite3_column_int64(impl_->dataVersion, 0));
}

bool Prefs::WriteHeld() {
  if (impl_->held.empty()) return true;
  if (impl_->status.state != State::Holding) return false;
  return impl_->Write(HeldSet{}, log_, kRetryBusyWaitMs);
}

void Prefs::OnPreUpdate(World&) {
  if (impl_->status.state != State::Holding || impl_->held.empty()) return;
  if (SteadyClock::now() - impl_->lastTry < kRetryEvery) return;
  (void)WriteHeld();
}

}  // namespace ys
