// AGA Report No. 8 (1994), DETAIL characterization method: compressibility factor, densities
// and mixture molar mass of natural gas; molar heating values on the basis of ISO 6976.
#include "Detail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNumTerms = 58;        // AGA 8 Table 4, term n at index n - 1
constexpr int kNumVirialTerms = 18;  // terms 1..18 form the second virial coefficient
constexpr double kPaPerMPa = 1.0e6;
constexpr double kIdentity = 1.0;    // interaction parameter of a pair without excess term

// AGA 8 DETAIL, Table 4: equation-of-state parameters of terms n = 1..58 (index n - 1).
// Only a(n) and u(n) are used as numbers; b, c, k and the flags are fixed in the term
// arrangement of the equation of state and of its derivatives.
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
static_assert(sizeof kAga8Table5 / sizeof kAga8Table5[0] == NUMBEROFCOMPONENTS,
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
    if (!(row.i >= 0 && row.i < row.j && row.j < NUMBEROFCOMPONENTS)) return false;
  return true;
}
static_assert(pairsAscending(), "AGA 8 Table 6 pairs are stored with i < j");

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
static_assert(sizeof kHhvMol / sizeof kHhvMol[0] == NUMBEROFCOMPONENTS, "21 superior values");
static_assert(sizeof kLhvMol / sizeof kLhvMol[0] == NUMBEROFCOMPONENTS, "21 inferior values");

// Combustion reference column of a reference-condition code; -1 when the code selects none.
int heatingValueColumn(int dCbtj) {
  switch (dCbtj) {
    case 0: return 0;  // 0 °C
    case 1: return 1;  // 15 °C
    case 2: return 2;  // 20 °C
    default: return -1;
  }
}

// x^2.5 by multiplication and one square root.
inline double pow2p5(double x) { return x * x * std::sqrt(x); }

// Exact key comparison: equal values of equal sign; a NaN never matches.
inline bool sameKey(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

bool sameKeys(const double* a, const double* b, int n) {
  bool same = true;
  for (int i = 0; i < n; ++i) same &= sameKey(a[i], b[i]);
  return same;
}

// Powers D^1..D^10 of the reduced density D = K³·d and the exponentials exp(-D^k), k = 1..4.
struct Reduced {
  double D1, D2, D3, D4, D5, D6, D7, D8, D9, D10;
  double exp1, exp2, exp3, exp4;
};

// exp(-D), exp(-D²), exp(-D³), exp(-D⁴) of the reduced density D, taken from the object's
// memo when the last evaluation was made at the same powers (the derivatives at a density
// follow the equation of state at that density), else computed and kept. Every argument is
// part of the key, which holds also where intermediate results carry extra precision.
inline void densityExponentials(Detail* pDetail, double D1, double D2, double D3, double D4,
                                double e[4]) {
  const double* const key = pDetail->adExpMemoD;
  if (pDetail->iExpMemoValid && sameKey(key[0], D1) && sameKey(key[1], D2) &&
      sameKey(key[2], D3) && sameKey(key[3], D4)) {
    std::memcpy(e, pDetail->adExpMemo, sizeof(double) * 4);
    return;
  }
  e[0] = std::exp(-D1);
  e[1] = std::exp(-D2);
  e[2] = std::exp(-D3);
  e[3] = std::exp(-D4);
  pDetail->adExpMemoD[0] = D1;
  pDetail->adExpMemoD[1] = D2;
  pDetail->adExpMemoD[2] = D3;
  pDetail->adExpMemoD[3] = D4;
  std::memcpy(pDetail->adExpMemo, e, sizeof(double) * 4);
  pDetail->iExpMemoValid = 1;
}

inline Reduced reducedDensity(Detail* pDetail, double d) {
  Reduced r;
  r.D1 = pDetail->dKp3 * d;
  r.D2 = r.D1 * r.D1;
  r.D3 = r.D2 * r.D1;
  r.D4 = r.D3 * r.D1;
  r.D5 = r.D4 * r.D1;
  r.D6 = r.D5 * r.D1;
  r.D7 = r.D6 * r.D1;
  r.D8 = r.D7 * r.D1;
  r.D9 = r.D1 * r.D8;
  r.D10 = r.D2 * r.D8;
  double e[4];
  densityExponentials(pDetail, r.D1, r.D2, r.D3, r.D4, e);
  r.exp1 = e[0];
  r.exp2 = e[1];
  r.exp3 = e[2];
  r.exp4 = e[3];
  return r;
}

// Coefficients of the temperature derivatives: fx[i] = f[i - 12] for the density terms whose
// exponent u and coefficient C are both non-zero, 0 for the others (computed branch-free first).
inline void keepWeightedTerms(double* fx, const double* f, const double* C, const double* u) {
  for (int i = 12; i < kNumTerms; ++i) {
    const double keptForU = u[i] != 0.0 ? f[i - 12] : 0.0;
    fx[i] = C[i] != 0.0 ? keptForU : 0.0;
  }
}

// Density factor of the temperature derivatives for a term with c = 1:
//   D^(b-1) (b - k D^k) exp(-D^k), multiplied by S first.
inline double rowT(double S, double Dbm1, double b, double k, double Dk, double e) {
  return S * Dbm1 * (b - k * Dk) * e;
}

// Rows 4..25 of the temperature derivatives (terms 19..58), with fx[i] = u·C·D/T (first) or
// u(u+1)·C·D/T² (second); terms with u = 0 (indices 20, 38, 55, 57) carry no temperature
// dependence and are left out. The first derivative subtracts the rows, the second adds them.
template <bool kSubtract>
double temperatureRows(double acc, const double* fx, const Reduced& r) {
  const double c[22] = {
      2.0 * (fx[18] + fx[19]) * r.D1,
      rowT(fx[21] + fx[22], r.D1, 2.0, 2.0, r.D2, r.exp2),
      rowT(fx[23] + fx[24] + fx[25], r.D1, 2.0, 4.0, r.D4, r.exp4),
      rowT(fx[26], r.D1, 2.0, 4.0, r.D4, r.exp4),
      3.0 * fx[27] * r.D2,
      rowT(fx[28] + fx[29], r.D2, 3.0, 1.0, r.D1, r.exp1),
      rowT(fx[30] + fx[31], r.D2, 3.0, 2.0, r.D2, r.exp2),
      rowT(fx[32] + fx[33], r.D2, 3.0, 3.0, r.D3, r.exp3),
      rowT(fx[34] + fx[35] + fx[36], r.D2, 3.0, 4.0, r.D4, r.exp4),
      4.0 * fx[37] * r.D3,
      rowT(fx[39] + fx[40] + fx[41], r.D3, 4.0, 2.0, r.D2, r.exp2),
      rowT(fx[42] + fx[43], r.D3, 4.0, 4.0, r.D4, r.exp4),
      5.0 * fx[44] * r.D4,
      rowT(fx[45] + fx[46], r.D4, 5.0, 2.0, r.D2, r.exp2),
      rowT(fx[47] + fx[48], r.D4, 5.0, 4.0, r.D4, r.exp4),
      6.0 * fx[49] * r.D5,
      rowT(fx[50], r.D5, 6.0, 2.0, r.D2, r.exp2),
      7.0 * fx[51] * r.D6,
      rowT(fx[52], r.D6, 7.0, 2.0, r.D2, r.exp2),
      rowT(fx[53], r.D7, 8.0, 1.0, r.D1, r.exp1),
      rowT(fx[54], r.D7, 8.0, 2.0, r.D2, r.exp2),
      rowT(fx[56], r.D8, 9.0, 2.0, r.D2, r.exp2),
  };
  for (double term : c) acc = kSubtract ? acc - term : acc + term;
  return acc;
}

// Combined terms 13..18 of the temperature derivatives: for each index the contribution
// fx - fx·(1 - k D^k) exp(-D^k) in the first derivative, its negative in the second.
template <bool kFirst>
double combinedTemperatureTerms(double acc, const double* fx, const Reduced& r, double F) {
  const double tmp3 = (1.0 - 3.0 * r.D3) * r.exp3;
  const double tmp2 = (1.0 - 2.0 * r.D2) * r.exp2;
  const double tmp4 = (1.0 - 4.0 * r.D4) * r.exp4;
  auto add = [&acc](double f, double tmp) { acc += kFirst ? f - f * tmp : f * tmp - f; };
  if (F != 0.0) add(fx[12], tmp3);  // term 13 carries F, zero without hydrogen
  add(fx[13], tmp2);
  add(fx[14], tmp2);
  add(fx[15], tmp2);
  add(fx[16], tmp4);
  add(fx[17], tmp4);
  return acc;
}

// Density derivative of a term with c = 1: d/dD [D^b (b - k D^k) exp(-D^k)]
//   = -k² D^(b+k-1) e + b (b - k D^k) D^(b-1) e - k (b - k D^k) D^(b+k-1) e.
inline double rowD(double b, double k, double Dbm1, double Dk, double Dbkm1, double e) {
  return (-(k * k) * Dbkm1 * e + b * (b - k * Dk) * Dbm1 * e) - k * (b - k * Dk) * Dbkm1 * e;
}

// Selects the components present (fraction > 0) into the compacted position list.
void selectComponents(Detail* pDetail, const NGParSTRUCT* ptNGPar) {
  int n = 0;
  for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) {
    if (ptNGPar->adMixture[c] > 0.0) {
      pDetail->aiCID[n] = c;
      pDetail->dXi[n] = ptNGPar->adMixture[c];
      ++n;
    }
  }
  pDetail->iNCC = n;
}

