// The calling thread's notes on its most recent C* results.
#include "cstar_notes.h"

#include <cstring>

namespace pelorix::engine {

namespace {

// What a C* result depends on and what it is, byte for byte.
struct Key {
  double x[NUMBEROFCOMPONENTS];
  double T, p, cstar;
};

Key keyOf(const NGParSTRUCT& g) {
  Key k;
  std::memcpy(k.x, g.adMixture, sizeof k.x);
  k.T = g.dTf;
  k.p = g.dPf;
  k.cstar = g.dCstar;
  return k;
}

bool sameKey(const Key& a, const Key& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Slot {
  Key key;
  unsigned notes;
};

// A ring of the latest keys with notes; a slot whose notes are 0 is free.
struct Notes {
  Slot slots[kCstarNoteSlots];
  int next = 0;
};

thread_local Notes tlNotes{};

Slot* find(Notes& n, const Key& k) {
  for (Slot& s : n.slots)
    if (s.notes != 0 && sameKey(s.key, k)) return &s;
  return nullptr;
}

}  // namespace

void noteCstar(const NGParSTRUCT& g, unsigned notes) {
  Notes& n = tlNotes;
  const Key k = keyOf(g);
  if (Slot* s = find(n, k)) {
    s->notes = notes;
    return;
  }
  if (notes == 0) return;
  n.slots[n.next] = Slot{k, notes};
  n.next = (n.next + 1) % kCstarNoteSlots;
}

unsigned cstarNotes(const NGParSTRUCT& g) {
  const Slot* s = find(tlNotes, keyOf(g));
  return s != nullptr ? s->notes : 0u;
}

}  // namespace pelorix::engine
