/*
 * Draws the engine's scenes and canvases with SDL, into a window where one opens and otherwise
 * into a surface in memory, and passes the window's events on to the engine. Draw fills the
 * cameras' textures first, then draws the world and the remaining canvases over it. World items
 * are collected, sorted and drawn as boxes or dots, while canvases are walked as trees, parents
 * before children. Text is laid out, plain or rich, before it is drawn. The draw methods share
 * renderer_, which DrawInto exchanges for a while, and they turn the engine's upward y into SDL's
 * downward one.
 */
#include "platform/engine/Presenter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Material.h"
#include "platform/engine/Particles.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/RichText.h"

namespace engine {
namespace {

// Ends in a slash because Font appends the face's name, an optional "-Bold" and ".ttf" straight to
// it.
constexpr const char* FontFolder = "/usr/share/fonts/truetype/dejavu/";
// Font falls back on this face when a name is refused by PlainFaceName or its file does not open.
constexpr const char* DefaultFace = "DejaVuSans";

// Face names come from content: only letters, so no name reaches outside the font folder.
bool PlainFaceName(const std::string& face) {
  // The ranges are written out so that the locale plays no part. A name with a digit, a space, a
  // dot or a slash is refused.
  return !face.empty() && face.size() <= 40 && std::all_of(face.begin(), face.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// Where the material gives an underlay, it is drawn this far down and right, in pixels.
constexpr float UnderlayOffset = 2;

// Tells whether a window is worth trying: DISPLAY or WAYLAND_DISPLAY must be set and not empty. An
// SDL_VIDEODRIVER of "offscreen" or "dummy" overrules both, as those drivers show nothing.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) return false;
  return (x != nullptr && *x != 0) || (w != nullptr && *w != 0);
}

// Clamps before the cast, since a float outside the range of Uint8 has no defined conversion. The
// added half rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to
// 255.
Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// Multiplies alpha too, so a half transparent tint on a half transparent colour gives 0.25.
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The stand-in colour of a picture without art: its library colour, else white.
Color ArtColor(const std::string& name) {
  const Color* art = SpriteLibrary::Global().Find(name);
  return art != nullptr ? *art : Color{1, 1, 1, 1};
}

// Labels of world shapes: black on light colours, white on dark ones.
Color LabelColor(Color fill) {
  // Green weighs most and blue least, as the eye sees them: pure green gives 0.587 and a black
  // label, pure red 0.299 and a white one. The label's alpha follows the fill's, so both fade
  // together.
  const float luminance = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
  return luminance > 0.5f ? Color{0, 0, 0, 0.8f * fill.a} : Color{1, 1, 1, 0.9f * fill.a};
}

// A superscript's size, of the size around it, and how far its baseline rises, of the base
// font's ascent, where the face does not tell its capitals' height.
constexpr float SuperscriptScale = 0.5f;
constexpr float SuperscriptRise = 0.5f;

// The typewriter's visible characters: whole UTF-8 code points (a negative count shows all).
void KeepVisible(std::string& shown, int visible, int& count) {
  if (visible < 0) return;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
    // between characters: with a limit of 1, a letter of two bytes is kept whole and the string is
    // cut at byte 2.
    if ((static_cast<unsigned char>(shown[k]) & 0xC0) == 0x80) continue;
    if (count++ == visible) {
      shown.resize(k);
      return;
    }
  }
}

// World shapes smaller than this (pixels high) carry no label.
constexpr float MinLabelledHeight = 14;

// A particle system's stand-in, in world units at scale 1.
constexpr int ParticleDots = 5;
constexpr float ParticleRadius = 0.15f;
constexpr float ParticleDotSize = 0.06f;
constexpr Color ParticleColor{1, 0.85f, 0.4f, 0.9f};

}  // namespace

// Tries a window first and falls back to a surface in memory. Afterwards renderer_ is set and
// draws on one of the two: window_ is null when the surface is used. Throws when not even the
// surface can be drawn on.
Presenter::Presenter(int width, int height, bool preferWindow) : width_(width), height_(height) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
  if (preferWindow && DisplayAvailable() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    window_ = SDL_CreateWindow("battle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    // The window may have opened and its renderer failed. It is closed again, because PollEvents
    // and Draw take a window_ that is not null as the sign that there is a window to serve.
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_ == nullptr) throw std::runtime_error(std::string("SDL surface: ") + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) throw std::runtime_error(std::string("SDL renderer: ") + SDL_GetError());
  }
  // SDL's own default for fills and lines overwrites what is below; blending is needed for colours
  // with an alpha under 1.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Presenter::~Presenter() {
  // A missing face shares the default face's font: close each font once.
  std::vector<TTF_Font*> open;
  for (auto& [key, font] : fonts_) {
    // The map may also hold null, for a size at which not even the default face opened.
    if (font != nullptr && std::find(open.begin(), open.end(), font) == open.end()) open.push_back(font);
  }
  for (TTF_Font* font : open) TTF_CloseFont(font);
  // The renderer goes before the surface or window it draws on.
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

// Finds a font in fonts_ or opens and stores it. A face that does not open is stored under its own
// name with the default face's font, so its file is tried once for a size and weight. When the
// default face fails too, null is stored: the error is logged once for that size and weight, and
// callers draw no text.
TTF_Font* Presenter::Font(const std::string& face, int size, bool bold) {
  size = std::clamp(size, 4, 200);
  // Looked up without copying the face's name; only a new font stores it.
  const std::string_view name = PlainFaceName(face) ? std::string_view(face) : std::string_view(DefaultFace);
  auto it = fonts_.find(std::make_tuple(name, size, bold));
  if (it != fonts_.end()) return it->second;
  // An own copy of the name from here on, since the view may point into the caller's string while
  // the map keeps its key.
  const std::tuple<std::string, int, bool> key(std::string(name), size, bold);
  TTF_Font* font = TTF_OpenFont((FontFolder + std::get<0>(key) + (bold ? "-Bold" : "") + ".ttf").c_str(), size);
  if (font == nullptr && name != DefaultFace) {
    font = Font(DefaultFace, size, bold);
  } else if (font == nullptr) {
    Logger::LogError(std::string("Font not found: ") + TTF_GetError());
  }
  fonts_[key] = font;
  return font;
}

// Empties SDL's event queue and turns what concerns the engine into finger, key, focus and pause
// calls. mouseDown_ and minimised_ carry state from one call to the next.
void Presenter::PollEvents(Engine& engine) {
  if (window_ == nullptr) return;
  SDL_Event e;
  Input& input = engine.GetInput();
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: closeRequested_ = true; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // The left button alone changes the finger's state. A press of another button still falls
        // through and reports the position, with mouseDown_ as it was.
        if (e.button.button == SDL_BUTTON_LEFT) mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
        [[fallthrough]];
      case SDL_MOUSEMOTION: {
        // SDL counts y from the top and the engine from the bottom: in a window 600 high, a mouse
        // at y 100 is passed on as 500.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // The mouse acts as one finger.
        input.SetFinger(0, mouseDown_, {static_cast<float>(x), static_cast<float>(height_ - y)});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input.SetKey(Key::Escape, down);
        if (e.key.keysym.sym == SDLK_RETURN) input.SetKey(Key::Return, down);
        if (e.key.keysym.sym == SDLK_q) input.SetKey(Key::Q, down);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetFocus(false);
        // A minimised window is the app in the background.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
          minimised_ = true;
          engine.SetPaused(true);
        }
        // SDL also reports a restore when a maximised window returns to its normal size. The flag
        // lets through just the restore that follows a minimise, so an engine paused for another
        // reason is not resumed here.
        if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimised_) {
          minimised_ = false;
          engine.SetPaused(false);
        }
        break;
      default: break;
    }
  }
}

