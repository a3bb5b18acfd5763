// The calling thread's engine, for entry points of the library outside the engine module.
#ifndef PELORIX_SRC_ENGINE_ACCESS_H
#define PELORIX_SRC_ENGINE_ACCESS_H

#include "Detail.h"
#include "NGCal.h"
#include "Therm.h"
#include "engine_cache.h"

namespace pelorix::engine {

struct Objects {
  Detail* detail;
  Therm* therm;
  Cache* cache;  // for work that changes the objects; may be null
};

// Creates the calling thread's engine when it is absent or incomplete, as SOS and Crit do;
// false when that fails. With `changes` the call will change the objects (through the layers
// with the cache); without, it only reads them.
bool objectsForCall(NGParSTRUCT* ptNGPar, bool changes, Objects* out);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_ACCESS_H
