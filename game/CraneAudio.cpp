/*
 * Turns one of the crane's speed readings into the pitch and volume of a looping motor sound. The
 * first Update looks up the controller, adds the audio source and starts it; from then on each
 * Update maps the reading through ULerp, caps and scales the result, and sets the volume. Without
 * a controller the reading is 0, which gives the rest pitch.
 */
#include "game/CraneAudio.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

HOST_DEFINE_TYPE(CraneAudio, "CraneAudio")

host::EnumInfo HostEnumInfo(CraneAudio::ObjectSource*) { return {{{"Boom", 0}, {"Trolley", 1}, {"Pulley", 2}}}; }

void CraneAudio::Describe(host::TypeBuilder<CraneAudio>& t) {
  t.Field("accelClip", &CraneAudio::accelClip)
      .Field("source", &CraneAudio::source)
      .Field("pitchMultiplier", &CraneAudio::pitchMultiplier)
      .Field("lowPitchMin", &CraneAudio::lowPitchMin)
      .Field("lowPitchMax", &CraneAudio::lowPitchMax)
      .Field("highPitchMultiplier", &CraneAudio::highPitchMultiplier)
      .Field("maxRolloffDistance", &CraneAudio::maxRolloffDistance)
      .Field("dopplerLevel", &CraneAudio::dopplerLevel)
      .Field("useDoppler", &CraneAudio::useDoppler)
      .Field("spatialBlend", &CraneAudio::spatialBlend);
}

float CraneAudio::ULerp(float from, float to, float value) { return to * value + (1.0f - value) * from; }

host::AudioSource* CraneAudio::SetUpEngineAudioSource(host::AssetRef<host::AudioClip> clip) {
  auto* s = gameObject().AddComponent<host::AudioSource>();
  s->playOnAwake = false;  // started below, from a random place in the loop
  s->clip = clip;
  s->volume = 0.0f;
  s->loop = true;
  s->spatialBlend = spatialBlend;
  s->group = host::SoundGroup::Motors;  // the player sets the motors' volume apart from the effects
  if (clip) {
    // Several motors started together from the same place would sound as one.
    s->SetTime(host::Random::Range(0.0f, clip->length()));
    s->Play();
  } else {
    host::log::Warning("CraneAudio on '{}' has no motor clip; it stays silent", gameObject().name);
  }
  s->minDistance = 5.0f;
  s->maxDistance = maxRolloffDistance;
  s->dopplerLevel = 0.0f;
  return s;
}

float CraneAudio::Reading() const {
  const CraneController* crane = m_CraneController.get();
  if (!crane) return 0.0f;
  switch (source) {
    case ObjectSource::Boom: return crane->currentRotateSpeed;
    case ObjectSource::Trolley: return crane->currentTrolleySpeed;
    case ObjectSource::Pulley: return crane->currentPulleySpeed;
  }
  return 0.0f;
}

void CraneAudio::Update() {
  // The flag keeps later frames from adding another source; it also means the controller is looked
  // up just once.
  if (!m_StartedSound) {
    m_CraneController = gameObject().GetComponent<CraneController>();
    m_source = SetUpEngineAudioSource(accelClip);
    m_StartedSound = true;
  }
  if (!m_CraneController && !warnedNoController_) {
    host::log::Warning("CraneAudio on '{}' has no CraneController beside it; the motor sound stays at rest",
                       gameObject().name);
    warnedNoController_ = true;
  }
  host::AudioSource* s = m_source.get();
  if (!s) return;

  const float d = Reading();
  // With the default fields, a reading of 0.5 gives 3.5 and a final pitch of 0.25 × 3.5 = 0.875; a
  // reading of 2 gives 11, is capped at 6 and plays at 1.5.
  const float v = std::min(lowPitchMax, ULerp(lowPitchMin, lowPitchMax, d));
  s->pitch = highPitchMultiplier * (v * pitchMultiplier);
  s->dopplerLevel = useDoppler ? dopplerLevel : 0.0f;
  // The exact comparison holds because ULerp returns lowPitchMin itself at reading 0. The boom is
  // left out, so its motor is still heard at rest pitch while the jib stands still.
  const bool idleMotor = (source == ObjectSource::Trolley || source == ObjectSource::Pulley) && v == lowPitchMin;
  s->volume = idleMotor ? 0.0f : 1.0f;
}
