// Test access to the calling thread's gas state (null while the engine is absent).
#ifndef PELORIX_TESTS_SUPPORT_ENGINE_ACCESS_H
#define PELORIX_TESTS_SUPPORT_ENGINE_ACCESS_H

namespace pelorix::engine {
class GasState;
const GasState* heldThreadState();
}  // namespace pelorix::engine

namespace pelorix::testing {

inline const void* engineState() { return pelorix::engine::heldThreadState(); }

}  // namespace pelorix::testing

#endif  // PELORIX_TESTS_SUPPORT_ENGINE_ACCESS_H
