/*
 * Reference numbers for orifice-plate calculations, held as two constant tables that tests can
 * walk row by row. A discharge row gives tapping, pipe diameter, diameter ratio and Reynolds
 * number together with the coefficient they must produce; an expansibility row does the same for
 * the gas expansion factor. Nothing is computed here, and the two tables are independent of each
 * other. The constexpr arrays have internal linkage, so several test sources can include the
 * header without clashing definitions.
 */
#ifndef PELORIX_TESTS_REFERENCE_ISO5167_ORIFICE_H
#define PELORIX_TESTS_REFERENCE_ISO5167_ORIFICE_H

// ISO 5167-2:2003, orifice plates: the Reader-Harris/Gallagher discharge coefficient (with the
// term for pipes below 71.12 mm) and the expansibility factor, evaluated in the printed form
// of the standard's equations with an independent calculator (second tier: not copied from
// the printed tables of Annex A). Seven decimals; tolerance half a unit in the last.

namespace iso5167 {

// One input point and its expected coefficient. The rows are aggregates filled by position, so
// reordering the fields would silently shift numbers between the double members.
struct DischargeRow {
  // Repeats the row's inputs with "p" as the decimal point, D50p8 being 50.80 mm, so a failure
  // message identifies the point. Nothing ties it to the numbers; change both together.
  const char* name;
  // Selects the tapping distances in the equation, so the same D, beta and ReD give a different C
  // for each mode.
  int ptMode;  // 0 flange, 1 corner, 2 D and D/2 tappings
  // Millimetres, while the differential-pressure meter cases hold D in metres. The small-pipe term
  // acts on the 50 and 50.80 mm rows and is exactly zero at 71.12 mm, because 71.12 / 25.4 = 2.8.
  double D_mm;
  // Bore over pipe diameter. At 0.75 the small-pipe term also vanishes, so there the 50.80 and 100
  // mm flange rows differ only through the tapping distance relative to D.
  double beta;
  // Reynolds number referred to the pipe diameter, not to the bore.
  double ReD;
  // Within each group of three Reynolds numbers C falls as ReD rises. The stated tolerance is
  // 0.5e-7 absolute.
  double C;
};

// clang-format off
constexpr DischargeRow kDischargeCoefficient[] = {
    {"Corner_D100_beta0p2_ReD1e4", 1, 100.00, 0.20, 1e+04, 0.6016945},
    {"Corner_D100_beta0p2_ReD1e6", 1, 100.00, 0.20, 1e+06, 0.5973798},
    {"Corner_D100_beta0p2_ReD1e8", 1, 100.00, 0.20, 1e+08, 0.5971671},
    {"Corner_D100_beta0p5_ReD1e4", 1, 100.00, 0.50, 1e+04, 0.6185803},
    {"Corner_D100_beta0p5_ReD1e6", 1, 100.00, 0.50, 1e+06, 0.6037771},
    {"Corner_D100_beta0p5_ReD1e8", 1, 100.00, 0.50, 1e+08, 0.6022115},
    {"Corner_D100_beta0p75_ReD1e4", 1, 100.00, 0.75, 1e+04, 0.6393663},
    {"Corner_D100_beta0p75_ReD1e6", 1, 100.00, 0.75, 1e+06, 0.5965283},
    {"Corner_D100_beta0p75_ReD1e8", 1, 100.00, 0.75, 1e+08, 0.5908996},
    {"DAndDHalf_D100_beta0p2_ReD1e4", 2, 100.00, 0.20, 1e+04, 0.6009192},
    {"DAndDHalf_D100_beta0p2_ReD1e6", 2, 100.00, 0.20, 1e+06, 0.5966079},
    {"DAndDHalf_D100_beta0p2_ReD1e8", 2, 100.00, 0.20, 1e+08, 0.5963952},
    {"DAndDHalf_D100_beta0p5_ReD1e4", 2, 100.00, 0.50, 1e+04, 0.6176379},
    {"DAndDHalf_D100_beta0p5_ReD1e6", 2, 100.00, 0.50, 1e+06, 0.6031290},
    {"DAndDHalf_D100_beta0p5_ReD1e8", 2, 100.00, 0.50, 1e+08, 0.6015708},
    {"DAndDHalf_D100_beta0p75_ReD1e4", 2, 100.00, 0.75, 1e+04, 0.6493664},
    {"DAndDHalf_D100_beta0p75_ReD1e6", 2, 100.00, 0.75, 1e+06, 0.6093546},
    {"DAndDHalf_D100_beta0p75_ReD1e8", 2, 100.00, 0.75, 1e+08, 0.6037970},
    {"Flange_D100_beta0p2_ReD1e4", 0, 100.00, 0.20, 1e+04, 0.6011657},
    {"Flange_D100_beta0p2_ReD1e6", 0, 100.00, 0.20, 1e+06, 0.5968534},
    {"Flange_D100_beta0p2_ReD1e8", 0, 100.00, 0.20, 1e+08, 0.5966406},
    {"Flange_D100_beta0p5_ReD1e4", 0, 100.00, 0.50, 1e+04, 0.6177392},
    {"Flange_D100_beta0p5_ReD1e6", 0, 100.00, 0.50, 1e+06, 0.6031317},
    {"Flange_D100_beta0p5_ReD1e8", 0, 100.00, 0.50, 1e+08, 0.6015710},
    {"Flange_D100_beta0p75_ReD1e4", 0, 100.00, 0.75, 1e+04, 0.6445212},
    {"Flange_D100_beta0p75_ReD1e6", 0, 100.00, 0.75, 1e+06, 0.6035629},
    {"Flange_D100_beta0p75_ReD1e8", 0, 100.00, 0.75, 1e+08, 0.5979815},
    {"Flange_D50p8_beta0p2_ReD1e4", 0, 50.80, 0.20, 1e+04, 0.6057250},
    {"Flange_D50p8_beta0p2_ReD1e6", 0, 50.80, 0.20, 1e+06, 0.6014135},
    {"Flange_D50p8_beta0p2_ReD1e8", 0, 50.80, 0.20, 1e+08, 0.6012008},
    {"Flange_D50p8_beta0p5_ReD1e4", 0, 50.80, 0.50, 1e+04, 0.6195648},
    {"Flange_D50p8_beta0p5_ReD1e6", 0, 50.80, 0.50, 1e+06, 0.6050349},
    {"Flange_D50p8_beta0p5_ReD1e8", 0, 50.80, 0.50, 1e+08, 0.6034761},
    {"Flange_D50p8_beta0p75_ReD1e4", 0, 50.80, 0.75, 1e+04, 0.6481940},
    {"Flange_D50p8_beta0p75_ReD1e6", 0, 50.80, 0.75, 1e+06, 0.6079802},
    {"Flange_D50p8_beta0p75_ReD1e8", 0, 50.80, 0.75, 1e+08, 0.6024175},
    {"Corner_D50_beta0p6_ReD1e5", 1, 50.00, 0.60, 1e+05, 0.6117124},
    {"DAndDHalf_D71p12_beta0p6_ReD1e5", 2, 71.12, 0.60, 1e+05, 0.6117792},
};
// clang-format on

struct ExpansibilityRow {
  // There is no tapping or pipe diameter beside it because the expansibility equation is the same
  // for all three tapping arrangements.
  double beta;
  // Absolute pressures, downstream over upstream. The lowest value used, 0.75, is the limit down
  // to which the standard gives the equation.
  double pressureRatio;  // p2/p1
  // Isentropic exponent; the ratio is raised to 1/kappa, so a larger kappa brings epsilon closer
  // to 1.
  double kappa;
  // For the first row, 0.98^(1/1.2) = 0.9833053, the beta factor is 0.351412, and 1 - 0.351412 *
  // 0.0166947 = 0.9941333.
  double epsilon;
};

// clang-format off
constexpr ExpansibilityRow kExpansibility[] = {
    {0.20, 0.98, 1.2, 0.9941333},
    {0.20, 0.98, 1.4, 0.9949654},
    {0.20, 0.90, 1.2, 0.9704616},
    {0.20, 0.90, 1.4, 0.9745243},
    {0.20, 0.75, 1.2, 0.9250917},
    {0.20, 0.75, 1.4, 0.9347254},
    {0.50, 0.98, 1.2, 0.9938124},
    {0.50, 0.98, 1.4, 0.9946900},
    {0.50, 0.90, 1.2, 0.9688460},
    {0.50, 0.90, 1.4, 0.9731308},
    {0.50, 0.75, 1.2, 0.9209945},
    {0.50, 0.75, 1.4, 0.9311551},
    {0.75, 0.98, 1.2, 0.9912335},
    {0.75, 0.98, 1.4, 0.9924769},
    {0.75, 0.90, 1.2, 0.9558616},
    {0.75, 0.90, 1.4, 0.9619323},
    {0.75, 0.75, 1.2, 0.8880667},
    {0.75, 0.75, 1.4, 0.9024620},
};
// clang-format on

}  // namespace iso5167

#endif  // PELORIX_TESTS_REFERENCE_ISO5167_ORIFICE_H
