// sfxgen: synthesises the game's sounds at build time, so the repository holds no audio files.
//
//   sfxgen <content dir> <resource path>...
//
// Writes each named sound (for example "Audio/Crane/SlewMotor") as <content dir>/<path>.wav:
// 44.1 kHz, mono, 16-bit PCM. The build passes the full list; a name this program does not know,
// or a known sound missing from the list, is an error, so the list and the catalogue below stay
// in step. Output is deterministic: every sound draws from its own fixed-seed generator and
// nothing depends on the clock or the platform's random numbers.
//
// Motor loops are exactly periodic: every tone has a whole number of cycles in the loop, noise is
// filtered circularly and ratchet clicks wrap around the end, so the last sample runs into the
// first without a seam. One-shots start from silence and fade to silence.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tools/gen/GenFiles.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<double>;

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// splitmix64: small, fast and identical everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  double Noise() { return 2.0 * Unit() - 1.0; }

 private:
  std::uint64_t state_;
};

// RBJ biquad, direct form I.
class Biquad {
 public:
  static Biquad LowPass(double hz, double q) { return Make(hz, q, 0); }
  static Biquad HighPass(double hz, double q) { return Make(hz, q, 1); }
  static Biquad BandPass(double hz, double q) { return Make(hz, q, 2); }

  double Process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  static Biquad Make(double hz, double q, int kind) {
    const double w = kTwoPi * hz / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case 0: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
      case 1: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
      default: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0_ = b0 / a0;
    f.b1_ = b1 / a0;
    f.b2_ = b2 / a0;
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
  }
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A frequency moved to the nearest one with a whole number of cycles in `loopSeconds`.
double Snap(double hz, double loopSeconds) { return std::max(1.0, std::round(hz * loopSeconds)) / loopSeconds; }

// Noise with the given filters applied circularly: the buffer is filtered twice over and the
// second pass kept, so the filters' memory at the start is the end of the same buffer and the
// result loops without a seam.
Buffer LoopedNoise(int n, Rng& rng, std::vector<Biquad> filters) {
  Buffer white(static_cast<std::size_t>(n));
  for (double& x : white) x = rng.Noise();
  Buffer out(white.size());
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < white.size(); ++i) {
      double x = white[i];
      for (Biquad& f : filters) x = f.Process(x);
      if (pass == 1) out[i] = x;
    }
  return out;
}

void Normalize(Buffer& b, double peak) {
  double m = 0;
  for (double x : b) m = std::max(m, std::abs(x));
  if (m <= 0) return;
  for (double& x : b) x *= peak / m;
}

void RemoveDc(Buffer& b) {
  double mean = 0;
  for (double x : b) mean += x;
  mean /= static_cast<double>(b.size());
  for (double& x : b) x -= mean;
}

// Raised-cosine fade in over `in` seconds and out over the last `out` seconds.
void Fade(Buffer& b, double in, double out) {
  const int n = static_cast<int>(b.size());
  const int ni = std::min(n, Samples(in));
  const int no = std::min(n, Samples(out));
  for (int i = 0; i < ni; ++i) b[static_cast<std::size_t>(i)] *= 0.5 - 0.5 * std::cos(kPi * i / ni);
  for (int i = 0; i < no; ++i) b[static_cast<std::size_t>(n - 1 - i)] *= 0.5 - 0.5 * std::cos(kPi * i / no);
}

// Adds a decaying sine (one vibrating mode of a struck body) from `start` seconds on.
void AddMode(Buffer& b, double start, double hz, double amp, double decaySeconds, double phase = 0) {
  const int s0 = Samples(start);
  const int n = static_cast<int>(b.size());
  const int len = std::min(n - s0, Samples(decaySeconds * 7.0));
  for (int i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[static_cast<std::size_t>(s0 + i)] += amp * std::exp(-t / decaySeconds) * std::sin(kTwoPi * hz * t + phase);
  }
}

