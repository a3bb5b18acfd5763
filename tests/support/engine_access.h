// Test access to the calling thread's engine objects (null while the engine is absent).
#ifndef PELORIX_TESTS_SUPPORT_ENGINE_ACCESS_H
#define PELORIX_TESTS_SUPPORT_ENGINE_ACCESS_H

#include "Detail.h"
#include "Therm.h"

extern thread_local Detail* ptDetail;
extern thread_local Therm* ptTherm;

namespace pelorix::testing {

inline const Detail* engineDetail() { return ptDetail; }
inline const Therm* engineTherm() { return ptTherm; }

}  // namespace pelorix::testing

#endif  // PELORIX_TESTS_SUPPORT_ENGINE_ACCESS_H
