/*
 * Turns play, stop, pause and seek calls into flags and a position on voices, without touching the
 * mixer. AudioSystem reads those flags in its per-frame Sync, advances the positions and clears
 * the restart and seek requests. Awake registers the source there and OnDestroy removes it, so a
 * disabled source is still synced and its stop reaches the mixer.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace host {

HOST_DEFINE_TYPE(AudioSource, "AudioSource")

void AudioSource::Describe(TypeBuilder<AudioSource>& b) {
  b.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("dopplerLevel", &AudioSource::dopplerLevel)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("group", &AudioSource::group);
}

EnumInfo HostEnumInfo(SoundGroup*) {
  return {{{"Effects", 0}, {"Motors", 1}}};
}

void AudioSource::Awake() {
  system_ = &RT().Service<AudioSystem>();
  system_->Register(*this);
}

void AudioSource::OnEnable() {
  // Testing the clip here keeps a source without one from logging Play's warning on every enable.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  // The pointer is already null if the AudioSystem was destroyed first, since its destructor
  // clears it.
  if (system_) system_->Unregister(*this);
  system_ = nullptr;
}

void AudioSource::AdoptClip() {
  // Sync also calls this every frame, so an unchanged clip must leave position and flags alone.
  if (main_.clip == clip) return;
  main_.clip = clip;
  main_.playing = false;
  main_.paused = false;
  main_.restart = false;
  main_.seek = false;
  main_.position = 0.0;
}

void AudioSource::Play() {
  if (!clip) {
    log::Warning("AudioSource on '{}' has no clip to play; nothing played", gameObject().name);
    return;
  }
  if (!isActiveAndEnabled()) {
    log::Warning("AudioSource on '{}' is disabled or inactive; Play ignored", gameObject().name);
    return;
  }
  AdoptClip();
  // A paused or stopped voice keeps its position, which is how a SetTime before Play takes effect.
  if (main_.playing && !main_.paused) main_.position = 0.0;
  main_.playing = true;
  main_.paused = false;
  main_.restart = true;
  main_.seek = false;
}

void AudioSource::Stop() {
  main_.playing = false;
  main_.paused = false;
  main_.restart = false;
  main_.seek = false;
  main_.position = 0.0;
  // Entries are only flagged, because each may hold a mixer source that the next Sync must release
  // before erasing it.
  for (AudioVoice& v : oneShots_) v.playing = false;
}

void AudioSource::Pause() {
  if (main_.playing) main_.paused = true;
}

void AudioSource::PlayOneShot(AssetRef<AudioClip> oneShotClip, float volumeScale) {
  if (!oneShotClip) {
    log::Warning("AudioSource on '{}' was asked to play a one-shot without a clip; nothing played",
                 gameObject().name);
    return;
  }
  if (!isActiveAndEnabled()) {
    log::Warning("AudioSource on '{}' is disabled or inactive; PlayOneShot ignored", gameObject().name);
    return;
  }
  int sounding = 0;
  for (const AudioVoice& v : oneShots_) sounding += v.playing ? 1 : 0;
  // Ended entries linger until Sync, so only playing ones count. New ones are appended, so the
  // first playing entry is the oldest.
  if (sounding >= kMaxOneShots) {
    auto oldest = std::find_if(oneShots_.begin(), oneShots_.end(), [](const AudioVoice& v) { return v.playing; });
    oldest->playing = false;
  }
  AudioVoice v;
  v.clip = std::move(oneShotClip);
  v.volumeScale = std::max(0.0f, volumeScale);
  v.playing = true;
  v.restart = true;
  oneShots_.push_back(std::move(v));
}

bool AudioSource::isPlaying() const {
  // After `clip` is reassigned, the voice holds the old clip until AdoptClip runs; the comparison
  // reports it stopped at once.
  if (main_.playing && !main_.paused && main_.clip == clip) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const AudioVoice& v) { return v.playing; });
}

float AudioSource::time() const {
  return main_.clip == clip ? static_cast<float>(main_.position) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  if (!clip) {
    log::Warning("AudioSource on '{}' has no clip; play position stays 0", gameObject().name);
    return;
  }
  AdoptClip();
  const float length = clip->length();
  // Written as a negation so that NaN, which fails both comparisons, is caught too. In a 10 s
  // clip, 12 becomes 10 and -1 becomes 0.
  if (!(seconds >= 0.0f && seconds <= length)) {
    log::Warning("AudioSource on '{}': play position {} s is outside the clip '{}' (0..{} s); clamped",
                 gameObject().name, seconds, clip->name, length);
    seconds = seconds > length ? length : 0.0f;  // NaN goes to 0
  }
  main_.position = seconds;
  // A pending restart already starts the mixer at `position`, so only a voice past that needs a
  // separate seek.
  main_.seek = main_.playing && !main_.restart;
}

int AudioSource::oneShotCount() const {
  return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [](const AudioVoice& v) { return v.playing; }));
}

}  // namespace host
