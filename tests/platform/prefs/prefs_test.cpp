// Typed values, defaults, deletes, wrong-type reads, hostile keys and the World service.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/engine.h"
#include "platform/prefs/prefs.h"
#include "temp_dir.h"

using namespace ys;

// Exercises Prefs through its public calls: typed sets and gets, deletes, additions, and keys that
// look like SQL. A default-constructed Prefs needs no folder, so tests of plain values use one,
// while those about reopening, sharing or installing a store use Prefs::Open in a TempDir. A key
// holds one value of one type, and a read returns the caller's default when the key is missing or
// holds another type.
TEST(Prefs, MissingKeysGiveTheDefault) {
  Prefs p;
  EXPECT_FALSE(p.HasKey("coins"));
  EXPECT_EQ(p.GetInt("coins"), 0);
  EXPECT_EQ(p.GetInt("coins", 250), 250);
  EXPECT_EQ(p.GetFloat("volume", 0.5f), 0.5f);
  EXPECT_EQ(p.GetString("PlayerName", "NONAME"), "NONAME");
  EXPECT_EQ(p.GetString("PlayerName"), "");
}

TEST(Prefs, TypedValuesRoundTrip) {
  Prefs p;
  const int ints[] = {0, -1, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  for (int v : ints) {
    p.SetInt("i", v);
    // The default 7 is none of the values written, so a lost write cannot pass as a good read.
    EXPECT_EQ(p.GetInt("i", 7), v);
  }
  const float floats[] = {0.0f, -0.0f, 0.1f, -123.456f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float v : floats) {
    p.SetFloat("f", v);
    // Compared exactly, not within a tolerance: the store must not round a float, even at the ends
    // of its range.
    EXPECT_EQ(p.GetFloat("f", 9.0f), v);
  }
  // SQLite turns a bound NaN into NULL, so this value needs its own care in the store. It also
  // never equals itself, hence isnan below.
  p.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(p.GetFloat("f", 9.0f)));
  // The explicit length 3 keeps the zero byte, which a plain literal would end at. The empty
  // string must count as stored: HasKey is true and "def" is not returned.
  const std::string strings[] = {"", "NONAME", "caf\xc3\xa9", std::string("a\0b", 3), std::string(100000, 'x'),
                                 "it's \"quoted\"; --"};
  for (const auto& v : strings) {
    p.SetString("s", v);
    EXPECT_EQ(p.GetString("s", "def"), v);
    EXPECT_TRUE(p.HasKey("s"));
  }
}

TEST(Prefs, SetReplacesValueAndType) {
  Prefs p;
  p.SetInt("k", 5);
  p.SetString("k", "five");
  EXPECT_EQ(p.GetString("k"), "five");
  // The last write decides the type. The key now holds text, so the earlier 5 is gone and the
  // default comes back.
  EXPECT_EQ(p.GetInt("k", -1), -1);
  p.SetFloat("k", 5.5f);
  EXPECT_EQ(p.GetFloat("k"), 5.5f);
}

TEST(Prefs, WrongTypeReadGivesDefaultAndLogsOneLinePerKey) {
  Log log;
  log.SetSink({});
  log.Capture(true);
  Prefs p;
  p.SetLog(&log);
  p.SetString("coins", "100");
  p.SetInt("LastReward", 3);
  EXPECT_EQ(p.GetInt("coins", 42), 42);
  EXPECT_EQ(p.GetInt("coins", 42), 42);
  EXPECT_EQ(p.GetFloat("coins", 1.5f), 1.5f);
  // Three failed reads, two as int and one as float, share one line: the warning is held per key,
  // not per type asked for.
  ASSERT_EQ(log.Captured().size(), 1u);
  EXPECT_NE(log.Captured()[0].find("coins"), std::string::npos);
  EXPECT_EQ(p.GetString("LastReward", "none"), "none");
  EXPECT_EQ(log.Captured().size(), 2u);
  // The value itself is untouched by the failed read.
  EXPECT_EQ(p.GetString("coins"), "100");
  // Writing the key again re-arms its warning.
  p.SetString("coins", "200");
  // Text that looks like a number is not converted, so this gives 0 and not 200, and adds the
  // third line.
  EXPECT_EQ(p.GetInt("coins", 0), 0);
  EXPECT_EQ(log.Captured().size(), 3u);
}

TEST(Prefs, DeleteKeyAndDeleteAll) {
  Prefs p;
  p.SetInt("coins", 500);
  p.SetString("PlayerName", "Ann");
  p.SetFloat("zoom", 2.0f);
  p.DeleteKey("coins");
  // Deleting a key that was never set does nothing.
  p.DeleteKey("never-set");
  EXPECT_FALSE(p.HasKey("coins"));
  EXPECT_EQ(p.GetInt("coins", 7), 7);
  EXPECT_TRUE(p.HasKey("PlayerName"));
  p.DeleteAll();
  EXPECT_FALSE(p.HasKey("PlayerName"));
  EXPECT_FALSE(p.HasKey("zoom"));
  p.SetInt("coins", 1);  // the store still works after clearing
  EXPECT_EQ(p.GetInt("coins"), 1);
}

