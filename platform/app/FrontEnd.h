#pragma once
// The window front end: an SDL window with an OpenGL context that draws, hears and feeds a
// World. Only the windowed path links it; headless runs never touch SDL, GL or OpenAL.

#include <functional>
#include <string>

namespace motorua {

class World;
class TypeRegistry;

struct FrontEndOptions {
  int width = 1280;
  int height = 720;
  std::string screenshotPath;  // written as PNG after `frames` frames; empty: none
  int frames = -1;             // -1: until quit
  // The mix rendered through a loopback device into this WAV file (stereo, 48 kHz) instead of
  // played on the output; like a screenshot run, it steps the virtual clock. Empty: played.
  std::string soundPath;
  std::function<void(World&)> beforeFrame;  // called before each frame (a timeline's events)
};

/// Opens a window on `world` and runs frames until quit (or `frames`), drawing, feeding input
/// and playing sound. Returns the process exit code; 3 when no display can be opened (after
/// printing one line that says so and offers --headless).
int runWindow(World& world, const FrontEndOptions& options);

/// Registers the render and audio component types.
void registerFrontEndTypes(TypeRegistry&);

}  // namespace motorua
