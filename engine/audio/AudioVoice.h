#pragma once
// AudioVoice: one sound an AudioSource is playing, its main clip or a one-shot. Plain state: the
// source's operations change it during the frame, AudioSystem mirrors it onto one mixer source
// after LateUpdate and advances its play clock.

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace host {

struct AudioVoice {
  AssetRef<AudioClip> clip;
  double position = 0.0;     // seconds into the clip, advanced by real frame time × pitch
  float volumeScale = 1.0f;  // one-shots: the PlayOneShot scale on top of the source's volume
  bool playing = false;      // started, not stopped and not run out (a paused voice is playing)
  bool paused = false;
  bool restart = false;      // (re)start the mixer at `position` at the next sync
  bool seek = false;         // `position` was set from outside while playing: move the mixer there
  bool running = false;      // started at an earlier sync: the play clock advances from now on
  unsigned mixerSource = 0;  // the mixer's source name, owned by AudioSystem; 0 = none
  // What was last handed to that mixer source, so a steady sound costs the mixer nothing per
  // frame; `valid` drops whenever the source changes hands.
  struct Sent {
    bool valid = false;
    float gain = 0.0f, pitch = 0.0f, rolloff = 0.0f, referenceDistance = 0.0f, maxDistance = 0.0f;
    Vec3 position{0.0f};
    bool looping = false;
  } sent;
};

}  // namespace host
