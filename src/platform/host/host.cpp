// host.cpp - the window loop and the offscreen loop.
// Depends on: SDL2, engine, input, ui, media, host/{uirenderer, offscreen, eventpump,
// audioout, screencapture, sdlsession}.
#include "platform/host/host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/audioout.h"
#include "platform/host/eventpump.h"
#include "platform/host/offscreen.h"
#include "platform/host/pace.h"
#include "platform/host/screencapture.h"
#include "platform/host/sdlsession.h"
#include "platform/host/uirenderer.h"
#include "platform/host/windowpresenter.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/media/texture.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

constexpr float kOffscreenDt = 1.0f / 60.0f;
constexpr Uint32 kMinFrameMs = 16;          // about 60 frames a second when nothing paces us
constexpr int kQuietFramesBeforeSleep = 6;  // a tenth of a second with nothing to draw
constexpr int kIdleStepWithSoundMs = 25;    // the device holds about 60 ms of queued sound

// CPU time of this process (all its threads), for the frame figures of --bench-frames.
struct FrameClock {
  using Mark = double;
  double stepSeconds = 0, drawSeconds = 0;
  [[nodiscard]] static Mark Now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
  }
  [[nodiscard]] static double Since(Mark m) { return Now() - m; }
};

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
  FrameClock clock;
  const bool bench = opt.benchFrames > 0;
  const int frames = bench ? opt.benchFrames : opt.frames;
  {
    // Only the last frame is drawn, or a frame in which a capture was asked for. Either
    // way the render step has passed: a capture asked for later in the frame is drawn then.
    DrawGuard guard(world, [&](World& w) {
      ScreenCapture& sc = w.Service<ScreenCapture>();
      if (lastFrame || sc.pending() || bench) {
        const FrameClock::Mark t0 = clock.Now();
        target.Draw(w);
        clock.drawSeconds += clock.Since(t0);
        if (sc.pending()) sc.Fulfil(w, target.width(), target.height(), target.ReadPixels());
      }
      sc.FrameDrawn(w.time().frameCount);
    });
    const FrameClock::Mark start = clock.Now();
    int stepped = 0;
    for (int i = 0; i < frames && !world.quitRequested(); ++i, ++stepped) {
      lastFrame = i + 1 == frames;
      world.Step(kOffscreenDt);
    }
    if (bench && stepped > 0)
      std::printf("bench: %d frames at %dx%d, software renderer offscreen: %.3f ms CPU a frame (draw %.3f ms)\n",
                  stepped, target.width(), target.height(), 1000.0 * clock.Since(start) / stepped,
                  1000.0 * clock.drawSeconds / stepped);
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

int RunWindow(World& world, const HostOptions& opt) {
  if (opt.width < 1 || opt.height < 1) {
    Fail("--width and --height must be positive");
    return 1;
  }
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is a mouse, not a finger
  // The software path's window surface is the display's own buffer, not a GPU texture
  // behind it (which may be a software GL that costs a core to show a still picture).
  if (!opt.accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  // The window fits the screen it opens on: no taller than 90% of its usable height.
  int width = opt.width, height = opt.height;
  SDL_Rect usable{};
  if (opt.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h * 9 / 10) {
    const double k = usable.h * 0.9 / height;
    width = std::max(1, static_cast<int>(width * k));
    height = std::max(1, static_cast<int>(height * k));
  }
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags));
  if (!window) {
    Fail(std::string("cannot open a window: ") + SDL_GetError());
    return 1;
  }
  std::string presenterError;
  std::unique_ptr<WindowPresenter> presenter = WindowPresenter::Make(window.get(), opt.accelerated, presenterError);
  if (!presenter && opt.accelerated) {
    std::fprintf(stderr, "yardstar: %s; drawing in software\n", presenterError.c_str());
    presenter = WindowPresenter::Make(window.get(), false, presenterError);
  }
  if (!presenter) {
    Fail(presenterError);
    return 1;
  }
  world.Service<Screen>().renderer = "SDL " + presenter->rendererName();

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
  SDL_StartTextInput();

  auto updateSizes = [&] {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    presenter->OutputSize(ow, oh);
    pump.SetSizes({ww, wh}, {ow, oh});
    screen.width = ow;
    screen.height = oh;
  };
  updateSizes();

  // A frame is drawn only where it differs from the one shown (or whole when the window asks
  // for a repaint): an idle screen costs no drawing at all.
  bool repaint = true;
  bool drewThisFrame = false;
  FrameClock clock;
  DrawGuard guard(world, [&](World& w) {
    ScreenCapture& sc = w.Service<ScreenCapture>();
    sc.FrameDrawn(w.time().frameCount);
    const FrameClock::Mark t0 = clock.Now();
    drewThisFrame = presenter->Present(w, repaint);
    repaint = false;
    if (sc.pending()) {
      std::vector<uint8_t> pixels = presenter->ReadPixels(screen.width, screen.height);
      if (!pixels.empty()) sc.Fulfil(w, screen.width, screen.height, pixels);
      else sc.FulfilInSoftware(w);
    }
    clock.drawSeconds += clock.Since(t0);
  });

  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  bool running = true;
  int quietFrames = 0;  // frames in a row that drew nothing
  // The last frame drawn crossed a slow tick: it may have shown only the slow animations, so
  // one frame drawing nothing after it is enough to know that nothing else moves.
  bool lastDrawAtTick = false;
  int benchLeft = opt.benchFrames;
  const FrameClock::Mark benchStart = clock.Now();
  // Handles one event; false when it ends the program. Escape is acted on here, before any
  // frame is stepped, so the window closes at once.
  auto handle = [&](const SDL_Event& e) {
    if (pump.Handle(world, e)) return false;
    if (e.type == SDL_WINDOWEVENT) repaint = true;  // exposed, resized, shown: draw again
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && hostFlags.escapeQuits &&
        (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
      return false;
    return true;
  };
  while (running && !world.quitRequested()) {
    const Uint32 frameStart = SDL_GetTicks();
    SDL_Event e;
    updateSizes();
    if (quietFrames >= (lastDrawAtTick ? 1 : kQuietFramesBeforeSleep) && benchLeft <= 0) {
      // Nothing moves but the slow animations: sleep until an event, or until the next slow
      // tick lets them, the timers and the computer players go on (sooner while sound plays,
      // so it never runs dry).
      const double sinceStep = (SDL_GetPerformanceCounter() - last) / freq;
      const double untilTick = pace::UntilNextTick(world.time().realtimeSinceStartup) - sinceStep;
      int wait = std::max(1, static_cast<int>(std::ceil(untilTick * 1000.0)) + 1);
      if (audio && mixer.activeVoices() > 0) wait = std::min(wait, kIdleStepWithSoundMs);
      if (SDL_WaitEventTimeout(&e, wait)) running = handle(e);
    }
    while (running && SDL_PollEvent(&e)) running = handle(e);
    if (!running) break;
    updateSizes();

    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>((now - last) / freq);
    last = now;
    if (dt > opt.maxFrameTime) dt = opt.maxFrameTime;
    const FrameClock::Mark s0 = clock.Now();
    const int64_t tickBefore = pace::SlowTick(world.time().realtimeSinceStartup);
    drewThisFrame = false;
    world.Step(dt);
    clock.stepSeconds += clock.Since(s0);
    if (hostFlags.escapeQuits && input.GetKeyDown(Key::Escape)) running = false;  // injected keys
    if (drewThisFrame) {
      quietFrames = 0;
      lastDrawAtTick = pace::SlowTick(world.time().realtimeSinceStartup) != tickBefore;
    } else {
      ++quietFrames;
    }

    if (audio) audio->Feed(mixer);

    if (benchLeft > 0 && --benchLeft == 0) {
      const double n = opt.benchFrames;
      std::printf("bench: %d frames at %dx%d, renderer %s: %.3f ms CPU a frame (game %.3f ms, drawing %.3f ms)\n",
                  opt.benchFrames, screen.width, screen.height, presenter->rendererName().c_str(),
                  1000.0 * clock.Since(benchStart) / n, 1000.0 * (clock.stepSeconds - clock.drawSeconds) / n,
                  1000.0 * clock.drawSeconds / n);
      break;
    }
    // Paced to about 60 frames a second when the renderer's vertical sync does not pace us
    // (or when the frame was not drawn at all).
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
