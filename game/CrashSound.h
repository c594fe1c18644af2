#pragma once
// A knock's sound: one of the crash clips, picked at random, at the given volume and a slightly
// varied pitch, so repeated knocks do not sound the same.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

// No source does nothing; no clips sets the source up but plays nothing (content without crash
// sounds is silent, not an error).
void PlayCrashSound(host::AudioSource* source, float volume, const std::vector<host::AssetRef<host::AudioClip>>& clips);
