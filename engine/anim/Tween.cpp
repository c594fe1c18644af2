/*
 * Announces a finished tween through the shared Announce, which keeps gCurrent set while
 * onFinished runs and restores the previous tween afterwards.
 */
#include "engine/anim/Tween.h"

namespace host {

HOST_DEFINE_TYPE(Tween, "Tween")

void Tween::Describe(TypeBuilder<Tween>& b) { b.Base<TweenCore>().Field("onFinished", &Tween::onFinished); }

Tween::~Tween() = default;

namespace {

Tween* gCurrent = nullptr;

}  // namespace

Tween* Tween::current() { return gCurrent; }

void Tween::AnnounceFinish() {
  Announce(gCurrent, this, [this] { onFinished.InvokeFrom(this); });
}

}  // namespace host
