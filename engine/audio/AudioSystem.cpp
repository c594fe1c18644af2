#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <unordered_map>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace host {

namespace {

AudioBackend gDefaultMode = AudioBackend::Loopback;
std::string gDeviceName;

// Metres per second, OpenAL's default, which the textbook Doppler formula below shares.
constexpr float kSpeedOfSound = 343.3f;
// A teleporting object would otherwise produce an unbounded shift for one frame.
constexpr float kMinDoppler = 0.125f;
constexpr float kMaxDoppler = 8.0f;
// No source is sent to an effect slot, and the mixer keeps room for each send in every one of its
// voices (a context holds hundreds): none asked for saves the mixer about 0.75 MB.
constexpr ALCint kAuxiliarySends = 0;

template <class F>
F AlcProc(ALCdevice* device, const char* name) {
  void* p = alcGetProcAddress(device, name);
  F f = nullptr;
  static_assert(sizeof(f) == sizeof(p));
  std::memcpy(&f, &p, sizeof(f));
  return f;
}

// OpenAL Soft starts every output backend it knows at its first call, and starting PulseAudio's
// and JACK's means connecting to their servers' sockets. A process whose first mixer is the
// loopback device (headless runs, tests, tools) needs none of them: it starts only the null
// backend. The library reads the choice once, so it is made before the first OpenAL call and
// never again; a choice already in the environment is the user's and stays.
void ChooseOutputBackendsOnce(AudioBackend mode) {
  static bool chosen = false;
  if (chosen) return;
  chosen = true;
  if (mode == AudioBackend::Loopback) setenv("ALSOFT_DRIVERS", "null", /*overwrite=*/0);
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN → 0
float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }

// The pitch factor of the textbook Doppler shift (the OpenAL 1.1 formula) with the given
// strength, for a source at `position` moving at `velocity`.
float DopplerShift(const Vec3& listenerPosition, const Vec3& listenerVelocity, const Vec3& position,
                   const Vec3& velocity, float strength) {
  if (!(strength > 0.0f)) return 1.0f;
  const Vec3 toListener = listenerPosition - position;
  const float distance = glm::length(toListener);
  if (distance < 1e-4f) return 1.0f;
  const Vec3 dir = toListener / distance;
  const float limit = kSpeedOfSound / strength;
  const float vls = std::min(glm::dot(listenerVelocity, dir), limit);
  const float vss = std::min(glm::dot(velocity, dir), limit);
  const float num = kSpeedOfSound - strength * vls;
  const float den = kSpeedOfSound - strength * vss;
  if (!(den > 0.0f)) return kMaxDoppler;
  return std::clamp(num / den, kMinDoppler, kMaxDoppler);
}

// Stops a mixer source and lets go of its buffer, so the buffer of a clip nobody holds any more
// can be deleted.
void StopMixerSource(ALuint name) {
  alSourceStop(name);
  alSourcei(name, AL_BUFFER, 0);
}

}  // namespace

// The OpenAL side: device, context, the buffers made from clips, the source count.
struct AudioSystem::Mixer {
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;  // detects a freed clip whose address was reused
    ALuint name = 0;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  std::unordered_map<const AudioClip*, Buffer> buffers;
  int sourceCount = 0;
  bool warnedOutOfSources = false;

  ~Mixer() {
    if (context) {
      for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.name);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // The buffer holding `clip`'s samples, made on first use; 0 when the clip cannot be played.
  ALuint BufferFor(const AssetRef<AudioClip>& clip) {
    if (!clip || clip->samples.empty()) return 0;
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      if (it->second.clip.lock() == clip) return it->second.name;
      alDeleteBuffers(1, &it->second.name);
      buffers.erase(it);
    }
    ALenum format = 0;
    if (clip->channels == 1) format = AL_FORMAT_MONO16;
    else if (clip->channels == 2) format = AL_FORMAT_STEREO16;
    if (!format || clip->sampleRate <= 0) {
      log::Error("Sound '{}' has {} channels at {} Hz; only mono and stereo can be played", clip->path,
                 clip->channels, clip->sampleRate);
      return 0;
    }
    // Drop the buffers of clips nobody holds any more (no voice can still be using them).
    for (auto b = buffers.begin(); b != buffers.end();) {
      if (b->second.clip.expired()) {
        alDeleteBuffers(1, &b->second.name);
        b = buffers.erase(b);
      } else {
        ++b;
      }
    }
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    alBufferData(name, format, clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      log::Error("The mixer could not take the samples of sound '{}'; it plays silently", clip->path);
      alDeleteBuffers(1, &name);
      return 0;
    }
    buffers.emplace(clip.get(), Buffer{clip, name});
    return name;
  }

