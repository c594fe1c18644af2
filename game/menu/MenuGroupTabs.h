#pragma once
// MenuGroupTabs: the main menu shows one level group at a time; the group buttons switch between
// the apprentice, journeyperson and master pages, and the group's name is shown above them. The
// level chooser decides which group buttons can be pressed (by rank); this only switches pages.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"

class MenuGroupTabs : public host::Component {
  HOST_COMPONENT(MenuGroupTabs)
 public:
  static void Describe(host::TypeBuilder<MenuGroupTabs>& t);

  enum class Group : std::int32_t { Apprentice, Journeyperson, Master };

  // ---- scene ----
  host::Ref<host::Object> apprenticePage;
  host::Ref<host::Object> journeyPage;
  host::Ref<host::Object> masterPage;
  host::Ref<host::Text> groupTitle;  // shows the open group's name
  std::string apprenticeTitle = "Apprentice";
  std::string journeyTitle = "Journeyperson";
  std::string masterTitle = "Master";

  // Bound to the group buttons: the group's page is shown, the other two hidden.
  void ShowApprentice() { Show(Group::Apprentice); }
  void ShowJourney() { Show(Group::Journeyperson); }
  void ShowMaster() { Show(Group::Master); }
  void Show(Group group);
  Group shown() const { return shown_; }

  // The menu opens on the apprentice page.
  void Start() override { Show(Group::Apprentice); }

 private:
  Group shown_ = Group::Apprentice;
};