// Adds a burst of filtered noise with a fast attack and exponential decay.
void AddBurst(Buffer& b, Rng& rng, double start, double amp, double decaySeconds, Biquad filter,
              bool wrap = false) {
  const int n = static_cast<int>(b.size());
  const int s0 = Samples(start);
  const int len = Samples(decaySeconds * 6.0);
  const int attack = std::max(1, Samples(0.0008));
  for (int i = 0; i < len; ++i) {
    int at = s0 + i;
    if (at >= n) {
      if (!wrap) break;
      at %= n;
    }
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, static_cast<double>(i) / attack) * std::exp(-t / decaySeconds);
    b[static_cast<std::size_t>(at)] += amp * env * filter.Process(rng.Noise());
  }
}

// ---------------------------------------------------------------- crane motor loops

// The slewing gear: a low hum rich in harmonics, the tooth-mesh rate beating on it, a rumble.
Buffer SlewMotor() {
  constexpr double kLoop = 2.0;
  Rng rng(0x51E3A1);
  const int n = Samples(kLoop);
  Buffer b(static_cast<std::size_t>(n), 0.0);
  const double f0 = Snap(96.0, kLoop);
  const double mesh = Snap(24.0, kLoop);   // gear teeth passing: a grinding flutter
  const double wobble = Snap(0.5, kLoop);  // a slow load variation, once per loop
  std::vector<double> phases;
  for (int h = 1; h <= 10; ++h) phases.push_back(rng.Range(0, kTwoPi));
  Buffer rumble = LoopedNoise(n, rng, {Biquad::LowPass(220, 0.7), Biquad::LowPass(220, 0.7)});
  Normalize(rumble, 1.0);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double tone = 0;
    for (int h = 1; h <= 10; ++h)
      tone += std::sin(kTwoPi * f0 * h * t + phases[static_cast<std::size_t>(h - 1)]) / std::pow(h, 1.3);
    const double flutter = 1.0 + 0.35 * std::sin(kTwoPi * mesh * t);
    const double swell = 1.0 + 0.08 * std::sin(kTwoPi * wobble * t);
    b[static_cast<std::size_t>(i)] = swell * (0.8 * flutter * tone + 0.35 * rumble[static_cast<std::size_t>(i)]);
  }
  RemoveDc(b);
  Normalize(b, 0.7);
  return b;
}

// The trolley drive: an electric motor's whine over a thin buzz, with a slight vibrato.
Buffer TrolleyMotor() {
  constexpr double kLoop = 1.5;
  Rng rng(0x7A011E);
  const int n = Samples(kLoop);
  Buffer b(static_cast<std::size_t>(n), 0.0);
  const double f0 = Snap(180.0, kLoop);
  const double whine = Snap(1260.0, kLoop);
  const double whine2 = Snap(2533.0, kLoop);
  const double vib = Snap(6.0, kLoop);
  Buffer hiss = LoopedNoise(n, rng, {Biquad::BandPass(3500, 0.8)});
  Normalize(hiss, 1.0);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Frequency modulation with a whole number of vibrato cycles keeps the loop exact.
    const double wobble = std::sin(kTwoPi * vib * t);
    double buzz = 0;
    for (int h = 1; h <= 9; ++h) buzz += std::sin(kTwoPi * f0 * h * t + 0.002 * h * f0 / vib * wobble) / h;
    const double w1 = std::sin(kTwoPi * whine * t + 0.0015 * whine / vib * wobble);
    const double w2 = std::sin(kTwoPi * whine2 * t + 0.0015 * whine2 / vib * wobble);
    b[static_cast<std::size_t>(i)] = 0.45 * buzz + 0.55 * w1 + 0.18 * w2 + 0.06 * hiss[static_cast<std::size_t>(i)];
  }
  RemoveDc(b);
  Normalize(b, 0.6);
  return b;
}