// Keys reach the database only as bound parameters: SQL in a key is just text.
TEST(Prefs, KeysAreDataNotSql) {
  Prefs p;
  p.SetInt("coins", 10);
  // Pasted into a statement, the quote would end the literal and the rest would empty the table;
  // "coins" must still be there afterwards.
  const std::string evil = "x'); DELETE FROM prefs; --";
  p.SetInt(evil, 1);
  EXPECT_EQ(p.GetInt(evil), 1);
  EXPECT_EQ(p.GetInt("coins"), 10);
  // In a pasted WHERE clause this would match every row.
  p.DeleteKey("' OR 1=1 --");
  EXPECT_TRUE(p.HasKey("coins"));
  EXPECT_TRUE(p.HasKey(evil));
  // A key cut at its zero byte would be stored as "a", which is why HasKey("a") must be false.
  const std::string nul("a\0b", 3);
  p.SetInt(nul, 2);
  EXPECT_FALSE(p.HasKey("a"));
  EXPECT_EQ(p.GetInt(nul), 2);
}

TEST(Prefs, ValuesSurviveReopening) {
  TempDir dir;
  {
    // This r lives only inside the block, so the store is closed before the folder is opened again
    // below.
    auto r = Prefs::Open(dir.path());
    ASSERT_TRUE(r.prefs) << r.error;
    EXPECT_EQ(r.prefs->path(), dir / Prefs::kFileName);
    r.prefs->SetInt("coins", 1234);
    r.prefs->SetFloat("vol", 0.25f);
    r.prefs->SetString("PlayerName", "Bob");
    r.prefs->SetInt("gone", 1);
    r.prefs->DeleteKey("gone");
  }
  auto r = Prefs::Open(dir.path());
  ASSERT_TRUE(r.prefs) << r.error;
  EXPECT_TRUE(r.notice.empty()) << r.notice;
  EXPECT_EQ(r.prefs->GetInt("coins"), 1234);
  EXPECT_EQ(r.prefs->GetFloat("vol"), 0.25f);
  EXPECT_EQ(r.prefs->GetString("PlayerName"), "Bob");
  EXPECT_FALSE(r.prefs->HasKey("gone"));
  EXPECT_TRUE(r.prefs->CheckIntegrity());
}

// A second store on the same folder (another World of the same device) sees each commit.
TEST(Prefs, EverySetIsCommittedAtOnce) {
  TempDir dir;
  auto a = Prefs::Open(dir.path());
  auto b = Prefs::Open(dir.path());
  ASSERT_TRUE(a.prefs && b.prefs);
  // Both stores stay open throughout, so b can see the value only if the set was committed at
  // once, not at closing.
  a.prefs->SetInt("coins", 77);
  EXPECT_EQ(b.prefs->GetInt("coins"), 77);
  b.prefs->DeleteKey("coins");
  EXPECT_FALSE(a.prefs->HasKey("coins"));
}

TEST(Prefs, WorldServiceIsInMemoryUnlessInstalled) {
  World plain;
  Prefs& mem = plain.Service<Prefs>();
  EXPECT_EQ(mem.path(), ":memory:");
  mem.SetInt("coins", 3);
  // The first request made the store; later ones must return that same object, or values would be
  // lost between calls.
  EXPECT_EQ(&plain.Service<Prefs>(), &mem);
  World other;  // each World has its own store
  EXPECT_FALSE(other.Service<Prefs>().HasKey("coins"));

  // Declared before app, so the World is destroyed before the folder is removed.
  TempDir dir;
  World app;
  auto r = Prefs::Open(dir.path(), &app.log());
  ASSERT_TRUE(r.prefs);
  // Kept before the move, which leaves r.prefs null, to prove that the World hands out this very
  // store.
  Prefs* file = r.prefs.get();
  app.AddService(std::move(r.prefs));
  EXPECT_EQ(&app.Service<Prefs>(), file);
  EXPECT_EQ(app.Service<Prefs>().path(), dir / Prefs::kFileName);
}

// AddInt counts a missing key or another type as 0 and holds the sum to 32 bits.
TEST(Prefs, AddIntAddsToWhatIsStored) {
  struct Case {
    const char* name;
    void (*seed)(Prefs&);
    int delta;
    int expect;
  };
  // 2147483600 + 500 would pass the largest int, so the sum stops at 2147483647. The lowest int is
  // written as -2147483647 - 1 because 2147483648 does not fit an int.
  const Case cases[] = {
      {"missing", [](Prefs&) {}, 25, 25},
      {"stored", [](Prefs& p) { p.SetInt("n", 100); }, -130, -30},
      {"stored as text", [](Prefs& p) { p.SetString("n", "100"); }, 5, 5},
      {"up to the top", [](Prefs& p) { p.SetInt("n", 2147483600); }, 500, 2147483647},
      {"down to the bottom", [](Prefs& p) { p.SetInt("n", -2147483600); }, -500, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs p;
    c.seed(p);
    EXPECT_EQ(p.AddInt("n", c.delta), c.expect);
    // No case expects 1, so getting the default here would show that the sum was returned but not
    // stored.
    EXPECT_EQ(p.GetInt("n", 1), c.expect);
  }
}
