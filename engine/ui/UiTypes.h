#pragma once
// Registration of the ui layer's component types, so content can create them by name.

namespace host {

// Camera, MeshRenderer, LineRenderer, SpriteRenderer and Light, and the content binding of a
// camera's viewport rectangle. Idempotent; call once at start-up before loading content.
void RegisterUiDrawableTypes();

}  // namespace host
