// physics_step_bench.cpp - the cost of one 3D physics step of the tree duel with all 36
// nodes confirmed: 37 dynamic bodies (the base released on its ground), 36 locked joints,
// the node and socket colliders. Measured with the tree standing and settled, and over the
// first second after it was built. Depends on: engine, physics3d, scenes, Google Benchmark.
#include <benchmark/benchmark.h>

#include "duel_tree.h"

using namespace ys;

namespace {

constexpr float kDt = 1.0f / 60;

void BM_PhysicsStep36Jointed(benchmark::State& state) {
  World w;
  w.log().SetSink({});
  bench::BuildDuelTree(w, true);
  Physics3D& p = Physics3D::Of(w);
  for (int i = 0; i < 120; ++i) w.Step(kDt);  // settled
  for (auto _ : state) p.OnFixedStep(w, kDt);
  state.counters["bodies"] = static_cast<double>(p.bodyCount());
  state.counters["joints"] = static_cast<double>(p.jointCount());
  state.counters["colliders"] = static_cast<double>(p.colliderCount());
}
BENCHMARK(BM_PhysicsStep36Jointed)->Unit(benchmark::kMicrosecond);

// The same with every body kept awake (a tree that never comes to rest: the worst case).
void BM_PhysicsStep36JointedAwake(benchmark::State& state) {
  World w;
  w.log().SetSink({});
  bench::DuelTree tree = bench::BuildDuelTree(w, true);
  Physics3D& p = Physics3D::Of(w);
  for (int i = 0; i < 120; ++i) w.Step(kDt);
  std::vector<Rigidbody*> bodies{tree.base->GetComponent<Rigidbody>()};
  for (GameObject* n : tree.nodes) bodies.push_back(n->GetComponent<Rigidbody>());
  for (auto _ : state) {
    for (Rigidbody* rb : bodies) rb->WakeUp();
    p.OnFixedStep(w, kDt);
  }
}
BENCHMARK(BM_PhysicsStep36JointedAwake)->Unit(benchmark::kMicrosecond);

// Building the tree and its first 60 steps (joints made, contacts found), per step.
void BM_PhysicsFirstSecond(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    w->log().SetSink({});
    bench::BuildDuelTree(*w, true);
    state.ResumeTiming();
    for (int i = 0; i < 60; ++i) Physics3D::Of(*w).OnFixedStep(*w, kDt);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_PhysicsFirstSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