// Draws one frame. The cameras' textures come before the screen, so that a RawImage showing one of
// them gets this frame's picture and not the last one's.
void Presenter::Draw(Engine& engine) {
  // Kept from frame to frame, so that a steady screen allocates nothing here.
  std::vector<Canvas*>& canvases = drawCanvases_;
  canvases.clear();
  engine.FindObjectsOfType(canvases);
  // A canvas inside another one is dropped here, because DrawTree reaches it on its way through
  // the root's tree; kept in the list, it would be drawn twice.
  std::erase_if(canvases, [](Canvas* c) { return !c->Enabled() || Canvas::RootCanvasOf(*c->Owner()) != c; });
  // By sorting order, ties in hierarchy order: an insertion sort needs no buffer for the few canvases.
  for (std::size_t i = 1; i < canvases.size(); ++i) {
    // The strict comparison stops at an equal order and so keeps ties as they were found: orders
    // 2, 1, 1 become 1, 1, 2 without the two ones changing places.
    for (std::size_t j = i; j > 0 && canvases[j]->sortingOrder < canvases[j - 1]->sortingOrder; --j) std::swap(canvases[j], canvases[j - 1]);
  }
  // Canvases drawn by a camera into its texture are not on the screen.
  auto targetOf = [](const Canvas* c) -> const Camera* {
    // The camera has to be enabled, active and have a texture. If one of these fails the result is
    // null, and the last loop of Draw puts the canvas on the screen instead.
    const Camera* camera = c->renderMode == RenderMode::ScreenSpaceCamera ? c->worldCamera.Get() : nullptr;
    if (camera == nullptr || camera->targetTexture == nullptr || !camera->Enabled() || !camera->Owner()->ActiveInHierarchy()) return nullptr;
    return camera;
  };
  std::vector<const Camera*> targets;
  for (const Canvas* c : canvases) {
    const Camera* camera = targetOf(c);
    // A camera is listed once however many canvases use it. DrawInto clears its picture before
    // drawing, so a call for each canvas would leave just the last one in the texture.
    if (camera != nullptr && std::find(targets.begin(), targets.end(), camera) == targets.end()) targets.push_back(camera);
  }
  for (const Camera* camera : targets) {
    std::vector<const Canvas*> drawn;
    for (const Canvas* c : canvases) {
      // Picked in the order of the sorted list, so the sorting order holds inside the texture as
      // well.
      if (targetOf(c) == camera) drawn.push_back(c);
    }
    // Kept alive while drawn: a hook may drop the camera's reference.
    const std::shared_ptr<RenderTexture> texture = camera->targetTexture;
    DrawInto(engine, drawn, *camera, *texture);
  }
  SDL_SetRenderDrawColor(renderer_, 24, 26, 32, 255);
  SDL_RenderClear(renderer_);
  // The world comes first, to lie under the canvases. Without a main camera DrawWorld returns at
  // once and the canvases stand on the cleared background.
  DrawWorld(engine, Camera::Main());
  for (const Canvas* c : canvases) {
    if (targetOf(c) == nullptr) DrawCanvas(*c);
  }
  if (window_ != nullptr) SDL_RenderPresent(renderer_);
}

// Draws a canvas with the fade of the enabled groups above it. The walk starts at the parent
// because DrawTree takes in the canvas object's own group; counted here too, an alpha of 0.5 would
// show as 0.25.
void Presenter::DrawCanvas(const Canvas& canvas) {
  float alpha = 1;
  for (const SceneObject* p = canvas.Owner()->Parent(); p != nullptr; p = p->Parent()) {
    if (const auto* g = p->GetComponent<CanvasGroup>(); g != nullptr && g->Enabled()) alpha *= g->alpha;
  }
  DrawTree(*canvas.Owner(), alpha);
}

