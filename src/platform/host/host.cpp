// host.cpp - the window loop and the offscreen loop.
// Depends on: SDL2, engine, input, ui, media, host/{uirenderer, offscreen, eventpump,
// audioout, screencapture, sdlsession}.
#include "platform/host/host.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/audioout.h"
#include "platform/host/eventpump.h"
#include "platform/host/offscreen.h"
#include "platform/host/screencapture.h"
#include "platform/host/sdlsession.h"
#include "platform/host/uirenderer.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/media/texture.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

constexpr float kOffscreenDt = 1.0f / 60.0f;
constexpr Uint32 kMinFrameMs = 8;  // about 120 frames a second when nothing paces us

// Draws the frame at the World's render step (step 10) while a host runs.
class HostRenderService : public WorldService {
 public:
  std::function<void(World&)> draw;
  void OnRender(World& w) override {
    if (draw) draw(w);
  }
};

// Attaches a drawing function for the length of one Run and detaches it after, writing any
// capture still waiting in software.
class DrawGuard {
 public:
  DrawGuard(World& w, std::function<void(World&)> fn) : world_(w) {
    auto* svc = w.GetService<HostRenderService>();
    if (!svc) svc = w.AddService(std::make_unique<HostRenderService>());
    svc->draw = std::move(fn);
    w.Service<ScreenCapture>().SetHostDrawing(true);
  }
  ~DrawGuard() {
    world_.GetService<HostRenderService>()->draw = nullptr;
    ScreenCapture& sc = world_.Service<ScreenCapture>();
    sc.SetHostDrawing(false);
    sc.FulfilInSoftware(world_);
  }

 private:
  World& world_;
};

void Fail(const std::string& line) { std::fprintf(stderr, "yardstar: %s\n", line.c_str()); }

int RunOffscreen(World& world, const HostOptions& opt) {
  if (opt.frames < 1) {
    Fail("--frames must be at least 1");
    return 1;
  }
  OffscreenTarget target(opt.width, opt.height);
  if (!target.valid()) {
    Fail(target.error());
    return 1;
  }
  Screen& screen = world.Service<Screen>();
  screen.width = opt.width;
  screen.height = opt.height;
  screen.renderer = "software (offscreen)";
  bool lastFrame = false;
  {
    // Only the last frame is drawn, or a frame in which a capture was asked for. Either
    // way the render step has passed: a capture asked for later in the frame is drawn then.
    DrawGuard guard(world, [&](World& w) {
      ScreenCapture& sc = w.Service<ScreenCapture>();
      if (lastFrame || sc.pending()) {
        target.Draw(w);
        if (sc.pending()) sc.Fulfil(w, target.width(), target.height(), target.ReadPixels());
      }
      sc.FrameDrawn(w.time().frameCount);
    });
    for (int i = 0; i < opt.frames && !world.quitRequested(); ++i) {
      lastFrame = i + 1 == opt.frames;
      world.Step(kOffscreenDt);
    }
    if (!lastFrame) target.Draw(world);  // the game quit early: its last state
  }
  if (!WritePNG(opt.offscreenPath, target.width(), target.height(), target.ReadPixels(), false)) {
    Fail("cannot write " + opt.offscreenPath);
    return 1;
  }
  return 0;
}

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

