// statement_watch.h - tells a test when a store connection starts a statement: the next
// connection opened in this process is watched (open the store after making this), and
// Wait blocks until it has begun a statement whose text starts with the given words.
// That lets a test hold one window inside a change until the other has reached a point.
// Make it before the store it watches and let it outlive that store.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace ys::test {

class StatementWatch {
 public:
  explicit StatementWatch(std::string prefix) : prefix_(std::move(prefix)) {
    current_ = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Opened));
  }
  ~StatementWatch() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Opened));
    current_ = nullptr;
  }
  StatementWatch(const StatementWatch&) = delete;
  StatementWatch& operator=(const StatementWatch&) = delete;

  // Forgets what was seen so far.
  void Reset() {
    std::lock_guard lock(m_);
    seen_ = 0;
  }
  // True once the watched connection has begun such a statement since the last Reset
  // (waiting up to `bound` for it).
  bool Wait(std::chrono::seconds bound = std::chrono::seconds(30)) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, bound, [&] { return seen_ > 0; });
  }

 private:
  static int Opened(sqlite3* db, const char**, const sqlite3_api_routines*) {
    if (StatementWatch* w = current_) {
      sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traced, w);
      current_ = nullptr;  // later connections belong to other windows
    }
    return SQLITE_OK;
  }
  static int Traced(unsigned, void* ctx, void* stmt, void*) {
    auto* w = static_cast<StatementWatch*>(ctx);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && std::string(sql).rfind(w->prefix_, 0) == 0) {
      std::lock_guard lock(w->m_);
      ++w->seen_;
      w->cv_.notify_all();
    }
    return 0;
  }

  static inline StatementWatch* current_ = nullptr;
  std::string prefix_;
  std::mutex m_;
  std::condition_variable cv_;
  int seen_ = 0;
};

}  // namespace ys::test