// Puts a temporary renderer in the place of renderer_, so that the ordinary draw methods fill the
// texture without knowing of it. When a surface or the renderer cannot be made, the error is
// logged and the target keeps its old picture.
void Presenter::DrawInto(Engine& engine, const std::vector<const Canvas*>& canvases, const Camera& camera, RenderTexture& target) {
  // The picture is drawn at the screen's size with the screen's own drawing, then scaled.
  SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* offscreen = full != nullptr ? SDL_CreateSoftwareRenderer(full) : nullptr;
  // This surface has no pixels of its own: it lies over the target's, four bytes a pixel and no
  // padding, so the scaling below writes straight into the texture. Freeing the surface leaves
  // those pixels in place.
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormatFrom(target.Data(), target.Width(), target.Height(), 32, target.Width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (offscreen == nullptr || scaled == nullptr) {
    Logger::LogError(std::string("Render texture not drawn: ") + SDL_GetError());
  } else {
    SDL_SetRenderDrawBlendMode(offscreen, SDL_BLENDMODE_BLEND);
    // From here until the swap back, offscreen holds the screen's renderer. Nothing may return in
    // between: the cleanup below destroys whatever offscreen points to.
    std::swap(renderer_, offscreen);
    SDL_SetRenderDrawColor(renderer_, 24, 26, 32, 255);
    SDL_RenderClear(renderer_);
    DrawWorld(engine, &camera);
    for (const Canvas* c : canvases) DrawCanvas(*c);
    // The renderer may still hold queued commands; they have to reach the surface before it is
    // read below.
    SDL_RenderFlush(renderer_);
    std::swap(renderer_, offscreen);
    // Matters for the SDL_BlitScaled fallback: the picture's pixels replace the target's, alpha
    // included, and are not blended over the old ones.
    SDL_SetSurfaceBlendMode(full, SDL_BLENDMODE_NONE);
    if (SDL_SoftStretchLinear(full, nullptr, scaled, nullptr) != 0) SDL_BlitScaled(full, nullptr, scaled, nullptr);
  }
  if (scaled != nullptr) SDL_FreeSurface(scaled);
  // Before full is freed, as this renderer draws on it.
  if (offscreen != nullptr) SDL_DestroyRenderer(offscreen);
  if (full != nullptr) SDL_FreeSurface(full);
}

// Draws one canvas into the given target, whatever texture the camera itself has. The world as
// this camera sees it goes behind the canvas.
void Presenter::RenderCanvas(Engine& engine, const Canvas& canvas, const Camera& camera, RenderTexture& target) {
  DrawInto(engine, {&canvas}, camera, target);
}

// Makes a new texture with sides that SnapshotSide derives from the screen's. The canvas is still
// laid out at the full size and scaled down or up by DrawInto, so its proportions on the screen
// carry over to the drawing step.
std::shared_ptr<RenderTexture> Presenter::Snapshot(Engine& engine, const Canvas& canvas, const Camera& camera) {
  auto texture = std::make_shared<RenderTexture>(SnapshotSide(width_), SnapshotSide(height_));
  RenderCanvas(engine, canvas, camera, *texture);
  return texture;
}

// Without a presenter the caller still gets a texture, sized from the device's screen, with
// nothing drawn into it here.
std::shared_ptr<RenderTexture> SnapshotCanvas(Engine& engine, const Canvas& canvas, const Camera& camera) {
  if (Presenter* presenter = engine.GetPresenter()) return presenter->Snapshot(engine, canvas, camera);
  const Device& device = engine.GetDevice();
  return std::make_shared<RenderTexture>(Presenter::SnapshotSide(device.screenWidth), Presenter::SnapshotSide(device.screenHeight));
}

// Gathers the items of the loaded scenes into one list before sorting, so that layers and orders
// hold across scenes too. The list is a member, which lets its storage serve the next frame.
void Presenter::DrawWorld(Engine& engine, const Camera* camera) {
  if (camera == nullptr) return;
  worldItems_.clear();
  engine.Scenes().ForEachSceneFast([&](const EngineScene& scene) {
    if (!scene.IsLoaded()) return;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) CollectWorld(*scene.Root(i), worldItems_);
  });
  std::stable_sort(worldItems_.begin(), worldItems_.end(), [](const WorldItem& a, const WorldItem& b) {
    // What comes first is covered by what comes later, so low layers and orders lie at the bottom.
    // At the same layer and order the larger z goes first: of items at z 5 and z 1, the one at 1
    // ends up on top. The stable sort keeps full ties in the order collected, so they do not
    // change places between frames.
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.z > b.z;
  });
  for (const WorldItem& item : worldItems_) DrawWorldItem(*camera, item);
}

void Presenter::CollectWorld(const SceneObject& object, std::vector<WorldItem>& out) const {
  // Returning here leaves out the whole branch below the object as well, which is why its own flag
  // is enough and the parents' need no look.
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  // Everything under a canvas is the canvas's to draw.
  if (object.GetComponent<Canvas>() != nullptr) return;
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    const Component* c = object.ComponentAt(i);
    if (c->IsDestroyed() || !c->Enabled()) continue;
    // Players, sprites and particle systems are the kinds that enter the list. DrawWorldItem
    // relies on this: what is neither a sprite nor a particle system it casts to a player
    // unchecked.
    if (const auto* player = dynamic_cast<const VectorAnimationPlayer*>(c)) {
      if (player->clip.empty()) continue;
      out.push_back({c, SortingLayers::NameToID(player->sortingLayer), player->sortingOrder, object.Position().z});
    } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
      out.push_back({c, SortingLayers::NameToID(sprite->sortingLayer), sprite->sortingOrder, object.Position().z});
    } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c)) {
      // A paused system keeps its particles where they are; a stopped one shows those still alive.
      if (particles->IsPlaying() || (particles->IsPaused() && particles->IsAlive()) || particles->ParticleCount() > 0) {
        // Particle systems carry no sorting fields, so they go in with layer 0 and order 0 and are
        // told apart by z.
        out.push_back({c, 0, 0, object.Position().z});
      }
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectWorld(*object.Child(i), out);
}

// The viewport runs from 0 to 1 with y upwards. In a picture of 800 by 600, the viewport point
// (0.5, 0.25) becomes the pixel (400, 450).
Vector2 Presenter::ToPixels(const Camera& camera, Vector3 world) const {
  const Vector3 v = camera.WorldToViewportPoint(world);
  return {v.x * static_cast<float>(width_), static_cast<float>(height_) - v.y * static_cast<float>(height_)};
}

// Turns the four corners about the centre in world space and projects them one by one, so the
// camera's view applies to the turned box. A size of 0 or less, or no alpha, draws nothing.
void Presenter::FillWorldBox(const Camera& camera, Vector3 centre, Vector2 size, float degrees, Color color, bool outline) {
  if (color.a <= 0 || size.x <= 0 || size.y <= 0) return;
  const float radians = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  const Vector2 half{size.x * 0.5f, size.y * 0.5f};
  const Vector2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  SDL_Vertex vertices[4];
  SDL_FPoint corners[5];
  for (int i = 0; i < 4; ++i) {
    // The usual plane rotation: for a box of 2 by 1 turned by 90 degrees, the corner (-1, -0.5)
    // moves to (0.5, -1) from the centre.
    const Vector3 world{centre.x + local[i].x * c - local[i].y * s, centre.y + local[i].x * s + local[i].y * c, centre.z};
    const Vector2 p = ToPixels(camera, world);
    vertices[i] = {{p.x, p.y}, ToSdl(color), {0, 0}};
    corners[i] = {p.x, p.y};
  }
  // The line strip below does not close by itself, so the first corner is repeated.
  corners[4] = corners[0];
  // Two triangles that share the diagonal from corner 0 to corner 2.
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
  if (outline) {
    SDL_SetRenderDrawColor(renderer_, Channel(color.r * 0.5f), Channel(color.g * 0.5f), Channel(color.b * 0.5f), Channel(color.a));
    SDL_RenderDrawLinesF(renderer_, corners, 5);
  }
}

