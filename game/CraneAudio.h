#pragma once
// CraneAudio: one motor sound of the crane. It loops its clip on an audio source it adds to its
// object (the object carrying the CraneController) and makes the pitch follow one of the
// controller's speed readings; the trolley and hoist motors fall silent while they stand still.
// One instance per motor.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "game/CraneController.h"

class CraneAudio : public host::Component {
  HOST_COMPONENT(CraneAudio)
 public:
  // Which speed reading drives the pitch.
  enum class ObjectSource : std::int32_t {
    Boom = 0,     // currentRotateSpeed
    Trolley = 1,  // currentTrolleySpeed
    Pulley = 2,   // currentPulleySpeed
  };

  static void Describe(host::TypeBuilder<CraneAudio>& t);

  // ---- scene ----
  host::AssetRef<host::AudioClip> accelClip;  // the looped motor sound
  ObjectSource source = ObjectSource::Boom;
  float pitchMultiplier = 1.0f;
  float lowPitchMin = 1.0f;            // pitch value at speed 0
  float lowPitchMax = 6.0f;            // pitch value at speed 1, and the cap above it
  float highPitchMultiplier = 0.25f;
  float maxRolloffDistance = 500.0f;   // metres
  float dopplerLevel = 1.0f;           // while useDoppler
  bool useDoppler = true;
  // How much the motor is placed in the world (0: heard the same everywhere, 1: placed and
  // attenuated with distance). Part-way keeps the crane audible from every camera while the
  // sound still pans and fades a little with distance.
  float spatialBlend = 0.5f;

  // ---- state ----
  host::Ref<host::AudioSource> m_source;
  bool m_StartedSound = false;
  host::Ref<CraneController> m_CraneController;

  // to × value + (1 − value) × from, unclamped.
  static float ULerp(float from, float to, float value);
  // Adds a looping source for clip (volume 0, a random start position, distances 5 to
  // maxRolloffDistance, no Doppler until the first frame's update) and starts it.
  host::AudioSource* SetUpEngineAudioSource(host::AssetRef<host::AudioClip> clip);

  void Update() override;

 private:
  float Reading() const;
  bool warnedNoController_ = false;
};

host::EnumInfo HostEnumInfo(CraneAudio::ObjectSource*);
