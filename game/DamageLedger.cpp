/*
 * Keeps damage bookings in the order they came and works out the rest on request. The total and
 * the rows both walk the raw bookings anew, so no cached sum has to be kept in step. Rows merge
 * bookings by name and kind, and the label function turns a merged row into text. Making a
 * readable name from an object's name is a separate step that booking does not do, so a caller
 * passes the name as it should be shown.
 */
#include "game/DamageLedger.h"

#include <algorithm>
#include <cctype>

#include "game/LevelOutcome.h"

void DamageLedger::Book(std::string what, DamageKind kind, int cost) {
  bookings_.push_back(DamageBooking{std::move(what), kind, cost});
}

int DamageLedger::total() const {
  int sum = 0;
  for (const DamageBooking& b : bookings_) sum = SaturatingAdd(sum, b.cost);
  return sum;
}

std::vector<DamageLedgerRow> DamageLedger::Rows() const {
  std::vector<DamageLedgerRow> rows;
  for (const DamageBooking& b : bookings_) {
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const DamageLedgerRow& r) { return r.kind == b.kind && r.what == b.what; });
    // The insertion may move the vector's storage, so the iterator is taken again from its result
    // before the row is counted up.
    if (row == rows.end()) row = rows.insert(rows.end(), DamageLedgerRow{b.what, b.kind, 0, 0});
    ++row->count;
    row->cost = SaturatingAdd(row->cost, b.cost);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const DamageLedgerRow& a, const DamageLedgerRow& b) { return a.cost > b.cost; });
  return rows;
}

std::string DisplayName(std::string_view objectName) {
  std::string out;
  auto isLower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  auto isUpper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
  auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t i = 0; i < objectName.size(); ++i) {
    const char c = objectName[i] == '_' ? ' ' : objectName[i];
    if (!out.empty() && out.back() != ' ' && c != ' ') {
      // Index i - 1 is valid because a non-empty output means at least one character was read. In
      // "HQOffice" the O follows a capital and precedes a small f, so it gets a space; in "Tank12"
      // the 1 gets one and the 2, after a digit, does not.
      const char prev = objectName[i - 1];
      const bool next = i + 1 < objectName.size() && isLower(objectName[i + 1]);
      // a word starts at a capital after a small letter or a digit, at the last capital of a run
      // followed by a small letter ("HQOffice"), and at a digit after a letter
      if ((isUpper(c) && (isLower(prev) || isDigit(prev) || (isUpper(prev) && next))) ||
          (isDigit(c) && !isDigit(prev)))
        out.push_back(' ');
    }
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string LedgerLabel(const DamageLedgerRow& row) {
  switch (row.kind) {
    case DamageKind::KnockedDown: return row.what + " knocked over";
    case DamageKind::Load: return row.what + " (load)";
    case DamageKind::Hit:
    case DamageKind::Crane: break;
  }
  return row.what;
}