// The hoist winch: a square-ish motor hum and the ratchet pawl clicking over the gear teeth.
Buffer HoistMotor() {
  constexpr double kLoop = 2.0;
  constexpr int kClicks = 20;  // ten a second
  Rng rng(0x401575);
  const int n = Samples(kLoop);
  Buffer b(static_cast<std::size_t>(n), 0.0);
  const double f0 = Snap(72.0, kLoop);
  const double strain = Snap(1.0, kLoop);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double hum = 0;
    for (int h = 1; h <= 13; h += 2) hum += std::sin(kTwoPi * f0 * h * t) / (h * h * 0.6 + 0.4 * h);
    b[static_cast<std::size_t>(i)] = 0.55 * hum * (1.0 + 0.1 * std::sin(kTwoPi * strain * t));
  }
  Buffer drum = LoopedNoise(n, rng, {Biquad::BandPass(600, 1.2)});
  Normalize(drum, 1.0);
  for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] += 0.08 * drum[static_cast<std::size_t>(i)];
  // Clicks land on exact subdivisions and their tails wrap around the end of the loop.
  for (int k = 0; k < kClicks; ++k) {
    const double start = kLoop * k / kClicks + rng.Range(0.0, 0.002);
    const double amp = rng.Range(0.35, 0.5);
    AddBurst(b, rng, start, amp, 0.0025, Biquad::HighPass(1800, 0.7), true);
    AddBurst(b, rng, start, amp * 0.8, 0.012, Biquad::BandPass(2300 + 150 * (k % 3), 9.0), true);
  }
  RemoveDc(b);
  Normalize(b, 0.7);
  return b;
}

// ---------------------------------------------------------------- impacts

struct MetalHit {
  double fundamental;  // Hz of the lowest shell mode
  double decay;        // seconds of the lowest mode
  double brightness;   // 0..1: how strong the upper modes ring
  double thud;         // 0..1: a hollow low body thump under the ring
};

// A struck metal drum or crate: a noise transient, a body thump and inharmonic shell modes.
void AddMetalHit(Buffer& b, Rng& rng, double start, const MetalHit& h, double gain) {
  static constexpr double kRatios[] = {1.0, 1.59, 2.14, 2.31, 2.78, 3.41, 4.07, 5.12, 6.3};
  AddBurst(b, rng, start, 0.9 * gain, 0.004, Biquad::BandPass(3200, 0.6));
  AddBurst(b, rng, start, 0.5 * gain, 0.02, Biquad::LowPass(900, 0.8));
  AddMode(b, start, h.fundamental * 0.45, 0.9 * gain * h.thud, 0.07);
  int m = 0;
  for (double r : kRatios) {
    const double hz = h.fundamental * r * rng.Range(0.985, 1.015);
    const double amp = gain * std::pow(h.brightness, m * 0.5) * rng.Range(0.5, 1.0) / (1.0 + 0.3 * m);
    const double decay = h.decay / (1.0 + 0.55 * m) * rng.Range(0.8, 1.2);
    AddMode(b, start, hz, 0.45 * amp, decay, rng.Range(0, kTwoPi));
    ++m;
  }
}

Buffer Finish(Buffer b, double peak) {
  RemoveDc(b);
  Fade(b, 0.0005, 0.06);
  Normalize(b, peak);
  return b;
}

// A hollow steel barrel: low, long ring.
Buffer BarrelCrash1() {
  Rng rng(0xBA001);
  Buffer b(static_cast<std::size_t>(Samples(1.1)), 0.0);
  AddMetalHit(b, rng, 0.0, {168.0, 0.32, 0.55, 0.9}, 1.0);
  return Finish(b, 0.9);
}

// A smaller drum struck near the rim: brighter and shorter.
Buffer BarrelCrash2() {
  Rng rng(0xBA002);
  Buffer b(static_cast<std::size_t>(Samples(0.9)), 0.0);
  AddMetalHit(b, rng, 0.0, {265.0, 0.22, 0.75, 0.5}, 1.0);
  return Finish(b, 0.9);
}