void Presenter::DrawWorldItem(const Camera& camera, const WorldItem& item) {
  const SceneObject& object = *item.renderer->Owner();
  const Vector3 centre = object.Position();
  const Vector3 scale = object.LossyScale();
  const float degrees = object.Rotation().EulerZDegrees();
  if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(item.renderer)) {
    // A mirrored object has a negative scale. Without std::abs its size would be negative and
    // FillWorldBox would skip it.
    const Vector2 size{std::abs(sprite->size.x * scale.x), std::abs(sprite->size.y * scale.y)};
    const Color color = Times(ArtColor(sprite->sprite), sprite->color);
    FillWorldBox(camera, centre, size, degrees, color, false);
    return;
  }
  if (const auto* particles = dynamic_cast<const ParticleSystem*>(item.renderer)) {
    // Dots circling the emitter, turning with the system's time.
    const Vector3 emitter = centre + Vector3{particles->shapePosition.x * scale.x, particles->shapePosition.y * scale.y, 0};
    // One factor for both axes keeps the dots square and their path a circle: a scale of (1, 3)
    // gives 2.
    const float unit = (std::abs(scale.x) + std::abs(scale.y)) * 0.5f;
    // A stopped system fades out: a dot for each particle left, up to the usual few.
    const int dots = particles->IsStopped() ? std::min(ParticleDots, particles->ParticleCount()) : ParticleDots;
    for (int i = 0; i < dots; ++i) {
      // The spacing is by ParticleDots, 72 degrees, even when fewer dots are drawn, so the
      // remaining ones keep their places while the count falls. The time term turns the ring by 2
      // radians for a second of the system's time.
      const float angle = 2 * 3.14159265f * static_cast<float>(i) / ParticleDots + particles->Time() * 2;
      const Vector3 at{emitter.x + std::cos(angle) * ParticleRadius * unit, emitter.y + std::sin(angle) * ParticleRadius * unit, emitter.z};
      FillWorldBox(camera, at, {ParticleDotSize * unit, ParticleDotSize * unit}, 0, ParticleColor, false);
    }
    return;
  }
  // Unchecked, because CollectWorld lists no other kind than the two handled above and this one.
  const auto& player = static_cast<const VectorAnimationPlayer&>(*item.renderer);
  const Vector2 size{std::abs(ClipShapeSize * scale.x), std::abs(ClipShapeSize * scale.y)};
  const Color color = Times(ArtColor(player.clip), player.tint);
  FillWorldBox(camera, centre, size, degrees, color, true);
  // The label sits upright on the shape's unturned box.
  const Vector2 low = ToPixels(camera, {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, centre.z});
  const Vector2 high = ToPixels(camera, {centre.x + size.x * 0.5f, centre.y + size.y * 0.5f, centre.z});
  // Pixels count downwards, so the lower corner has the larger y and the difference is the box's
  // height on the screen.
  const float pixelsHigh = low.y - high.y;
  if (color.a <= 0 || pixelsHigh < MinLabelledHeight) return;
  const std::string name = player.sequence.empty() ? player.clip : player.clip + "/" + player.sequence;
  // 22 percent of the box's height within limits: a box 50 pixels high gives 11, one 100 high
  // would give 22 and is held at 12.
  const float fontSize = std::clamp(pixelsHigh * 0.22f, 8.0f, 12.0f);
  // DrawText expects y upwards, so the pixel row of the lower edge is turned back.
  const Rect area{low.x, static_cast<float>(height_) - low.y, high.x - low.x, pixelsHigh};
  // The name and the current frame stand on two lines. Auto-size may shrink them from fontSize
  // down to 6 to fit the box, and nothing is wrapped.
  DrawText(name + "\n" + std::to_string(player.CurrentFrame()), area,
           {DefaultFace, fontSize, LabelColor(color), static_cast<int>(TextAlignment::Center), false, true, 6, fontSize, false});
}

