// What a C* calculation knows of its result that the gas record has no field for: the isentropic
// search was replaced by the exact throat, or the plenum velocity was not below the upstream
// speed of sound. Kept for the calling thread's most recent results, each under its key (the
// composition, the flowing state and the C* it gave), for the range check of that record.
#ifndef PELORIX_SRC_ENGINE_CSTAR_NOTES_H
#define PELORIX_SRC_ENGINE_CSTAR_NOTES_H

#include "PelorixRecords.h"

namespace pelorix::engine {

enum CstarNote : unsigned {
  kSearchReplaced = 1u,     // the search's throat failed the sonic condition or its C* was not finite
  kPlenumNotSubsonic = 2u,  // plenum velocity at or above the upstream speed of sound: C* is NaN
};

// Records the notes (0 for none) of the C* now in g for the calling thread; a later result under
// the same key replaces them. The last kCstarNoteSlots keys with notes are kept.
inline constexpr int kCstarNoteSlots = 32;
void noteCstar(const NGParSTRUCT& g, unsigned notes);

// The notes of the record's C* made on the calling thread, 0 where none is kept.
unsigned cstarNotes(const NGParSTRUCT& g);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_CSTAR_NOTES_H
