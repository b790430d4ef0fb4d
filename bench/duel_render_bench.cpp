// duel_render_bench.cpp - the cost of drawing one frame of the tree duel with all 36 nodes
// placed, at 540 x 960 on the offscreen (software) target: the table, the base, the tree,
// a socket highlight, the turn bars and labels of the interface on top. Also the 3D
// rasteriser alone. Depends on: host, ar, media, ui, physics3d, scenes, Google Benchmark.
#include <benchmark/benchmark.h>

#include <string>

#include "duel_tree.h"
#include "platform/ar/ar.h"
#include "platform/host/offscreen.h"
#include "platform/host/view3d.h"
#include "platform/ui/camera3d.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

using namespace ys;

namespace {

constexpr int kW = 540, kH = 960;

struct DuelFrame {
  World w;
  DuelFrame() {
    w.log().SetSink({});
    w.Service<Screen>().width = kW;
    w.Service<Screen>().height = kH;
    GameObject* target = w.CreateGameObject("ImageTargetStones");
    target->AddComponent<ImageTarget>();
    bench::BuildDuelTree(w, false).base->transform().SetParent(&target->transform(), false);
    GameObject* cam = w.CreateGameObject("ARCam");
    cam->tag = "MainCamera";
    cam->AddComponent<ArCamera>();
    cam->AddComponent<Camera3D>()->fieldOfView = 55;
    ArSession::Of(w).table()->distance = 21;
    ArSession::Of(w).table()->lookAt = {0, 3.5f, 0};
    GameObject* light = w.CreateGameObject("Light");
    light->transform().SetEulerAngles({50, -30, 0});
    light->AddComponent<Light3D>();
    GameObject* hl = w.CreateGameObject("Blue_Particle(Clone)");
    hl->transform().localPosition = {0, 3, 0};
    hl->transform().localScale = glm::vec3(0.3f);
    auto* hr = hl->AddComponent<MeshRenderer>();
    hr->mesh = duelart::HighlightRing();
    hr->material().color.a = 0.6f;
    hr->material().shading = Shading::Unlit;
    // The interface: two turn bars, two names, the turn label.
    GameObject* c = w.CreateGameObject("Canvas2");
    c->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
    c->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    auto add = [&](const char* name, glm::vec2 pos, glm::vec2 size) {
      GameObject* g = w.CreateGameObject(name, &c->transform());
      g->transform().localPosition = glm::vec3(pos, 0);
      g->AddComponent<RectTransform>()->sizeDelta = size;
      return g;
    };
    for (float x : {-300.0f, 300.0f}) {
      auto* bar = add("Bar", {x, 880}, {400, 40})->AddComponent<Image>();
      bar->type = Image::Type::Filled;
      bar->fillMethod = Image::FillMethod::Horizontal;
      bar->fillAmount = 0.6f;
      bar->color = {0.2f, 0.8f, 0.3f, 1};
      auto* label = add("Name", {x, 820}, {400, 60})->AddComponent<Text>();
      label->text = x < 0 ? "1Anna" : "2Ben";
      label->fontSize = 40;
    }
    auto* turn = add("TurnInfo", {0, -820}, {800, 80})->AddComponent<Text>();
    turn->text = "Its Your Turn";
    turn->fontSize = 56;
    w.Step(1.0f / 60);
  }
};

void BM_DuelFrame(benchmark::State& state) {
  DuelFrame f;
  OffscreenTarget target(kW, kH);
  target.Draw(f.w);  // warm the caches (text, textures)
  for (auto _ : state) {
    target.Draw(f.w);
    benchmark::ClobberMemory();
  }
  const auto& s = target.renderer()->stats3d();
  state.counters["triangles3d"] = s.trianglesDrawn;
  state.counters["renderers"] = s.renderersDrawn;
}
BENCHMARK(BM_DuelFrame)->Unit(benchmark::kMillisecond);

void BM_DuelRaster3DOnly(benchmark::State& state) {
  DuelFrame f;
  Raster3D raster;
  for (auto _ : state) {
    raster.Render(f.w, kW, kH);
    benchmark::DoNotOptimize(raster.pixels().data());
  }
  state.counters["triangles3d"] = raster.stats().trianglesDrawn;
}
BENCHMARK(BM_DuelRaster3DOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// --png FILE writes the benchmarked frame as a picture (to look at what is measured).
int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) != "--png") continue;
    DuelFrame f;
    OffscreenTarget target(kW, kH);
    target.Draw(f.w);
    return WritePNG(argv[i + 1], kW, kH, target.ReadPixels()) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
