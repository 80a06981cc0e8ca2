/*
 * Runs a World in a window: opens SDL and a GL context, attaches a renderer and a sound backend,
 * then loops until a quit event, a quit request from the world or the frame limit. In each turn
 * events reach the input model first, the world steps and draws its 3D view, the UI is drawn over
 * it, and the buffers swap. The backends belong to runWindow while the world outlives the call, so
 * each exit after attaching one clears the world's pointer to it. The window is built first and so
 * destroyed last, because the UI frees GL textures that need its context.
 */
#include "platform/app/FrontEnd.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/app/Screenshot.h"
#include "platform/app/WindowParts.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiTypes.h"

namespace motorua {

namespace {

/// Owns SDL's video subsystem, the window and its GL context for one runWindow call.
class Window {
 public:
  // Undoes open in reverse order and skips whatever it never reached, so a half-finished open
  // needs no cleanup of its own.
  ~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  /// 3: no display; 1: a display without a usable GL context; 0: ready.
  int open(const FrontEndOptions& o) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER"))
      return noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return noDisplay(SDL_GetError());
    // Set only once SDL is up, so the destructor does not quit a subsystem this object never
    // started.
    videoUp_ = true;
    // Without a display SDL falls back to drivers that draw where nobody sees; that is no
    // window unless someone asked for it by name.
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // SDL_VIDEODRIVER=offscreen gets through because the name asked for equals the driver in use;
    // the same driver chosen by SDL itself ends in code 3.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
      return noDisplay("no display found");
#if defined(__ANDROID__)
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    // SDL reads these attributes, and the version above, when it creates the window and the
    // context, so they have to be set before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("Motorua", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return noDisplay(SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      std::fprintf(stderr, "motorua: no OpenGL 3.3 context on this display (%s)\n", SDL_GetError());
      return 1;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(1);
    return 0;
  }

  SDL_Window* sdl() const {
    return window_;
  }
  SDL_GLContext context() const {
    return context_;
  }
  // On a high-DPI display the two sizes differ, for instance 2560x1440 pixels for a 1280x720
  // window; feedEvent needs both to convert mouse positions.
  WindowMetrics metrics() const {
    WindowMetrics m;
    SDL_GL_GetDrawableSize(window_, &m.drawableWidth, &m.drawableHeight);
    SDL_GetWindowSize(window_, &m.windowWidth, &m.windowHeight);
    return m;
  }
  void swap() {
    SDL_GL_SwapWindow(window_);
  }

 private:
  static int noDisplay(const char* why) {
    std::fprintf(stderr, "motorua: cannot open a window (%s); use --headless to run without one\n",
                 why);
    return 3;
  }
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoUp_ = false;
};

}  // namespace

