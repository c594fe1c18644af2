#pragma once
// DamageLedger: each damage booking of a level with what it hit, and the result panel's grouping
// of them into rows, one per thing hit and way it was hit. Pure data: the level controller books
// into it, the result panel's presenter shows its rows. Costs are whole dollars; sums saturate.

#include <string>
#include <string_view>
#include <vector>

// How a booking's cost came about.
enum class DamageKind {
  Hit,          // a load or the crane struck a building, a vehicle, a prop
  KnockedDown,  // something fell to the ground
  Load,         // a load took the knock (landings, bumps)
  Crane,        // the crane's own structure struck something
};

struct DamageBooking {
  std::string what;  // the thing's display name ("Rooftop Tank 1")
  DamageKind kind = DamageKind::Hit;
  int cost = 0;
};

// One line of the ledger: every booking of one thing hit one way.
struct DamageLedgerRow {
  std::string what;
  DamageKind kind = DamageKind::Hit;
  int count = 0;
  int cost = 0;
};

class DamageLedger {
 public:
  void Book(std::string what, DamageKind kind, int cost);
  void Clear() { bookings_.clear(); }

  const std::vector<DamageBooking>& bookings() const { return bookings_; }
  // The sum of every booking's cost.
  int total() const;
  // Bookings grouped by what and kind; the costliest row first, rows of equal cost in the order
  // they were first booked.
  std::vector<DamageLedgerRow> Rows() const;

 private:
  std::vector<DamageBooking> bookings_;
};

// "BarrelNorth" → "Barrel North", "RooftopTank1" → "Rooftop Tank 1": an object's name as a
// player reads it. Underscores become spaces; a name already spaced is kept.
std::string DisplayName(std::string_view objectName);

// The row's label: the thing's name and, but for a plain hit, how it was hit.
std::string LedgerLabel(const DamageLedgerRow& row);
