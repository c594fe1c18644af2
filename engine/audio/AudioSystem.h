#pragma once
// AudioSystem: the runtime's audio service (RT().Service<AudioSystem>()). It owns the OpenAL device
// and context, the mixer buffers made from clips and the mixer sources of every AudioSource, and
// once per frame, after LateUpdate, plays the components' state: it advances each voice's play
// clock, ends voices whose clip has run out, and writes gain, pitch, position and the listener.
// Nothing outside this class calls OpenAL.
//
// Output: the window front end asks for a real device (SetDefaultMode(Device)); when none can be
// opened the system falls back to OpenAL Soft's loopback device, and everything else (headless
// runs, tests, tools) uses the loopback device from the start, so the same mixer code runs
// everywhere and no test reaches a sound card. Nobody drains the loopback device unless a caller
// renders it (RenderLoopback); the play clocks do not depend on it. A process whose first mixer is
// the loopback device never starts OpenAL Soft's output backends (no PulseAudio or JACK socket is
// reached); a Device mode asked for later in that process gets OpenAL Soft's silent null output.
//
// Positions reach the mixer in the listener's frame (listener at the origin, looking down −Z as
// OpenAL expects), and Doppler is computed here per source (the mixer has one global factor), so
// the mixer only sees relative positions, gains and pitches.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace host {

class Runtime;
class AudioSource;
class AudioListener;
struct AudioVoice;

enum class AudioBackend {
  Device,    // a real output device
  Loopback,  // OpenAL Soft's loopback device: mixed only when rendered
  None,      // no OpenAL at all: play clocks still run, nothing is mixed
};

class AudioSystem {
 public:
  explicit AudioSystem(Runtime& rt);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // What the next AudioSystem opens; the default is Loopback. The window front end sets Device
  // before its runtime starts; None skips OpenAL entirely (play clocks still run).
  static void SetDefaultMode(AudioBackend mode);
  static AudioBackend DefaultMode();
  // The device name Device mode asks for; empty (the default) is the system's default device.
  static void SetDeviceName(std::string name);

  // What was actually opened. A device is opened on a thread of its own (a sound server can take
  // a while to answer, and the window opens meanwhile); whatever needs the mixer waits for it.
  AudioBackend backend() const {
    Opened();
    return backend_;
  }

  // Master volume, 0..1.
  void SetMasterVolume(float v);
  float masterVolume() const { return masterVolume_; }
  // A group's volume, 0..1, under the master volume.
  void SetGroupVolume(SoundGroup group, float v);
  float groupVolume(SoundGroup group) const;

  // Loopback only: mixes the next `frames` sample frames and returns them interleaved,
  // outputChannels() floats per frame at outputRate(). Empty, with a log line, on other backends.
  std::vector<float> RenderLoopback(int frames);
  static constexpr int outputRate() { return 44100; }
  static constexpr int outputChannels() { return 2; }  // left, right

  // Mixer sources currently held: one per source that has played, one per sounding one-shot.
  int mixerSourceCount() const;
  // The mixer's own play position of a source's clip in seconds; negative when it has none.
  // For tests and the developer overlay: the play clock (AudioSource::time) is what code reads.
  float MixerOffset(const AudioSource& source) const;

  // The listener that hears, if any.
  AudioListener* activeListener() const;

  // Plays the components' state; runs once per frame after LateUpdate.
  void Sync();

  // ---- for the components ----
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void Register(AudioListener& listener);
  void Unregister(AudioListener& listener);

 private:
  struct Mixer;
  struct Spatial;
  // The mixer of `mode` (a device falls back to the loopback device), and which it is; none when
  // OpenAL has neither. Touches nothing of this object: it may run on another thread.
  static std::unique_ptr<Mixer> OpenMixer(AudioBackend mode, AudioBackend& opened);
  void TakeMixer(std::unique_ptr<Mixer> mixer, AudioBackend opened) const;
  // Waits for a device still being opened; the mixer, if any.
  Mixer* Opened() const;
  void SyncSource(AudioSource& s, const Spatial& listener, float dt);
  void SyncVoice(AudioVoice& v, bool loop, float gain, float pitch, const Vec3& mixerPosition,
                 float rolloff, const AudioSource& s, float dt);
  void EndVoice(AudioVoice& v);
  void ReleaseVoice(AudioVoice& v);

  Runtime& rt_;
  // Set once the mixer is open, which a const query may be the first to wait for.
  mutable std::unique_ptr<Mixer> mixer_;
  mutable AudioBackend backend_ = AudioBackend::None;
  struct Opening;
  mutable std::unique_ptr<Opening> opening_;  // while a device is opened on its thread
  float masterVolume_ = 1.0f;
  float groupVolumes_[kSoundGroups] = {1.0f, 1.0f};
  int afterFrameHook_ = 0;
  std::vector<AudioSource*> sources_;      // registration order
  std::vector<AudioListener*> listeners_;  // registration order
  Ref<AudioListener> lastListener_;        // the previous frame's, for the listener's velocity
  Vec3 lastListenerPosition_{0.0f};
};

// Makes AudioSource and AudioListener known to content by name.
void RegisterAudioTypes();

}  // namespace host
