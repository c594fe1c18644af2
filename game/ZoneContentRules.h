#pragma once
// The rule that keeps delivery honest, checked by `jibstack --check-content`: a zone counts a load
// as inside once every one of the load's detection volumes touches the zone, so the volumes must
// sit far enough out towards the load's edges that, whichever way the load overhangs a zone edge
// (or a corner), at least kFootprintShareInside of its footprint is still over the zone when they
// all touch it.
//
// The footprint is the box round the load's own solid box colliders, seen from above in the load's
// frame; the zone's edges are taken to run along the load's axes (loads are set down squared up).

#include <string>
#include <vector>

#include "engine/content/Resources.h"

namespace host {
class Object;
}
class Grabbable;

inline constexpr float kFootprintShareInside = 0.8f;

// The least share of the load's footprint over a zone while all its detection volumes touch it;
// 0 when the load has no footprint or no detection volume to measure.
float FootprintShareInside(const Grabbable& load);

// Adds the rule to the content checker; call once (host::ClearContentRules removes it).
void AddZoneContentRules();
