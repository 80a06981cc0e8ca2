// The UI model drawn with Dear ImGui: every widget at its rect, laid out by the model's own
// anchors, bottom canvas first. Text always goes through AddText, never a format string.

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/app/WindowParts.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GlApi.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Ui.h"

namespace motorua {

namespace {

#if defined(__ANDROID__)
// Has to suit the context that Window::open asks for: ES 3.0 on Android, 3.3 core elsewhere.
constexpr const char* kGlslVersion = "#version 300 es";
#else
constexpr const char* kGlslVersion = "#version 330 core";
#endif

// DejaVu Sans covers Portuguese and the currency signs (fonts-dejavu-core).
constexpr const char* kFontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr float kFontBakeSize = 32;  // drawn scaled to each label's size
// Basic Latin and Latin-1 (ã, é, ç ...), general punctuation (U+200B zero width space)
// and currency signs.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0x20A0, 0x20CF, 0};

// Clamps each channel and rounds to the nearest byte, so 0.5 becomes 128 and 1.2 becomes 255. The
// scale acts on alpha alone.
ImU32 rgba(Color c, float alphaScale = 1) {
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale));
}

/// The colour at a point of the picker's field: hue across, brightness up, full saturation.
Color fieldColor(float u, float v) {
  // The hue circle is split into six sectors, in each of which one channel is full, one is zero
  // and x ramps between them. At u = 0.25, h is 1.5 and x is 0.5, which gives (0.5, 1, 0) at full
  // brightness. At u = 1, h is 6 and wraps to sector 0, so both ends are red.
  float h = std::clamp(u, 0.0f, 1.0f) * 6, b = std::clamp(v, 0.0f, 1.0f);
  float x = 1 - std::abs(std::fmod(h, 2.0f) - 1);
  float r = 0, g = 0, bl = 0;
  switch (static_cast<int>(h) % 6) {
    case 0:
      r = 1, g = x;
      break;
    case 1:
      r = x, g = 1;
      break;
    case 2:
      g = 1, bl = x;
      break;
    case 3:
      g = x, bl = 1;
      break;
    case 4:
      r = x, bl = 1;
      break;
    default:
      r = 1, bl = x;
      break;
  }
  return {r * b, g * b, bl * b, 1};
}

constexpr Color kFieldBack{0.96f, 0.96f, 0.96f, 1}, kInk{0.10f, 0.10f, 0.12f, 1},
    kOutline{0.35f, 0.35f, 0.40f, 1}, kAccent{0.20f, 0.50f, 0.95f, 1};

}  // namespace

// Holds the ImGui drawing state and what pointer events are tested against. Rectangles are in
// drawable pixels with the origin at the bottom left and are flipped only when handed to ImGui.
struct UiDrawing::Impl {
  World& world;
  bool ready = false;
  ImFont* font = nullptr;
  ImDrawList* dl = nullptr;
  float height = 0;  // drawable height, for the y flip

  // The dropdown may be destroyed between the frame that drew its list and the press that hits it,
  // so users of the reference check it first.
  struct OpenList {
    Ref<Dropdown> dropdown;
    ScreenRect rows;  // the whole list
    float rowHeight;
  };
  struct PickerField {
    Ref<ColorPicker> picker;
    ScreenRect field;
  };
  // Presses arrive between frames, so they are tested against what the last finished frame showed,
  // while the next frame fills the drawing lists below.
  std::vector<OpenList> lists;  // from the last drawn frame
  std::vector<PickerField> pickers;
  std::vector<OpenList> drawingLists;  // being collected this frame
  std::vector<PickerField> drawingPickers;
  // Keeps the field as it was when the pointer went down, so later moves are measured against that
  // rectangle.
  struct Drag {
    int pointer;
    Ref<ColorPicker> picker;
    ScreenRect field;
  };
  std::vector<Drag> drags;

  // Sprites by name (content/ui/<name>.png), loaded on first use; 0 when they cannot be.
  std::unordered_map<std::string, unsigned> sprites;

