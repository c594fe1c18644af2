/*
 * Turns JSON content into the UI layer's value types and makes its component types known to the
 * content system. Each binder takes the JSON value, an untyped pointer to the field and an error
 * string. It builds its result in a local, checks it in full and writes the field as its last
 * step, so a refused value leaves the field as it was. The registration function ties each binder
 * to a type name, and that name decides what the untyped pointer is cast to.
 */
#include "engine/ui/UiLayerTypes.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "engine/content/FieldBinding.h"
#include "engine/content/Resources.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/NavigationGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenPosition.h"
#include "engine/anim/TweenRotation.h"
#include "engine/anim/TweenScale.h"
#include "engine/ui/UiEvent.h"

namespace host {
namespace {

using nlohmann::json;

// Leaves out untouched on failure. The range is tested as a double because narrowing a value
// beyond float's range is undefined: 1e39 is a finite double but above the largest float, so it is
// refused.
bool Finite(const json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// A tangent: a number, or "inf" / "-inf" for a step.
bool Tangent(const json& v, float& out) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    // The comma expression assigns out first and then returns true.
    if (s == "inf") return out = std::numeric_limits<float>::infinity(), true;
    if (s == "-inf") return out = -std::numeric_limits<float>::infinity(), true;
    return false;
  }
  return Finite(v, out);
}

}  // namespace

// An empty key list is accepted and gives a curve built from no keys.
bool BindAnimationCurve(const json& value, void* field, std::string& error) {
  // The size test refuses extra members beside keys. The contains test must come before the
  // lookup, since indexing a const JSON object by a missing key is undefined.
  if (!value.is_object() || value.size() != 1 || !value.contains("keys") || !value["keys"].is_array()) {
    error = "an animation curve is {\"keys\": [[time, value, inTangent, outTangent], ...]}, not " + DescribeJson(value);
    return false;
  }
  std::vector<Keyframe> keys;
  for (const json& k : value["keys"]) {
    Keyframe key;
    // The size is checked before any index is used, and three elements are refused, so tangents
    // come as a pair or not at all. A two-element key keeps the tangents Keyframe starts with.
    const bool ok = k.is_array() && (k.size() == 2 || k.size() == 4) && Finite(k[0], key.time) &&
                    Finite(k[1], key.value) && (k.size() == 2 || (Tangent(k[2], key.inTangent) && Tangent(k[3], key.outTangent)));
    if (!ok) {
      error = "a curve key is [time, value] or [time, value, inTangent, outTangent], not " + DescribeJson(k);
      return false;
    }
    // Equal times are refused too: times 0, 1, 1 fail at the third key.
    if (!keys.empty() && key.time <= keys.back().time) {
      error = "curve keys must be in strictly ascending time";
      return false;
    }
    keys.push_back(key);
  }
  *static_cast<AnimationCurve*>(field) = AnimationCurve(std::move(keys));
  return true;
}

// Null resets the field to a default Sprite and counts as success. Otherwise the picture is loaded
// during binding, so a missing resource is reported here.
bool BindSprite(const json& value, void* field, std::string& error) {
  Sprite& out = *static_cast<Sprite*>(field);
  if (value.is_null()) {
    out = Sprite();
    return true;
  }
  if (!value.is_object() || !value.contains("resource") || !value["resource"].is_string()) {
    error = "a sprite is null, {\"resource\": path} or {\"resource\": path, \"rect\": [x, y, w, h]}, not " +
            DescribeJson(value);
    return false;
  }
  Sprite s;
  for (const auto& [member, v] : value.items()) {
    // Already checked above; the picture is loaded after the loop, so a malformed rect or unknown
    // member fails before any load.
    if (member == "resource") continue;
    if (member != "rect") {
      error = "unknown sprite member '" + member + "' (resource, rect)";
      return false;
    }
    Rect r;
    // Zero width or height passes, negative does not. Whether the rect fits the picture can only
    // be tested once the picture is loaded.
    if (!v.is_array() || v.size() != 4 || !Finite(v[0], r.x) || !Finite(v[1], r.y) || !Finite(v[2], r.width) ||
        !Finite(v[3], r.height) || r.width < 0.0f || r.height < 0.0f) {
      error = "a sprite rect is [x, y, width, height] in pixels, not " + DescribeJson(v);
      return false;
    }
    s.pixelRect = r;
  }
  const std::string& path = value["resource"].get_ref<const std::string&>();
  s.picture = Resources::LoadPicture(path);
  if (!s.picture) {
    error = "missing resource '" + path + "' (a picture)";
    return false;
  }
  if (s.pixelRect) {
    const Rect& r = *s.pixelRect;
    // The comparisons are strict, so a rect that ends exactly on the picture's right or bottom
    // limit is accepted.
    if (r.xMax() > static_cast<float>(s.picture->width) || r.yMax() > static_cast<float>(s.picture->height) ||
        r.x < 0.0f || r.y < 0.0f) {
      error = "sprite rect lies outside the picture '" + path + "'";
      return false;
    }
  }
  out = std::move(s);
  return true;
}