  ALuint NewSource() {
    alGetError();
    ALuint name = 0;
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR) {
      if (!warnedOutOfSources)
        log::Warning("The mixer has no free source; sounds beyond its limit play silently");
      warnedOutOfSources = true;
      return 0;
    }
    // Positions are handed over in the listener's frame.
    alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
    ++sourceCount;
    return name;
  }

  void DeleteSource(ALuint name) {
    StopMixerSource(name);
    alDeleteSources(1, &name);
    --sourceCount;
  }
};

struct AudioSystem::Spatial {
  Vec3 position{0.0f};
  Quat toLocal{1.0f, 0.0f, 0.0f, 0.0f};  // world → listener frame
  Vec3 velocity{0.0f};
};

void AudioSystem::SetDefaultMode(AudioBackend mode) { gDefaultMode = mode; }
AudioBackend AudioSystem::DefaultMode() { return gDefaultMode; }
void AudioSystem::SetDeviceName(std::string name) { gDeviceName = std::move(name); }

struct AudioSystem::Opening {
  std::future<std::unique_ptr<Mixer>> mixer;
  AudioBackend opened = AudioBackend::None;
};

AudioSystem::AudioSystem(Runtime& rt) : rt_(rt) {
  const AudioBackend mode = gDefaultMode;
  if (mode != AudioBackend::None) ChooseOutputBackendsOnce(mode);  // reads and sets the environment: here
  if (mode == AudioBackend::Device) {
    opening_ = std::make_unique<Opening>();
    opening_->mixer = std::async(std::launch::async, [mode, opening = opening_.get()] { return OpenMixer(mode, opening->opened); });
  } else if (mode != AudioBackend::None) {
    AudioBackend opened = AudioBackend::None;
    std::unique_ptr<Mixer> mixer = OpenMixer(mode, opened);
    TakeMixer(std::move(mixer), opened);
  }
  afterFrameHook_ = rt_.AddAfterFrame([this] { Sync(); });
}

AudioSystem::~AudioSystem() {
  Opened();
  rt_.RemoveAfterFrame(afterFrameHook_);
  // Sources normally went with their objects; any left lose their mixer sources here.
  for (AudioSource* s : sources_) {
    ReleaseVoice(s->main_);
    for (AudioVoice& v : s->oneShots_) ReleaseVoice(v);
    s->system_ = nullptr;
  }
  mixer_.reset();
}

std::unique_ptr<AudioSystem::Mixer> AudioSystem::OpenMixer(AudioBackend mode, AudioBackend& opened) {
  opened = AudioBackend::None;
  auto mixer = std::make_unique<Mixer>();
  if (mode == AudioBackend::Device) {
    mixer->device = alcOpenDevice(gDeviceName.empty() ? nullptr : gDeviceName.c_str());
    const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, kAuxiliarySends, 0};
    if (mixer->device) mixer->context = alcCreateContext(mixer->device, attrs);
    if (mixer->context) {
      opened = AudioBackend::Device;
    } else {
      if (mixer->device) alcCloseDevice(mixer->device);
      mixer->device = nullptr;
      log::Warning("No audio output device could be opened ('{}'); sound is mixed into the loopback device instead",
                   gDeviceName.empty() ? "system default" : gDeviceName);
    }
  }
  if (!mixer->context) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      auto open = AlcProc<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
      auto supported = AlcProc<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
      mixer->render = AlcProc<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
      if (open && supported && mixer->render) mixer->device = open(nullptr);
      if (mixer->device && supported(mixer->device, outputRate(), ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        // Plain stereo without head-related filtering or a limiter, so gains mix linearly.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                                ALC_FREQUENCY,            outputRate(),
                                ALC_HRTF_SOFT,            ALC_FALSE,
                                ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                                ALC_MAX_AUXILIARY_SENDS,  kAuxiliarySends,
                                0};
        mixer->context = alcCreateContext(mixer->device, attrs);
      }
    }
    if (!mixer->context) {
      log::Warning("OpenAL's loopback device is not available; sounds keep their play clocks but are not mixed");
      return nullptr;  // the mixer's destructor closes a half-opened device
    }
    opened = AudioBackend::Loopback;
  }
  alcMakeContextCurrent(mixer->context);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Doppler is worked out per source in Sync; the mixer's own would apply one factor to all.
  alDopplerFactor(0.0f);
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListenerfv(AL_ORIENTATION, orientation);
  return mixer;
}

