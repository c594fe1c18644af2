// Component types of the scenery, structures and obstacles.
void RegisterSceneryTypes() {}
