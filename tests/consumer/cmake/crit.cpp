// Critical flow function and molar heating values of the demonstration gas through the
// installed package, from C++.
#include <cstdio>

#include "NGCal.h"
#include "../demo_gas.h"

int main() {
  NGParSTRUCT gas;
  fillDemoGas(&gas);
  const double cstar = Crit(&gas, 0.0);  // plenum velocity 0 m/s
  std::printf("Z = %.6f\nCstar = %.6f\nHs = %.6f\nHi = %.6f\nstatus = %d\n", gas.dZf, cstar,
              gas.dHhvMol, gas.dLhvMol, static_cast<int>(gas.lStatus));
  NGCal_UnInit();
  return gas.lStatus == NORMAL ? 0 : 1;
}
