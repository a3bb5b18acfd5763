// The interface functions of the AGA 8 and AGA 10 objects, with a private cache as an extra
// argument (null: no cache). The public functions of Detail.h and Therm.h pass the calling
// thread's cache of the AGA 8 object (engine_cache.h); the engine module passes its thread's cache.
#ifndef PELORIX_SRC_ENGINE_LAYERS_H
#define PELORIX_SRC_ENGINE_LAYERS_H

#include "Detail.h"
#include "Therm.h"
#include "engine_cache.h"

namespace pelorix::layer {

void detailRun(Detail* pDetail, NGParSTRUCT* ptNGPar, engine::Cache* cache);


// Z, ∂Z/∂T and ∂²Z/∂T² at density d left in the object, as Detail_zdetail, Detail_dZdT and
// Detail_d2ZdT2 called in this order leave them; Cu holds the products C·u of the object's
// temperature terms. With withDzdD also ∂Z/∂d in ddZdD, from the same powers of the reduced
// density (Detail_dZdD at d called before them leaves the same object).
void detailFinalDerivatives(Detail* pDetail, const double* Cu, double d, bool withDzdD = false);

void thermRun(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache);
void thermCprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache);
double thermH(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache);
double thermS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache);
void thermHSMode(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double H, double S,
                 int bGuess, engine::Cache* cache);

}  // namespace pelorix::layer

#endif  // PELORIX_SRC_ENGINE_LAYERS_H