// Draws an object's components, then its children over them; alpha is the fade gathered from the
// groups above. The children are visited even at alpha 0, because a group further down with
// ignoreParentGroups starts again from its own alpha.
void Presenter::DrawTree(const SceneObject& object, float alpha) {
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  if (const auto* g = object.GetComponent<CanvasGroup>(); g != nullptr && g->Enabled()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  if (alpha > 0) {
    const Rect r = object.WorldRect();
    // The same rectangle with its top edge counted from the top: in a picture 600 high, a y of 100
    // and a height of 50 put the top at 450.
    SDL_FRect box{r.x, static_cast<float>(height_) - (r.y + r.height), r.width, r.height};
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
      const Component* c = object.ComponentAt(i);
      if (c->IsDestroyed() || !c->Enabled()) continue;
      if (const auto* image = dynamic_cast<const Image*>(c)) {
        // A rectangle scaled to nothing (an icon waiting to spawn) draws nothing, not even its name.
        if (r.width <= 0 || r.height <= 0) continue;
        Color k = image->color;
        if (const Color* art = SpriteLibrary::Global().Find(image->sprite)) k = {k.r * art->r, k.g * art->g, k.b * art->b, k.a * art->a};
        SDL_SetRenderDrawColor(renderer_, Channel(k.r), Channel(k.g), Channel(k.b), Channel(k.a * alpha));
        SDL_FRect fill = box;
        // Shortens the fill from the right, while the outline below keeps the whole box: an amount
        // of 0.25 on a width of 200 fills the left 50 pixels.
        fill.w *= std::clamp(image->fillAmount, 0.0f, 1.0f);
        SDL_RenderFillRectF(renderer_, &fill);
        if (!image->sprite.empty()) {
          // No art: a darker outline and the sprite's name.
          SDL_SetRenderDrawColor(renderer_, Channel(k.r * 0.5f), Channel(k.g * 0.5f), Channel(k.b * 0.5f), Channel(k.a * alpha));
          SDL_RenderDrawRectF(renderer_, &box);
          const float size = std::clamp(r.height * 0.2f, 8.0f, 14.0f);
          // Alignment 6 is column 0 and row 2, the bottom left, within a strip along the
          // rectangle's lower edge. The area is narrowed by 2 pixels on either side to keep the
          // name off the outline.
          DrawText(image->sprite, {r.x + 2, r.y + 2, r.width - 4, size + 4}, {DefaultFace, size, {0, 0, 0, 0.6f * alpha}, 6, false, false, size, size, false});
        }
      } else if (const auto* raw = dynamic_cast<const RawImage*>(c)) {
        if (r.width <= 0 || r.height <= 0) continue;
        const Color k = raw->color;
        const RenderTexture* picture = raw->texture.get();
        // The surface lies over the picture's own pixels without a copy. The const_cast serves
        // SDL's signature; the pixels are just read here.
        SDL_Surface* pixels = picture == nullptr ? nullptr
                                                 : SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture->Data()), picture->Width(), picture->Height(),
                                                                                      32, picture->Width() * 4, SDL_PIXELFORMAT_RGBA32);
        // Made anew at each draw, so a change in the picture's pixels shows in the next frame.
        SDL_Texture* texture = pixels != nullptr ? SDL_CreateTextureFromSurface(renderer_, pixels) : nullptr;
        if (texture != nullptr) {
          SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
          SDL_SetTextureColorMod(texture, Channel(k.r), Channel(k.g), Channel(k.b));
          SDL_SetTextureAlphaMod(texture, Channel(k.a * alpha));
          SDL_RenderCopyF(renderer_, texture, nullptr, &box);
          SDL_DestroyTexture(texture);
        } else {
          // Reached without a picture, or when SDL could not make the texture: the rectangle is
          // filled with the component's colour.
          SDL_SetRenderDrawColor(renderer_, Channel(k.r), Channel(k.g), Channel(k.b), Channel(k.a * alpha));
          SDL_RenderFillRectF(renderer_, &box);
        }
        if (pixels != nullptr) SDL_FreeSurface(pixels);
      } else if (const auto* player = dynamic_cast<const VectorAnimationPlayer*>(c)) {
        // A clip on a canvas: its stand-in colour over its rectangle, outlined, with the clip's name.
        if (player->clip.empty() || r.width <= 0 || r.height <= 0) continue;
        const Color k = Times(ArtColor(player->clip), player->tint);
        if (k.a * alpha <= 0) continue;
        SDL_SetRenderDrawColor(renderer_, Channel(k.r), Channel(k.g), Channel(k.b), Channel(k.a * alpha));
        SDL_RenderFillRectF(renderer_, &box);
        SDL_SetRenderDrawColor(renderer_, Channel(k.r * 0.5f), Channel(k.g * 0.5f), Channel(k.b * 0.5f), Channel(k.a * alpha));
        SDL_RenderDrawRectF(renderer_, &box);
        const float size = std::clamp(r.height * 0.2f, 8.0f, 14.0f);
        DrawText(player->clip, {r.x + 2, r.y + 2, r.width - 4, size + 4},
                 {DefaultFace, size, LabelColor({k.r, k.g, k.b, k.a * alpha}), 6, false, false, size, size, false});
      } else if (const auto* text = dynamic_cast<const Text*>(c)) {
        // A copy for this draw: the alpha, scale and material applied below leave the component's
        // own values alone.
        TextStyle style = StyleOf(*text);
        style.color.a *= alpha;
        // Sizes are in the text's own units: a scaled object draws its text scaled with it.
        if (const float scale = std::abs(object.LossyScale().y); scale != 1) {
          style.size *= scale;
          style.minSize *= scale;
          style.maxSize *= scale;
        }
        if (const Material* m = MaterialLibrary::Global().Find(text->sharedMaterial)) {
          if (m->HasColor("_FaceColor")) {
            const Color face = m->GetColor("_FaceColor");
            style.color = {style.color.r * face.r, style.color.g * face.g, style.color.b * face.b, style.color.a * face.a};
          }
          style.underlay = m->GetColor("_UnderlayColor");
          // Taken after the face colour is multiplied in, so the underlay fades with the glyphs as
          // they are drawn.
          style.underlay.a *= style.color.a;
        }
        // A text without '<' holds no tags: it is drawn as it stands, without a parse or a copy.
        const std::string& source = text->GetText();
        const bool tagged = text->richText && source.find('<') != std::string::npos;
        RichText rich = tagged ? ParseRichText(source) : RichText{};
        // Styled text is drawn run by run. Untagged text that needs no cut goes out as it stands,
        // and what is left is cut on a copy, so that the component keeps its full text.
        if (rich.styled) {
          int count = 0;
          for (TextRun& run : rich.runs) KeepVisible(run.text, text->maxVisibleCharacters, count);
          // A string has at least as many bytes as characters, so one with no more bytes than the
          // limit cannot need a cut, and counting its characters is spared.
          DrawRichText(rich.runs, r, style);
        } else if (!tagged && (text->maxVisibleCharacters < 0 || source.size() <= static_cast<std::size_t>(text->maxVisibleCharacters))) {
          DrawText(source, r, style);
        } else {
          std::string shown = text->ParsedText();
          int count = 0;
          KeepVisible(shown, text->maxVisibleCharacters, count);
          DrawText(shown, r, style);
        }
        // Cleared once the text has been through a draw. A text that the walk does not reach, such
        // as one under an alpha of 0, keeps its flag.
        const_cast<Text*>(text)->havePropertiesChanged = false;
      }
    }
  }
  const auto* mask = object.GetComponent<RectMask2D>();
  // The mask clips the children alone: the object's own components are already drawn at this
  // point.
  const bool clips = mask != nullptr && mask->Enabled();
  SDL_Rect outer{};
  const bool hadClip = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
  if (clips) {
    SDL_RenderGetClipRect(renderer_, &outer);
    const Rect r = object.WorldRect();
    SDL_Rect box{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(static_cast<float>(height_) - (r.y + r.height))),
                 static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
    SDL_Rect clip = box;
    // A mask inside another can narrow the clip but not widen it: outer x from 0 to 100 and own x
    // from 50 to 150 leave 50 to 100.
    if (hadClip) SDL_IntersectRect(&outer, &box, &clip);
    SDL_RenderSetClipRect(renderer_, &clip);
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) DrawTree(*object.Child(i), alpha);
  // Puts back the clip found on entry, or none, so that siblings drawn next are not cut by this
  // mask.
  if (clips) SDL_RenderSetClipRect(renderer_, hadClip ? &outer : nullptr);
}

Presenter::TextStyle Presenter::StyleOf(const Text& text) {
  // The values go in by position, so they have to follow the order of TextStyle's fields.
  return {text.font,     text.fontSize,         text.color,       static_cast<int>(text.alignment), text.bold,
          text.enableAutoSizing, text.fontSizeMin, text.fontSizeMax, text.wordWrapping};
}