bool movedBeyond(double now, double before, double tolerance) {
  return std::fabs(now - before) > tolerance;
}

// Detail_temp without its memo.
void temperatureTerms(Detail* pDetail);

constexpr int kFirstDensityTerm = 12;  // adFn entries 12..57 are the density-term coefficients
constexpr int kNumDensityTerms = kNumTerms - kFirstDensityTerm;

// Restores the mixture characterization (Detail_chardl) of the record's composition when the
// memo holds it; the component selection and parameter lookup before it are cheap table reads
// and are always redone.
bool restoreCharacterization(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  const DetailCharMemo& m = pDetail->tCharMemo;
  if (!m.iValid || !sameKeys(m.adMixture, ptNGPar->adMixture, NUMBEROFCOMPONENTS)) return false;
  std::memcpy(pDetail->dXi, m.dXi, sizeof(double) * static_cast<size_t>(pDetail->iNCC));
  std::memcpy(pDetail->adBcoef, m.adBcoef, sizeof pDetail->adBcoef);
  pDetail->dW = m.dW;
  pDetail->dF = m.dF;
  pDetail->dKp3 = m.dKp3;
  pDetail->dU = m.dU;
  pDetail->dQp2 = m.dQp2;
  ptNGPar->dMrx = m.dMrx;
  ptNGPar->dHhvMol = 0.0;
  ptNGPar->dLhvMol = 0.0;
  return true;
}

void storeCharacterization(Detail* pDetail, const NGParSTRUCT* ptNGPar) {
  DetailCharMemo& m = pDetail->tCharMemo;
  std::memcpy(m.adMixture, ptNGPar->adMixture, sizeof m.adMixture);
  std::memcpy(m.dXi, pDetail->dXi, sizeof(double) * static_cast<size_t>(pDetail->iNCC));
  std::memcpy(m.adBcoef, pDetail->adBcoef, sizeof m.adBcoef);
  m.dW = pDetail->dW;
  m.dF = pDetail->dF;
  m.dKp3 = pDetail->dKp3;
  m.dU = pDetail->dU;
  m.dQp2 = pDetail->dQp2;
  m.dMrx = ptNGPar->dMrx;
  m.iValid = 1;
}

// Slot of a two-entry memo to fill: an empty one, else the one not used last.
int slotToFill(int valid0, int valid1, int last) {
  if (!valid0) return 0;
  if (!valid1) return 1;
  return last ^ 1;
}

bool tempKeyMatches(const DetailTempMemo& m, const Detail* pDetail) {
  return m.iValid && sameKey(m.dT, pDetail->dT) && sameKey(m.dU, pDetail->dU) &&
         sameKey(m.dF, pDetail->dF) && sameKey(m.dQp2, pDetail->dQp2) &&
         sameKey(m.dW, pDetail->dW) && sameKeys(m.adBcoef, pDetail->adBcoef, kNumVirialTerms);
}

bool densityKeyMatches(const DetailDensityMemo& m, const Detail* pDetail, int bMarked) {
  return m.iValid && m.bEnteredMarked == bMarked && sameKey(m.dP, pDetail->dP) &&
         sameKey(m.dT, pDetail->dT) && sameKey(m.dKp3, pDetail->dKp3) &&
         sameKey(m.dU, pDetail->dU) && sameKey(m.dB, pDetail->dB) &&
         sameKeys(m.adFn + kFirstDensityTerm, pDetail->adFn + kFirstDensityTerm,
                  kNumDensityTerms);
}

