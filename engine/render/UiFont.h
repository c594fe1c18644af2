#pragma once
// UiFont: the font the UI canvases' labels and the overlay draw with, DejaVu Sans
// (fonts-dejavu-core) baked once at kBakePixels, with Basic Latin, the Latin-1 Supplement and the
// punctuation translated texts use; ImGui's built-in font when the file is missing.
//
// Every ImGui context made in one GL context shares it: one bake, one glyph table and one
// single-channel texture (read as white with the glyphs' coverage as alpha), where each context
// would otherwise bake its own and keep it twice more as RGBA, in memory and in the texture.
// It lives while a holder does; the GL context it was made in must be current at its end.

#include <memory>

struct ImFontAtlas;

namespace host {

class UiFont {
 public:
  static constexpr const char* kPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Baked this large and scaled for smaller text, so big titles stay sharp.
  static constexpr float kBakePixels = 32.0f;

  // The font of the current GL context, baked and uploaded the first time; null (logged) when
  // the atlas cannot be baked or uploaded.
  static std::shared_ptr<UiFont> ForCurrentContext();
  // Starts the bake on a thread of its own for the next new font to take, so it overlaps
  // whatever comes before the GL context (a window's start on its display).
  static void BakeAhead();

  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  // For ImGui::CreateContext: the context draws with it and does not own it.
  ImFontAtlas* atlas() const { return atlas_.get(); }
  unsigned texture() const { return texture_; }

  // In a context made with atlas(), after ImGui_ImplOpenGL3_Init: makes the backend's GL objects
  // now and has it draw text from the shared texture rather than upload a copy of its own.
  void AdoptBackend() const;

 private:
  UiFont() = default;
  bool Upload();

  std::unique_ptr<ImFontAtlas> atlas_;
  unsigned texture_ = 0;
  void* glContext_ = nullptr;  // the GL context the texture belongs to
};

}  // namespace host
