// AGA 8 DETAIL results of the demonstration gas at its flowing state: 288.15 K and 1578100 Pa,
// base conditions 293.15 K and 101325 Pa, heating values at combustion 0 °C.
#include <cstdio>

#include "Detail.h"
#include "NGCal.h"

// Computes one fixed gas state with the DETAIL engine used directly and prints the results as a
// table. A single record carries the inputs in and the results out, and the engine object lives
// from the construct call to the destroy call. The exit status is 0 for a normal result, 1 when no
// engine could be made and 2 for another status.
int main() {
  // Demonstration gas, mole percent in the component order of NGCal.h.
  const double kMolePercent[NUMBEROFCOMPONENTS] = {88.36, 0.68, 1.57, 6.25, 2.4, 0.0,  0.0,
                                                   0.04,  0.0,  0.0,  0.15, 0.35, 0.05, 0.1,
                                                   0.01,  0.0,  0.0,  0.0,  0.0,  0.04, 0.0};
  Detail* pDetail = Detail_Construct();
  if (pDetail == nullptr) {
    std::fputs("out of memory\n", stderr);
    return 1;
  }
  NGParSTRUCT gas{};
  // The engine takes fractions, so 88.36 % becomes 0.8836.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) gas.adMixture[i] = kMolePercent[i] / 100.0;
  gas.dCbtj = 0;
  gas.dTb = 293.15;
  gas.dPb = 101325.0;
  gas.dTf = 288.15;
  gas.dPf = 1578100.0;
  gas.bForceUpdate = 1;
  Detail_Run(pDetail, &gas);
  // Works on the same record after the run; both heating values are printed from it below.
  Detail_dhvMol(pDetail, &gas);

  std::printf("AGA 8 DETAIL, demonstration gas\n");
  std::printf("status                     %d\n", static_cast<int>(gas.lStatus));
  std::printf("flowing state              %.2f K, %.0f Pa\n", gas.dTf, gas.dPf);
  std::printf("base state                 %.2f K, %.0f Pa\n", gas.dTb, gas.dPb);
  std::printf("molar mass                 %.6f g/mol\n", gas.dMrx);
  std::printf("Zf                         %.9f\n", gas.dZf);
  std::printf("Zb                         %.9f\n", gas.dZb);
  std::printf("Fpv                        %.9f\n", gas.dFpv);
  std::printf("molar density, flowing     %.9f mol/dm3\n", gas.dDf);
  std::printf("molar density, base        %.9f mol/dm3\n", gas.dDb);
  std::printf("mass density, flowing      %.6f kg/m3\n", gas.dRhof);
  std::printf("mass density, base         %.6f kg/m3\n", gas.dRhob);
  std::printf("relative density, ideal    %.7f\n", gas.dRD_Ideal);
  std::printf("relative density, real     %.7f\n", gas.dRD_Real);
  std::printf("superior heating value     %.6f kJ/mol\n", gas.dHhvMol);
  std::printf("inferior heating value     %.6f kJ/mol\n", gas.dLhvMol);
  Detail_Destroy(pDetail);
  // The record is a local of main, so its status can still be read after the engine is destroyed.
  return gas.lStatus == NORMAL ? 0 : 2;
}
