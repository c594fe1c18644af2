#pragma once
// Registration of the scene's renderable component types, so content can create them by name.

namespace host {

// Camera, MeshRenderer, LineRenderer, SpriteRenderer and Light, and the content binding of a
// camera's viewport rectangle. Idempotent; call once at start-up before loading content.
void RegisterSceneTypes();

}  // namespace host