// The density search of a run (Detail_ddetail) followed by Z at the density found; returns
// that Z. A search whose inputs match a kept NORMAL search is restored instead.
double densityAndZ(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  const int bMarked = ptNGPar->lStatus == MAX_DENSITY_IN_BRAKET_EXCEEDED ? 1 : 0;
  for (int s = 0; s < 2; ++s) {
    const DetailDensityMemo& m = pDetail->atDensityMemo[s];
    if (!densityKeyMatches(m, pDetail, bMarked)) continue;
    pDetail->dRho = m.dRho;
    pDetail->dRhoL = m.dRhoL;
    pDetail->dRhoH = m.dRhoH;
    pDetail->dPRhoL = m.dPRhoL;
    pDetail->dPRhoH = m.dPRhoH;
    pDetail->dPCalc = m.dPCalc;
    pDetail->dZ = m.dZ;
    ptNGPar->lStatus = NORMAL;
    pDetail->iDensityMemoLast = s;
    return m.dZ;
  }
  Detail_ddetail(pDetail, ptNGPar);
  const int32_t status = ptNGPar->lStatus;
  const double Z = Detail_zdetail(pDetail, pDetail->dRho);
  if (status != NORMAL) return Z;
  const int s = slotToFill(pDetail->atDensityMemo[0].iValid, pDetail->atDensityMemo[1].iValid,
                           pDetail->iDensityMemoLast);
  DetailDensityMemo& m = pDetail->atDensityMemo[s];
  m.bEnteredMarked = bMarked;
  m.dP = pDetail->dP;
  m.dT = pDetail->dT;
  m.dKp3 = pDetail->dKp3;
  m.dU = pDetail->dU;
  m.dB = pDetail->dB;
  std::memcpy(m.adFn + kFirstDensityTerm, pDetail->adFn + kFirstDensityTerm,
              sizeof(double) * kNumDensityTerms);
  m.dRho = pDetail->dRho;
  m.dRhoL = pDetail->dRhoL;
  m.dRhoH = pDetail->dRhoH;
  m.dPRhoL = pDetail->dPRhoL;
  m.dPRhoH = pDetail->dPRhoH;
  m.dPCalc = pDetail->dPCalc;
  m.dZ = Z;
  m.iValid = 1;
  pDetail->iDensityMemoLast = s;
  return Z;
}

}  // namespace

extern "C" {

Detail* Detail_Construct(void) {
  Detail* pDetail = static_cast<Detail*>(std::malloc(sizeof(Detail)));
  if (pDetail == nullptr) return nullptr;
  std::memset(pDetail, 0, sizeof(Detail));
  pDetail->iNCC = 0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    pDetail->aiCID[i] = -1;
    pDetail->dXi[i] = 0.0;
    pDetail->adLastMixture[i] = 0.0;
  }
  pDetail->dOldMixID = 0.0;
  pDetail->dOldPb = 0.0;
  pDetail->dOldTb = 0.0;
  pDetail->dOldPf = 0.0;
  pDetail->dOldTf = 0.0;
  if (Detail_table(pDetail) != 0) {
    std::free(pDetail);
    return nullptr;
  }
  return pDetail;
}

void Detail_Destroy(Detail* pDetail) { std::free(pDetail); }

int Detail_table(Detail* pDetail) {
  if (pDetail == nullptr) return -1;
  // Every memo was made with the tables as they stood.
  pDetail->tCharMemo.iValid = 0;
  pDetail->atTempMemo[0].iValid = 0;
  pDetail->atTempMemo[1].iValid = 0;
  pDetail->atDensityMemo[0].iValid = 0;
  pDetail->atDensityMemo[1].iValid = 0;
  pDetail->iTempMemoLast = 0;
  pDetail->iDensityMemoLast = 0;
  pDetail->iExpMemoValid = 0;
  for (int n = 0; n < kNumTerms; ++n) {
    pDetail->adAn[n] = kAga8Table4[n].a;
    pDetail->adUn[n] = kAga8Table4[n].u;
  }
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    for (int j = 0; j < NUMBEROFCOMPONENTS; ++j) {
      const double v = (j >= i) ? 1.0 : 0.0;  // upper triangle only
      pDetail->adTable6Eij[i][j] = v;
      pDetail->adTable6Uij[i][j] = v;
      pDetail->adTable6Kij[i][j] = v;
      pDetail->adTable6Gij[i][j] = v;
    }
  }
  for (const Table6Row& row : kAga8Table6) {
    pDetail->adTable6Eij[row.i][row.j] = row.Estar;
    pDetail->adTable6Uij[row.i][row.j] = row.U;
    pDetail->adTable6Kij[row.i][row.j] = row.K;
    pDetail->adTable6Gij[row.i][row.j] = row.Gstar;
  }
  return 0;
}

// A composition is new when any of the 21 fractions differs from the one stored (a NaN entry
// always differs). The signature Σ (i + 2)·x_i is kept beside the fractions.
int Detail_compositionchange(Detail* pDetail, const NGParSTRUCT* ptNGPar) {
  bool changed = false;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    changed |= !(ptNGPar->adMixture[i] == pDetail->adLastMixture[i]);
  if (!changed) return 0;  // the stored signature belongs to the stored fractions
  double dMixID = 0.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) dMixID = dMixID + (i + 2) * ptNGPar->adMixture[i];
  pDetail->dOldMixID = dMixID;
  std::memcpy(pDetail->adLastMixture, ptNGPar->adMixture, sizeof pDetail->adLastMixture);
  return 1;
}

void Detail_paramdl(Detail* pDetail) {
  for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) {
    pDetail->adTable5Qi[c] = kAga8Table5[c].Q;
    pDetail->adTable5Fi[c] = kAga8Table5[c].F;
    pDetail->adTable5Si[c] = kAga8Table5[c].S;
    pDetail->adTable5Wi[c] = kAga8Table5[c].W;
  }
  const int n = pDetail->iNCC;
  for (int p = 0; p < n; ++p) {
    const int c = pDetail->aiCID[p];
    pDetail->dMri[p] = kAga8Table5[c].M;
    pDetail->dKi[p] = kAga8Table5[c].K;
    pDetail->dGi[p] = kAga8Table5[c].G;
    pDetail->dEi[p] = kAga8Table5[c].E;
    pDetail->dQi[p] = pDetail->adTable5Qi[c];
    pDetail->dFi[p] = (c == 7) ? 1.0 : 0.0;  // hydrogen
    pDetail->dSi[p] = pDetail->adTable5Si[c];
    pDetail->dWi[p] = pDetail->adTable5Wi[c];
  }
  for (int p = 0; p < n; ++p) {
    const int cp = pDetail->aiCID[p];
    for (int q = p; q < n; ++q) {
      const int cq = pDetail->aiCID[q];
      pDetail->dUij[p][q] = pDetail->adTable6Uij[cp][cq];
      pDetail->dKij[p][q] = pDetail->adTable6Kij[cp][cq];
      pDetail->dEij[p][q] = pDetail->adTable6Eij[cp][cq];
      pDetail->dGij[p][q] = pDetail->adTable6Gij[cp][cq];
    }
  }
}