// A steel-banded crate: a dull wooden knock with the bands rattling after it.
Buffer BarrelCrash3() {
  Rng rng(0xBA003);
  Buffer b(static_cast<std::size_t>(Samples(0.8)), 0.0);
  AddBurst(b, rng, 0.0, 0.9, 0.006, Biquad::BandPass(1400, 0.9));
  AddMode(b, 0.0, 118.0, 0.9, 0.05);
  AddMode(b, 0.0, 233.0, 0.4, 0.035, 1.0);
  for (int i = 0; i < 6; ++i) {
    const double at = 0.03 + 0.028 * i + rng.Range(0.0, 0.01);
    AddMetalHit(b, rng, at, {520.0 + rng.Range(-40, 40), 0.05, 0.8, 0.0}, 0.22 * std::exp(-i * 0.35));
  }
  return Finish(b, 0.9);
}

// A barrel that lands and bounces once.
Buffer BarrelCrash4() {
  Rng rng(0xBA004);
  Buffer b(static_cast<std::size_t>(Samples(1.2)), 0.0);
  AddMetalHit(b, rng, 0.0, {205.0, 0.26, 0.6, 0.8}, 1.0);
  AddMetalHit(b, rng, 0.14, {207.0, 0.2, 0.5, 0.6}, 0.45);
  return Finish(b, 0.9);
}

// Heavier structure hits: a low thump whose pitch sags, a crunch of filtered noise, then debris
// (grit, small bits of metal and glass) scattering and thinning out.
Buffer BuildingCrash(std::uint64_t seed, double seconds, double thumpHz, double crunch, int debris,
                     double spread, double tinkle) {
  Rng rng(seed);
  const int n = Samples(seconds);
  Buffer b(static_cast<std::size_t>(n), 0.0);
  double phase = 0;
  for (int i = 0; i < std::min(n, Samples(0.9)); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = thumpHz * (0.6 + 0.4 * std::exp(-t / 0.12));
    phase += kTwoPi * hz / kRate;
    b[static_cast<std::size_t>(i)] += 0.9 * std::exp(-t / 0.16) * std::sin(phase);
  }
  {
    // The crunch: noise through a falling low-pass, rough with a random grain envelope.
    Biquad lp = Biquad::LowPass(2500, 0.7);
    double grain = 1.0;
    const int len = std::min(n, Samples(0.8));
    for (int i = 0; i < len; ++i) {
      const double t = static_cast<double>(i) / kRate;
      if (i % 220 == 0) grain = rng.Range(0.3, 1.0);
      const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.18);
      b[static_cast<std::size_t>(i)] += crunch * env * grain * lp.Process(rng.Noise());
    }
  }
  for (int k = 0; k < debris; ++k) {
    // Debris lands densely at first and thins out: an exponential spread of start times.
    const double at = 0.05 - spread * std::log(1.0 - 0.95 * rng.Unit());
    if (at > seconds - 0.1) continue;
    const double fall = std::exp(-at / (seconds * 0.45));
    const double hz = rng.Range(700, 4200);
    // Band-passed noise is far quieter than its input, hence the large burst gain.
    AddBurst(b, rng, at, rng.Range(0.8, 2.0) * fall, rng.Range(0.002, 0.012), Biquad::BandPass(hz, 2.5));
    if (rng.Unit() < tinkle) AddMode(b, at, rng.Range(2200, 5200), 0.15 * fall, rng.Range(0.02, 0.06));
  }
  return Finish(b, 0.92);
}

Buffer BuildingCrash1() { return BuildingCrash(0xB01, 1.3, 62.0, 0.55, 45, 0.3, 0.15); }
Buffer BuildingCrash2() { return BuildingCrash(0xB02, 1.7, 48.0, 0.7, 70, 0.4, 0.25); }
Buffer BuildingCrash3() { return BuildingCrash(0xB03, 1.2, 75.0, 0.45, 35, 0.25, 0.4); }
Buffer BuildingCrash4() { return BuildingCrash(0xB04, 1.9, 42.0, 0.8, 80, 0.45, 0.1); }

// ---------------------------------------------------------------- chime and UI