namespace {

int LineWidth(TTF_Font* font, const std::string& line) {
  int w = 0, h = 0;
  if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
  return w;
}

// The height of a capital above the baseline; 0 when the face has no "H".
int CapHeight(TTF_Font* font) {
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  return TTF_GlyphMetrics(font, 'H', &minx, &maxx, &miny, &maxy, &advance) == 0 ? maxy : 0;
}

// Lines of the text at one font size: a line per "\n", each wrapped at spaces to the width
// (a rectangle without width wraps nothing). Lines already in the list are written over in
// place, so a list kept between calls reuses their storage.
void BreakLines(TTF_Font* font, const std::string& text, float width, bool wrap, std::vector<std::string>& lines) {
  // Counts the lines written so far. The list may be longer, from an earlier call; the resize at
  // the end drops the leftovers.
  std::size_t used = 0;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find('\n', begin);
    std::string_view view = std::string_view(text).substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // Takes off the carriage return of a "\r\n" line end, which would otherwise be measured and
    // drawn.
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    if (used == lines.size()) lines.emplace_back();
    std::string& slot = lines[used];
    slot.assign(view);
    if (!wrap || width <= 0 || LineWidth(font, slot) <= width) {
      ++used;
    } else {
      // Words are added to the line while it fits; a word that does not starts the next one.
      std::string* line = &slot;
      // The words are read from view, which points into text and not into the slot, so clearing
      // the slot or growing the list does not disturb them.
      line->clear();
      std::size_t at = 0;
      while (at <= view.size()) {
        std::size_t space = view.find(' ', at);
        if (space == std::string_view::npos) space = view.size();
        const std::string_view word = view.substr(at, space - at);
        at = space + 1;
        // Two spaces in a row give an empty word here, so a line that has to wrap keeps single
        // spaces between its words and none at its ends.
        if (word.empty()) continue;
        if (line->empty()) {
          line->assign(word);
          continue;
        }
        const std::size_t kept = line->size();
        // The word is added on trial and the whole line measured, as the width of joined text need
        // not be the sum of its parts. If it is too wide, the resize takes the word and its space
        // off again: with room for 8 equal characters, "aaa bbb ccc" becomes "aaa bbb" and "ccc".
        line->push_back(' ');
        line->append(word);
        if (LineWidth(font, *line) <= width) continue;
        line->resize(kept);
        if (++used == lines.size()) lines.emplace_back();
        line = &lines[used];
        // Taken without measuring: a word wider than the area stays whole on its line and sticks
        // out.
        line->assign(word);
      }
      ++used;
    }
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  // At least one line remains, also for an empty text, and a text ending in "\n" has an empty last
  // line. Layout counts on this when it takes size() - 1.
  lines.resize(used);
}

}  // namespace

// Breaks the text at one size, or with auto-size at falling sizes from the largest, one point at a
// time. The measures and lines are left in out and the font that produced them is returned; null
// means that no font could be opened and out is not to be used.
TTF_Font* Presenter::Layout(const std::string& text, const Rect& area, const TextStyle& style, TextLayout& out) {
  int pt = static_cast<int>(style.autoSize ? style.maxSize : style.size);
  const int minimum = static_cast<int>(style.minSize);
  while (true) {
    TTF_Font* font = Font(style.face, pt, style.bold);
    if (font == nullptr) return nullptr;
    out.fontSize = pt;
    out.lineHeight = TTF_FontLineSkip(font);
    BreakLines(font, text, area.width, style.wrap, out.lines);
    out.width = 0;
    for (const std::string& line : out.lines) out.width = std::max(out.width, LineWidth(font, line));
    // The last line takes the font's height, the others its line skip.
    out.height = static_cast<int>(out.lines.size() - 1) * out.lineHeight + TTF_FontHeight(font);
    // Auto-size shrinks until the lines fit the area or reach the minimum.
    if (!style.autoSize || pt <= minimum || (out.width <= area.width && out.height <= area.height)) return font;
    --pt;
  }
}

// Lays the text out in drawLayout_, whose storage is kept between calls, and draws it line by line
// into the area, which has its y upwards. Text outside the area is not clipped here.
void Presenter::DrawText(const std::string& text, const Rect& area, const TextStyle& style) {
  if (text.empty() || style.color.a <= 0) return;
  TextLayout& layout = drawLayout_;
  TTF_Font* font = Layout(text, area, style, layout);
  if (font == nullptr) return;
  // The alignment packs both directions into one number: 5 is column 5 % 3 = 2, right, and row 5 /
  // 3 = 1, middle.
  const int column = style.alignment % 3;
  const int row = style.alignment / 3;  // 0 top, 1 middle, 2 bottom
  const float top = static_cast<float>(height_) - (area.y + area.height);
  const float h = static_cast<float>(layout.height);
  // A block higher than the area keeps its anchor and spills over: 60 pixels of text in the middle
  // of an area 40 high start 10 above its top.
  const float blockTop = row == 0 ? top : row == 1 ? top + (area.height - h) / 2 : top + area.height - h;
  auto blit = [&](const std::string& line, float y, Color color, float dx, float dy) {
    const SDL_Color c{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), c);
    if (rendered == nullptr) return;
    const auto w = static_cast<float>(rendered->w);
    // Goes by the line's own rendered width, so lines of different lengths are centred or set
    // right one by one.
    const float x = column == 0 ? area.x : column == 1 ? area.x + (area.width - w) / 2 : area.x + area.width - w;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, rendered);
    SDL_FRect dst{x + dx, y + dy, w, static_cast<float>(rendered->h)};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(rendered);
  };
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const std::string& line = layout.lines[i];
    // A blank line draws nothing but still takes its height, because y comes from the line's
    // index.
    if (line.empty()) continue;
    const float y = blockTop + static_cast<float>(i) * static_cast<float>(layout.lineHeight);
    // Drawn before the line itself, so that the glyphs cover it.
    if (style.underlay.a > 0) blit(line, y, style.underlay, UnderlayOffset, UnderlayOffset);
    blit(line, y, style.color, 0, 0);
  }
}

// Rich text broken into lines, with places counted from the block's top left corner, so that
// drawing just adds the block's own place. Pieces point into the caller's runs, which must outlive
// the layout, and their fonts stay owned by fonts_.
struct Presenter::RichLayout {
  struct Piece {
    const TextRun* run;
    TTF_Font* font;
    std::string text;
    float x;
    // Pixels by which the piece is lifted off the line's baseline; 0 unless the run is a
    // superscript.
    float rise;
    int ascent;
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0;  // to the end of its last word
    int ascent = 0;   // above the baseline, rises included
    int descent = 0;  // below it
    float top = 0;    // from the block's top
  };
  std::vector<Line> lines;
  int fontSize = 0;
  int lineHeight = 0;
  float width = 0;
  float height = 0;
  // Set at the end of BreakRich; while it is false there was no base font, and DrawRichText draws
  // nothing.
  bool drawable = false;
};