  explicit Impl(World& w) : world(w) {}
  // Deletes GL textures, so the context must still exist; in runWindow the window is declared
  // before the drawing and therefore outlives it.
  ~Impl() {
    for (auto& [name, tex] : sprites)
      if (tex) glDeleteTextures(1, &tex);
  }

  unsigned sprite(const std::string& name) {
    // The 0 is stored before loading is tried, so a sprite that fails is remembered and neither
    // retried nor warned about again.
    auto [it, fresh] = sprites.try_emplace(name, 0u);
    if (!fresh) return it->second;
    // The name becomes part of a file path, so it is checked before the path is built.
    if (const char* why = contentNameProblem(name)) {
      world.log().warning("sprite \"" + name + "\": " + why);
      return 0;
    }
    std::string file = world.options().contentRoot + "/ui/" + name + ".png";
    int w = 0, h = 0, n = 0;
    // Asks for four channels whatever the file holds, which matches the RGBA upload below.
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) {
      world.log().warning("sprite \"" + name + "\": ui/" + name + ".png cannot be read");
      return 0;
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    stbi_image_free(px);
    it->second = tex;
    return tex;
  }

  // Flips y for ImGui, whose origin is the top left: at a height of 720, y = 700 becomes 20.
  ImVec2 at(Vec2 p) const { return {p.x, height - p.y}; }
  // ImGui wants the top-left corner and then the bottom-right; after the flip those come from
  // (min.x, max.y) and (max.x, min.y).
  void fill(const ScreenRect& r, ImU32 c) {
    dl->AddRectFilled(at({r.min.x, r.max.y}), at({r.max.x, r.min.y}), c);
  }
  void outline(const ScreenRect& r, ImU32 c) {
    dl->AddRect(at({r.min.x, r.max.y}), at({r.max.x, r.min.y}), c);
  }