void AudioSystem::TakeMixer(std::unique_ptr<Mixer> mixer, AudioBackend opened) const {
  mixer_ = std::move(mixer);
  backend_ = mixer_ ? opened : AudioBackend::None;
  if (mixer_) alListenerf(AL_GAIN, masterVolume_);
}

AudioSystem::Mixer* AudioSystem::Opened() const {
  if (opening_) {
    std::unique_ptr<Opening> opening = std::move(opening_);
    std::unique_ptr<Mixer> mixer = opening->mixer.get();
    TakeMixer(std::move(mixer), opening->opened);
  }
  return mixer_.get();
}



void AudioSystem::SetGroupVolume(SoundGroup group, float v) {
  const auto i = static_cast<std::size_t>(group);
  if (i < std::size(groupVolumes_)) groupVolumes_[i] = Clamp01(v);
}

float AudioSystem::groupVolume(SoundGroup group) const {
  const auto i = static_cast<std::size_t>(group);
  return i < std::size(groupVolumes_) ? groupVolumes_[i] : 1.0f;
}

void AudioSystem::SetMasterVolume(float v) {
  masterVolume_ = Clamp01(v);
  // Applied at once as well as every frame: the mute button should not wait for the next frame.
  if (!opening_ && mixer_) alListenerf(AL_GAIN, masterVolume_);  // else set once the device is open
}

std::vector<float> AudioSystem::RenderLoopback(int frames) {
  if (backend() != AudioBackend::Loopback || !mixer_ || frames <= 0) {
    log::Error("RenderLoopback needs the loopback device and a positive frame count; nothing rendered");
    return {};
  }
  std::vector<float> out(static_cast<std::size_t>(frames) * outputChannels());
  mixer_->render(mixer_->device, out.data(), frames);
  return out;
}

int AudioSystem::mixerSourceCount() const {
  const Mixer* mixer = Opened();
  return mixer ? mixer->sourceCount : 0;
}

float AudioSystem::MixerOffset(const AudioSource& source) const {
  if (!Opened() || !source.main_.mixerSource) return -1.0f;
  ALfloat offset = 0.0f;
  alGetSourcef(source.main_.mixerSource, AL_SEC_OFFSET, &offset);
  return offset;
}

