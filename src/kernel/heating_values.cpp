// Molar heating values on the basis of ISO 6976: the table by component and the sums.
#include "heating_values.h"

#include "constants.h"

namespace pelorix::heating {
namespace {

// Ideal-gas molar calorific values [kJ/mol] on the basis of ISO 6976, by component; columns are
// the combustion reference temperatures 0 °C, 15 °C, 20 °C and 25 °C.
// clang-format off
constexpr double kHhvMol[][4] = {
//   i  component             0 °C      15 °C     20 °C     25 °C
    /*  0 methane          */ {  892.97,   891.56,   891.09,   890.63},
    /*  1 nitrogen         */ {       0,        0,        0,        0},
    /*  2 carbon dioxide   */ {       0,        0,        0,        0},
    /*  3 ethane           */ { 1564.34,  1562.14,  1561.41,  1560.69},
    /*  4 propane          */ { 2224.01,   2221.1,  2220.13,  2219.17},
    /*  5 water            */ {  45.074,    44.43,    44.22,   44.016},
    /*  6 hydrogen sulfide */ {  562.94,   562.38,   562.19,   562.01},
    /*  7 hydrogen         */ {  286.63,   286.15,   285.99,   285.83},
    /*  8 carbon monoxide  */ {   282.8,   282.91,   282.95,   282.98},
    /*  9 oxygen           */ {       0,        0,        0,        0},
    /* 10 isobutane        */ {  2874.2,  2870.58,  2869.38,   2868.2},
    /* 11 n-butane         */ { 2883.82,  2879.76,  2878.57,   2877.4},
    /* 12 isopentane       */ { 3535.98,  3531.68,  3530.24,  3528.83},
    /* 13 n-pentane        */ { 3542.89,   3538.6,  3537.17,  3535.77},
    /* 14 n-hexane         */ { 4203.23,  4198.24,  4196.58,  4194.95},
    /* 15 n-heptane        */ { 4862.87,  4857.18,  4855.29,  4853.43},
    /* 16 n-octane         */ {  5522.4,  5516.01,  5513.88,   5511.8},
    /* 17 n-nonane         */ { 6182.91,  6175.82,  6173.46,  6171.15},
    /* 18 n-decane         */ { 6842.69,   6834.9,  6832.31,  6829.77},
    /* 19 helium           */ {       0,        0,        0,        0},
    /* 20 argon            */ {       0,        0,        0,        0},
};
constexpr double kLhvMol[][4] = {
//   i  component             0 °C      15 °C     20 °C     25 °C
    /*  0 methane          */ {  802.82,   802.69,   802.65,    802.6},
    /*  1 nitrogen         */ {       0,        0,        0,        0},
    /*  2 carbon dioxide   */ {       0,        0,        0,        0},
    /*  3 ethane           */ { 1429.12,  1428.84,  1428.74,  1428.64},
    /*  4 propane          */ { 2043.71,  2043.37,  2043.23,  2043.11},
    /*  5 water            */ {       0,        0,        0,        0},
    /*  6 hydrogen sulfide */ {  517.87,   517.95,   517.97,   517.99},
    /*  7 hydrogen         */ {  241.56,   241.72,   241.76,   241.81},
    /*  8 carbon monoxide  */ {   282.8,   282.91,   282.95,   282.98},
    /*  9 oxygen           */ {       0,        0,        0,        0},
    /* 10 isobutane        */ { 2648.83,  2648.42,  2648.26,  2648.12},
    /* 11 n-butane         */ { 2658.45,   2657.6,  2657.45,  2657.32},
    /* 12 isopentane       */ { 3265.54,  3265.08,  3264.89,  3264.73},
    /* 13 n-pentane        */ { 3272.45,     3272,  3271.83,  3271.67},
    /* 14 n-hexane         */ { 3887.71,  3887.21,  3887.01,  3886.84},
    /* 15 n-heptane        */ { 4502.28,  4501.72,  4501.49,   4501.3},
    /* 16 n-octane         */ { 5116.73,  5116.11,  5115.87,  5115.66},
    /* 17 n-nonane         */ { 5732.17,  5731.49,  5731.22,  5730.99},
    /* 18 n-decane         */ { 6346.88,  6346.14,  6345.85,  6345.59},
    /* 19 helium           */ {       0,        0,        0,        0},
    /* 20 argon            */ {       0,        0,        0,        0},
};
// clang-format on
static_assert(sizeof kHhvMol / sizeof kHhvMol[0] == kernel::kNumComponents, "21 superior values");
static_assert(sizeof kLhvMol / sizeof kLhvMol[0] == kernel::kNumComponents, "21 inferior values");

}  // namespace

void addMolarHeatingValues(int referenceCode, const double* x, double* hhv, double* lhv) {
  const kernel::ReferenceCondition* ref = kernel::referenceCondition(referenceCode);
  if (ref == nullptr) return;
  const int column = ref->combustionColumn;
  for (int i = 0; i < kernel::kNumComponents; ++i) {
    *hhv = *hhv + kHhvMol[i][column] * x[i];
    *lhv = *lhv + kLhvMol[i][column] * x[i];
  }
}

}  // namespace pelorix::heating
