/* The demonstration gas of the consumer programs, valid C and C++: a 12-component natural
 * gas in mole fractions, flowing at 288.15 K and 1578100 Pa (absolute), base conditions
 * 293.15 K and 101325 Pa (reference-condition code 0). */
#ifndef PELORIX_CONSUMER_DEMO_GAS_H
#define PELORIX_CONSUMER_DEMO_GAS_H

#include <string.h>

#include "NGCal.h"

static void fillDemoGas(NGParSTRUCT* gas) {
  memset(gas, 0, sizeof *gas);
  gas->adMixture[0] = 0.8836;   /* methane */
  gas->adMixture[1] = 0.0068;   /* nitrogen */
  gas->adMixture[2] = 0.0157;   /* carbon dioxide */
  gas->adMixture[3] = 0.0625;   /* ethane */
  gas->adMixture[4] = 0.024;    /* propane */
  gas->adMixture[7] = 0.0004;   /* hydrogen */
  gas->adMixture[10] = 0.0015;  /* isobutane */
  gas->adMixture[11] = 0.0035;  /* n-butane */
  gas->adMixture[12] = 0.0005;  /* isopentane */
  gas->adMixture[13] = 0.001;   /* n-pentane */
  gas->adMixture[14] = 0.0001;  /* n-hexane */
  gas->adMixture[19] = 0.0004;  /* helium */
  gas->dCbtj = 0;
  gas->dPb = 101325.0;
  gas->dTb = 293.15;
  gas->dPf = 1578100.0;
  gas->dTf = 288.15;
  gas->bForceUpdate = 1;
}

#endif /* PELORIX_CONSUMER_DEMO_GAS_H */
