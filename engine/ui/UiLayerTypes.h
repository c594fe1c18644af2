#pragma once
// Registration of the UI layer's component types (canvas, rectangles, widgets, layout, animator,
// tweens) and the content bindings of its value types, so content can create and fill them.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace host {

// Idempotent; call once at start-up before loading content.
void RegisterUiLayerTypes();

// The content bindings (also registered by RegisterUiLayerTypes), for tools and tests. Each
// writes the field and returns true, or says what is wrong and returns false.
//   AnimationCurve  {"keys": [[time, value, inTangent, outTangent], ...]}; [time, value] keys
//                   have flat tangents; "inf" / "-inf" strings are infinite (stepped) tangents
//   Sprite          null, {"resource": "Sprites/X"} or {"resource": "...", "rect": [x, y, w, h]}
//   Rect            {"x": 0, "y": 0, "width": 1, "height": 1} (members left out keep defaults)
//   UiEvent         [{"target": "Canvas/Panel/Object", "type": "TypeName", "method": "Op"}, ...]
bool BindAnimationCurve(const nlohmann::json& value, void* field, std::string& error);
bool BindSprite(const nlohmann::json& value, void* field, std::string& error);
bool BindRect(const nlohmann::json& value, void* field, std::string& error);
bool BindUiEvent(const nlohmann::json& value, void* field, std::string& error);

}  // namespace host