  void text(const std::string& s, float size, const ScreenRect& r, TextAlignment a, ImU32 c,
            bool wrap = false) {
    if (s.empty() || size <= 0) return;
    const char* begin = s.data();
    const char* end = begin + s.size();
    // ImGui takes a wrap width of 0 as no wrapping, so a wrapped label in an empty rect still gets
    // 1 pixel.
    float wrapWidth = wrap ? std::max(1.0f, r.size().x) : 0.0f;
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrapWidth, begin, end);
    // Relies on TextAlignment running row by row from the top, left to right in each row. The
    // value 5 gives column 2 and row 1: the text ends at the right edge and is centred vertically.
    // Text larger than the rect sticks out on the side the alignment leaves free, or on both when
    // centred.
    int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;  // row 0 is the top
    float x = r.min.x + (r.size().x - extent.x) * (col * 0.5f);
    float yTop = r.max.y - (r.size().y - extent.y) * (row * 0.5f);
    dl->AddText(font, size, at({x, yTop}), c, begin, end, wrapWidth);
  }

  void drawText(const Text& t, const ScreenRect& r, float scale) {
    text(t.text, static_cast<float>(t.fontSize) * scale, r, t.alignment, rgba(t.color), t.wrap);
  }

  // Cuts the image off from the right at fillAmount. The texture is cut at the same fraction, so
  // 0.5 shows the sprite's left half at its normal width, not the whole sprite squeezed. A sprite
  // that cannot be loaded falls back to a plain coloured rect.
  void drawImage(const Image& img, const ScreenRect& r) {
    float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
    ScreenRect filled = r;
    filled.max.x = r.min.x + r.size().x * amount;
    if (unsigned tex = img.sprite.empty() ? 0 : sprite(img.sprite)) {
      // Tinted by the image's colour; the sprite's top row at the rect's top.
      dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex)),
                   at({filled.min.x, filled.max.y}), at({filled.max.x, filled.min.y}), {0, 0},
                   {amount, 1}, rgba(img.color));
      return;
    }
    fill(filled, rgba(img.color));
  }

  // The box is a square on the rect's shorter side, at the left edge and centred vertically, which
  // leaves the rest of a wide rect free.
  void drawToggle(const Toggle& t, const ScreenRect& r) {
    float side = std::min(r.size().x, r.size().y);
    ScreenRect box{{r.min.x, r.center().y - side / 2}, {r.min.x + side, r.center().y + side / 2}};
    fill(box, rgba(kFieldBack));
    outline(box, rgba(kOutline));
    if (t.isOn()) {
      float inset = side * 0.22f;
      fill({box.min + Vec2{inset, inset}, box.max - Vec2{inset, inset}}, rgba(kAccent));
    }
  }

  // Sizes follow the rect's height: at 40 pixels the track is 8 thick and the knob's radius 18.
  // The lower limits keep both visible on a very flat slider.
  void drawSlider(const Slider& s, const ScreenRect& r) {
    float cy = r.center().y, thick = std::max(2.0f, r.size().y * 0.2f);
    ScreenRect track{{r.min.x, cy - thick / 2}, {r.max.x, cy + thick / 2}};
    fill(track, rgba(kOutline));
    float x = r.min.x + r.size().x * s.normalizedValue();
    fill({track.min, {x, track.max.y}}, rgba(kAccent));
    float knob = std::max(4.0f, r.size().y * 0.45f);
    dl->AddCircleFilled(at({x, cy}), knob, rgba(kFieldBack));
    dl->AddCircle(at({x, cy}), knob, rgba(kOutline));
  }

  // Draws the closed field only. An expanded list is noted for later, because drawing it here
  // would let widgets that come after it cover it.
  void drawDropdown(Dropdown& d, const ScreenRect& r, float scale) {
    fill(r, rgba(kFieldBack));
    outline(r, rgba(kOutline));
    float pad = 8 * scale, size = std::min(r.size().y * 0.6f, 18 * scale);
    text(d.selectedText(), size, {r.min + Vec2{pad, 0}, r.max - Vec2{r.size().y, 0}},
         TextAlignment::MiddleLeft, rgba(kInk));
    Vec2 c{r.max.x - r.size().y * 0.5f, r.center().y};
    float a = r.size().y * 0.15f;
    dl->AddTriangleFilled(at({c.x - a, c.y + a * 0.5f}), at({c.x + a, c.y + a * 0.5f}),
                          at({c.x, c.y - a * 0.7f}), rgba(kInk));
    if (!d.expanded() || d.options().empty()) return;
    float rowH = r.size().y;
    // For a field from y = 100 to 140 with three options the list needs 120 pixels. Below it would
    // end at -20, so it goes above, from 140 to 260.
    float listH = rowH * static_cast<float>(d.options().size());
    // Below the field, or above it when the screen ends first.
    float top = r.min.y - listH >= 0 ? r.min.y : r.max.y + listH;
    drawingLists.push_back({&d, {{r.min.x, top - listH}, {r.max.x, top}}, rowH});
  }

  void drawOpenList(const OpenList& l, float scale) {
    const Dropdown* d = l.dropdown.get();
    if (!d) return;
    fill(l.rows, rgba(kFieldBack));
    outline(l.rows, rgba(kOutline));
    float pad = 8 * scale, size = std::min(l.rowHeight * 0.6f, 18 * scale);
    for (size_t i = 0; i < d->options().size(); ++i) {
      // Option 0 is at the top and later ones go down; pointerDown counts rows the same way.
      float rowTop = l.rows.max.y - l.rowHeight * static_cast<float>(i);
      ScreenRect row{{l.rows.min.x, rowTop - l.rowHeight}, {l.rows.max.x, rowTop}};
      if (static_cast<int>(i) == d->value()) fill(row, rgba(kAccent, 0.25f));
      text(d->options()[i], size, {row.min + Vec2{pad, 0}, row.max}, TextAlignment::MiddleLeft,
           rgba(kInk));
    }
  }

  void drawInputField(const InputField& f, const ScreenRect& r, float scale) {
    fill(r, rgba(kFieldBack));
    outline(r, rgba(f.focused() ? kAccent : kOutline));
    float pad = 8 * scale, size = std::min(r.size().y * 0.6f, 18 * scale);
    ScreenRect inner{r.min + Vec2{pad, 0}, r.max - Vec2{pad, 0}};
    // Long text is cut at the padded edges instead of running over its neighbours.
    dl->PushClipRect(at({inner.min.x, inner.max.y}), at({inner.max.x, inner.min.y}), true);
    text(f.text(), size, inner, TextAlignment::MiddleLeft, rgba(kInk));
    // The caret blinks with ImGui's clock, half a second on and half a second off, and stands
    // after the last character.
    if (f.focused() && static_cast<int>(ImGui::GetTime() * 2) % 2 == 0) {
      const char* b = f.text().data();
      float w = font->CalcTextSizeA(size, FLT_MAX, 0, b, b + f.text().size()).x;
      float x = inner.min.x + w + 1, cy = r.center().y;
      dl->AddLine(at({x, cy - size * 0.5f}), at({x, cy + size * 0.5f}), rgba(kInk));
    }
    dl->PopClipRect();
  }

  void drawColorPicker(ColorPicker& p, const ScreenRect& r) {
    // The colour field on the left; on the right the chosen colour above the starting one.
    float split = r.min.x + r.size().x * 0.8f;
    ScreenRect field{r.min, {split - 4, r.max.y}};
    // Colours blend linearly inside a strip. Twelve strips put an edge on each of the six hue
    // corners, so the blend matches fieldColor there; a count that is not a multiple of six would
    // cut corners off.
    const int steps = 12;
    for (int i = 0; i < steps; ++i) {
      float u0 = static_cast<float>(i) / steps, u1 = static_cast<float>(i + 1) / steps;
      float x0 = field.min.x + field.size().x * u0, x1 = field.min.x + field.size().x * u1;
      // The colours go clockwise from the top left, so full brightness is at the top and black at
      // the bottom, as pick reads it back.
      dl->AddRectFilledMultiColor(at({x0, field.max.y}), at({x1, field.min.y}),
                                  rgba(fieldColor(u0, 1)), rgba(fieldColor(u1, 1)),
                                  rgba(fieldColor(u1, 0)), rgba(fieldColor(u0, 0)));
    }
    outline(field, rgba(kOutline));
    ScreenRect swatch{{split, r.min.y}, r.max};
    float mid = r.min.y + r.size().y * 0.25f;
    fill({{split, mid}, r.max}, rgba(p.color()));
    fill({{split, r.min.y}, {r.max.x, mid}}, rgba(p.startingColor()));
    outline(swatch, rgba(kOutline));
    drawingPickers.push_back({&p, field});
  }

  /// Draws `go` and its subtree; `fixed` places `go` itself (a world-space canvas).
  void walk(GameObject& go, const ScreenRect& parent, float scale,
            const ScreenRect* fixed = nullptr) {
    // An inactive object hides its whole subtree, since the children are reached only from here.
    if (!go.activeInHierarchy()) return;
    ScreenRect r = parent;
    bool clip = false;
    if (fixed)
      r = *fixed;
    else
      for (auto& c : go.components())
        if (auto* rt = dynamic_cast<RectTransform*>(c.get())) r = rt->place(parent, scale);
    // Components draw in their order on the object, and children come afterwards, so they lie on
    // top. The rect is settled beforehand, so it does not matter where the RectTransform stands
    // among the components.
    for (auto& c : go.components()) {
      Component* comp = c.get();
      if (comp->isDestroyed() || !comp->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp)) {
        drawImage(*img, r);
      } else if (auto* t = dynamic_cast<Text*>(comp)) {
        drawText(*t, r, scale);
      } else if (auto* tg = dynamic_cast<Toggle*>(comp)) {
        drawToggle(*tg, r);
      } else if (auto* sl = dynamic_cast<Slider*>(comp)) {
        drawSlider(*sl, r);
      } else if (auto* dd = dynamic_cast<Dropdown*>(comp)) {
        drawDropdown(*dd, r, scale);
      } else if (auto* in = dynamic_cast<InputField*>(comp)) {
        drawInputField(*in, r, scale);
      } else if (auto* cp = dynamic_cast<ColorPicker*>(comp)) {
        drawColorPicker(*cp, r);
      } else if (auto* b = dynamic_cast<Button*>(comp)) {
        if (b->pressed()) fill(r, IM_COL32(0, 0, 0, 60));  // a held button darkens
      } else if (dynamic_cast<ScrollView*>(comp) || dynamic_cast<RectMask*>(comp)) {
        clip = true;
      }
    }
    // Clips only the children, as the object's own components are already drawn. The new rect is
    // intersected with the current one, so nested scroll views cannot draw outside their parents.
    if (clip) dl->PushClipRect(at({r.min.x, r.max.y}), at({r.max.x, r.min.y}), true);
    for (auto* child : go.transform().children()) walk(child->gameObject(), r, scale);
    if (clip) dl->PopClipRect();
  }

  /// A world-space canvas is one reference pixel per `scale` metres of its object: drawn
  /// facing the screen at the point the camera sees its object, and smaller further away.
  void drawInWorld(Canvas& c, const Camera& cam, int w, int h) {
    const Transform& t = c.transform();
    Vec3 s = cam.worldToScreenPoint(t.position(), w, h);
    // Drops canvases outside the camera's depth range, which also keeps the division by s.z away
    // from points behind the camera.
    if (s.z < cam.nearClipPlane || s.z > cam.farClipPlane) return;
    // The screen's height divided by the height the camera sees at that depth. With 720 pixels, a
    // 60 degree field of view and a depth of 10, one metre takes about 62 pixels.
    float pixelsPerMetre = h / (2 * std::tan(cam.fieldOfView * kDegToRad * 0.5f)) / s.z;
    float scale = std::abs(t.lossyScale().x) * pixelsPerMetre;
    Vec2 size, pivot{0.5f, 0.5f};
    if (auto* rt = c.gameObject().getComponent<RectTransform>()) {
      size = rt->sizeDelta * scale;
      pivot = rt->pivot;
    }
    // Places the rect so that its pivot lies on the projected point: a pivot of 0.5 centres it
    // there, 0 puts its left or bottom edge there.
    Vec2 min{s.x - size.x * pivot.x, s.y - size.y * pivot.y};
    ScreenRect r{min, min + size};
    if (r.max.x < 0 || r.min.x > w || r.max.y < 0 || r.min.y > h) return;
    walk(c.gameObject(), r, scale, &r);
  }

  // Needs the GL context current and the world's 3D view already drawn, since the UI is blended
  // over it. The platform backends start their frame before ImGui does.
  void draw(int w, int h) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    height = static_cast<float>(h);
    // This list needs no ImGui window, so widgets can go anywhere on the screen.
    dl = ImGui::GetBackgroundDrawList();
    drawingLists.clear();
    drawingPickers.clear();
    Ui& ui = world.systemOrAdd<Ui>();
    Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    // World-space canvases (labels over things) first, as part of the scene behind the HUD.
    const RenderFrame& frame = world.systemOrAdd<RenderWorld>().lastFrame();
    if (!frame.views.empty())
      for (Canvas* c : ui.canvases())
        if (c->worldSpace) drawInWorld(*c, *frame.views.back().camera, w, h);
    // Keeps the scale of the last screen canvas for the open lists, or 1 when there is none.
    float topScale = 1;
    for (Canvas* c : ui.canvases()) {
      if (c->worldSpace) continue;
      topScale = c->scaleFor(screen);
      walk(c->gameObject(), {{0, 0}, screen}, topScale);
    }
    // Open lists go over everything else.
    for (auto& l : drawingLists) drawOpenList(l, topScale);
    // What this frame collected becomes what presses are tested against; the old entries are
    // cleared when the next draw starts.
    lists.swap(drawingLists);
    pickers.swap(drawingPickers);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }

  // Turns a pointer position into a field colour. A drag may leave the field: fieldColor clamps
  // both fractions, so the colour sticks to the nearest edge. A field without width or height
  // reads as 0.
  void pick(Drag& d, Vec2 p) {
    ColorPicker* cp = d.picker.get();
    if (!cp) return;
    Vec2 s = d.field.size();
    float u = s.x > 0 ? (p.x - d.field.min.x) / s.x : 0;
    float v = s.y > 0 ? (p.y - d.field.min.y) / s.y : 0;
    // Queued: the model dispatches it at the next input stage.
    (void)world.systemOrAdd<Ui>().pickColor(cp->gameObject().path(), fieldColor(u, v));
  }
};