// AGA 8 DETAIL, mixture parameters and second-virial composition factors:
//   K^5 = (Σ x_i K_i^2.5)² + 2 Σ_{i<j} x_i x_j (K_ij^5 - 1)(K_i K_j)^2.5
//   U^5 = (Σ x_i E_i^2.5)² + 2 Σ_{i<j} x_i x_j (U_ij^5 - 1)(E_i E_j)^2.5
//   G = Σ x_i G_i + 2 Σ_{i<j} x_i x_j (G*_ij - 1)(G_i + G_j)/2,  Q = Σ x_i Q_i,  F = Σ x_i² F_i
//   adBcoef[n] = a_(n+1) Σ_i Σ_j x_i x_j E_ij^u (K_i K_j)^1.5 B*_nij
void Detail_chardl(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  const int n = pDetail->iNCC;
  double tmfrac = 0.0;
  for (int p = 0; p < n; ++p) tmfrac += pDetail->dXi[p];
  for (int p = 0; p < n; ++p) pDetail->dXi[p] = pDetail->dXi[p] / tmfrac;

  // Sums kept in locals and stored at the end.
  double bc[kNumVirialTerms] = {};
  double k5p0 = 0.0, k2p5 = 0.0, u5p0 = 0.0, u2p5 = 0.0, q1p0 = 0.0;
  double G = 0.0, F = 0.0, Mr = 0.0;
  ptNGPar->dHhvMol = 0.0;
  ptNGPar->dLhvMol = 0.0;

  const double* const x = pDetail->dXi;
  const double* const Kc = pDetail->dKi;
  const double* const Ec = pDetail->dEi;
  const double* const Gc = pDetail->dGi;
  const double* const Qc = pDetail->dQi;
  const double* const Sc = pDetail->dSi;
  const double* const Wc = pDetail->dWi;
  const double* const Fc = pDetail->dFi;
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    const double Ki = Kc[i];
    const double Ei = Ec[i];
    const double Gi = Gc[i];
    const double Qi = Qc[i];
    const double Si = Sc[i];
    const double Wi = Wc[i];
    const double Fi = Fc[i];
    const double Ki3 = Ki * Ki * Ki;
    Mr += xi * pDetail->dMri[i];
    k2p5 += pow2p5(Ki) * xi;
    u2p5 += pow2p5(Ei) * xi;
    G += xi * Gi;
    q1p0 += xi * Qi;
    F += xi * xi * Fi;

    for (int j = i; j < n; ++j) {
      const double xj = x[j];
      const double Kj = Kc[j];
      const double Ej = Ec[j];
      const double Gj = Gc[j];
      // i < j pairs doubled: the interaction parameters are symmetric
      const double Xij = (j == i) ? xi * xj : 2.0 * xi * xj;
      const double Kij = pDetail->dKij[i][j];
      const double Uij = pDetail->dUij[i][j];
      const double Gsij = pDetail->dGij[i][j];
      if (Kij != kIdentity) {
        const double term = pow2p5(Ki * Kj);
        const double Kij2 = Kij * Kij;
        k5p0 += (Kij2 * Kij2 * Kij - 1.0) * Xij * term;
      }
      if (Uij != kIdentity) {
        const double term = pow2p5(Ei * Ej);
        const double Uij2 = Uij * Uij;
        u5p0 += (Uij2 * Uij2 * Uij - 1.0) * Xij * term;
      }
      if (Gsij != kIdentity) {
        const double avgG = (Gi + Gj) / 2.0;
        G += (Gsij - 1.0) * Xij * avgG;
      }
      const double Eij = pDetail->dEij[i][j] * std::sqrt(Ei * Ej);
      const double Gij = Gsij * (Gi + Gj) / 2.0;
      const double e0p5 = std::sqrt(Eij);
      const double e2p0 = Eij * Eij;
      const double e3p0 = Eij * e2p0;
      const double e3p5 = e3p0 * e0p5;
      const double e4p5 = Eij * e3p5;
      const double e6p0 = e3p0 * e3p0;
      const double e11p0 = e4p5 * e4p5 * e2p0;
      const double s3 = std::sqrt(Ki3 * (Kj * Kj * Kj)) * Xij;
      bc[0] += s3;
      bc[1] += s3 * e0p5;
      bc[2] += s3 * Eij;
      bc[3] += s3 * e3p5;
      bc[4] += s3 * Gij / e0p5;
      bc[5] += s3 * Gij * e4p5;
      bc[13] += s3 * e2p0;
      bc[14] += s3 * e3p0;
      bc[16] += s3 * e2p0;
      bc[17] += s3 * e11p0;
      // Quadrupole, dipole, association and high-temperature terms: only pairs of components
      // that carry the parameter add anything.
      const double QQ = Qi * Qc[j];
      if (QQ != 0.0) {
        bc[6] += s3 * QQ * e0p5;
        bc[15] += s3 * QQ * e2p0;
      }
      const double SS = Si * Sc[j];
      if (SS != 0.0) {
        const double e7p5 = e4p5 * Eij * e2p0;
        const double e9p5 = e7p5 * e2p0;
        bc[7] += s3 * SS * e7p5;
        bc[8] += s3 * SS * e9p5;
      }
      const double WW = Wi * Wc[j];
      if (WW != 0.0) {
        const double e12p0 = e11p0 * Eij;
        const double e12p5 = e12p0 * e0p5;
        bc[9] += s3 * WW * e6p0;
        bc[10] += s3 * WW * e12p0;
        bc[11] += s3 * WW * e12p5;
      }
      const double FF = Fi * Fc[j];
      if (FF != 0.0) bc[12] += s3 * FF / e6p0;
    }
  }
  for (int t = 0; t < kNumVirialTerms; ++t) pDetail->adBcoef[t] = bc[t] * pDetail->adAn[t];
  ptNGPar->dMrx = Mr;
  pDetail->dW = G;
  pDetail->dF = F;
  pDetail->dKp3 = std::pow(k2p5 * k2p5 + k5p0, 0.6);
  pDetail->dU = std::pow(u2p5 * u2p5 + u5p0, 0.2);
  pDetail->dQp2 = q1p0 * q1p0;
}

