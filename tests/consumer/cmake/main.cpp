// Speed of sound and compressibility of the demonstration gas through the installed package.
#include <cstdio>

#include "NGCal.h"
#include "../demo_gas.h"

int main() {
  NGParSTRUCT gas;
  fillDemoGas(&gas);
  const double sos = SOS(&gas);  // [m/s]
  std::printf("Z = %.6f\nZb = %.6f\nSOS = %.3f\nstatus = %d\n", gas.dZf, gas.dZb, sos,
              static_cast<int>(gas.lStatus));
  NGCal_UnInit();
  return gas.lStatus == NORMAL ? 0 : 1;
}