// Breaks the runs at one base size. Characters gather in word or in spaces, and a word is placed,
// with the spaces before it, once a space, a newline or the end follows. A word may cross runs,
// such as one coloured halfway, and is not broken where they meet. Without a base font it returns
// false and leaves out empty.
bool Presenter::BreakRich(const std::vector<TextRun>& runs, const Rect& area, const TextStyle& style, int pt, RichLayout& out) {
  out = RichLayout{};
  TTF_Font* base = Font(style.face, pt, style.bold);
  if (base == nullptr) return false;
  out.fontSize = pt;
  out.lineHeight = TTF_FontLineSkip(base);
  const int baseAscent = TTF_FontAscent(base);
  // SDL_ttf gives the descent as a negative number; turned positive, it can be added to the ascent
  // for a line's height.
  const int baseDescent = -TTF_FontDescent(base);
  const int gap = TTF_FontLineSkip(base) - TTF_FontHeight(base);
  struct RunFont {
    TTF_Font* font;
    float rise;
  };
  std::vector<RunFont> fonts;
  for (const TextRun& run : runs) {
    float size = static_cast<float>(pt);
    // A percentage follows pt and so shrinks with auto-size, while a plain size stays as it is. At
    // pt 24, 50 percent gives 12, and a superscript halves that to 6.
    if (run.size) size = run.size->percent ? static_cast<float>(pt) * run.size->value / 100.0f : run.size->value;
    float rise = 0;
    if (run.superscript) size *= SuperscriptScale;
    TTF_Font* font = Font(style.face, static_cast<int>(std::lround(size)), style.bold);
    if (run.superscript) {
      // The raised capitals' tops meet the tops of the capitals around them.
      const int small = font != nullptr ? CapHeight(font) : 0;
      const int large = CapHeight(base);
      rise = small > 0 && large > 0 ? static_cast<float>(large - small) : static_cast<float>(baseAscent) * SuperscriptRise;
    }
    // One entry for each run in the same order, as append looks the font up by the run's index. A
    // run whose font does not open uses the base font.
    fonts.push_back({font != nullptr ? font : base, rise});
  }
  // A percentage is of the area's width, with a negative width taken as 0: 10 percent of 300 is 30
  // pixels.
  auto indentOf = [&](const TextLength& l) { return l.percent ? std::max(0.0f, area.width) * l.value / 100.0f : l.value; };
  auto widthOf = [](const RichLayout::Piece& p) { return static_cast<float>(LineWidth(p.font, p.text)); };

  RichLayout::Line line;
  TextLength indent;
  float pen = 0;
  bool lineHasWord = false;
  std::vector<RichLayout::Piece> spaces;
  std::vector<RichLayout::Piece> word;
  // Closes the current line, also an empty one, and starts the next at the current indent. A line
  // without pieces takes the base font's measures, so blank lines keep their height.
  auto finishLine = [&] {
    line.ascent = baseAscent;
    line.descent = baseDescent;
    if (!line.pieces.empty()) {
      line.ascent = line.descent = 0;
      for (const auto& p : line.pieces) {
        // A lifted piece reaches higher and less deep: with ascent 10, descent 3 and rise 8 it
        // counts 18 above the baseline and, as -5 is under 0, nothing below.
        line.ascent = std::max(line.ascent, p.ascent + static_cast<int>(std::lround(p.rise)));
        line.descent = std::max(line.descent, -TTF_FontDescent(p.font) - static_cast<int>(std::lround(p.rise)));
      }
    }
    out.lines.push_back(std::move(line));
    line = RichLayout::Line{};
    pen = indentOf(indent);
    lineHasWord = false;
  };
  // Places pieces from the pen; an indent met on the way moves the pen on to it (never back)
  // and starts the lines after. Dry, it only tells where the pen would end.
  auto place = [&](std::vector<RichLayout::Piece>& pieces, bool dry, float from) {
    TextLength at = indent;
    for (auto& p : pieces) {
      if (!(p.run->indent == at)) {
        at = p.run->indent;
        from = std::max(from, indentOf(at));
      }
      p.x = from;
      // Measured before the move below, which takes the piece's text away.
      from += widthOf(p);
      if (!dry) line.pieces.push_back(std::move(p));
    }
    // A dry run must not change the indent, so the walk keeps its own copy in at and stores it
    // just when the pieces are really placed.
    if (!dry) indent = at;
    return from;
  };
  auto endWord = [&] {
    if (word.empty()) return;
    std::vector<RichLayout::Piece> all = spaces;
    all.insert(all.end(), word.begin(), word.end());
    // With the pen at 80, a space of 5 and a word of 30, an area of 100 is passed at 115, so the
    // word moves to a new line and the spaces before it are dropped. lineHasWord prevents a break
    // ahead of a line's first word: one wider than the area would otherwise leave a blank line
    // before it.
    if (style.wrap && area.width > 0 && lineHasWord && place(all, true, pen) > area.width) {
      finishLine();
      all = word;
    }
    pen = place(all, false, pen);
    spaces.clear();
    word.clear();
    lineHasWord = true;
    line.width = pen;
  };
  auto append = [&](std::vector<RichLayout::Piece>& to, std::size_t run, char c) {
    // A new piece begins where the run changes, so that a piece has a single font, rise and
    // colour. Runs are told apart by address, not by content.
    if (to.empty() || to.back().run != &runs[run]) {
      to.push_back({&runs[run], fonts[run].font, std::string(), 0, fonts[run].rise, TTF_FontAscent(fonts[run].font)});
    }
    to.back().text.push_back(c);
  };
  pen = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // Going byte by byte is enough, since the bytes of "\r", "\n" and a space do not occur inside
    // a longer UTF-8 character.
    for (char c : runs[r].text) {
      if (c == '\r') continue;
      if (c == '\n') {
        endWord();
        // endWord leaves the spaces alone when no word is waiting. Spaces before a newline are
        // dropped here, so they do not open the next line.
        spaces.clear();
        finishLine();
      } else if (c == ' ') {
        endWord();
        append(spaces, r, c);
      } else {
        append(word, r, c);
      }
    }
  }
  // The end of the text closes the last word and line, so there is at least one line even when the
  // runs hold no text.
  endWord();
  finishLine();
  float top = 0;
  for (auto& l : out.lines) {
    l.top = top;
    out.width = std::max(out.width, l.width);
    // Overwritten line by line, so the last one counts without the gap after it: with a font
    // height of 18 and a line skip of 20, two plain lines give 20 + 18 = 38.
    out.height = top + static_cast<float>(l.ascent + l.descent);
    top += static_cast<float>(std::max(out.lineHeight, l.ascent + l.descent + gap));
  }
  out.drawable = true;
  return true;
}