int RunWindow(World& world, const HostOptions& opt) {
  if (opt.width < 1 || opt.height < 1) {
    Fail("--width and --height must be positive");
    return 1;
  }
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is a mouse, not a finger
  std::unique_ptr<SdlSubsystem> videoInit;
  {
    QuietStderr quiet;
    videoInit = std::make_unique<SdlSubsystem>(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  const SdlSubsystem& video = *videoInit;
  if (!video.ok()) {
    Fail("no display: " + video.error() + " (--offscreen FILE.png renders without one)");
    return 1;
  }
  // With no display SDL falls back to drivers that show nothing; a window nobody can see
  // would run forever, so that is "no display" too unless the driver was asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !SDL_getenv("SDL_VIDEODRIVER")) {
    Fail("no display (SDL found only its " + driver + " driver; --offscreen FILE.png renders without one)");
    return 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width, opt.height, flags));
  if (!window) {
    Fail(std::string("cannot open a window: ") + SDL_GetError());
    return 1;
  }
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
      SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer) {
    Fail(std::string("cannot make a renderer: ") + SDL_GetError());
    return 1;
  }
  if (SDL_RendererInfo info{}; SDL_GetRendererInfo(renderer.get(), &info) == 0 && info.name)
    world.Service<Screen>().renderer = std::string("SDL ") + info.name;

  std::string soundOff;
  std::unique_ptr<AudioOut> audio = opt.sound ? AudioOut::Open(&soundOff) : nullptr;
  if (!opt.sound) soundOff = "turned off";
  if (!audio) std::fprintf(stderr, "sound is off: %s\n", soundOff.c_str());

  Screen& screen = world.Service<Screen>();
  float ddpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window.get()), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    screen.dpi = ddpi;
  Input& input = world.Service<Input>();
  AudioMixer& mixer = world.Service<AudioMixer>();
  // While the device pulls samples only Mix advances the voices; detached again on return.
  struct DeviceGuard {
    AudioMixer& m;
    ~DeviceGuard() { m.AttachDevice(false); }
  } deviceGuard{mixer};
  mixer.AttachDevice(audio != nullptr);
  HostFlags& hostFlags = world.Service<HostFlags>();
  EventPump pump;
  UiRenderer ui(renderer.get());
  std::vector<uint8_t> readBack;
  SDL_StartTextInput();

  auto updateSizes = [&] {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    SDL_GetRendererOutputSize(renderer.get(), &ow, &oh);
    pump.SetSizes({ww, wh}, {ow, oh});
    screen.width = ow;
    screen.height = oh;
  };
  updateSizes();

  DrawGuard guard(world, [&](World& w) {
    ui.Draw(w, screen.width, screen.height);
    ScreenCapture& sc = w.Service<ScreenCapture>();
    sc.FrameDrawn(w.time().frameCount);
    if (sc.pending()) {
      readBack.assign(static_cast<size_t>(screen.width) * screen.height * 4, 0);
      if (SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, readBack.data(), screen.width * 4) == 0)
        sc.Fulfil(w, screen.width, screen.height, readBack);
      else
        sc.FulfilInSoftware(w);
    }
    SDL_RenderPresent(renderer.get());
  });

  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  bool running = true;
  while (running && !world.quitRequested()) {
    const Uint32 frameStart = SDL_GetTicks();
    SDL_Event e;
    updateSizes();
    while (SDL_PollEvent(&e))
      if (pump.Handle(world, e)) running = false;
    if (!running) break;
    updateSizes();

    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>((now - last) / freq);
    last = now;
    if (dt > opt.maxFrameTime) dt = opt.maxFrameTime;
    world.Step(dt);
    if (hostFlags.escapeQuits && input.GetKeyDown(Key::Escape)) running = false;

    if (audio) audio->Feed(mixer);

    const Uint32 spent = SDL_GetTicks() - frameStart;
    if (spent < kMinFrameMs) SDL_Delay(kMinFrameMs - spent);
  }
  SDL_StopTextInput();
  return 0;
}

}  // namespace

void InstallHostServices(World& world) {
  world.Service<Input>();
  world.Service<Screen>();
  world.Service<UiService>();
  world.Service<AudioMixer>();
  world.Service<ScreenCapture>();
  if (!world.GetService<ScreenGrabber>()) world.AddService<ScreenGrabber>(std::make_unique<HostScreenGrabber>());
}

int Host::Run(World& world, const HostOptions& options) {
  if (!world.GetService<HostFlags>()) world.AddService(std::make_unique<HostFlags>())->escapeQuits = options.escapeQuits;
  InstallHostServices(world);
  if (!options.offscreenPath.empty()) return RunOffscreen(world, options);
  const int rc = RunWindow(world, options);
  SDL_Quit();  // the window's subsystems are done; offscreen drawing needs none
  return rc;
}

}  // namespace ys