// AGA 8 DETAIL, second virial coefficient and its temperature derivatives:
//   B = Σ_{n=1..18} adBcoef[n-1] T^(-u_n)                                   [dm³/mol]
//   dB/dT = -Σ u_n adBcoef T^(-u_n-1),  d²B/dT² = Σ u_n (u_n + 1) adBcoef T^(-u_n-2)
void Detail_bvir(Detail* pDetail) {
  pDetail->dB = 0.0;
  pDetail->ddBdT = 0.0;
  pDetail->dd2BdT2 = 0.0;
  const double t = pDetail->dT;
  const double t0p5 = std::sqrt(t);
  const double t2p0 = t * t;
  const double t3p0 = t * t2p0;
  const double t3p5 = t3p0 * t0p5;
  const double t4p5 = t * t3p5;
  const double t6p0 = t3p0 * t3p0;
  const double t11p0 = t4p5 * t4p5 * t2p0;
  const double t7p5 = t6p0 * t * t0p5;
  const double t9p5 = t7p5 * t2p0;
  const double t12p0 = t9p5 * t0p5 * t2p0;
  const double t12p5 = t12p0 * t0p5;
  const double* const b = pDetail->adBcoef;
  double Bx[kNumVirialTerms] = {
      b[0],         b[1] / t0p5,   b[2] / t,      b[3] / t3p5,  b[4] * t0p5,  b[5] / t4p5,
      b[6] / t0p5,  b[7] / t7p5,   b[8] / t9p5,   b[9] / t6p0,  b[10] / t12p0, b[11] / t12p5,
      b[12] * t6p0, b[13] / t2p0,  b[14] / t3p0,  b[15] / t2p0, b[16] / t2p0, b[17] / t11p0,
  };
  double B = 0.0;
  for (int n = 0; n < kNumVirialTerms; ++n) B += Bx[n];
  const double* const u = pDetail->adUn;
  double dB = 0.0;
  for (int n = 0; n < kNumVirialTerms; ++n) {
    if (u[n] != 0.0) {
      Bx[n] = Bx[n] * u[n];
      dB += Bx[n] / t;
    }
  }
  double d2B = 0.0;
  for (int n = 0; n < kNumVirialTerms; ++n) {
    if (u[n] != 0.0 && u[n] != -1.0) {
      Bx[n] = Bx[n] * (u[n] + 1.0);
      d2B += Bx[n] / t2p0;
    }
  }
  pDetail->dB = B;
  pDetail->ddBdT = -dB;
  pDetail->dd2BdT2 = d2B;
}

// AGA 8 DETAIL, temperature-dependent coefficients of the density terms n = 13..58:
//   C_n = a_n (G + 1 - g_n)^g_n (Q² + 1 - q_n)^q_n (F + 1 - f_n)^f_n (U/T)^u_n
void Detail_temp(Detail* pDetail) {
  for (int s = 0; s < 2; ++s) {
    const DetailTempMemo& m = pDetail->atTempMemo[s];
    if (!tempKeyMatches(m, pDetail)) continue;
    pDetail->dB = m.dB;
    pDetail->ddBdT = m.ddBdT;
    pDetail->dd2BdT2 = m.dd2BdT2;
    std::memcpy(pDetail->adFn + kFirstDensityTerm, m.adFn + kFirstDensityTerm,
                sizeof(double) * kNumDensityTerms);
    pDetail->iTempMemoLast = s;
    return;
  }
  temperatureTerms(pDetail);
  const int s = slotToFill(pDetail->atTempMemo[0].iValid, pDetail->atTempMemo[1].iValid,
                           pDetail->iTempMemoLast);
  DetailTempMemo& m = pDetail->atTempMemo[s];
  m.dT = pDetail->dT;
  m.dU = pDetail->dU;
  m.dF = pDetail->dF;
  m.dQp2 = pDetail->dQp2;
  m.dW = pDetail->dW;
  std::memcpy(m.adBcoef, pDetail->adBcoef, sizeof m.adBcoef);
  m.dB = pDetail->dB;
  m.ddBdT = pDetail->ddBdT;
  m.dd2BdT2 = pDetail->dd2BdT2;
  std::memcpy(m.adFn + kFirstDensityTerm, pDetail->adFn + kFirstDensityTerm,
              sizeof(double) * kNumDensityTerms);
  m.iValid = 1;
  pDetail->iTempMemoLast = s;
}

}  // extern "C"

namespace {

void temperatureTerms(Detail* pDetail) {
  Detail_bvir(pDetail);
  const double tr = pDetail->dT / pDetail->dU;
  const double tr0p5 = std::sqrt(tr);
  const double tr1p5 = tr * tr0p5;
  const double tr2p0 = tr * tr;
  const double tr3p0 = tr * tr2p0;
  const double tr4p0 = tr * tr3p0;
  const double tr5p0 = tr * tr4p0;
  const double tr6p0 = tr * tr5p0;
  const double tr7p0 = tr * tr6p0;
  const double tr8p0 = tr * tr7p0;
  const double tr9p0 = tr * tr8p0;
  const double tr11p0 = tr6p0 * tr5p0;
  const double tr13p0 = tr6p0 * tr7p0;
  const double tr21p0 = tr9p0 * tr9p0 * tr3p0;
  const double tr22p0 = tr * tr21p0;
  const double tr23p0 = tr * tr22p0;
  const double F = pDetail->dF;
  const double Q2 = pDetail->dQp2;
  const double G = pDetail->dW;
  const double* const a = pDetail->adAn;
  double* const C = pDetail->adFn;
  C[12] = (a[12] * F) * tr6p0;
  C[13] = a[13] / tr2p0;
  C[14] = a[14] / tr3p0;
  C[15] = (a[15] * Q2) / tr2p0;
  C[16] = a[16] / tr2p0;
  C[17] = a[17] / tr11p0;
  C[18] = a[18] * tr0p5;
  C[19] = a[19] / tr0p5;
  C[20] = a[20];
  C[21] = a[21] / tr4p0;
  C[22] = a[22] / tr6p0;
  C[23] = a[23] / tr21p0;
  C[24] = (a[24] * G) / tr23p0;
  C[25] = (a[25] * Q2) / tr22p0;
  C[26] = (a[26] * F) * tr;
  C[27] = (a[27] * Q2) * tr0p5;
  C[28] = (a[28] * G) / tr7p0;
  C[29] = (a[29] * F) * tr;
  C[30] = a[30] / tr6p0;
  C[31] = (a[31] * G) / tr4p0;
  C[32] = (a[32] * G) / tr;
  C[33] = (a[33] * G) / tr9p0;
  C[34] = (a[34] * F) * tr13p0;
  C[35] = a[35] / tr21p0;
  C[36] = (a[36] * Q2) / tr8p0;
  C[37] = a[37] * tr0p5;
  C[38] = a[38];
  C[39] = a[39] / tr2p0;
  C[40] = a[40] / tr7p0;
  C[41] = (a[41] * Q2) / tr9p0;
  C[42] = a[42] / tr22p0;
  C[43] = a[43] / tr23p0;
  C[44] = a[44] / tr;
  C[45] = a[45] / tr9p0;
  C[46] = (a[46] * Q2) / tr3p0;
  C[47] = a[47] / tr8p0;
  C[48] = (a[48] * Q2) / tr23p0;
  C[49] = a[49] / tr1p5;
  C[50] = (a[50] * G) / tr5p0;
  C[51] = (a[51] * Q2) * tr0p5;
  C[52] = a[52] / tr4p0;
  C[53] = (a[53] * G) / tr7p0;
  C[54] = a[54] / tr3p0;
  C[55] = a[55] * G;
  C[56] = a[56] / tr;
  C[57] = a[57] * Q2;
}

}  // namespace

