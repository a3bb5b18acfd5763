/* AGA 8 DETAIL compressibility and the molar heating values of the demonstration gas, a C
 * program built with the flags of pkg-config. */
#include <stdio.h>

#include "Detail.h"
#include "NGCal.h"
#include "../demo_gas.h"

int main(void) {
  NGParSTRUCT gas;
  Detail* detail = Detail_Construct();
  if (detail == NULL) {
    fputs("Detail_Construct failed\n", stderr);
    return 1;
  }
  fillDemoGas(&gas);
  Detail_Run(detail, &gas);
  Detail_dhvMol(detail, &gas); /* combustion at 0 °C: reference-condition code 0 */
  printf("Z = %.6f\nZb = %.6f\nM = %.4f\nHs = %.6f\nHi = %.6f\nstatus = %d\n", gas.dZf,
         gas.dZb, gas.dMrx, gas.dHhvMol, gas.dLhvMol, (int)gas.lStatus);
  Detail_Destroy(detail);
  return gas.lStatus == NORMAL ? 0 : 1;
}
