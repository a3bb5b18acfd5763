// Linear meters: AGA 7 / EN 12405-1 volume conversion.
#include "linear_meter.h"

namespace pelorix::linear {

double conversionFactor(double pf, double pb, double Tf, double Tb, double Zf, double Zb) {
  return (pf / pb) * (Tb / Tf) * (Zb / Zf);
}

// The braces fill Aga7Factors in declaration order, so reordering its members would silently
// mislabel the factors.
Aga7Factors aga7Factors(double Pf_psia, double Pb_psia, double Tf_R, double Tb_R, double Zf, double Zb) {
  return {Pf_psia / kAga7PbRef_psia, kAga7PbRef_psia / Pb_psia, kAga7TbRef_R / Tf_R, Tb_R / kAga7TbRef_R, Zb / Zf};
}

// Both reference constants cancel in this product, leaving the value of conversionFactor for the
// same inputs, up to rounding.
double aga7Product(const Aga7Factors& f) { return f.Fpm * f.Fpb * f.Ftm * f.Ftb * f.s; }

}  // namespace pelorix::linear