// Starts from a copy of the field's current value, so {"x": 5} changes x alone and an empty object
// succeeds without changing anything.
bool BindRect(const json& value, void* field, std::string& error) {
  if (!value.is_object()) {
    error = "a rectangle is {\"x\", \"y\", \"width\", \"height\"}, not " + DescribeJson(value);
    return false;
  }
  Rect r = *static_cast<Rect*>(field);
  for (const auto& [member, v] : value.items()) {
    // Maps the member name to the float it fills; a null target marks an unknown name.
    float* target = member == "x" ? &r.x : member == "y" ? &r.y : member == "width" ? &r.width : member == "height" ? &r.height : nullptr;
    if (!target) {
      error = "unknown rectangle member '" + member + "' (x, y, width, height)";
      return false;
    }
    if (!Finite(v, *target)) {
      error = "rectangle member '" + member + "' must be a number, not " + DescribeJson(v);
      return false;
    }
  }
  *static_cast<Rect*>(field) = r;
  return true;
}

// The new list replaces the field's calls rather than adding to them, so an empty array clears
// them.
bool BindUiEvent(const json& value, void* field, std::string& error) {
  if (!value.is_array()) {
    error = "a UI event is a list of calls [{\"target\", \"type\", \"method\"}], not " + DescribeJson(value);
    return false;
  }
  std::vector<PersistentCall> calls;
  for (const json& c : value) {
    if (!c.is_object()) {
      error = "a UI event call is {\"target\": path, \"type\": name, \"method\": name}, not " + DescribeJson(c);
      return false;
    }
    PersistentCall call;
    for (const auto& [member, v] : c.items()) {
      std::string* target = member == "target" ? &call.targetPath : member == "type" ? &call.typeName : member == "method" ? &call.methodName : nullptr;
      if (!target) {
        error = "unknown UI event call member '" + member + "' (target, type, method)";
        return false;
      }
      if (!v.is_string()) {
        error = "UI event call member '" + member + "' must be a string, not " + DescribeJson(v);
        return false;
      }
      *target = v.get<std::string>();
    }
    // Tested after the member loop, so a member left out and one given as an empty string are
    // refused alike.
    if (call.targetPath.empty() || call.methodName.empty()) {
      error = "a UI event call needs a target and a method";
      return false;
    }
    // The type is optional. Without it the method name is not checked here; with it, both type and
    // method must be known to TypeInfo at the time of binding.
    if (!call.typeName.empty()) {
      const TypeInfo* type = TypeInfo::Find(call.typeName);
      if (!type) {
        error = "UI event call names an unknown type '" + call.typeName + "'";
        return false;
      }
      if (!type->FindMessage(call.methodName)) {
        error = "type '" + call.typeName + "' has no operation '" + call.methodName + "'";
        return false;
      }
    }
    calls.push_back(std::move(call));
  }
  PersistentCallsOf(field) = std::move(calls);
  return true;
}

void RegisterUiLayerTypes() {
  // Each key comes from the value type's own custom ops. Binder and type must match, because the
  // binder casts the field pointer without a check.
  RegisterCustomBinding(AnimationCurve::HostCustomOps().typeName, BindAnimationCurve);
  RegisterCustomBinding(Sprite::HostCustomOps().typeName, BindSprite);
  RegisterCustomBinding(Rect::HostCustomOps().typeName, BindRect);
  RegisterCustomBinding(UiEventCustomOps().typeName, BindUiEvent);
  RegisterType<Canvas>();
  RegisterType<RectTransform>();
  RegisterType<CanvasGroup>();
  RegisterType<RectMask2D>();
  RegisterType<Image>();
  RegisterType<RawImage>();
  RegisterType<Text>();
  RegisterType<Button>();
  RegisterType<Toggle>();
  RegisterType<ToggleGroup>();
  RegisterType<NavigationGroup>();
  RegisterType<Slider>();
  RegisterType<ScrollRect>();
  RegisterType<GridLayoutGroup>();
  RegisterType<ContentSizeFitter>();
  RegisterType<Animator>();
  RegisterType<TweenAlpha>();
  RegisterType<TweenPosition>();
  RegisterType<TweenScale>();
  RegisterType<TweenRotation>();
}

}  // namespace host
