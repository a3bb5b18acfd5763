/* Compiled as C against the installed headers, named with their directory, and linked with
 * the shared library. */
#include <pelorix/Detail.h>
#include <pelorix/FlowCal.h>
#include <pelorix/FlowUncertainty.h>
#include <pelorix/GasQuality.h>
#include <pelorix/InputCheck.h>
#include <pelorix/PelorixMeter.h>
#include <pelorix/NGCal.h>
#include <pelorix/RangeCheck.h>
#include <pelorix/Therm.h>
#include <pelorix/dll.h>

#include <stdio.h>

int main(void) {
  printf("NGParSTRUCT %u bytes, FlowParSTRUCT %u bytes, Detail %u bytes, Therm %u bytes\n",
         (unsigned)sizeof(NGParSTRUCT), (unsigned)sizeof(FlowParSTRUCT), (unsigned)sizeof(Detail),
         (unsigned)sizeof(Therm));
  return Test() == 33 ? 0 : 1;
}
