#pragma once
// AudioSource: a sound emitter on an object. Components only set its state (clip, volume, pitch,
// play, stop, one-shots); AudioSystem plays that state once per frame after LateUpdate, so no
// simulation code calls the mixer and a headless run keeps exactly the same play clock.
//
// The play clock runs on real (unscaled) frame time multiplied by the pitch, the way the sound
// itself plays: a non-looping clip stops being `isPlaying` once its length has elapsed, whether
// or not any device is listening. Time scale does not slow sounds down.
//
// Spatial behaviour: `spatialBlend` 0 is a 2D sound (full volume, centred, wherever the listener
// is); 1 is a 3D sound at the object's position, attenuated by the inverse-distance law between
// `minDistance` and `maxDistance` and shifted by Doppler. Values in between scale the distance
// rolloff and the Doppler shift; panning follows the position whenever spatialBlend > 0.
// The default is 0: sources the game adds at run time (crash sounds, the zone chime) must be
// heard wherever the camera stands, and a scene opts in to 3D sound per source.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

class AudioSystem;

// The share of the mix a sound belongs to, each with a volume of its own (AudioSystem).
enum class SoundGroup : std::int32_t { Effects = 0, Motors = 1 };
inline constexpr int kSoundGroups = 2;

class AudioSource : public Component {
  HOST_COMPONENT(AudioSource)

 public:
  static void Describe(TypeBuilder<AudioSource>& b);

  // ---- editor fields ----
  AssetRef<AudioClip> clip;     // what Play() plays; assigning another one stops the current play
  float volume = 1.0f;          // linear gain, clamped to 0..1
  float pitch = 1.0f;           // playback rate: 2 plays an octave up in half the time; >= 0
  bool loop = false;
  bool playOnAwake = true;      // play `clip` each time the source becomes active and enabled
  bool mute = false;            // silent, but the play clock runs on
  float minDistance = 1.0f;     // metres: no attenuation this close
  float maxDistance = 500.0f;   // metres: attenuation stops growing beyond this
  float dopplerLevel = 1.0f;    // 0 = no Doppler shift, 1 = the physical shift
  float spatialBlend = 0.0f;    // 0 = 2D, 1 = 3D (see above)
  SoundGroup group = SoundGroup::Effects;  // whose volume it plays at

  // Starts `clip` at `time()`; on a source already playing, from the start again. A paused
  // source resumes where it paused. No clip, or a disabled source, logs and plays nothing.
  void Play();
  // Stops the clip and every one-shot; the play position returns to 0.
  void Stop();
  // Holds the clip at its position until Play(). One-shots play on to their end.
  void Pause();
  // Plays `oneShotClip` once at volume × volumeScale, with the source's pitch and position,
  // over anything already playing on this source. The clip, `loop` and `time()` are untouched.
  // At most kMaxOneShots play at once; a new one ends the oldest.
  void PlayOneShot(AssetRef<AudioClip> oneShotClip, float volumeScale = 1.0f);
  static constexpr int kMaxOneShots = 16;

  // True while the clip plays (not paused) or any one-shot is still sounding.
  bool isPlaying() const;
  // Play position of `clip` in seconds (0 when stopped or without a clip).
  float time() const;
  // Moves the play position (on a stopped source: where the next Play starts). Clamped to the
  // clip's length; out-of-range values log.
  void SetTime(float seconds);
  // One-shots still sounding.
  int oneShotCount() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  // Brings the main voice onto the current `clip`: a different clip stops it and rewinds.
  void AdoptClip();

  AudioVoice main_;
  std::vector<AudioVoice> oneShots_;
  AudioSystem* system_ = nullptr;  // set while registered
  // Kept by AudioSystem between frames to derive velocity for Doppler.
  Vec3 lastPosition_{0.0f};
  bool hasLastPosition_ = false;
};

EnumInfo HostEnumInfo(SoundGroup*);

}  // namespace host