// A bell-like tone: a few partials, the upper ones dying first.
void AddBell(Buffer& b, double start, double hz, double amp) {
  AddMode(b, start, hz, amp, 0.45);
  AddMode(b, start, hz * 2.0, amp * 0.35, 0.25);
  AddMode(b, start, hz * 3.01, amp * 0.12, 0.14);
  AddMode(b, start, hz * 4.23, amp * 0.06, 0.08);
}

// Zone filled: a rising major arpeggio.
Buffer FillChime() {
  Buffer b(static_cast<std::size_t>(Samples(1.4)), 0.0);
  AddBell(b, 0.00, 783.99, 0.6);   // G5
  AddBell(b, 0.09, 987.77, 0.55);  // B5
  AddBell(b, 0.18, 1174.66, 0.6);  // D6
  AddBell(b, 0.18, 1567.98, 0.2);  // G6, an octave of sparkle on the last note
  RemoveDc(b);
  Fade(b, 0.002, 0.15);
  Normalize(b, 0.8);
  return b;
}

// A short soft tick for buttons.
Buffer Click() {
  Rng rng(0xC11C);
  Buffer b(static_cast<std::size_t>(Samples(0.05)), 0.0);
  AddMode(b, 0.0, 1900.0, 0.7, 0.004);
  AddMode(b, 0.0, 3100.0, 0.25, 0.002, 0.5);
  AddBurst(b, rng, 0.0, 0.2, 0.0015, Biquad::HighPass(4000, 0.7));
  RemoveDc(b);
  Fade(b, 0.0003, 0.01);
  Normalize(b, 0.6);
  return b;
}

// ---------------------------------------------------------------- output

const std::map<std::string, std::function<Buffer()>>& Catalogue() {
  static const std::map<std::string, std::function<Buffer()>> sounds = {
      {"Audio/Crane/SlewMotor", SlewMotor},
      {"Audio/Crane/TrolleyMotor", TrolleyMotor},
      {"Audio/Crane/HoistMotor", HoistMotor},
      {"Audio/BarrelCrashSounds/BarrelCrash1", BarrelCrash1},
      {"Audio/BarrelCrashSounds/BarrelCrash2", BarrelCrash2},
      {"Audio/BarrelCrashSounds/BarrelCrash3", BarrelCrash3},
      {"Audio/BarrelCrashSounds/BarrelCrash4", BarrelCrash4},
      {"Audio/BuildingCrashSounds/BuildingCrash1", BuildingCrash1},
      {"Audio/BuildingCrashSounds/BuildingCrash2", BuildingCrash2},
      {"Audio/BuildingCrashSounds/BuildingCrash3", BuildingCrash3},
      {"Audio/BuildingCrashSounds/BuildingCrash4", BuildingCrash4},
      {"Audio/FillChime", FillChime},
      {"Audio/UI/Click", Click},
  };
  return sounds;
}

void PutU16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 16-bit PCM mono WAV, written beside the target and renamed over it, so an interrupted build
// never leaves a truncated file that looks up to date.
bool WriteWav(const std::filesystem::path& file, const Buffer& b) {
  const auto dataBytes = static_cast<std::uint32_t>(b.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  PutU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kRate);
  PutU32(out, kRate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out += "data";
  PutU32(out, dataBytes);
  for (double x : b) {
    const long q = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return gen::WriteAtomically("sfxgen", file, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sfxgen <content dir> <resource path>...\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::set<std::string> wanted(argv + 2, argv + argc);
  int errors = 0;
  for (const std::string& name : wanted)
    if (!Catalogue().count(name)) {
      std::fprintf(stderr, "sfxgen: unknown sound '%s'\n", name.c_str());
      ++errors;
    }
  for (const auto& [name, make] : Catalogue())
    if (!wanted.count(name)) {
      std::fprintf(stderr, "sfxgen: sound '%s' is not in the build's list\n", name.c_str());
      ++errors;
    }
  if (errors) return 2;
  for (const auto& [name, make] : Catalogue()) {
    std::filesystem::path file = root / name;
    file += ".wav";
    if (!WriteWav(file, make())) return 1;
  }
  return 0;
}
