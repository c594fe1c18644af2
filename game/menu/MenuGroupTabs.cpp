/*
 * Keeps just the chosen group's page active and puts its title above; the registered messages all
 * lead to Show, which also records the choice in shown_.
 */
#include "game/menu/MenuGroupTabs.h"

HOST_DEFINE_TYPE(MenuGroupTabs, "MenuGroupTabs")

void MenuGroupTabs::Describe(host::TypeBuilder<MenuGroupTabs>& t) {
  t.Field("apprenticePage", &MenuGroupTabs::apprenticePage)
      .Field("journeyPage", &MenuGroupTabs::journeyPage)
      .Field("masterPage", &MenuGroupTabs::masterPage)
      .Field("groupTitle", &MenuGroupTabs::groupTitle)
      .Field("apprenticeTitle", &MenuGroupTabs::apprenticeTitle)
      .Field("journeyTitle", &MenuGroupTabs::journeyTitle)
      .Field("masterTitle", &MenuGroupTabs::masterTitle)
      .Message("ShowApprentice", &MenuGroupTabs::ShowApprentice)
      .Message("ShowJourney", &MenuGroupTabs::ShowJourney)
      .Message("ShowMaster", &MenuGroupTabs::ShowMaster);
}

void MenuGroupTabs::Show(Group group) {
  shown_ = group;
  // Each page is switched on or off by its own comparison, so the result does not depend on which
  // page was open before, and a page that is not set is skipped without affecting the others.
  if (apprenticePage) apprenticePage->SetActive(group == Group::Apprentice);
  if (journeyPage) journeyPage->SetActive(group == Group::Journeyperson);
  if (masterPage) masterPage->SetActive(group == Group::Master);
  if (groupTitle) {
    groupTitle->text = group == Group::Apprentice ? apprenticeTitle
                       : group == Group::Journeyperson ? journeyTitle
                                                       : masterTitle;
  }
}
