// Opening a store on disk: missing folders, unusable folders, damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/prefs/prefs.h"
#include "temp_dir.h"

using namespace ys;
namespace fs = std::filesystem;

namespace {

// Blocks or damages the on-disk store in a fresh temporary folder, opens it with Prefs::Open and
// checks what comes back. A failed open shows as a null prefs with text in error, a repaired one
// as a usable prefs with text in notice. The helpers write exact bytes, make junk and build a
// healthy store, and Aside reads the folder back to find what Open renamed.
void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same seed gives the same bytes on every run, because mt19937's sequence is fixed by the
// standard. Each draw is cut to its low byte.
std::vector<char> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<char> out(n);
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

// The files in `dir` whose names carry the moved-aside stamp.
std::vector<std::string> Aside(const std::string& dir) {
  // regex_match needs the whole name to fit, so the live prefs.sqlite is not counted. The optional
  // number allows two files with one stamp.
  static const std::regex kName(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?(-wal|-shm)?)");
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::regex_match(name, kName)) out.push_back(name);
  }
  // Directory order is unspecified. Sorted, a main file comes before its own -shm and -wal, which
  // is why callers can take element 0 as the main file.
  std::sort(out.begin(), out.end());
  return out;
}

// A real store with enough rows to span many pages, closed so the journal is folded in.
void MakeBigStore(const std::string& dir) {
  auto r = Prefs::Open(dir);
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(r.prefs) << r.error;
  // 400 values of 200 characters are 80,000 bytes, well past the 20,480 bytes that the overwriting
  // case reaches.
  for (int i = 0; i < 400; ++i) r.prefs->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
}

}  // namespace

TEST(PrefsOpen, CreatesMissingDataDirWithParents) {
  TempDir tmp;
  const std::string dir = tmp / "a/b/yardstar";
  auto r = Prefs::Open(dir);
  ASSERT_TRUE(r.prefs) << r.error;
  EXPECT_TRUE(fs::is_directory(dir));
  r.prefs->SetInt("coins", 5);
  EXPECT_TRUE(fs::exists(dir + "/prefs.sqlite"));
}

TEST(PrefsOpen, UnusableDirGivesAnErrorNamingIt) {
  TempDir tmp;
  WriteBytes(tmp / "file", {'x'});
  // A regular file stands where a folder is needed: as the folder itself, its parent and its
  // grandparent.
  for (const std::string& dir : {tmp / "file", tmp / "file/sub", tmp / "file/sub/deeper"}) {
    auto r = Prefs::Open(dir);
    EXPECT_FALSE(r.prefs);
    EXPECT_NE(r.error.find(dir), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
  // An empty path cannot be looked for in the message, since find("") matches any text, so only
  // the presence of an error is checked.
  auto r = Prefs::Open("");
  EXPECT_FALSE(r.prefs);
  EXPECT_FALSE(r.error.empty());
}

TEST(PrefsOpen, HealthyStoreGivesNoNotice) {
  TempDir tmp;
  MakeBigStore(tmp.path());
  auto r = Prefs::Open(tmp.path());
  ASSERT_TRUE(r.prefs);
  EXPECT_TRUE(r.notice.empty());
  EXPECT_TRUE(Aside(tmp.path()).empty());
  EXPECT_EQ(r.prefs->GetString("key3"), std::string(200, 'd'));
}

// Random bytes, a truncated store and a store whose pages were overwritten are all moved
// aside with a time stamp (and their journal files with them); the new store is empty.
TEST(PrefsOpen, DamagedFileIsMovedAsideAndAFreshStoreMade) {
  struct Case {
    const char* name;
    void (*damage)(const std::string& dir);
  };
  const Case cases[] = {
      {"random bytes with a journal",
       [](const std::string& dir) {
         WriteBytes(dir + "/prefs.sqlite", RandomBytes(8192, 1));
         WriteBytes(dir + "/prefs.sqlite-wal", RandomBytes(4096, 2));
         WriteBytes(dir + "/prefs.sqlite-shm", RandomBytes(4096, 3));
       }},
      {"short random bytes", [](const std::string& dir) { WriteBytes(dir + "/prefs.sqlite", RandomBytes(50, 4)); }},
      {"truncated store",
       [](const std::string& dir) {
         MakeBigStore(dir);
         const std::string f = dir + "/prefs.sqlite";
         // The half that stays still begins with the SQLite header, so the opening bytes alone do
         // not show the damage.
         fs::resize_file(f, fs::file_size(f) / 2);
       }},
      {"overwritten pages",
       [](const std::string& dir) {
         MakeBigStore(dir);
         const std::string f = dir + "/prefs.sqlite";
         // Opening with in and out together keeps the contents; out alone would empty the file
         // first.
         std::fstream s(f, std::ios::binary | std::ios::in | std::ios::out);
         // Junk covers bytes 8192 to 20479, leaving the header and the file size as they were.
         s.seekp(4096 * 2);
         auto junk = RandomBytes(4096 * 3, 5);
         s.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    c.damage(tmp.path());
    // Taken before Open, which puts a new file under this same name.
    const auto damagedSize = fs::file_size(tmp / "prefs.sqlite");
    Log log;
    log.SetSink({});
    log.Capture(true);
    auto r = Prefs::Open(tmp.path(), &log);
    ASSERT_TRUE(r.prefs) << r.error;
    EXPECT_FALSE(r.notice.empty());
    EXPECT_EQ(r.notice.find('\n'), std::string::npos);
    EXPECT_TRUE(log.Contains("moved it to"));
    auto aside = Aside(tmp.path());
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(r.notice.find(aside[0]), std::string::npos) << r.notice;
    EXPECT_EQ(fs::file_size(tmp / aside[0]), damagedSize);  // moved, not rewritten
    // Compared as std::string, because == on two char pointers compares addresses.
    if (std::string(c.name) == "random bytes with a journal") {
      EXPECT_EQ(aside.size(), 3u) << testing::PrintToString(aside) << " " << r.notice;
      EXPECT_EQ(fs::file_size(tmp / (aside[0] + "-wal")), 4096u);  // the journal went along intact
    }
    EXPECT_FALSE(r.prefs->HasKey("key3"));
    EXPECT_TRUE(r.prefs->CheckIntegrity());
    r.prefs->SetInt("coins", 9);
    // Closes the store so that the next Open starts from the file. It must give no notice: damage
    // is reported once, and the new store is healthy.
    r.prefs.reset();
    auto again = Prefs::Open(tmp.path());
    ASSERT_TRUE(again.prefs);
    EXPECT_TRUE(again.notice.empty()) << again.notice;
    EXPECT_EQ(again.prefs->GetInt("coins"), 9);
  }
}

// Two damaged stores within one second keep both moved-aside files.
TEST(PrefsOpen, SecondDamageInTheSameSecondDoesNotOverwriteTheFirst) {
  TempDir tmp;
  // Each round's store closes at the end of the loop body, and the next round writes junk over the
  // fresh file it left. The count of 2 holds even if the clock ticks between rounds.
  for (unsigned seed : {7u, 8u}) {
    WriteBytes(tmp / "prefs.sqlite", RandomBytes(4096, seed));
    auto r = Prefs::Open(tmp.path());
    ASSERT_TRUE(r.prefs) << r.error;
    ASSERT_FALSE(r.notice.empty());
  }
  EXPECT_EQ(Aside(tmp.path()).size(), 2u);
}
