// The C interface of the input checks (InputCheck.h) over pelorix::inputs.
#include "InputCheck.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "../inputs/input_checks.h"

namespace {

void copyCut(char* to, std::size_t size, const std::string& from) {
  const std::size_t n = std::min(size - 1, from.size());
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Writes the first `capacity` faults; returns how many there are.
int deliver(const pelorix::inputs::FieldErrors& errors, PelorixFieldError* out, int capacity) {
  const std::size_t written = out && capacity > 0 ? std::min(errors.size(), static_cast<std::size_t>(capacity)) : 0;
  for (std::size_t k = 0; k < written; ++k) {
    copyCut(out[k].szField, sizeof out[k].szField, errors[k].field);
    copyCut(out[k].szMessage, sizeof out[k].szMessage, errors[k].reason);
  }
  return static_cast<int>(errors.size());
}

// One fault that says the check itself could not run (no memory for its texts).
int outOfMemory(PelorixFieldError* out, int capacity) {
  if (out && capacity > 0) {
    copyCut(out[0].szField, sizeof out[0].szField, "record");
    copyCut(out[0].szMessage, sizeof out[0].szMessage, "not checked: out of memory");
  }
  return 1;
}

}  // namespace

extern "C" int InputCheck_Flow(const FlowParSTRUCT* ptFlowPar, PelorixFieldError* ptErrors, int nCapacity) {
  if (!ptFlowPar) return -1;
  try {
    return deliver(pelorix::inputs::checkFlowRecord(*ptFlowPar), ptErrors, nCapacity);
  } catch (const std::exception&) {
    return outOfMemory(ptErrors, nCapacity);
  }
}

extern "C" int InputCheck_Gas(const NGParSTRUCT* ptNGPar, PelorixFieldError* ptErrors, int nCapacity) {
  if (!ptNGPar) return -1;
  try {
    return deliver(pelorix::inputs::checkGasRecord(*ptNGPar), ptErrors, nCapacity);
  } catch (const std::exception&) {
    return outOfMemory(ptErrors, nCapacity);
  }
}
