#pragma once
// Pieces of the window loop (front end only; game code never includes this): the ImGui
// drawing of the UI model and the translation of SDL events into the input and UI models.

#include <memory>

#include "platform/core/Result.h"
#include "platform/math/Vec.h"

struct SDL_Window;
union SDL_Event;

namespace motorua {

class World;

/// Draws every widget of the World's UI at its rect with Dear ImGui, and handles the parts
/// of a widget that only exist on screen: an open dropdown's option list and the colour
/// picker's colour field.
class UiDrawing {
 public:
  explicit UiDrawing(World& world);
  ~UiDrawing();
  /// Needs the window's GL context current.
  Result<void> init(SDL_Window* window, void* glContext);
  void processEvent(const SDL_Event& e);
  /// Draws over the 3D picture, `width` x `height` drawable pixels.
  void draw(int width, int height);

  /// A pointer going down at `p` (screen pixels, y up). True when an on-screen part took it
  /// and the UI model must not see it.
  bool pointerDown(int pointerId, Vec2 p);
  void pointerMove(int pointerId, Vec2 p);
  void pointerUp(int pointerId);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Window geometry for translating event coordinates.
struct WindowMetrics {
  int drawableWidth = 0, drawableHeight = 0;
  int windowWidth = 0, windowHeight = 0;
};

/// Feeds one SDL event to the World's input, UI and application state. False on quit.
bool feedEvent(World& world, UiDrawing& ui, const SDL_Event& e, const WindowMetrics& m);

}  // namespace motorua
