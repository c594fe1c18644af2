#pragma once
// AudioClip: a decoded sound as the audio layer plays it. The resources own the samples; sources
// hold clips by shared reference, so a clip stays alive while any source may still play it.

#include "engine/content/Resources.h"

namespace host {

using AudioClip = SoundClip;

}  // namespace host
