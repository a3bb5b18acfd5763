// Linear meters (turbine, rotary, diaphragm) as pure functions: the volume conversion of
// AGA Report No. 7 / EN 12405-1 from flowing to base conditions.
#ifndef PELORIX_SRC_KERNEL_LINEAR_METER_H
#define PELORIX_SRC_KERNEL_LINEAR_METER_H

namespace pelorix::linear {

// Conversion factor C = (pf/pb)·(Tb/Tf)·(Zb/Zf) [–]; pressures absolute in one unit,
// temperatures absolute in one unit. Vb = C·Vf, qb = C·qf.
double conversionFactor(double pf, double pb, double Tf, double Tb, double Zf, double Zb);

// AGA 7 factored form, US customary units: Fpm = Pf/14.73, Fpb = 14.73/Pb,
// Ftm = 519.67/Tf, Ftb = Tb/519.67, s = Zb/Zf (psia, °R); Vb = Vf·Fpm·Fpb·Ftm·Ftb·s.
inline constexpr double kAga7PbRef_psia = 14.73;
inline constexpr double kAga7TbRef_R = 519.67;  // 60 °F
struct Aga7Factors {
  double Fpm, Fpb, Ftm, Ftb, s;
};
Aga7Factors aga7Factors(double Pf_psia, double Pb_psia, double Tf_R, double Tb_R, double Zf, double Zb);
// Their product.
double aga7Product(const Aga7Factors& f);

}  // namespace pelorix::linear

#endif  // PELORIX_SRC_KERNEL_LINEAR_METER_H