UiDrawing::UiDrawing(World& world) : impl_(std::make_unique<Impl>(world)) {}

// Shuts ImGui down only if init succeeded, as a failed init has already destroyed the context. The
// sprites are freed after this body, when impl_ goes.
UiDrawing::~UiDrawing() {
  if (!impl_->ready) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

Result<void> UiDrawing::init(SDL_Window* window, void* glContext) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout files beside the game
  // Keeps ImGui from changing the system's mouse cursor.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  for (const char* path : kFontPaths)
    if (std::filesystem::exists(path)) {
      // ImGui keeps the pointer to the glyph ranges until it builds the font atlas, so that table
      // has to be static, not a local.
      impl_->font = io.Fonts->AddFontFromFileTTF(path, kFontBakeSize, nullptr, kGlyphRanges);
      if (impl_->font) break;
    }
  if (!impl_->font) {
    impl_->world.log().warning("ui: DejaVu Sans not found; labels fall back to ASCII only");
    impl_->font = io.Fonts->AddFontDefault();
  }
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init(kGlslVersion)) {
    ImGui::DestroyContext();
    return Error{"ImGui did not start on this window"};
  }
  // Until this is set, processEvent and draw do nothing.
  impl_->ready = true;
  return {};
}

void UiDrawing::processEvent(const SDL_Event& e) {
  if (impl_->ready) ImGui_ImplSDL2_ProcessEvent(&e);
}