AudioListener* AudioSystem::activeListener() const {
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void AudioSystem::Register(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  auto it = std::find(sources_.begin(), sources_.end(), &source);
  if (it == sources_.end()) return;
  ReleaseVoice(source.main_);
  for (AudioVoice& v : source.oneShots_) ReleaseVoice(v);
  source.oneShots_.clear();
  sources_.erase(it);
}

void AudioSystem::Register(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void AudioSystem::Sync() {
  const float dt = rt_.time().unscaledDeltaTime;
  Spatial listener;
  AudioListener* active = activeListener();
  if (active) {
    listener.position = active->transform().position();
    listener.toLocal = glm::inverse(active->transform().rotation());
    if (lastListener_ == active && dt > 0.0f) listener.velocity = (listener.position - lastListenerPosition_) / dt;
  }
  lastListener_ = Ref<AudioListener>(active);
  lastListenerPosition_ = listener.position;
  if (Opened()) alListenerf(AL_GAIN, masterVolume_);
  for (AudioSource* s : sources_) SyncSource(*s, listener, dt);
}

void AudioSystem::SyncSource(AudioSource& s, const Spatial& listener, float dt) {
  s.AdoptClip();
  const Vec3 position = s.transform().position();
  Vec3 velocity(0.0f);
  if (s.hasLastPosition_ && dt > 0.0f) velocity = (position - s.lastPosition_) / dt;
  s.lastPosition_ = position;
  s.hasLastPosition_ = true;

  const float blend = Clamp01(s.spatialBlend);
  Vec3 mixerPosition(0.0f);
  if (blend > 0.0f) {
    // Listener frame (+X right, +Y up, +Z ahead) to OpenAL's (ahead is −Z).
    const Vec3 local = listener.toLocal * (position - listener.position);
    mixerPosition = Vec3(local.x, local.y, -local.z);
  }
  const float doppler =
      DopplerShift(listener.position, listener.velocity, position, velocity, NonNegative(s.dopplerLevel) * blend);
  const float pitch = NonNegative(s.pitch) * doppler;
  const float gain = s.mute ? 0.0f : Clamp01(s.volume) * groupVolume(s.group);

  SyncVoice(s.main_, s.loop, gain, pitch, mixerPosition, blend, s, dt);
  bool ended = false;
  for (AudioVoice& v : s.oneShots_) {
    SyncVoice(v, false, gain * v.volumeScale, pitch, mixerPosition, blend, s, dt);
    ended = ended || !v.playing;
  }
  if (ended) {
    for (AudioVoice& v : s.oneShots_)
      if (!v.playing) ReleaseVoice(v);
    s.oneShots_.erase(std::remove_if(s.oneShots_.begin(), s.oneShots_.end(), [](const AudioVoice& v) { return !v.playing; }),
                      s.oneShots_.end());
  }
}

void AudioSystem::SyncVoice(AudioVoice& v, bool loop, float gain, float pitch, const Vec3& mixerPosition,
                            float rolloff, const AudioSource& s, float dt) {
  if (!v.playing) {
    if (v.running && mixer_ && v.mixerSource) StopMixerSource(v.mixerSource);
    v.running = false;
    v.restart = false;
    v.seek = false;
    return;
  }
  const double length = v.clip ? static_cast<double>(v.clip->length()) : 0.0;
  // The clock advances for the frame that just ran, only for voices already sounding during it;
  // a position set during the frame is where the voice stands at its end.
  if (v.running && !v.paused && !v.restart && !v.seek) {
    v.position += static_cast<double>(dt) * static_cast<double>(pitch);
    if (v.position >= length) {
      if (loop && length > 0.0) {
        v.position = std::fmod(v.position, length);
      } else {
        EndVoice(v);
        return;
      }
    }
  }
  if (mixer_ && !v.mixerSource) {
    v.mixerSource = mixer_->NewSource();
    v.sent.valid = false;
  }
  if (mixer_ && v.mixerSource) {
    const ALuint src = v.mixerSource;
    const float minDistance = std::max(0.01f, s.minDistance);
    const float maxDistance = std::max(minDistance, s.maxDistance);
    AudioVoice::Sent& sent = v.sent;
    const bool all = !sent.valid;
    if (all || sent.gain != gain) alSourcef(src, AL_GAIN, gain);
    if (all || sent.pitch != pitch) alSourcef(src, AL_PITCH, pitch);
    if (all || sent.position != mixerPosition) alSource3f(src, AL_POSITION, mixerPosition.x, mixerPosition.y, mixerPosition.z);
    if (all || sent.rolloff != rolloff) alSourcef(src, AL_ROLLOFF_FACTOR, rolloff);
    if (all || sent.referenceDistance != minDistance) alSourcef(src, AL_REFERENCE_DISTANCE, minDistance);
    if (all || sent.maxDistance != maxDistance) alSourcef(src, AL_MAX_DISTANCE, maxDistance);
    if (all || sent.looping != loop) alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    sent = {true, gain, pitch, rolloff, minDistance, maxDistance, mixerPosition, loop};
    // Just short of the end: an offset at the very end is out of range for the mixer.
    const auto offset = static_cast<float>(std::min(v.position, std::max(0.0, length - 1.0 / outputRate())));
    if (v.restart) {
      alSourceStop(src);
      alSourcei(src, AL_BUFFER, static_cast<ALint>(mixer_->BufferFor(v.clip)));
      alSourcef(src, AL_SEC_OFFSET, offset);
      alSourcePlay(src);
    } else if (v.seek) {
      alSourcef(src, AL_SEC_OFFSET, offset);
    }
    if (v.paused) {
      ALint state = 0;
      alGetSourcei(src, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) alSourcePause(src);
    }
  }
  v.restart = false;
  v.seek = false;
  v.running = true;
}

void AudioSystem::EndVoice(AudioVoice& v) {
  v.playing = false;
  v.paused = false;
  v.running = false;
  v.position = 0.0;
  if (mixer_ && v.mixerSource) StopMixerSource(v.mixerSource);
}

void AudioSystem::ReleaseVoice(AudioVoice& v) {
  if (mixer_ && v.mixerSource) mixer_->DeleteSource(v.mixerSource);
  v.mixerSource = 0;
  v.sent.valid = false;
  v.running = false;
}

void RegisterAudioTypes() {
  RegisterType<AudioSource>();
  RegisterType<AudioListener>();
}

}  // namespace host
