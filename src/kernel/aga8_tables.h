// AGA Report No. 8 (1994), DETAIL characterization method: the coefficient tables 4, 5 and 6,
// typed as printed, and the row structure of the equation of state derived from Table 4.
#ifndef PELORIX_SRC_AGA8_TABLES_H
#define PELORIX_SRC_AGA8_TABLES_H

#include "constants.h"

namespace pelorix::aga8 {

constexpr int kNumTerms = 58;          // Table 4, term n at index n - 1
constexpr int kNumVirialTerms = 18;    // terms 1..18 form the second virial coefficient
constexpr int kFirstDensityTerm = 12;  // terms 13..58 (indices 12..57) are the density terms
constexpr int kNumDensityTerms = kNumTerms - kFirstDensityTerm;
constexpr int kNumComponents = kernel::kNumComponents;

// AGA 8 DETAIL, Table 4: equation-of-state parameters of terms n = 1..58 (index n - 1).
// a(n) and u(n) are the numbers of the equation; b, c and k give the shape of each density
// term, and the flags g, q, f, s, w the mixture parameter that multiplies it.
struct Table4Row {
  double a;
  int b, c, k;
  double u;
  int g, q, f, s, w;
};
// clang-format off
constexpr Table4Row kAga8Table4[] = {
//  n          a(n)       b  c  k   u(n)   g  q  f  s  w
    /*  1 */ {  0.153832600, 1, 0, 0,   0.0, 0, 0, 0, 0, 0},
    /*  2 */ {  1.341953000, 1, 0, 0,   0.5, 0, 0, 0, 0, 0},
    /*  3 */ { -2.998583000, 1, 0, 0,   1.0, 0, 0, 0, 0, 0},
    /*  4 */ { -0.048312280, 1, 0, 0,   3.5, 0, 0, 0, 0, 0},
    /*  5 */ {  0.375796500, 1, 0, 0,  -0.5, 1, 0, 0, 0, 0},
    /*  6 */ { -1.589575000, 1, 0, 0,   4.5, 1, 0, 0, 0, 0},
    /*  7 */ { -0.053588470, 1, 0, 0,   0.5, 0, 1, 0, 0, 0},
    /*  8 */ {  0.886594630, 1, 0, 0,   7.5, 0, 0, 0, 1, 0},
    /*  9 */ { -0.710237040, 1, 0, 0,   9.5, 0, 0, 0, 1, 0},
    /* 10 */ { -1.471722000, 1, 0, 0,   6.0, 0, 0, 0, 0, 1},
    /* 11 */ {  1.321850350, 1, 0, 0,  12.0, 0, 0, 0, 0, 1},
    /* 12 */ { -0.786659250, 1, 0, 0,  12.5, 0, 0, 0, 0, 1},
    /* 13 */ {  2.29129E-09, 1, 1, 3,  -6.0, 0, 0, 1, 0, 0},
    /* 14 */ {  0.157672400, 1, 1, 2,   2.0, 0, 0, 0, 0, 0},
    /* 15 */ { -0.436386400, 1, 1, 2,   3.0, 0, 0, 0, 0, 0},
    /* 16 */ { -0.044081590, 1, 1, 2,   2.0, 0, 1, 0, 0, 0},
    /* 17 */ { -0.003433888, 1, 1, 4,   2.0, 0, 0, 0, 0, 0},
    /* 18 */ {  0.032059050, 1, 1, 4,  11.0, 0, 0, 0, 0, 0},
    /* 19 */ {  0.024873550, 2, 0, 0,  -0.5, 0, 0, 0, 0, 0},
    /* 20 */ {  0.073322790, 2, 0, 0,   0.5, 0, 0, 0, 0, 0},
    /* 21 */ { -0.001600573, 2, 1, 2,   0.0, 0, 0, 0, 0, 0},
    /* 22 */ {  0.642470600, 2, 1, 2,   4.0, 0, 0, 0, 0, 0},
    /* 23 */ { -0.416260100, 2, 1, 2,   6.0, 0, 0, 0, 0, 0},
    /* 24 */ { -0.066899570, 2, 1, 4,  21.0, 0, 0, 0, 0, 0},
    /* 25 */ {  0.279179500, 2, 1, 4,  23.0, 1, 0, 0, 0, 0},
    /* 26 */ { -0.696605100, 2, 1, 4,  22.0, 0, 1, 0, 0, 0},
    /* 27 */ { -0.002860589, 2, 1, 4,  -1.0, 0, 0, 1, 0, 0},
    /* 28 */ { -0.008098836, 3, 0, 0,  -0.5, 0, 1, 0, 0, 0},
    /* 29 */ {  3.150547000, 3, 1, 1,   7.0, 1, 0, 0, 0, 0},
    /* 30 */ {  0.007224479, 3, 1, 1,  -1.0, 0, 0, 1, 0, 0},
    /* 31 */ { -0.705752900, 3, 1, 2,   6.0, 0, 0, 0, 0, 0},
    /* 32 */ {  0.534979200, 3, 1, 2,   4.0, 1, 0, 0, 0, 0},
    /* 33 */ { -0.079314910, 3, 1, 3,   1.0, 1, 0, 0, 0, 0},
    /* 34 */ { -1.418465000, 3, 1, 3,   9.0, 1, 0, 0, 0, 0},
    /* 35 */ { -5.99905E-17, 3, 1, 4, -13.0, 0, 0, 1, 0, 0},
    /* 36 */ {  0.105840200, 3, 1, 4,  21.0, 0, 0, 0, 0, 0},
    /* 37 */ {  0.034317290, 3, 1, 4,   8.0, 0, 1, 0, 0, 0},
    /* 38 */ { -0.007022847, 4, 0, 0,  -0.5, 0, 0, 0, 0, 0},
    /* 39 */ {  0.024955870, 4, 0, 0,   0.0, 0, 0, 0, 0, 0},
    /* 40 */ {  0.042968180, 4, 1, 2,   2.0, 0, 0, 0, 0, 0},
    /* 41 */ {  0.746545300, 4, 1, 2,   7.0, 0, 0, 0, 0, 0},
    /* 42 */ { -0.291961300, 4, 1, 2,   9.0, 0, 1, 0, 0, 0},
    /* 43 */ {  7.294616000, 4, 1, 4,  22.0, 0, 0, 0, 0, 0},
    /* 44 */ { -9.936757000, 4, 1, 4,  23.0, 0, 0, 0, 0, 0},
    /* 45 */ { -0.005399808, 5, 0, 0,   1.0, 0, 0, 0, 0, 0},
    /* 46 */ { -0.243256700, 5, 1, 2,   9.0, 0, 0, 0, 0, 0},
    /* 47 */ {  0.049870160, 5, 1, 2,   3.0, 0, 1, 0, 0, 0},
    /* 48 */ {  0.003733797, 5, 1, 4,   8.0, 0, 0, 0, 0, 0},
    /* 49 */ {  1.874951000, 5, 1, 4,  23.0, 0, 1, 0, 0, 0},
    /* 50 */ {  0.002168144, 6, 0, 0,   1.5, 0, 0, 0, 0, 0},
    /* 51 */ { -0.658716400, 6, 1, 2,   5.0, 1, 0, 0, 0, 0},
    /* 52 */ {  0.000205518, 7, 0, 0,  -0.5, 0, 1, 0, 0, 0},
    /* 53 */ {  0.009776195, 7, 1, 2,   4.0, 0, 0, 0, 0, 0},
    /* 54 */ { -0.020487080, 8, 1, 1,   7.0, 1, 0, 0, 0, 0},
    /* 55 */ {  0.015573220, 8, 1, 2,   3.0, 0, 0, 0, 0, 0},
    /* 56 */ {  0.006862415, 8, 1, 2,   0.0, 1, 0, 0, 0, 0},
    /* 57 */ { -0.001226752, 9, 1, 2,   1.0, 0, 0, 0, 0, 0},
    /* 58 */ {  0.002850908, 9, 1, 2,   0.0, 0, 1, 0, 0, 0},
};
// clang-format on
static_assert(sizeof kAga8Table4 / sizeof kAga8Table4[0] == kNumTerms, "AGA 8 Table 4 has 58 terms");

// a(n) and u(n) of Table 4 as two arrays, as the equations read them.
struct Table4Columns {
  double a[kNumTerms], u[kNumTerms];
};
constexpr Table4Columns table4Columns() {
  Table4Columns t{};
  for (int n = 0; n < kNumTerms; ++n) {
    t.a[n] = kAga8Table4[n].a;
    t.u[n] = kAga8Table4[n].u;
  }
  return t;
}
inline constexpr Table4Columns kTable4 = table4Columns();

// AGA 8 DETAIL, Table 5: characterization parameters of the 21 components.
//   M molar mass [g/mol], E energy [K], K size [(dm³/mol)^(1/3)], G orientation,
//   Q quadrupole, F high-temperature, S dipole, W association.
struct Table5Row {
  double M, E, K, G, Q, F, S, W;
};
// clang-format off
constexpr Table5Row kAga8Table5[] = {
//   i  component               M           E          K         G         Q       F     S       W
    /*  0 methane          */ { 16.0430, 151.318300, 0.4619255, 0.000000, 0.000000, 0.0, 0.000000, 0.0},
    /*  1 nitrogen         */ { 28.0135,  99.737780, 0.4479153, 0.027815, 0.000000, 0.0, 0.000000, 0.0},
    /*  2 carbon dioxide   */ { 44.0100, 241.960600, 0.4557489, 0.189065, 0.690000, 0.0, 0.000000, 0.0},
    /*  3 ethane           */ { 30.0700, 244.166700, 0.5279209, 0.079300, 0.000000, 0.0, 0.000000, 0.0},
    /*  4 propane          */ { 44.0970, 298.118300, 0.5837490, 0.141239, 0.000000, 0.0, 0.000000, 0.0},
    /*  5 water            */ { 18.0153, 514.015600, 0.3825868, 0.332500, 1.067750, 0.0, 1.582200, 1.0},
    /*  6 hydrogen sulfide */ { 34.0820, 296.355000, 0.4618263, 0.088500, 0.633276, 0.0, 0.390000, 0.0},
    /*  7 hydrogen         */ {  2.0159,  26.957940, 0.3514916, 0.034369, 0.000000, 1.0, 0.000000, 0.0},
    /*  8 carbon monoxide  */ { 28.0100, 105.534800, 0.4533894, 0.038953, 0.000000, 0.0, 0.000000, 0.0},
    /*  9 oxygen           */ { 31.9988, 122.766700, 0.4186954, 0.021000, 0.000000, 0.0, 0.000000, 0.0},
    /* 10 isobutane        */ { 58.1230, 324.068900, 0.6406937, 0.256692, 0.000000, 0.0, 0.000000, 0.0},
    /* 11 n-butane         */ { 58.1230, 337.638900, 0.6341423, 0.281835, 0.000000, 0.0, 0.000000, 0.0},
    /* 12 isopentane       */ { 72.1500, 365.599900, 0.6738577, 0.332267, 0.000000, 0.0, 0.000000, 0.0},
    /* 13 n-pentane        */ { 72.1500, 370.682300, 0.6798307, 0.366911, 0.000000, 0.0, 0.000000, 0.0},
    /* 14 n-hexane         */ { 86.1770, 402.636293, 0.7175118, 0.289731, 0.000000, 0.0, 0.000000, 0.0},
    /* 15 n-heptane        */ {100.2040, 427.722630, 0.7525189, 0.337542, 0.000000, 0.0, 0.000000, 0.0},
    /* 16 n-octane         */ {114.2310, 450.325022, 0.7849550, 0.383381, 0.000000, 0.0, 0.000000, 0.0},
    /* 17 n-nonane         */ {128.2580, 470.840891, 0.8152731, 0.427354, 0.000000, 0.0, 0.000000, 0.0},
    /* 18 n-decane         */ {142.2850, 489.558373, 0.8437826, 0.469659, 0.000000, 0.0, 0.000000, 0.0},
    /* 19 helium           */ {  4.0026,   2.610111, 0.3589888, 0.000000, 0.000000, 0.0, 0.000000, 0.0},
    /* 20 argon            */ { 39.9480, 119.629900, 0.4216551, 0.000000, 0.000000, 0.0, 0.000000, 0.0},
};
// clang-format on
static_assert(sizeof kAga8Table5 / sizeof kAga8Table5[0] == kernel::kNumComponents,
              "AGA 8 Table 5 has 21 components");

// AGA 8 DETAIL, Table 6: binary interaction parameters of the pairs i < j with at least one
// value other than 1 (every other pair, and every diagonal element, is 1).
struct Table6Row {
  int i, j;
  double Estar, U, K, Gstar;
};
// clang-format off
constexpr Table6Row kAga8Table6[] = {
//     component i      component j           i   j    E*        U         K         G*
    /* methane          nitrogen         */ { 0,  1, 0.971640, 0.886106, 1.003630,        1},
    /* methane          carbon dioxide   */ { 0,  2, 0.960644, 0.963827, 0.995933, 0.807653},
    /* methane          propane          */ { 0,  4, 0.994635, 0.990877, 1.007619,        1},
    /* methane          water            */ { 0,  5, 0.708218,        1,        1,        1},
    /* methane          hydrogen sulfide */ { 0,  6, 0.931484, 0.736833, 1.000080,        1},
    /* methane          hydrogen         */ { 0,  7, 1.170520, 1.156390, 1.023260, 1.957310},
    /* methane          carbon monoxide  */ { 0,  8, 0.990126,        1,        1,        1},
    /* methane          isobutane        */ { 0, 10, 1.019530,        1,        1,        1},
    /* methane          n-butane         */ { 0, 11, 0.989844, 0.992291, 0.997596,        1},
    /* methane          isopentane       */ { 0, 12, 1.002350,        1,        1,        1},
    /* methane          n-pentane        */ { 0, 13, 0.999268, 1.003670, 1.002529,        1},
    /* methane          n-hexane         */ { 0, 14, 1.107274, 1.302576, 0.982962,        1},
    /* methane          n-heptane        */ { 0, 15, 0.880880, 1.191904, 0.983565,        1},
    /* methane          n-octane         */ { 0, 16, 0.880973, 1.205769, 0.982707,        1},
    /* methane          n-nonane         */ { 0, 17, 0.881067, 1.219634, 0.981849,        1},
    /* methane          n-decane         */ { 0, 18, 0.881161, 1.233498, 0.980991,        1},
    /* nitrogen         carbon dioxide   */ { 1,  2, 1.022740, 0.835058, 0.982361, 0.982746},
    /* nitrogen         ethane           */ { 1,  3, 0.970120, 0.816431, 1.007960,        1},
    /* nitrogen         propane          */ { 1,  4, 0.945939, 0.915502,        1,        1},
    /* nitrogen         water            */ { 1,  5, 0.746954,        1,        1,        1},
    /* nitrogen         hydrogen sulfide */ { 1,  6, 0.902271, 0.993476, 0.942596,        1},
    /* nitrogen         hydrogen         */ { 1,  7, 1.086320, 0.408838, 1.032270,        1},
    /* nitrogen         carbon monoxide  */ { 1,  8, 1.005710,        1,        1,        1},
    /* nitrogen         oxygen           */ { 1,  9, 1.021000,        1,        1,        1},
    /* nitrogen         isobutane        */ { 1, 10, 0.946914,        1,        1,        1},
    /* nitrogen         n-butane         */ { 1, 11, 0.973384, 0.993556,        1,        1},
    /* nitrogen         isopentane       */ { 1, 12, 0.959340,        1,        1,        1},
    /* nitrogen         n-pentane        */ { 1, 13, 0.945520,        1,        1,        1},
    /* carbon dioxide   ethane           */ { 2,  3, 0.925053, 0.969870, 1.008510, 0.370296},
    /* carbon dioxide   propane          */ { 2,  4, 0.960237,        1,        1,        1},
    /* carbon dioxide   water            */ { 2,  5, 0.849408,        1,        1, 1.673090},
    /* carbon dioxide   hydrogen sulfide */ { 2,  6, 0.955052, 1.045290, 1.007790,        1},
    /* carbon dioxide   hydrogen         */ { 2,  7, 1.281790,        1,        1,        1},
    /* carbon dioxide   carbon monoxide  */ { 2,  8, 1.500000, 0.900000,        1,        1},
    /* carbon dioxide   isobutane        */ { 2, 10, 0.906849,        1,        1,        1},
    /* carbon dioxide   n-butane         */ { 2, 11, 0.897362,        1,        1,        1},
    /* carbon dioxide   isopentane       */ { 2, 12, 0.726255,        1,        1,        1},
    /* carbon dioxide   n-pentane        */ { 2, 13, 0.859764,        1,        1,        1},
    /* carbon dioxide   n-hexane         */ { 2, 14, 0.855134, 1.066638, 0.910183,        1},
    /* carbon dioxide   n-heptane        */ { 2, 15, 0.831229, 1.077634, 0.895362,        1},
    /* carbon dioxide   n-octane         */ { 2, 16, 0.808310, 1.088178, 0.881152,        1},
    /* carbon dioxide   n-nonane         */ { 2, 17, 0.786323, 1.098291, 0.867520,        1},
    /* carbon dioxide   n-decane         */ { 2, 18, 0.765171, 1.108021, 0.854406,        1},
    /* ethane           propane          */ { 3,  4, 1.022560, 1.065173, 0.986893,        1},
    /* ethane           water            */ { 3,  5, 0.693168,        1,        1,        1},
    /* ethane           hydrogen sulfide */ { 3,  6, 0.946871, 0.971926, 0.999969,        1},
    /* ethane           hydrogen         */ { 3,  7, 1.164460, 1.616660, 1.020340,        1},
    /* ethane           isobutane        */ { 3, 10,        1, 1.250000,        1,        1},
    /* ethane           n-butane         */ { 3, 11, 1.013060, 1.250000,        1,        1},
    /* ethane           isopentane       */ { 3, 12,        1, 1.250000,        1,        1},
    /* ethane           n-pentane        */ { 3, 13, 1.005320, 1.250000,        1,        1},
    /* propane          hydrogen         */ { 4,  7, 1.034787,        1,        1,        1},
    /* propane          n-butane         */ { 4, 11, 1.004900,        1,        1,        1},
    /* hydrogen sulfide n-hexane         */ { 6, 14, 1.008692, 1.028973, 0.968130,        1},
    /* hydrogen sulfide n-heptane        */ { 6, 15, 1.010126, 1.033754, 0.962870,        1},
    /* hydrogen sulfide n-octane         */ { 6, 16, 1.011501, 1.038338, 0.957828,        1},
    /* hydrogen sulfide n-nonane         */ { 6, 17, 1.012821, 1.042735, 0.952441,        1},
    /* hydrogen sulfide n-decane         */ { 6, 18, 1.014089, 1.046966, 0.948338,        1},
    /* hydrogen         carbon monoxide  */ { 7,  8, 1.100000,        1,        1,        1},
    /* hydrogen         isobutane        */ { 7, 10, 1.300000,        1,        1,        1},
    /* hydrogen         n-butane         */ { 7, 11, 1.300000,        1,        1,        1},
};
// clang-format on
constexpr int kNumTable6Rows = sizeof kAga8Table6 / sizeof kAga8Table6[0];
static_assert(kNumTable6Rows == 61, "AGA 8 Table 6 lists 61 pairs");

constexpr int countNonUnity(double Table6Row::*column) {
  int n = 0;
  for (const Table6Row& row : kAga8Table6) n += (row.*column != 1.0) ? 1 : 0;
  return n;
}
static_assert(countNonUnity(&Table6Row::Estar) == 59, "AGA 8 Table 6 has 59 non-unity E*");
static_assert(countNonUnity(&Table6Row::U) == 38, "AGA 8 Table 6 has 38 non-unity U");
static_assert(countNonUnity(&Table6Row::K) == 31, "AGA 8 Table 6 has 31 non-unity K");
static_assert(countNonUnity(&Table6Row::Gstar) == 5, "AGA 8 Table 6 has 5 non-unity G*");

constexpr bool pairsAscending() {
  for (const Table6Row& row : kAga8Table6)
    if (!(row.i >= 0 && row.i < row.j && row.j < kernel::kNumComponents)) return false;
  return true;
}
static_assert(pairsAscending(), "AGA 8 Table 6 pairs are stored with i < j");

// Rows of the equation of state: consecutive density terms of equal b, c and k whose
// coefficients are summed before the density factor is applied. Term 27 (b 2, c 1, k 4, with F)
// forms a row of its own after terms 24..26 of the same shape. Rows 1..3 are the combined terms
// 13..18 (b = 1, c = 1), which appear in both sums of the equation.
struct EquationRow {
  int first, last;  // term indices, inclusive
  int b, c, k;
};

constexpr int kRowFirstTerm[] = {13, 14, 17, 19, 21, 24, 27, 28, 29, 31, 33, 35, 38,
                                 40, 43, 45, 46, 48, 50, 51, 52, 53, 54, 55, 57};
constexpr int kNumRows = sizeof kRowFirstTerm / sizeof kRowFirstTerm[0];
constexpr int kNumCombinedRows = 3;

struct EquationRows {
  EquationRow row[kNumRows];
};

constexpr EquationRows makeRows() {
  EquationRows r{};
  for (int i = 0; i < kNumRows; ++i) {
    const int first = kRowFirstTerm[i] - 1;
    const int last = (i + 1 < kNumRows ? kRowFirstTerm[i + 1] : kNumTerms + 1) - 2;
    r.row[i] = {first, last, kAga8Table4[first].b, kAga8Table4[first].c, kAga8Table4[first].k};
  }
  return r;
}
constexpr EquationRows kRows = makeRows();

constexpr bool rowsAreUniform() {
  for (const EquationRow& row : kRows.row)
    for (int n = row.first; n <= row.last; ++n)
      if (kAga8Table4[n].b != row.b || kAga8Table4[n].c != row.c || kAga8Table4[n].k != row.k)
        return false;
  for (int i = 0; i < kNumRows; ++i)
    if ((i < kNumCombinedRows) != (kRows.row[i].b == 1)) return false;
  return kRows.row[0].first == kFirstDensityTerm && kRows.row[kNumRows - 1].last == kNumTerms - 1;
}
static_assert(rowsAreUniform(), "every row of the equation of state has one shape");

}  // namespace pelorix::aga8

#endif  // PELORIX_SRC_AGA8_TABLES_H
