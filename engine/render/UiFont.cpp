#include "engine/render/UiFont.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <future>
#include <vector>

#include "engine/core/Log.h"

namespace host {
namespace {

// Basic Latin and the Latin-1 Supplement (Spanish texts), plus the dashes, quotes, bullet,
// ellipsis and euro sign that translated texts use. Must outlive the atlas.
constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 Supplement
    0x2013, 0x2014,  // en and em dash
    0x2018, 0x201E,  // curly quotes
    0x2022, 0x2022,  // bullet
    0x2026, 0x2026,  // ellipsis
    0x20AC, 0x20AC,  // euro sign
    0,
};

// One font per live GL context; in practice the window's, or a screenshot's off-screen one.
std::vector<std::weak_ptr<UiFont>>& Fonts() {
  static std::vector<std::weak_ptr<UiFont>> fonts;
  return fonts;
}

// A bake started ahead of the GL context, for the first font to take.
std::future<std::unique_ptr<ImFontAtlas>>& Ahead() {
  static std::future<std::unique_ptr<ImFontAtlas>> ahead;
  return ahead;
}

// The atlas needs no ImGui context: it is built on whichever thread asks.
std::unique_ptr<ImFontAtlas> Bake() {
  auto atlas = std::make_unique<ImFontAtlas>();
  ImFont* font = nullptr;
  std::error_code ec;
  if (std::filesystem::exists(UiFont::kPath, ec)) {
    ImFontConfig config;
    config.OversampleH = 2;
    font = atlas->AddFontFromFileTTF(UiFont::kPath, UiFont::kBakePixels, &config, kGlyphRanges);
  }
  if (!font) {
    log::Warning("Font {} is missing (package fonts-dejavu-core); labels and the overlay use ImGui's built-in font",
                 UiFont::kPath);
    atlas->AddFontDefault();
  }
  if (!atlas->Build()) {
    log::Error("The UI font could not be baked; labels and the overlay are not drawn");
    return nullptr;
  }
  return atlas;
}

}  // namespace

std::shared_ptr<UiFont> UiFont::ForCurrentContext() {
  void* const context = SDL_GL_GetCurrentContext();
  std::vector<std::weak_ptr<UiFont>>& fonts = Fonts();
  std::erase_if(fonts, [](const std::weak_ptr<UiFont>& f) { return f.expired(); });
  for (const std::weak_ptr<UiFont>& f : fonts)
    if (std::shared_ptr<UiFont> font = f.lock(); font->glContext_ == context) return font;
  std::shared_ptr<UiFont> font(new UiFont);
  font->glContext_ = context;
  font->atlas_ = Ahead().valid() ? Ahead().get() : Bake();
  if (!font->atlas_ || !font->Upload()) return nullptr;
  fonts.push_back(font);
  return font;
}

UiFont::~UiFont() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void UiFont::BakeAhead() {
  if (!Ahead().valid()) Ahead() = std::async(std::launch::async, Bake);
}

bool UiFont::Upload() {
  unsigned char* coverage = nullptr;
  int width = 0, height = 0;
  atlas_->GetTexDataAsAlpha8(&coverage, &width, &height);
  if (!coverage || width <= 0 || height <= 0) return false;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The one channel is read as white with it for alpha, as ImGui's own RGBA copy reads.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  GLint unpackAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    log::Error("The UI font's texture could not be made (GL error 0x{:x}); labels and the overlay are not drawn", e);
    return false;
  }
  atlas_->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture_)));
  return true;
}

void UiFont::AdoptBackend() const {
  // Making its objects, the backend uploads an RGBA copy of the atlas of its own; that copy and
  // the RGBA pixels it was made from go at once. The coverage pixels stay (a quarter of the size):
  // without them the next context's backend would have the font baked again.
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui::MemFree(atlas_->TexPixelsRGBA32);
  atlas_->TexPixelsRGBA32 = nullptr;
  atlas_->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture_)));
}

}  // namespace host
