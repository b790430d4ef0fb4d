// A store that cannot take writes: a full disk (held changes, written later), and files
// that can be read but not changed (read-only, a view, a table of another shape).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/prefs/prefs.h"
#include "support/full_store.h"
#include "temp_dir.h"

using namespace ys;
namespace fs = std::filesystem;

namespace {

// Runs SQL on a file of our own making.
void MakeFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Runs `body` in a child process that cannot pass file permissions (root can, so the child
// gives that up); the child's exit code is the number of failed checks.
int AsPlainUser(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

}  // namespace

// A full disk: the change is held and read back, the status says so, further changes join
// it, and all of it is written (as an addition to what the file then holds, so another
// window's change in between is kept) once there is room again.
TEST(PrefsFaults, FullDiskHoldsChangesUntilThereIsRoom) {
  TempDir dir;
  test::FullStore full;
  Log log;
  log.SetSink({});
  log.Capture(true);
  auto a = Prefs::Open(dir.path(), &log);
  ASSERT_TRUE(a.prefs) << a.error;
  a.prefs->SetInt("coins", 0);
  a.prefs->SetString("sysString", "1");
  full.Fill();
  auto b = Prefs::Open(dir.path());  // another window, on a disk of its own
  ASSERT_TRUE(b.prefs);

  EXPECT_EQ(a.prefs->AddInt("coins", 200), 200);
  EXPECT_EQ(a.prefs->status().state, Prefs::State::Holding);
  EXPECT_TRUE(a.prefs->status().diskFull);
  EXPECT_EQ(a.prefs->status().reason, "the disk is full");
  EXPECT_TRUE(log.Contains("the disk is full"));
  EXPECT_EQ(b.prefs->GetInt("coins", -1), 0);  // not in the file
  a.prefs->SetString("sysString", "1234567890");
  EXPECT_EQ(a.prefs->AddInt("coins", 50), 250);
  EXPECT_EQ(a.prefs->GetString("sysString"), "1234567890");
  EXPECT_FALSE(a.prefs->WriteHeld());  // still full

  b.prefs->AddInt("coins", 1000);
  EXPECT_EQ(a.prefs->GetInt("coins"), 1250);  // held addition over the file's new value
  full.Free();
  EXPECT_TRUE(a.prefs->WriteHeld());
  EXPECT_EQ(a.prefs->status().state, Prefs::State::Saving);
  EXPECT_EQ(b.prefs->GetInt("coins"), 1250);
  EXPECT_EQ(b.prefs->GetString("sysString"), "1234567890");
  a.prefs->SetInt("after", 1);
  EXPECT_EQ(b.prefs->GetInt("after"), 1);
}

// The World retries held changes by itself, about once a second.
TEST(PrefsFaults, HeldChangesAreRetriedBetweenFrames) {
  TempDir dir;
  test::FullStore full;
  auto a = Prefs::Open(dir.path());
  ASSERT_TRUE(a.prefs);
  a.prefs->SetInt("coins", 0);
  full.Fill();
  a.prefs->AddInt("coins", 500);
  ASSERT_EQ(a.prefs->status().state, Prefs::State::Holding);
  full.Free();
  World w;
  Prefs* p = w.AddService(std::move(a.prefs));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (p->status().state == Prefs::State::Holding && std::chrono::steady_clock::now() < until) {
    w.Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(p->status().state, Prefs::State::Saving);
  auto b = Prefs::Open(dir.path());
  EXPECT_EQ(b.prefs->GetInt("coins"), 500);
}

// Files that can be read but not changed: what they hold is read (never 0 coins for coins
// that exist), changes last for this run and say why, and the file is left as it was.
TEST(PrefsFaults, ReadableButUnwritableStoresAreReadAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> make;
    const char* reason;
  };
  const std::string file = std::string("/") + Prefs::kFileName;
  const Case cases[] = {
      {"a view",
       [&](const std::string& dir) {
         MakeFile(dir + file,
                  "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER, value);"
                  "INSERT INTO kv VALUES('coins', 0, 1500), ('PlayerName', 2, 'Bob');"
                  "CREATE VIEW prefs AS SELECT key, type, value FROM kv;");
       },
       "another program"},
      {"another table shape",
       [&](const std::string& dir) {
         MakeFile(dir + file,
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                  "INSERT INTO prefs VALUES('coins', 1500), ('PlayerName', 'Bob');");
       },
       "another program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir.path());
    const auto before = fs::file_size(dir.path() + file);
    auto r = Prefs::Open(dir.path());
    ASSERT_TRUE(r.prefs) << r.error;
    EXPECT_NE(r.notice.find("will not be kept"), std::string::npos) << r.notice;
    EXPECT_EQ(r.prefs->status().state, Prefs::State::ReadOnly);
    EXPECT_NE(r.prefs->status().reason.find(c.reason), std::string::npos) << r.prefs->status().reason;
    EXPECT_EQ(r.prefs->GetInt("coins"), 1500);
    EXPECT_EQ(r.prefs->GetString("PlayerName"), "Bob");
    EXPECT_EQ(r.prefs->AddInt("coins", 200), 1700);  // this run goes on with the change
    r.prefs->SetString("PlayerName", "Ann");
    EXPECT_EQ(r.prefs->GetString("PlayerName"), "Ann");
    r.prefs.reset();
    EXPECT_EQ(fs::file_size(dir.path() + file), before);
    auto again = Prefs::Open(dir.path());
    ASSERT_TRUE(again.prefs);
    EXPECT_EQ(again.prefs->GetInt("coins"), 1500);
  }
}

// Read-only file, and read-only file in a read-only folder (the journal cannot be made).
TEST(PrefsFaults, ReadOnlyFilesAreRead) {
  for (bool folderToo : {false, true}) {
    SCOPED_TRACE(folderToo ? "file and folder" : "file");
    TempDir dir;
    {
      auto r = Prefs::Open(dir.path());
      ASSERT_TRUE(r.prefs);
      r.prefs->SetInt("coins", 1500);
    }
    ASSERT_EQ(chmod(dir.path().c_str(), folderToo ? 0555 : 0777), 0);
    ASSERT_EQ(chmod((dir / Prefs::kFileName).c_str(), 0444), 0);
    const int failed = AsPlainUser([&] {
      auto r = Prefs::Open(dir.path());
      if (!r.prefs) return 1;
      int bad = 0;
      bad += r.prefs->status().state != Prefs::State::ReadOnly;
      bad += r.prefs->GetInt("coins") != 1500;
      bad += r.prefs->AddInt("coins", 200) != 1700;
      bad += r.notice.find("will not be kept") == std::string::npos;
      return bad;
    });
    EXPECT_EQ(failed, 0);
    chmod(dir.path().c_str(), 0700);
    auto r = Prefs::Open(dir.path());
    ASSERT_TRUE(r.prefs);
    EXPECT_EQ(r.prefs->GetInt("coins"), 1500);
  }
}

TEST(PrefsFaults, UnopenedStandInSaysWhy) {
  auto p = Prefs::Unopened("prefs: cannot use data directory '/x': Permission denied");
  EXPECT_EQ(p->status().state, Prefs::State::Unopened);
  EXPECT_EQ(p->status().reason, "cannot use data directory '/x': Permission denied");
  p->SetInt("coins", 3);
  EXPECT_EQ(p->GetInt("coins"), 3);
  EXPECT_EQ(p->status().state, Prefs::State::Unopened) << "a write to the stand-in changes nothing";
}

// A file whose journal cannot be made (here a folder sits where the journal goes; on a full
// disk there is no room for it) is still read, so no saved coin shows as 0.
TEST(PrefsFaults, AStoreWhoseJournalCannotBeMadeIsRead) {
  TempDir dir;
  {
    auto r = Prefs::Open(dir.path());
    ASSERT_TRUE(r.prefs);
    r.prefs->SetInt("coins", 1500);
  }
  ASSERT_FALSE(fs::exists(dir / (std::string(Prefs::kFileName) + "-wal")));
  fs::create_directory(dir / (std::string(Prefs::kFileName) + "-wal"));
  auto r = Prefs::Open(dir.path());
  ASSERT_TRUE(r.prefs) << r.error;
  EXPECT_EQ(r.prefs->status().state, Prefs::State::ReadOnly);
  EXPECT_NE(r.prefs->status().reason.find("cannot be written"), std::string::npos) << r.prefs->status().reason;
  EXPECT_EQ(r.prefs->GetInt("coins"), 1500);
}
