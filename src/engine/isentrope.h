// The state of a given enthalpy and entropy, the step of the isentropic search of C*: written
// once over the gas it runs on (the engine's gas state, or a caller's AGA 8 and AGA 10 objects).
#ifndef PELORIX_SRC_ENGINE_ISENTROPE_H
#define PELORIX_SRC_ENGINE_ISENTROPE_H

#include <cmath>

#include "PelorixRecords.h"

namespace pelorix::engine {

// Pressure and temperature with enthalpy H [J/kg] and entropy S [J/(kg·K)], left in dPf and dTf
// of the record: an outer secant search on the temperature for the enthalpy, and for every trial
// temperature an inner secant search on the pressure for the entropy. Both stop when the residual
// changes by less than 0.001 of the target between two trials. With guess the search starts
// from (and is bounded around) the record's state, else from 273.15 K and 1.01325 MPa within the
// nominal range. Reports nothing when a loop uses up its passes; stops when the density search
// leaves MAX_NUM_OF_ITERATIONS_EXCEEDED in lStatus.
//
// The gas supplies: run(g) the AGA 8 run of the record's state; enthalpy(g) the real-gas
// enthalpy [J/kg] writing dHo and dH; entropy(g, &Hinc) the real-gas entropy writing dS with the
// enthalpy departure sum of the same nodes; idealEnthalpy(g) h° [J/kg]; enthalpyOf(g, Ho, Hinc)
// the real-gas enthalpy from h° and that sum; finish(g) what a return leaves of the state.
// Kept as one function: the two nested secant searches share their bounds and last trials, in
// the order the search is specified.
template <class Gas>
void stateOfEnthalpyAndEntropy(Gas& gas, NGParSTRUCT& g, double H, double S, bool guess) {
  const double h0 = H;
  const double s0 = S;
  const double tolerance = 0.001;
  double t1, px, pmax, pmin, tmax, tmin;
  if (guess) {
    t1 = g.dTf;
    px = g.dPf;
    pmax = 2.0 * px;
    pmin = 0.1 * px;
    tmax = 1.5 * t1;
    tmin = 0.67 * t1;
  } else {
    t1 = 273.15;
    px = 1013250.0;
    pmax = P_MAX;
    pmin = 10000.0;
    tmax = T_MAX;
    tmin = T_MIN;
  }
  double t2 = t1 + 10.0;

  // The residual of the entry state stands for that of t1.
  gas.run(g);
  double h1 = gas.enthalpy(g) - h0;

  for (int i = 0; i < MAX_NUM_OF_ITERATIONS; ++i) {
    g.dTf = t2;

    double p1 = px;
    double p2 = 0.1 * px;
    // Enthalpy departure sum of the last entropy evaluation, made at the current state.
    double Hinc;
    g.dPf = p1;
    gas.run(g);
    double s1 = gas.entropy(g, &Hinc) - s0;
    for (int j = 0; j < MAX_NUM_OF_ITERATIONS; ++j) {
      g.dPf = p2;
      gas.run(g);
      const double s2 = gas.entropy(g, &Hinc) - s0;
      const double delta2 = std::fabs(s1 - s2) / s0;
      if (delta2 < tolerance) break;
      const double p0 = p2;
      p2 = (p1 * s2 - p2 * s1) / (s2 - s1);
      if (p2 <= pmin) p2 = pmin;
      if (p2 >= pmax) p2 = pmax;
      p1 = p0;
      s1 = s2;
    }

    if (g.lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED) {
      gas.finish(g);
      return;
    }

    // The enthalpy at the state of the last entropy evaluation: its quadrature is that one's.
    g.dHo = gas.idealEnthalpy(g);
    g.dH = gas.enthalpyOf(g, g.dHo, Hinc);
    double h2 = g.dH - h0;
    const double delta1 = std::fabs(h1 - h2) / h0;
    if (delta1 < tolerance && i > 0) {
      gas.finish(g);
      return;
    }

    const double t0 = t2;
    t2 = (t1 * h2 - t2 * h1) / (h2 - h1);
    if (t2 >= tmax) t2 = tmax;
    if (t2 <= tmin) {
      // Below the lower bound: step 10 K up from the last trial instead.
      t2 = t0 + 10.0;
      g.dTf = t2;
      gas.run(g);
      h2 = gas.enthalpy(g) - h0;
    }
    t1 = t0;
    h1 = h2;
  }
  gas.finish(g);
}

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_ISENTROPE_H