void UiDrawing::draw(int width, int height) {
  if (impl_->ready) impl_->draw(width, height);
}

// Returns true when the press belongs to the UI drawing, which tells feedEvent not to pass it on.
// Open lists are tested before colour fields because they are drawn over them.
bool UiDrawing::pointerDown(int pointerId, Vec2 p) {
  for (auto& l : impl_->lists) {
    Dropdown* d = l.dropdown.get();
    if (!d || !d->expanded() || !l.rows.contains(p)) continue;
    // With the list's top at 260 and rows of 40, a press at y = 200 gives 60 / 40, so row 1. The
    // clamp covers the bottom edge, where the division would give one row too many, and options
    // removed since the list was drawn.
    int row = static_cast<int>((l.rows.max.y - p.y) / l.rowHeight);
    row = std::clamp(row, 0, static_cast<int>(d->options().size()) - 1);
    (void)impl_->world.systemOrAdd<Ui>().choose(d->gameObject().path(), row);
    return true;
  }
  for (auto& f : impl_->pickers) {
    if (!f.picker || !f.field.contains(p)) continue;
    // The press picks a colour at once, so a tap without movement counts too.
    impl_->drags.push_back({pointerId, f.picker, f.field});
    impl_->pick(impl_->drags.back(), p);
    return true;
  }
  return false;
}

// Each pointer drives its own drags, so two fingers can work two pickers at once. A pointer that
// holds no field changes nothing here.
void UiDrawing::pointerMove(int pointerId, Vec2 p) {
  for (auto& d : impl_->drags)
    if (d.pointer == pointerId) impl_->pick(d, p);
}

// Ends the pointer's drags and keeps the colour last picked; an id without a drag is ignored.
void UiDrawing::pointerUp(int pointerId) {
  std::erase_if(impl_->drags, [&](const Impl::Drag& d) { return d.pointer == pointerId; });
}

}  // namespace motorua