// Repeats BreakRich at falling sizes in the way Layout does for plain text. At the minimum the
// layout is returned even if it does not fit, which can happen with runs of a fixed size, as those
// do not shrink.
Presenter::RichLayout Presenter::LayoutRich(const std::vector<TextRun>& runs, const Rect& area, const TextStyle& style) {
  int pt = static_cast<int>(style.autoSize ? style.maxSize : style.size);
  const int minimum = static_cast<int>(style.minSize);
  RichLayout out;
  while (true) {
    if (!BreakRich(runs, area, style, pt, out)) return out;
    if (!style.autoSize || pt <= minimum || (out.width <= area.width && out.height <= area.height)) return out;
    --pt;
  }
}

// Draws the lines of a rich layout piece by piece, aligned in the area as DrawText aligns plain
// lines. The runs are read again here for their colours.
void Presenter::DrawRichText(const std::vector<TextRun>& runs, const Rect& area, const TextStyle& style) {
  if (runs.empty() || style.color.a <= 0) return;
  const RichLayout layout = LayoutRich(runs, area, style);
  if (!layout.drawable) return;
  const int column = style.alignment % 3;
  const int row = style.alignment / 3;  // 0 top, 1 middle, 2 bottom
  const float top = static_cast<float>(height_) - (area.y + area.height);
  const float h = layout.height;
  const float blockTop = row == 0 ? top : row == 1 ? top + (area.height - h) / 2 : top + area.height - h;
  auto blit = [&](const RichLayout::Piece& piece, float x, float y, Color color) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(piece.font, piece.text.c_str(), ToSdl(color));
    if (rendered == nullptr) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, rendered);
    SDL_FRect dst{x, y, static_cast<float>(rendered->w), static_cast<float>(rendered->h)};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(rendered);
  };
  for (const auto& line : layout.lines) {
    const float left = column == 0 ? area.x : column == 1 ? area.x + (area.width - line.width) / 2 : area.x + area.width - line.width;
    // Shared by the pieces of the line, so that runs of different sizes stand on the same base.
    const float baseline = blockTop + line.top + static_cast<float>(line.ascent);
    for (const auto& piece : line.pieces) {
      // Spaces show nothing, and their width is already part of the x of the pieces after them.
      if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
      // A run's colour replaces the text's, faded as the text is.
      Color color = style.color;
      if (piece.run->color) color = {piece.run->color->r, piece.run->color->g, piece.run->color->b, piece.run->color->a * style.color.a};
      if (color.a <= 0) continue;
      const float x = left + piece.x;
      // A rendered piece has its baseline one ascent below its top. With the baseline at 100, a
      // piece of ascent 20 starts at 80, and a superscript of ascent 10 and rise 8 at 82.
      const float y = baseline - piece.rise - static_cast<float>(piece.ascent);
      if (style.underlay.a > 0) blit(piece, x + UnderlayOffset, y + UnderlayOffset, style.underlay);
      blit(piece, x, y, color);
    }
  }
}

// Measures a text without drawing it and without applying maxVisibleCharacters. Rich layouts are
// turned into the plain form, so callers get the same kind of result for both.
Presenter::TextLayout Presenter::LayoutText(const Text& text) {
  TextLayout layout;
  const Rect area = text.Owner()->WorldRect();
  const TextStyle style = StyleOf(text);
  const RichText rich = text.richText ? ParseRichText(text.GetText()) : RichText{};
  if (!rich.styled) {
    Layout(text.ParsedText(), area, style, layout);
    return layout;
  }
  const RichLayout laid = LayoutRich(rich.runs, area, style);
  layout.fontSize = laid.fontSize;
  layout.lineHeight = laid.lineHeight;
  // Rounded up, so that the whole pixels hold the fractional size: 10.2 gives 11.
  layout.width = static_cast<int>(std::ceil(laid.width));
  layout.height = static_cast<int>(std::ceil(laid.height));
  for (const auto& line : laid.lines) {
    std::string shown;
    // Joins the pieces of a line in order. Spaces at a wrapped line end are not among them, since
    // BreakRich dropped them.
    for (const auto& piece : line.pieces) shown += piece.text;
    layout.lines.push_back(std::move(shown));
  }
  return layout;
}

// Writes the picture as a PNG. The surface in memory is saved as it is; with a window the pixels
// are first read back from the renderer into a temporary surface, which is freed at the end.
bool Presenter::SaveScreenshot(const std::filesystem::path& file) const {
  std::error_code ec;
  // A folder that cannot be made raises no error at this point; the write below then fails, is
  // logged and gives false.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  SDL_Surface* shot = surface_;
  SDL_Surface* owned = nullptr;
  if (shot == nullptr) {
    owned = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (owned == nullptr) return false;
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, owned->pixels, owned->pitch);
    shot = owned;
  }
  const bool ok = IMG_SavePNG(shot, file.string().c_str()) == 0;
  if (!ok) Logger::LogError(std::string("Screenshot not written: ") + IMG_GetError());
  if (owned != nullptr) SDL_FreeSurface(owned);
  return ok;
}

Presenter::Pixel Presenter::ReadPixel(Vector2 canvasPoint) const {
  const int x = static_cast<int>(canvasPoint.x);
  // Canvas points count up from the bottom and rows down from the top: in a picture 600 high, y 0
  // is row 599. Points outside the picture give four zeros.
  const int y = height_ - 1 - static_cast<int>(canvasPoint.y);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  Uint32 value = 0;
  SDL_Rect one{x, y, 1, 1};
  SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &value, 4);
  // SDL_PIXELFORMAT_RGBA32 fixes the order of the bytes in memory, so they are read by address;
  // shifting value would depend on the machine's byte order.
  const auto* b = reinterpret_cast<const Uint8*>(&value);
  return {b[0], b[1], b[2], b[3]};
}

}  // namespace engine
