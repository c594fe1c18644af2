// Component types of the title, menu and end screens, and their process-wide state.
#include "engine/core/TypeInfo.h"
#include "game/menu/EndScreenController.h"
#include "game/menu/InfoPopupUI.h"
#include "game/menu/LevelChooserController.h"
#include "game/menu/MenuGroupTabs.h"
#include "game/menu/MuteSounds.h"
#include "game/menu/PlatformMenuControls.h"
#include "game/menu/StartController.h"
#include "game/menu/ZPOOpportunitiesBoxController.h"

void RegisterMenuTypes() {
  host::RegisterType<StartController>();
  host::RegisterType<LevelChooserController>();
  host::RegisterType<MenuGroupTabs>();
  host::RegisterType<EndScreenController>();
  host::RegisterType<MuteSounds>();
  host::RegisterType<InfoPopupUI>();
  host::RegisterType<ZPOOpportunitiesBoxController>();
  host::RegisterType<PlatformMenuControls>();
}

// The menus keep all their state on their scene objects: the progress they show lives in the
// PrefsStore and in GlobalData / PlayerData / JibstackDataSchema, which reset with their own areas,
// and the master volume belongs to each runtime's audio system.
void ResetMenuState() {}
