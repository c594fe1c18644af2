#pragma once
// Content rules of the scenery components, for the content checker (jibstack --check-content):
// - a SimpleWaypointMover needs at least one waypoint, and every entry must name an object (the
//   mover indexes its list from the first frame on);
// - a CollisionSound plays through its object's AudioSource, which must be there.
// Adds the rules to host::AddContentRule; call once before host::CheckAllContent.
void AddSceneryContentRules();
