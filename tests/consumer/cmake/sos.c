/* Speed of sound and compressibility of the demonstration gas through the installed package. */
#include <stdio.h>

#include "NGCal.h"
#include "../demo_gas.h"

int main(void) {
  NGParSTRUCT gas;
  double sos;
  fillDemoGas(&gas);
  sos = SOS(&gas); /* [m/s] */
  printf("Z = %.6f\nZb = %.6f\nSOS = %.3f\nstatus = %d\n", gas.dZf, gas.dZb, sos,
         (int)gas.lStatus);
  NGCal_UnInit();
  return gas.lStatus == NORMAL ? 0 : 1;
}
