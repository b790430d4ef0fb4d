// engine_bench.cpp - the cost of one World::Step for a board-sized scene: 1,000 objects,
// 100 behaviours with an Update, 200 box colliders (150 trigger squares, 50 tokens, a few
// tokens hopping from square to square). Also the 2D trigger step alone, how it grows as a
// board fills with more colliders, and the board of a match standing still or with one
// token walking. Depends on: engine, physics2d, Google Benchmark.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"

using namespace ys;

namespace {

constexpr float kDt = 1.0f / 60;

// "prefix" followed by the number (appended, which keeps GCC's -Wrestrict quiet).
std::string Name(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// Counts the triggers it hears, as a square's occupancy list would.
class Occupancy : public Behaviour {
 public:
  int inside = 0;
  void OnTriggerEnter2D(Collider2D&) override { ++inside; }
  void OnTriggerExit2D(Collider2D&) override { --inside; }
};

// A per-frame behaviour with a little work, like a timer or a label refresh.
class Ticker : public Behaviour {
 public:
  float t = 0;
  void Update() override { t += world().time().deltaTime; }
};

// Moves its token to another square every few frames (a walking token).
class Hopper : public Behaviour {
 public:
  std::vector<glm::vec3> squares;
  size_t at = 0;
  int frame = 0;
  void Update() override {
    if (++frame % 4) return;
    at = (at + 7) % squares.size();
    transform().localPosition = squares[at];
  }
};

// Builds `squares` trigger squares on a board (children of one root), `tokens` tokens of
// which `moving` hop, and plain objects up to `total`.
std::unique_ptr<World> BuildBoard(int squares, int tokens, int moving, int updaters, int total) {
  auto w = std::make_unique<World>();
  int made = 0;
  GameObject* canvas = w->CreateGameObject("Canvas");
  GameObject* board = w->CreateGameObject("board", &canvas->transform());
  board->transform().localScale = {1.2f, 1.2f, 1};
  made += 2;
  std::vector<glm::vec3> spots;
  const int cols = 15;
  for (int i = 0; i < squares; ++i) {
    GameObject* s = w->CreateGameObject(Name("square", i), &board->transform());
    const glm::vec3 p{(i % cols) * 50.0f, (i / cols) * 50.0f, 0};
    s->transform().localPosition = p;
    spots.push_back(p);
    auto* c = s->AddComponent<BoxCollider2D>();
    c->isTrigger = true;
    c->size = {46, 46};
    s->AddComponent<Occupancy>();
    ++made;
  }
  int tickers = 0;
  for (int i = 0; i < tokens; ++i) {
    GameObject* t = w->CreateGameObject(Name("token", i), &board->transform());
    t->transform().localPosition = spots[static_cast<size_t>(i * 3) % spots.size()];
    auto* c = t->AddComponent<BoxCollider2D>();
    c->size = {30, 30};
    if (i < moving) {
      auto* h = t->AddComponent<Hopper>();
      h->squares = spots;
      h->at = static_cast<size_t>(i * 3) % spots.size();
      ++tickers;
    }
    ++made;
  }
  // Interface and decoration: nested plain objects, some with an Update.
  GameObject* ui = w->CreateGameObject("ui", &canvas->transform());
  ++made;
  GameObject* group = ui;
  for (int i = 0; made < total; ++i, ++made) {
    if (i % 20 == 0) group = w->CreateGameObject(Name("group", i), &ui->transform()), ++made;
    GameObject* g = w->CreateGameObject(Name("item", i), &group->transform());
    if (tickers < updaters) {
      g->AddComponent<Ticker>();
      ++tickers;
    }
  }
  for (int i = 0; i < 10; ++i) w->Step(kDt);  // Start and the first overlaps are done
  return w;
}

// The whole frame of the board scene.
void BM_WorldStep(benchmark::State& state) {
  auto w = BuildBoard(150, 50, 8, 100, 1000);
  for (auto _ : state) w->Step(kDt);
  state.counters["colliders"] = static_cast<double>(w->Service<Physics2D>().colliderCount());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond);

// The same frame with no colliders: what the engine core itself costs.
void BM_WorldStepNoPhysics(benchmark::State& state) {
  auto w = BuildBoard(0, 0, 0, 100, 1000);
  for (auto _ : state) w->Step(kDt);
}
BENCHMARK(BM_WorldStepNoPhysics)->Unit(benchmark::kMicrosecond);

// Frames with only the board (no other objects) as it fills: 150 squares, more and more
// tokens standing on them, 8 of them hopping. The cost per collider should stay flat.
void BM_TriggerStep(benchmark::State& state) {
  const int tokens = static_cast<int>(state.range(0));
  auto w = BuildBoard(150, tokens, 8, 0, 0);
  Physics2D& p = w->Service<Physics2D>();
  for (auto _ : state) {
    w->Step(kDt);  // hoppers move
  }
  state.counters["colliders"] = static_cast<double>(p.colliderCount());
  state.counters["per collider"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(p.colliderCount()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TriggerStep)->Arg(50)->Arg(150)->Arg(450)->Unit(benchmark::kMicrosecond);

// The board of a match as the game builds it: a canvas, the board's area and the board, 92
// static trigger squares under one parent, and 16 trigger tokens in four colour groups, each
// resting on a square. `walkers` tokens slide towards the next square and hop onto it.
class Walker : public Behaviour {
 public:
  std::vector<glm::vec3> squares;
  size_t at = 0;
  int frame = 0;
  void Update() override {
    // Twenty frames from one square to the next, as a token walks.
    const glm::vec3 from = squares[at], to = squares[(at + 1) % squares.size()];
    transform().localPosition = from + (to - from) * (static_cast<float>(frame) / 20.0f);
    if (++frame == 20) {
      frame = 0;
      at = (at + 1) % squares.size();
    }
  }
};

std::unique_ptr<World> BuildMatchBoard(int walkers) {
  auto w = std::make_unique<World>();
  GameObject* canvas = w->CreateGameObject("Canvas");
  canvas->transform().localScale = {0.5f, 0.5f, 1};
  GameObject* area = w->CreateGameObject("BoardArea", &canvas->transform());
  GameObject* board = w->CreateGameObject("GameBoard", &area->transform());
  board->transform().SetLocalEulerAngles({0, 0, 90});
  GameObject* squares = w->CreateGameObject("Squares", &board->transform());
  std::vector<glm::vec3> spots;
  for (int i = 0; i < 92; ++i) {
    GameObject* s = w->CreateGameObject(Name("square", i), &squares->transform());
    const glm::vec3 p{(i % 15) * 64.0f - 448.0f, (i / 15) * 64.0f - 448.0f, 0};
    s->transform().localPosition = p;
    spots.push_back(p);
    auto* c = s->AddComponent<BoxCollider2D>();
    c->isStatic = true;
    c->isTrigger = true;
    c->size = {40, 40};
    s->AddComponent<Occupancy>();
  }
  for (int colour = 0; colour < 4; ++colour) {
    GameObject* group = w->CreateGameObject(Name("colour", colour), &board->transform());
    for (int t = 0; t < 4; ++t) {
      const int k = colour * 4 + t;
      GameObject* tok = w->CreateGameObject(Name("token", k), &group->transform());
      tok->transform().localPosition = spots[static_cast<size_t>(k * 5)];
      auto* c = tok->AddComponent<BoxCollider2D>();
      c->isTrigger = true;
      c->size = {40, 40};
      if (k < walkers) {
        auto* h = tok->AddComponent<Walker>();
        h->squares = spots;
        h->at = static_cast<size_t>(k * 5);
      }
    }
  }
  for (int i = 0; i < 10; ++i) w->Step(kDt);
  return w;
}

// A frame of a match in which nothing moves (most frames: the tokens stand still), and one
// in which a token walks.
void BM_MatchBoardStep(benchmark::State& state) {
  auto w = BuildMatchBoard(static_cast<int>(state.range(0)));
  for (auto _ : state) w->Step(kDt);
  state.counters["colliders"] = static_cast<double>(w->Service<Physics2D>().colliderCount());
}
BENCHMARK(BM_MatchBoardStep)->Arg(0)->Arg(1)->ArgName("walkers");

}  // namespace

BENCHMARK_MAIN();
