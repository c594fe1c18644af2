#include "game/FaderPanel.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/Task.h"

HOST_DEFINE_TYPE(FaderPanel, "FaderPanel")

void FaderPanel::Describe(host::TypeBuilder<FaderPanel>& t) {
  t.Field("tweenAlpha", &FaderPanel::tweenAlpha)
      .Field("_image", &FaderPanel::_image)
      .Message("SetToBlack", &FaderPanel::SetToBlack);
}

void FaderPanel::Start() { TakeParts(); }

void FaderPanel::TakeParts() {
  if (!tweenAlpha) tweenAlpha = gameObject().GetComponent<host::TweenAlpha>();
  if (!_image) _image = gameObject().GetComponent<host::RawImage>();
}

void FaderPanel::SetToBlack() {
  TakeParts();
  host::log::Info("SetToBlack()");
  if (tweenAlpha) {
    tweenAlpha->SetValue(0.0f);
    tweenAlpha->ResetToBeginning();
  }
  if (_image) _image->color = host::Color(0.0f, 0.0f, 0.0f, 1.0f);
}

void FaderPanel::FadeIn(float _duration) {
  TakeParts();
  host::log::Info("FadeIn()");
  if (tweenAlpha) tweenAlpha->SetValue(1.0f);
  fade(false, _duration);
  // A short grace keeps a tap made during the first instant of the fade from reaching the scene.
  host::Ref<host::RawImage> image = _image;
  Task::DeferredCall(0.2f, [image] {
    if (image) image->raycastTarget = false;
  });
}

void FaderPanel::FadeToBlack(float _duration) {
  TakeParts();
  if (_image && _image->color.a == 1.0f) return;
  host::log::Info("FadeToBlack()");
  if (_image) _image->raycastTarget = true;
  if (tweenAlpha) tweenAlpha->SetValue(0.0f);
  fade(true, _duration);
}

void FaderPanel::fade(bool forward, float _duration) {
  if (!tweenAlpha) {
    host::log::Warning("FaderPanel on '{}' has no alpha tween; the screen does not fade", gameObject().name);
    return;
  }
  tweenAlpha->duration = _duration;
  // Rewind before playing: a tween played while it sits at the end of its direction finishes on
  // the spot, and a rewind after that would leave it stopped at its start.
  if (forward) tweenAlpha->SetForward();
  else tweenAlpha->SetReverse();
  tweenAlpha->ResetToBeginning();
  tweenAlpha->Play(forward);
}
