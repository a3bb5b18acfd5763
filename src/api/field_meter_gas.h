// The gas of a sonic-nozzle, linear-meter or ultrasonic run at one state by the chosen
// methods, and the standard uncertainty of a quantity of that gas from the uncertainties of
// pressure, temperature and composition.
#ifndef PELORIX_SRC_API_FIELD_METER_GAS_H
#define PELORIX_SRC_API_FIELD_METER_GAS_H

#include <functional>

#include "PelorixMethods.h"
#include "PelorixRecords.h"
#include "RangeCheck.h"

namespace pelorix::api {

// Base conditions of a reference code (0..2) or the given ones.
struct BaseConditions {
  double Pb, Tb;  // [Pa], [K]
};
BaseConditions baseConditions(int iCbtj, double Pb, double Tb);

struct FieldGas {
  NGParSTRUCT g;          // the record after GasCal
  PelorixThroat throat;   // the exact throat (when asked)
  int status;             // GasCal's status
  PelorixRangeFlags flags;  // RangeCheck_GasEos by the chosen equation of state
};
// The gas of mole fractions x at (p [Pa], T [K]); the exact C* and its throat with cstar.
// Returns the status (PELORIX_UNKNOWN_METHOD for methods GasCal does not know).
int fieldGas(const double* x, double p, double T, int iCbtj, double Pb, double Tb, PelorixMethods m,
             bool cstar, FieldGas* out);

// True when every fraction is finite and not below zero and their sum is above zero.
bool mixtureValid(const double* x);

// Relative standard uncertainty [–] of q(x, p, T) > 0 from the standard uncertainties of p
// [Pa], T [K] and the fractions [mole fraction], by central differences (each fraction moved
// with the others rescaled to keep the sum), uncorrelated inputs. NaN where q has no value.
double stateUncertainty(const std::function<double(const double* x, double p, double T)>& q, const double* x,
                        double p, double T, double uP, double uT, const double* uX);

}  // namespace pelorix::api

#endif  // PELORIX_SRC_API_FIELD_METER_GAS_H