int runWindow(World& world, const FrontEndOptions& options) {
  Window window;
  if (int rc = window.open(options); rc != 0) return rc;
  world.app().setExternalOpen(true);
  RenderWorld& render = world.systemOrAdd<RenderWorld>();
  auto renderer = GlRenderer::create(render);
  if (!renderer) {
    std::fprintf(stderr, "motorua: %s\n", renderer.error().c_str());
    return 1;
  }
  render.setBackend(renderer.value().get());
  // No output device means silent play, not a failure; a recording needs its loopback.
  constexpr int kRecordRate = 48000;
  const bool recording = !options.soundPath.empty();
  AudioWorld& audio = world.systemOrAdd<AudioWorld>();
  auto sound = recording ? OpenAlBackend::openLoopback(kRecordRate) : OpenAlBackend::openDefault();
  if (sound)
    audio.setBackend(sound.value().get());
  else if (recording) {
    std::fprintf(stderr, "motorua: --sound: %s\n", sound.error().c_str());
    render.setBackend(nullptr);
    return 1;
  } else
    world.log().warning("audio: " + sound.error() + "; playing without sound");
  std::vector<float> recorded, block;
  double recordDebt = 0;  // fractional frames of sound owed to the next frame

  UiDrawing drawing(world);
  if (auto r = drawing.init(window.sdl(), window.context()); !r) {
    std::fprintf(stderr, "motorua: %s\n", r.error().c_str());
    render.setBackend(nullptr);
    audio.setBackend(nullptr);
    return 1;
  }
  Input& input = world.systemOrAdd<Input>();
  Ui& ui = world.systemOrAdd<Ui>();

  // A screenshot or recording run steps the virtual clock so what it keeps does not depend
  // on speed.
  const bool fixedStep = !options.screenshotPath.empty() || recording;
  Uint64 last = SDL_GetPerformanceCounter();
  const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  double busySeconds = 0;
  int frames = 0;
  int exitCode = 0;
  bool running = true;
  while (running) {
    // Read anew each frame because the window can be resized; the same sizes convert the events,
    // set the screen size and measure the screenshot.
    WindowMetrics m = window.metrics();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!feedEvent(world, drawing, e, m)) running = false;
    // The phone's keyboard shows only while a text field has the focus.
    if (ui.focused() && !SDL_IsTextInputActive())
      SDL_StartTextInput();
    else if (!ui.focused() && SDL_IsTextInputActive())
      SDL_StopTextInput();

    Uint64 now = SDL_GetPerformanceCounter();
    double delta = fixedStep ? world.options().frameDelta : (now - last) * tick;
    last = now;
    const int w = m.drawableWidth, h = m.drawableHeight;
    render.setScreenSize(w, h);
    input.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
    if (options.beforeFrame) options.beforeFrame(world);
    world.frame(delta);  // draws the 3D view at its render stage
    if (recording) {
      recordDebt += delta * kRecordRate;
      // Only whole sample frames can be rendered, and the remainder carries over so the sound
      // keeps pace with the clock. At a delta of 1/70 s, 685.71 are due: 685 are rendered now and
      // 686 next time.
      const int n = static_cast<int>(recordDebt);
      recordDebt -= n;
      block.resize(2 * static_cast<size_t>(n));
      sound.value()->render(block.data(), n);
      recorded.insert(recorded.end(), block.begin(), block.end());
    }
    drawing.draw(w, h);
    // Taken before the swap and the delay, so neither wait counts as work.
    busySeconds += (SDL_GetPerformanceCounter() - now) * tick;
    ++frames;

    // The count is tested after the frame has run, so a limit of 0 ends after one frame just as 1
    // does; a negative limit never ends the loop.
    if (options.frames >= 0 && frames >= options.frames) {
      running = false;
      if (!options.screenshotPath.empty()) {
        // The pixels have to be read before the swap, which leaves the back buffer's contents
        // undefined.
        if (auto r = writeFramebufferPng(options.screenshotPath, w, h); !r) {
          std::fprintf(stderr, "motorua: %s\n", r.error().c_str());
          exitCode = 1;
        }
      }
    }
    window.swap();
    if (world.app().quitRequested()) running = false;
    // Vsync paces most displays; a frame-rate target set by the game caps the rest.
    if (int fps = world.app().targetFrameRate(); fps > 0 && !fixedStep) {
      // Measured from the clock reading taken before the world stepped, so the swap's wait counts
      // too. At 30 fps with 20 ms gone, 13.3 ms are left and the delay is 13 ms.
      double left = 1.0 / fps - (SDL_GetPerformanceCounter() - now) * tick;
      if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
  }
  // The renderer is detached and then destroyed while the GL context still exists; the sound
  // backend is detached before it goes at return.
  render.setBackend(nullptr);
  renderer.value().reset();
  audio.setBackend(nullptr);
  if (recording)
    if (auto r = saveWav(options.soundPath, kRecordRate, 2, recorded); !r) {
      std::fprintf(stderr, "motorua: %s\n", r.error().c_str());
      exitCode = 1;
    }
  if (frames > 0)
    std::printf("motorua: %d frames, %.2f ms mean frame time (without the wait for the display)\n",
                frames, 1000.0 * busySeconds / frames);
  return exitCode;
}

// Covers the UI component types as well as the render and audio ones.
void registerFrontEndTypes(TypeRegistry& types) {
  registerRenderTypes(types);
  registerAudioTypes(types);
  registerUiTypes(types);
}

}  // namespace motorua