extern "C" {

// AGA 8 DETAIL, compressibility factor at molar density d [mol/dm³], D = K³·d:
//   Z = 1 + B d - D Σ_{13..18} C_n + Σ_{13..58} C_n D^b_n (b_n - c_n k_n D^k_n) exp(-c_n D^k_n)
// Terms 13..18 appear in both sums and are evaluated as one combined term each.
double Detail_zdetail(Detail* pDetail, double d) {
  const double* const C = pDetail->adFn;
  const double D1 = pDetail->dKp3 * d;
  const double D2 = D1 * D1;
  const double D3 = D2 * D1;
  const double D4 = D3 * D1;
  const double D5 = D4 * D1;
  const double D6 = D5 * D1;
  const double D7 = D6 * D1;
  const double D8 = D7 * D1;
  const double D9 = D8 * D1;
  double e[4];
  densityExponentials(pDetail, D1, D2, D3, D4, e);
  const double exp1 = e[0];
  const double exp2 = e[1];
  const double exp3 = e[2];
  const double exp4 = e[3];
  double Z = 1.0 + pDetail->dB * d;
  Z += C[12] * D1 * ((exp3 - 1.0) - D3 * 3.0 * exp3);
  Z += (C[13] + C[14] + C[15]) * D1 * ((exp2 - 1.0) - D2 * 2.0 * exp2);
  Z += (C[16] + C[17]) * D1 * ((exp4 - 1.0) - D4 * 4.0 * exp4);
  Z += (C[18] + C[19]) * D2 * 2.0;
  Z += (C[20] + C[21] + C[22]) * D2 * (2.0 - 2.0 * D2) * exp2;
  Z += (C[23] + C[24] + C[25]) * D2 * (2.0 - 4.0 * D4) * exp4;
  Z += C[26] * D2 * (2.0 - 4.0 * D4) * exp4;
  Z += C[27] * D3 * 3.0;
  Z += (C[28] + C[29]) * D3 * (3.0 - D1) * exp1;
  Z += (C[30] + C[31]) * D3 * (3.0 - 2.0 * D2) * exp2;
  Z += (C[32] + C[33]) * D3 * (3.0 - 3.0 * D3) * exp3;
  Z += (C[34] + C[35] + C[36]) * D3 * (3.0 - 4.0 * D4) * exp4;
  Z += (C[37] + C[38]) * D4 * 4.0;
  Z += (C[39] + C[40] + C[41]) * D4 * (4.0 - 2.0 * D2) * exp2;
  Z += (C[42] + C[43]) * D4 * (4.0 - 4.0 * D4) * exp4;
  Z += C[44] * D5 * 5.0;
  Z += (C[45] + C[46]) * D5 * (5.0 - 2.0 * D2) * exp2;
  Z += (C[47] + C[48]) * D5 * (5.0 - 4.0 * D4) * exp4;
  Z += C[49] * D6 * 6.0;
  Z += C[50] * D6 * (6.0 - 2.0 * D2) * exp2;
  Z += C[51] * D7 * 7.0;
  Z += C[52] * D7 * (7.0 - 2.0 * D2) * exp2;
  Z += C[53] * D8 * (8.0 - D1) * exp1;
  Z += (C[54] + C[55]) * D8 * (8.0 - 2.0 * D2) * exp2;
  Z += (C[56] + C[57]) * D9 * (9.0 - 2.0 * D2) * exp2;
  pDetail->dZ = Z;
  return Z;
}

// Pressure from the equation of state: P = Z d R T   [MPa]
void Detail_pdetail(Detail* pDetail, double dD) {
  pDetail->dPCalc = Detail_zdetail(pDetail, dD) * dD * RGASKJ * pDetail->dT;
}

// Density [mol/dm³] at which the equation of state gives dP at dT: bracketing, then Brent's
// method (inverse quadratic interpolation, secant or bisection at each iteration).
void Detail_ddetail(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  constexpr int imax = 150;
  constexpr double epsmin = 1e-7;  // smallest step, relative to x2
  constexpr double epsr = 1e-6;    // convergence: last step relative to x2
  constexpr double epsp = 1e-6;    // convergence: pressure residual relative to dP
  pDetail->dRho = 0.0;
  Detail_braket(pDetail, ptNGPar);
  if (ptNGPar->lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED ||
      ptNGPar->lStatus == NEGATIVE_DENSITY_DERIVATIVE)
    return;

  const double P = pDetail->dP;
  double x1 = pDetail->dRhoL;
  double x2 = pDetail->dRhoH;
  double y1 = pDetail->dPRhoL - P;
  double y2 = pDetail->dPRhoH - P;
  double delx = x1 - x2;
  double delprv = delx;
  double x3 = x1;
  double y3 = y1;
  for (int it = 0; it < imax; ++it) {
    if (y2 * y3 > 0.0) {
      x3 = x1;
      y3 = y1;
      delx = x1 - x2;
      delprv = delx;
    }
    if (std::fabs(y3) < std::fabs(y2)) {
      x1 = x2;
      x2 = x3;
      x3 = x1;
      y1 = y2;
      y2 = y3;
      y3 = y1;
    }
    const double delmin = std::fabs(x2) * epsmin;
    const double delbis = (x3 - x2) * 0.5;
    if (std::fabs(delprv) < delmin || std::fabs(y1) < std::fabs(y2)) {
      delx = delbis;
      delprv = delbis;
    } else {
      double xnumer, xdenom;
      if (x3 != x1) {
        const double y2my3 = y2 - y3;
        const double y3my1 = y3 - y1;
        const double y1my2 = y1 - y2;
        xdenom = (-y1my2) * y2my3 * y3my1;
        xnumer = x1 * y2 * y3 * y2my3 + x2 * y3 * y1 * y3my1 + x3 * y1 * y2 * y1my2 - x2 * xdenom;
      } else {
        xnumer = (x2 - x1) * y2;
        xdenom = y1 - y2;
      }
      if (std::fabs(delprv * xdenom) > 2.0 * std::fabs(xnumer)) {
        delprv = delx;
        delx = xnumer / xdenom;
      } else {
        delx = delbis;
        delprv = delbis;
      }
    }
    if (std::fabs(y2) < P * epsp && std::fabs(delx) < std::fabs(x2) * epsr) {
      pDetail->dRho = x2 + delx;
      return;
    }
    if (std::fabs(delx) < delmin) {
      const double sgndel = delbis / std::fabs(delbis);
      delx = sgndel * 1.0000009 * delmin;
      delprv = delx;
    }
    const double boundn = (x2 + delx - x3) * delx;
    if (boundn > 0.0) {
      delx = delbis;
      delprv = delbis;
    }
    x1 = x2;
    y1 = y2;
    x2 = x2 + delx;
    Detail_pdetail(pDetail, x2);
    y2 = pDetail->dPCalc - P;
  }
  ptNGPar->lStatus = MAX_NUM_OF_ITERATIONS_EXCEEDED;
  pDetail->dRho = x2;
}

// Brackets the density of dP at dT by stepping the density upward from zero.
void Detail_braket(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  constexpr int imax = 200;
  const double P = pDetail->dP;
  const double T = pDetail->dT;
  double rho1 = 0.0;
  double p1 = 0.0;
  double rhomax = 1.0 / pDetail->dKp3;
  if (T > 1.2593 * pDetail->dU) rhomax = rhomax * 20.0;
  const double videal = (T * RGASKJ) / P;  // ideal-gas molar volume [dm³/mol]
  double rho2 = (0.167 * videal > std::fabs(pDetail->dB)) ? 0.95 / (pDetail->dB + videal)
                                                          : 1.15 / videal;
  double del = rho2 / 20.0;
  for (int it = 0; it < imax; ++it) {
    if (rho2 > rhomax && ptNGPar->lStatus != MAX_DENSITY_IN_BRAKET_EXCEEDED) {
      // past the density limit: restart from rho1 with a small step, then double it
      ptNGPar->lStatus = MAX_DENSITY_IN_BRAKET_EXCEEDED;
      del = 0.01 * (rhomax - rho1) + (P / (T * RGASKJ)) / 20.0;
      rho2 = rho1 + del;
      continue;
    }
    Detail_pdetail(pDetail, rho2);
    const double p2 = pDetail->dPCalc;
    if (p2 > P) {
      pDetail->dRhoL = rho1;
      pDetail->dPRhoL = p1;
      pDetail->dRhoH = rho2;
      pDetail->dPRhoH = p2;
      ptNGPar->lStatus = NORMAL;
      return;
    }
    if (p2 > p1) {
      if (ptNGPar->lStatus == MAX_DENSITY_IN_BRAKET_EXCEEDED) del = del * 2.0;
      rho1 = rho2;
      p1 = p2;
      rho2 = rho1 + del;
      continue;
    }
    ptNGPar->lStatus = NEGATIVE_DENSITY_DERIVATIVE;
    pDetail->dRho = rho1;
    return;
  }
  ptNGPar->lStatus = MAX_NUM_OF_ITERATIONS_EXCEEDED;
  pDetail->dRho = rho2;
}

// Compressibility factors, molar and mass densities at base and flowing conditions, the
// supercompressibility factor Fpv = sqrt(Zb/Zf) and the relative densities. The mixture is
// recharacterized and each state recomputed only when its inputs moved or an update is forced.
// The first failed density search of a run is the one the run reports.
void Detail_Run(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  const int bCompChange = Detail_compositionchange(pDetail, ptNGPar);
  ptNGPar->bForceUpdate = (ptNGPar->bForceUpdate != 0 || bCompChange == 1) ? 1 : 0;

  if (ptNGPar->bForceUpdate == 1) {
    selectComponents(pDetail, ptNGPar);
    Detail_paramdl(pDetail);
    if (!restoreCharacterization(pDetail, ptNGPar)) {
      Detail_chardl(pDetail, ptNGPar);
      storeCharacterization(pDetail, ptNGPar);
    }
  }

  int32_t baseFailure = 0;
  if (movedBeyond(ptNGPar->dPb, pDetail->dOldPb, P_CHG_TOL) ||
      movedBeyond(ptNGPar->dTb, pDetail->dOldTb, T_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    pDetail->dP = ptNGPar->dPb / kPaPerMPa;
    pDetail->dT = ptNGPar->dTb;
    Detail_temp(pDetail);
    const double Zb = densityAndZ(pDetail, ptNGPar);
    if (ptNGPar->lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED ||
        ptNGPar->lStatus == NEGATIVE_DENSITY_DERIVATIVE)
      baseFailure = ptNGPar->lStatus;
    ptNGPar->dDb = pDetail->dRho;
    ptNGPar->dZb = Zb;
    pDetail->dRhoTP = pDetail->dP * ptNGPar->dMrx / (ptNGPar->dZb * RGASKJ * pDetail->dT);
    Detail_relativedensity(pDetail, ptNGPar);
    ptNGPar->dRhob = pDetail->dRhoTP;
    pDetail->dOldTb = ptNGPar->dTb;
    pDetail->dOldPb = ptNGPar->dPb;
    ptNGPar->bForceUpdate = 1;
  }

  pDetail->dP = ptNGPar->dPf / kPaPerMPa;
  pDetail->dT = ptNGPar->dTf;
  if (movedBeyond(ptNGPar->dTf, pDetail->dOldTf, T_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    Detail_temp(pDetail);
    ptNGPar->bForceUpdate = 1;
  }
  if (movedBeyond(ptNGPar->dPf, pDetail->dOldPf, P_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    const double Zf = densityAndZ(pDetail, ptNGPar);
    if (baseFailure != 0) ptNGPar->lStatus = baseFailure;
    ptNGPar->dDf = pDetail->dRho;
    ptNGPar->dZf = Zf;
    pDetail->dRhoTP = pDetail->dP * ptNGPar->dMrx / (ptNGPar->dZf * RGASKJ * pDetail->dT);
    ptNGPar->dRhof = pDetail->dRhoTP;
    pDetail->dOldTf = ptNGPar->dTf;
    pDetail->dOldPf = ptNGPar->dPf;
  }

  if (ptNGPar->dZb > 0.0 && ptNGPar->dZf > 0.0) {
    ptNGPar->dFpv = std::sqrt(ptNGPar->dZb / ptNGPar->dZf);
    return;
  }
  ptNGPar->lStatus = GENERAL_CALCULATION_FAILURE;
  ptNGPar->bForceUpdate = 0;
}

// Relative densities at base conditions: ideal Gi = M / M_air, real Gr = Gi·Z_air / Zb, with
// Z_air = 1 + P·B_air / (R T) and B_air = 0.000591 T - 0.12527 - 6.62e-7 T²   [dm³/mol]
void Detail_relativedensity(const Detail* pDetail, NGParSTRUCT* ptNGPar) {
  constexpr double dMWair = 28.96256;  // molar mass of air [g/mol]
  const double T = ptNGPar->dTb;
  const double P = pDetail->dP;
  const double dBX = T * 0.000591 - 0.12527 - T * 6.62e-7 * T;
  const double dZa = 1.0 + P * dBX / (T * RGASKJ);
  ptNGPar->dRD_Ideal = ptNGPar->dMrx / dMWair;
  ptNGPar->dRD_Real = ptNGPar->dRD_Ideal * (dZa / ptNGPar->dZb);
}

// AGA 8 DETAIL, first temperature derivative of Z at constant density   [1/K]
//   dZ/dT = d dB/dT - Σ_{13..58} u_n C_n / T · (density part of term n), with dC_n/dT = -u_n C_n/T
double Detail_dZdT(Detail* pDetail, double d) {
  const Reduced r = reducedDensity(pDetail, d);
  const double* const C = pDetail->adFn;
  const double* const u = pDetail->adUn;
  double* const fx = pDetail->fx;
  const double T = pDetail->dT;
  double f[kNumDensityTerms];
  for (int i = 0; i < kNumDensityTerms; ++i) f[i] = (C[i + 12] * u[i + 12] * r.D1) / T;
  keepWeightedTerms(fx, f, C, u);
  double dZdT = pDetail->ddBdT * d;
  dZdT = combinedTemperatureTerms<true>(dZdT, fx, r, pDetail->dF);
  dZdT = temperatureRows<true>(dZdT, fx, r);
  pDetail->ddZdT = dZdT;
  return dZdT;
}

// AGA 8 DETAIL, second temperature derivative of Z at constant density   [1/K²]
//   d²Z/dT² = d d²B/dT² + Σ_{13..58} u_n (u_n + 1) C_n / T² · (density part of term n)
double Detail_d2ZdT2(Detail* pDetail, double d) {
  const Reduced r = reducedDensity(pDetail, d);
  const double* const C = pDetail->adFn;
  const double* const u = pDetail->adUn;
  double* const fx = pDetail->fx;
  const double T = pDetail->dT;
  const double T2 = T * T;
  double f[kNumDensityTerms];
  for (int i = 0; i < kNumDensityTerms; ++i)
    f[i] = (C[i + 12] * r.D1 * u[i + 12] * (u[i + 12] + 1.0)) / T2;
  keepWeightedTerms(fx, f, C, u);
  double d2ZdT2 = pDetail->dd2BdT2 * d;
  d2ZdT2 = combinedTemperatureTerms<false>(d2ZdT2, fx, r, pDetail->dF);
  d2ZdT2 = temperatureRows<false>(d2ZdT2, fx, r);
  pDetail->dd2ZdT2 = d2ZdT2;
  return d2ZdT2;
}

// AGA 8 DETAIL, density derivative of Z at constant temperature   [dm³/mol]
//   dZ/dd = B + K³ Σ_{13..58} C_n ∂z_n/∂D
double Detail_dZdD(Detail* pDetail, double d) {
  const Reduced r = reducedDensity(pDetail, d);
  double* const fx = pDetail->fx;
  for (int i = 12; i < kNumTerms; ++i) fx[i] = pDetail->adFn[i];
  double dZdD = pDetail->dB / pDetail->dKp3;

  // combined terms 13..18: d/dD [D ((1 - k D^k) e - 1)]
  auto combined = [&](double k, double Dk, double e) {
    const double temp1 = -(k * k) * Dk * e;
    const double temp2 = (1.0 - k * Dk) * e;
    const double temp3 = -k * temp2 * Dk;
    return temp1 + temp2 + temp3;
  };
  if (pDetail->dF != 0.0) {
    const double temp = combined(3.0, r.D3, r.exp3);
    dZdD += fx[12] * temp - fx[12];
  }
  {
    const double temp = combined(2.0, r.D2, r.exp2);
    for (int i = 13; i <= 15; ++i) dZdD += fx[i] * temp - fx[i];
  }
  {
    const double temp = combined(4.0, r.D4, r.exp4);
    for (int i = 16; i <= 17; ++i) dZdD += fx[i] * temp - fx[i];
  }

  // rows 4..25: c = 0 gives b² D^(b-1); c = 1 the derivative of D^b (b - k D^k) exp(-D^k)
  struct Row {
    int first, last;
    double temp;
  };
  const Row rows[] = {
      {18, 19, 4.0 * r.D1},
      {20, 22, rowD(2.0, 2.0, r.D1, r.D2, r.D3, r.exp2)},
      {23, 25, rowD(2.0, 4.0, r.D1, r.D4, r.D5, r.exp4)},
      {26, 26, rowD(2.0, 4.0, r.D1, r.D4, r.D5, r.exp4)},
      {27, 27, 9.0 * r.D2},
      {28, 29, rowD(3.0, 1.0, r.D2, r.D1, r.D3, r.exp1)},
      {30, 31, rowD(3.0, 2.0, r.D2, r.D2, r.D4, r.exp2)},
      {32, 33, rowD(3.0, 3.0, r.D2, r.D3, r.D5, r.exp3)},
      {34, 36, rowD(3.0, 4.0, r.D2, r.D4, r.D6, r.exp4)},
      {37, 38, 16.0 * r.D3},
      {39, 41, rowD(4.0, 2.0, r.D3, r.D2, r.D5, r.exp2)},
      {42, 43, rowD(4.0, 4.0, r.D3, r.D4, r.D7, r.exp4)},
      {44, 44, 25.0 * r.D4},
      {45, 46, rowD(5.0, 2.0, r.D4, r.D2, r.D6, r.exp2)},
      {47, 48, rowD(5.0, 4.0, r.D4, r.D4, r.D8, r.exp4)},
      {49, 49, 36.0 * r.D5},
      {50, 50, rowD(6.0, 2.0, r.D5, r.D2, r.D7, r.exp2)},
      {51, 51, 49.0 * r.D6},
      {52, 52, rowD(7.0, 2.0, r.D6, r.D2, r.D8, r.exp2)},
      {53, 53, rowD(8.0, 1.0, r.D7, r.D1, r.D8, r.exp1)},
      {54, 55, rowD(8.0, 2.0, r.D7, r.D2, r.D9, r.exp2)},
      {56, 57, rowD(9.0, 2.0, r.D8, r.D2, r.D10, r.exp2)},
  };
  for (const Row& row : rows)
    for (int i = row.first; i <= row.last; ++i) dZdD += fx[i] * row.temp;

  dZdD = dZdD * pDetail->dKp3;
  pDetail->ddZdD = dZdD;
  return dZdD;
}

// Molar superior and inferior heating values: Hs = Σ x_i Hs_i, Hi = Σ x_i Hi_i   [kJ/mol],
// added onto the record's values with the fractions as they stand.
void Detail_dhvMol(Detail* /*pDetail*/, NGParSTRUCT* ptNGPar) {
  const int column = heatingValueColumn(ptNGPar->dCbtj);
  if (column < 0) return;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    ptNGPar->dHhvMol = ptNGPar->dHhvMol + kHhvMol[i][column] * ptNGPar->adMixture[i];
    ptNGPar->dLhvMol = ptNGPar->dLhvMol + kLhvMol[i][column] * ptNGPar->adMixture[i];
  }
}

}  // extern "C"
