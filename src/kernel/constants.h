// The constants every part of the calculation shares: the component order of a composition, the
// molar gas constant, unit factors, the standard atmosphere, the status codes of a calculation
// and the table of reference conditions.
#ifndef PELORIX_SRC_KERNEL_CONSTANTS_H
#define PELORIX_SRC_KERNEL_CONSTANTS_H

#include <cstdint>

namespace pelorix::kernel {

// Component order of every composition array:
//   0 methane, 1 nitrogen, 2 carbon dioxide, 3 ethane, 4 propane, 5 water,
//   6 hydrogen sulfide, 7 hydrogen, 8 carbon monoxide, 9 oxygen, 10 isobutane,
//   11 n-butane, 12 isopentane, 13 n-pentane, 14 n-hexane, 15 n-heptane,
//   16 n-octane, 17 n-nonane, 18 n-decane, 19 helium, 20 argon.
inline constexpr int kNumComponents = 21;
inline constexpr int kHydrogen = 7;

inline constexpr double kR = 8.314510;        // molar gas constant [J/(mol·K)]
inline constexpr double kRkJ = 8.314510e-3;   // [kJ/(mol·K)] = [MPa·dm³/(mol·K)]

inline constexpr double kPaPerMPa = 1.0e6;
inline constexpr double kPaPerkPa = 1.0e3;
inline constexpr double kCelsiusZero_K = 273.15;
inline constexpr double kStandardAtmosphere_Pa = 101325.0;  // also the ideal-gas entropy's p°
inline constexpr double kLitrePerCubicMetre = 1000.0;

// The status codes the equations end with (the values of the record's lStatus of the same
// names in PelorixRecords.h, which the engine checks they equal).
inline constexpr std::int32_t kNormal = 9000;               // NORMAL
inline constexpr std::int32_t kIterationsExceeded = 9004;   // MAX_NUM_OF_ITERATIONS_EXCEEDED
inline constexpr std::int32_t kNegativeDerivative = 9005;   // NEGATIVE_DENSITY_DERIVATIVE

// Reference conditions by code: base temperature and pressure, and the combustion reference
// temperature of the heating values (column of the heating-value table).
//   0: 293.15 K, combustion 0 °C;  1: 288.15 K, 15 °C;  2: 273.15 K, 20 °C; each at 101325 Pa.
struct ReferenceCondition {
  double Tb_K;
  double Pb_Pa;
  int combustionColumn;   // 0 °C, 15 °C, 20 °C
  double combustion_C;
};
inline constexpr int kNumReferenceCodes = 3;
inline constexpr ReferenceCondition kReferenceConditions[kNumReferenceCodes] = {
    {293.15, kStandardAtmosphere_Pa, 0, 0.0},
    {288.15, kStandardAtmosphere_Pa, 1, 15.0},
    {273.15, kStandardAtmosphere_Pa, 2, 20.0},
};
// 60 °F at one standard atmosphere: the base of code 3 in the volume conversions.
inline constexpr double kSixtyFahrenheit_K = 288.7055555;

// The reference condition of a code 0, 1 or 2; null for any other code.
inline constexpr const ReferenceCondition* referenceCondition(int code) {
  return code >= 0 && code < kNumReferenceCodes ? &kReferenceConditions[code] : nullptr;
}

// Absolute pressure of a reading: gauge readings add the atmospheric pressure (one unit).
inline constexpr double absolutePressure(double p, bool gauge, double atmosphere) {
  return gauge ? atmosphere + p : p;
}

}  // namespace pelorix::kernel

#endif  // PELORIX_SRC_KERNEL_CONSTANTS_H
