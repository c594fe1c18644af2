// The result panel's damage ledger in the shipped play scene: knocks booked on a level's own
// things (a building, a vehicle, loads, the crane) show as one row per thing hit, with the count
// and the cost, the costs adding up to the damage row; a long ledger scrolls inside its view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/LevelController.h"
#include "game/Money.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

struct ShownRow {
  std::string what, count, cost;
  bool inView = false;  // wholly inside the scroll view's mask
};

class DamageLedgerPanelTest : public jibtest::PlaySceneTest {
 protected:
  host::Object& Named(const std::string& name) {
    host::Object* o = rt().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Ends the level straight into the result panel and waits until the ledger is filled.
  void EndAndWaitForTheLedger() {
    lc->levelData->rankUpOnCompletion = false;
    lc->WinNow();
    ASSERT_TRUE(TickUntil([&] { return !Text(lc->damageText).empty() && Content().transform().childCount() > 0; }, 30.0f))
        << "the ledger is filled";
    Tick(30);  // the panel has slid in
  }
  host::RectTransform& Content() { return *lc->damageLedgerScroll->content; }
  std::vector<ShownRow> Rows() {
    std::vector<ShownRow> rows;
    const host::Rect view = lc->damageLedgerScroll->gameObject().GetComponent<host::RectMask2D>()->screenRect();
    for (int i = 0; i < Content().transform().childCount(); ++i) {
      host::Transform& row = *Content().transform().GetChild(i);
      auto text = [&](const char* name) { return row.Find(name)->gameObject().GetComponent<host::Text>()->text; };
      host::Vec3 c[4];
      row.gameObject().GetComponent<host::RectTransform>()->GetWorldCorners(c);
      const bool inView = c[0].y >= view.y - 1 && c[1].y <= view.y + view.height + 1;
      rows.push_back({text("What"), text("Count"), text("Cost"), inView});
    }
    return rows;
  }
};

TEST_F(DamageLedgerPanelTest, KnocksShowAsRowsPerThingThatAddUpToTheDamage) {
  Play("Level6");
  host::Object& office = Named("Office");
  host::Object& van = Named("Car");  // the vehicle under its route "DeliveryVan"
  host::Object& barrel = Named("Barrel");
  host::Object& pallet = Named("Pallet");
  host::Object& jib = Named("Jib");

  lc->HitScenery(&office, 40);
  lc->DamageGrabbable(&barrel.transform(), 12);
  lc->HitScenery(&van, 60);
  lc->HitScenery(&office, 35);
  lc->DamageGrabbable(&barrel.transform(), 9);
  lc->DamageGrabbable(&jib.transform(), 7);
  lc->DamageGrabbable(&pallet.transform(), 5);
  EndAndWaitForTheLedger();

  const std::vector<ShownRow> expected = {
      // what               count   cost
      {"Office", "\u00d72", "-$75"},
      {"Delivery Van", "\u00d71", "-$60"},
      {"Barrel (load)", "\u00d72", "-$21"},
      {"Crane", "\u00d71", "-$7"},
      {"Pallet (load)", "\u00d71", "-$5"},
  };
  const std::vector<ShownRow> rows = Rows();
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(rows[i].what, expected[i].what);
    EXPECT_EQ(rows[i].count, expected[i].count);
    EXPECT_EQ(rows[i].cost, expected[i].cost);
    EXPECT_TRUE(rows[i].inView);
  }
  // The rows add up to the damage row's figure.
  EXPECT_EQ(lc->damageLedger.total(), lc->damageDone);
  EXPECT_NE(Text(lc->damageText).find(Money::FormatC0(75 + 60 + 21 + 7 + 5)), std::string::npos) << Text(lc->damageText);
  EXPECT_FALSE(lc->damageLedgerEmptyText->gameObject().activeSelf());
}

TEST_F(DamageLedgerPanelTest, ALongLedgerScrollsToItsLastRow) {
  Play("Level6");
  host::Object& office = Named("Office");
  // Twenty things hit: far more rows than the view holds.
  for (int i = 0; i < 20; ++i) {
    host::Object* thing = rt().CreateObject("Shed" + std::to_string(i + 1));
    lc->HitScenery(thing, 100 - i);
  }
  lc->HitScenery(&office, 1);
  EndAndWaitForTheLedger();

  std::vector<ShownRow> rows = Rows();
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows.front().what, "Shed 1");
  EXPECT_TRUE(rows.front().inView) << "the ledger opens at its top";
  EXPECT_FALSE(rows.back().inView);

  lc->damageLedgerScroll->SetVerticalNormalizedPosition(0.0f);
  Tick();
  rows = Rows();
  EXPECT_FALSE(rows.front().inView);
  EXPECT_EQ(rows.back().what, "Office");
  EXPECT_TRUE(rows.back().inView) << "scrolled down, the last row shows";
}

}  // namespace
