// The damage ledger's grouping and the names it gives things.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/DamageLedger.h"

namespace {

// Books made-up damage on a ledger local to each test and compares its rows, total and display
// names with tables worked out by hand. Book merges entries that share a thing and a kind, Rows
// lists the merged entries in order of cost, and Clear brings rows and total back to nothing.
TEST(DamageLedgerTest, GroupsBookingsByThingAndWayTheCostliestFirst) {
  DamageLedger ledger;
  ledger.Book("Barrel North", DamageKind::Load, 12);
  ledger.Book("Depot", DamageKind::Hit, 40);
  ledger.Book("Barrel North", DamageKind::Load, 9);
  ledger.Book("Rooftop Tank 1", DamageKind::KnockedDown, 50);
  ledger.Book("Depot", DamageKind::Hit, 35);
  ledger.Book("Barrel East", DamageKind::Load, 21);  // ties Barrel North: booked later, listed later
  ledger.Book("Depot", DamageKind::KnockedDown, 5);   // the same thing a second way is its own row

  struct Row {
    const char* what;
    DamageKind kind;
    int count, cost;
  };
  const std::vector<Row> expected = {
      // what              kind                     count  cost
      {"Depot", DamageKind::Hit, 2, 75},
      {"Rooftop Tank 1", DamageKind::KnockedDown, 1, 50},
      {"Barrel North", DamageKind::Load, 2, 21},
      {"Barrel East", DamageKind::Load, 1, 21},
      {"Depot", DamageKind::KnockedDown, 1, 5},
  };
  const std::vector<DamageLedgerRow> rows = ledger.Rows();
  // Stops here on a wrong row count, since the loop indexes both lists with the same counter.
  ASSERT_EQ(rows.size(), expected.size());
  int sum = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(rows[i].what, expected[i].what);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].count, expected[i].count);
    EXPECT_EQ(rows[i].cost, expected[i].cost);
    sum += rows[i].cost;
  }
  // The total is kept apart from the rows, so the two must agree: 75 + 50 + 21 + 21 + 5 = 172.
  EXPECT_EQ(sum, ledger.total());
  EXPECT_EQ(ledger.total(), 172);

  ledger.Clear();
  EXPECT_TRUE(ledger.Rows().empty());
  EXPECT_EQ(ledger.total(), 0);
}

TEST(DamageLedgerTest, SumsSaturateInsteadOfWrapping) {
  DamageLedger ledger;
  ledger.Book("Tower", DamageKind::Hit, INT_MAX);
  // INT_MAX + 10 does not fit an int; row cost and total must both stay at the limit, while the
  // booking still counts as the second.
  ledger.Book("Tower", DamageKind::Hit, 10);
  EXPECT_EQ(ledger.total(), INT_MAX);
  EXPECT_EQ(ledger.Rows().at(0).cost, INT_MAX);
  EXPECT_EQ(ledger.Rows().at(0).count, 2);
}

TEST(DamageLedgerTest, NamesReadAsWords) {
  struct Case {
    const char* objectName;
    const char* shown;
  };
  constexpr Case kNames[] = {
      // object name      shown
      {"BarrelNorth", "Barrel North"},
      {"RooftopTank1", "Rooftop Tank 1"},
      {"Barrel", "Barrel"},
      {"SiteOffice", "Site Office"},
      {"HQOffice", "HQ Office"},
      {"Block12", "Block 12"},
      {"Rotator_2", "Rotator 2"},
      {"Delivery Van", "Delivery Van"},
      {"_Odd__name_", "Odd name"},
      {"", ""},
  };
  // A run of capitals stays together up to the one that begins a word (HQ Office), and underscores
  // at the ends vanish.
  for (const Case& c : kNames) EXPECT_EQ(DisplayName(c.objectName), c.shown) << c.objectName;
}

}  // namespace
