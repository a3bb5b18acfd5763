// The meter roads of the records: the orifice through MeterCal (unrounded ISO 5167-2) and, for
// constant samples, V = IMV × IV equal to the road's own flow times the flow time.
#include "PelorixMeter.h"
#include "PelorixMethods.h"
#include "PelorixQtr.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The value is 492351 × 3600, a multiple of an hour, so 3600 one-second samples from here fill one
// hourly period and leave no partial record beside it.
constexpr int64_t kT0 = 1772463600;  // 2026-03-02 15:00:00 UTC
// Mole percentages that sum to 100.0000. They go unchanged into FlowParSTRUCT, but are divided by
// 100 for the gas and meter records, which take fractions.
const double kGas[NUMBEROFCOMPONENTS] = {96.5222, 0.2595, 0.5956, 1.8186, 0.4596, 0, 0, 0, 0, 0, 0.0977,
                                         0.1007, 0.0473, 0.0324, 0.0664, 0, 0, 0, 0, 0, 0};

// Builds one meter for all three roads, so that a difference between results comes from the road
// and not from the geometry. The tappings code is 0 for flange, 1 for corner and 2 for D and D/2,
// as the cases below pair them with the device codes.
PelorixQtrConfig roadConfig(int road, int units, int tappings) {
  PelorixQtrConfig c;
  PelorixQtr_DefaultConfig(&c);
  c.iRoad = road;
  c.iUnits = units;
  FlowParSTRUCT& m = c.tMeter;
  m.dCbtj = 1;
  m.dPatm = 0.101325;
  m.dPtmode = tappings;
  m.dPipeType = 0;       // roughness 0.029 mm
  m.dPipeD = 102.26;     // mm at 20 °C
  m.dPipeMaterial = 0;   // 11.75e-6 /K
  m.dOrificeD = 50.8;
  m.dOrificeMaterial = 2;  // 11.16e-6 /K
  std::memcpy(m.dNG_Compents, kGas, sizeof kGas);
  return c;
}

// Runs one hour through the whole record interface: create, push second by second, finish, then
// read. The helper returns a value, so it cannot use ASSERT; if creation fails it returns an empty
// list, and the caller's size check stops the test.
std::vector<PelorixQtrRecord> hourOfConstantSamples(const PelorixQtrConfig& c, double hw, double pf, double tf) {
  int result = 0;
  PelorixQtrRun* run = PelorixQtr_Create(&c, &result);
  EXPECT_EQ(result, PELORIX_QTR_OK);
  std::vector<PelorixQtrRecord> periods;
  if (!run) return periods;
  for (int i = 0; i < 3600; ++i) {
    const PelorixQtrSample s{kT0 + i, hw, pf, tf, 0u, 0.0, 0.0, 0.0};
    EXPECT_EQ(PelorixQtr_Push(run, &s, 1), PELORIX_QTR_OK);
  }
  // Finishing comes before reading because it closes the hour that is still open after the last
  // sample at kT0 + 3599.
  EXPECT_EQ(PelorixQtr_Finish(run), PELORIX_QTR_OK);
  PelorixQtrRecord r;
  while (PelorixQtr_NextRecord(run, &r))
    if (r.iKind == PELORIX_QTR_PERIOD) periods.push_back(r);
  // The records were copied into the vector, so the run can go before they are used.
  PelorixQtr_Destroy(run);
  return periods;
}

// Holds one state twice, in the sample units and in SI. The SI copy is converted in the test
// table, so a wrong unit conversion in the record code shows up as a volume difference.
struct RoadCase {
  const char* name;
  int units, tappings, device, averaging;
  double hw, pf, tf;     // in the sample units
  double dp_Pa, p_Pa, T_K;  // the same state in SI, converted here
};

// Compares the record with an independent MeterCal call on the same state. With constant samples
// averaging changes nothing, so the hour must equal flow rate times 3600 s under linear and
// formulaic averaging alike.
TEST(QtrRoads, StandardRoadHourOfConstantSamplesIsMeterCalFlowTimesFlowTime) {
  // Both factors give pascals: 100 inH2O becomes 24884 Pa and 400 psia becomes about 2.7579 MPa.
  // The temperature 60 °F becomes 519.67 / 1.8 = 288.706 K.
  constexpr double kPaPerInH2O = 248.84, kPaPerPsi = 6894.757293168361;
  const std::vector<RoadCase> cases = {
      {"US flange", PELORIX_QTR_UNITS_US, 0, PELORIX_METER_ORIFICE_FLANGE, PELORIX_QTR_AVERAGE_LINEAR, 100, 400, 60,
       100 * kPaPerInH2O, 400 * kPaPerPsi, (60 + 459.67) / 1.8},
      {"US corner formulaic", PELORIX_QTR_UNITS_US, 1, PELORIX_METER_ORIFICE_CORNER, PELORIX_QTR_AVERAGE_FORMULAIC,
       25, 650, 45, 25 * kPaPerInH2O, 650 * kPaPerPsi, (45 + 459.67) / 1.8},
      {"SI D and D/2", PELORIX_QTR_UNITS_SI, 2, PELORIX_METER_ORIFICE_D_D2, PELORIX_QTR_AVERAGE_LINEAR, 40, 3.5, 12.5,
       40e3, 3.5e6, 285.65},
  };
  for (const RoadCase& k : cases) {
    SCOPED_TRACE(k.name);
    PelorixQtrConfig c = roadConfig(PELORIX_QTR_ROAD_STANDARD, k.units, k.tappings);
    c.iAveraging = k.averaging;
    const std::vector<PelorixQtrRecord> periods = hourOfConstantSamples(c, k.hw, k.pf, k.tf);
    ASSERT_EQ(periods.size(), 1u);
    const PelorixQtrRecord& r = periods[0];
    ASSERT_EQ(r.dFlowTime_s, 3600.0);

    // The same meter as in roadConfig, now in SI units: 102.26 mm is 0.10226 m, 50.8 mm is 0.0508
    // m, and the 20 °C reference of the diameters is 293.15 K. A change to one must be made in the
    // other.
    PelorixMeterRun m{};
    m.iDevice = k.device;
    m.dPipeD = 0.10226;
    m.dSize = 0.0508;
    m.dAlphaPipe = 11.75e-6;
    m.dAlphaSize = 11.16e-6;
    m.dTref = 293.15;
    m.dRoughness = 0.029e-3;
    m.dP = k.p_Pa;
    m.dT = k.T_K;
    m.dDp = k.dp_Pa;
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) m.adMixture[i] = kGas[i] / 100.0;
    m.iCbtj = 1;
    PelorixMethods methods{};
    methods.iProperties = PELORIX_PROPERTIES_EXACT;
    ASSERT_EQ(MeterCal(&m, methods), NORMAL);

    EXPECT_EQ(r.lStatus, NORMAL);
    // The tolerance of 1e-12 relative leaves room for rounding only; a different property method
    // or a rounded intermediate value would exceed it.
    EXPECT_NEAR(r.dVolume, m.dVolumeFlowBase * 3600.0, 1e-12 * m.dVolumeFlowBase * 3600.0);
    // The product is checked beside the volume because a record must let its reader rebuild the
    // volume from IMV and IV.
    EXPECT_NEAR(r.dIMV * r.dIV, m.dVolumeFlowBase * 3600.0, 1e-12 * m.dVolumeFlowBase * 3600.0);
    EXPECT_NEAR(r.dEnergy, m.dEnergyFlow * 3600.0, 1e-12 * m.dEnergyFlow * 3600.0);
    EXPECT_NEAR(r.dMass, m.dMassFlow * 3600.0, 1e-12 * m.dMassFlow * 3600.0);
  }
}

TEST(QtrRoads, RoadCodeIsCheckedAndTheDefaultRoadIsTheOrificeRecord) {
  PelorixQtrConfig c = roadConfig(PELORIX_QTR_ROAD_ORIFICE, PELORIX_QTR_UNITS_US, 0);
  PelorixQtrConfig plain;
  PelorixQtr_DefaultConfig(&plain);
  EXPECT_EQ(plain.iRoad, PELORIX_QTR_ROAD_ORIFICE);
  // The default road: the volume of OrificeCal at the constant state.
  const std::vector<PelorixQtrRecord> periods = hourOfConstantSamples(c, 100, 400, 60);
  ASSERT_EQ(periods.size(), 1u);
  // Copying the configured meter brings the geometry and the gas along; only the flowing state is
  // added, converted to 24.884 kPa, 2.7579 MPa and 15.56 °C.
  FlowParSTRUCT f = c.tMeter;
  f.dDp = 100 * 0.24884;
  f.dPf = 400 * 6.894757293168361e-3;
  f.dPfType = 1;
  f.dTf = (60 - 32) / 1.8;
  NGParSTRUCT gas{};
  ASSERT_EQ(OrificeCal(&f, &gas, c.tMethods), NORMAL);
  EXPECT_NEAR(periods[0].dVolume, f.dVFlowb * 3600.0, 1e-12 * f.dVFlowb * 3600.0);
  // Both roads differ (rounding, roughness correction) but not by much.
  const std::vector<PelorixQtrRecord> standard =
      hourOfConstantSamples(roadConfig(PELORIX_QTR_ROAD_STANDARD, PELORIX_QTR_UNITS_US, 0), 100, 400, 60);
  ASSERT_EQ(standard.size(), 1u);
  EXPECT_NEAR(standard[0].dVolume / periods[0].dVolume, 1.0, 0.01);
  // A code that is no road is refused.
  for (int road : {PELORIX_QTR_ROAD_LINEAR + 1, -1}) {
    // The two codes lie just outside the valid range, one past the last road and one below zero.
    // Creation must return no run and give the reason through the result argument.
    PelorixQtrConfig bad = c;
    bad.iRoad = road;
    int result = 0;
    EXPECT_EQ(PelorixQtr_Create(&bad, &result), nullptr);
    EXPECT_EQ(result, PELORIX_QTR_BAD_CONFIG);
  }
  // The road is part of the configuration text when it is not the default.
  for (int road : {PELORIX_QTR_ROAD_ORIFICE, PELORIX_QTR_ROAD_STANDARD}) {
    PelorixQtrConfig r = c;
    r.iRoad = road;
    int result = 0;
    PelorixQtrRun* run = PelorixQtr_Create(&r, &result);
    ASSERT_NE(run, nullptr);
    char text[8192];
    PelorixQtr_ConfigText(run, text, sizeof text);
    // Compares two truth values: the line must be present for the standard road and absent for the
    // default one. The newline in the search text keeps a longer number that starts with 1 from
    // matching.
    EXPECT_EQ(std::string(text).find("iRoad=1\n") != std::string::npos, road == PELORIX_QTR_ROAD_STANDARD);
    PelorixQtr_Destroy(run);
  }
}

// Z of the AGA 8 DETAIL equation at (p [Pa], T [K]) of the meter's gas, from the library.
double compressibility(double p_Pa, double T_K) {
  // The record starts zeroed, so each property it needs is set here. The base state is 101325 Pa
  // and 288.15 K, the same as in the conversions below, and passing that state as p and T yields
  // Zb.
  NGParSTRUCT g{};
  g.bForceUpdate = 1;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) g.adMixture[i] = kGas[i] / 100.0;
  g.dCbtj = 1;
  g.dPb = 101325.0;
  g.dTb = 288.15;
  g.dPf = p_Pa;
  g.dTf = T_K;
  PelorixMethods methods{};
  methods.iProperties = PELORIX_PROPERTIES_EXACT;
  EXPECT_EQ(GasCal(&g, 0.0, methods, nullptr), NORMAL);
  return g.dZf;
}

// A stretch of constant readings; a segment with zero pulses stands for a meter at rest.
struct PulseSegment {
  int seconds;
  double pulses, pf, tf;  // pulses a second, psia, °F
};

// The averages are weighted by time, not by pulses. In "two states" the pulses are 1800 × 3 + 1800
// × 7 = 18000 and the pressure is (300 + 500) / 2 = 400, where pulse weighting would give 440.
struct LinearCase {
  const char* name;
  std::vector<PulseSegment> segments;
  double pulses, flowTime, pf, tf;  // the hour's pulse total, flow time and flow-time averages
};

// Vb = Vf·(pf/pb)·(Tb/Tf)·(Zb/Zf) at base 101325 Pa, 288.15 K; pf psia, tf °F.
double baseVolume(double vf, double pf_psia, double tf_F) {
  // At 400 psia and 60 °F the pressure ratio is 27.218 and the temperature ratio 0.99808; the two
  // Z values supply the rest.
  const double p = pf_psia * 6894.757293168361, T = (tf_F + 459.67) / 1.8;
  return p * 288.15 * compressibility(101325.0, 288.15) / (101325.0 * T * compressibility(p, T)) * vf;
}

TEST(QtrRoads, LinearMeterVolumeIsThePulseTotalConvertedAtTheFlowTimeAverages) {
  constexpr double kFt3 = 0.028316846592;  // m³ per pulse: one cubic foot
  const std::vector<LinearCase> cases = {
      {"constant", {{3600, 5, 400, 60}}, 18000, 3600, 400, 60},
      {"two states", {{1800, 3, 300, 50}, {1800, 7, 500, 70}}, 18000, 3600, 400, 60},
      {"half without pulses", {{1800, 0, 410, 55}, {1800, 4, 400, 60}}, 7200, 1800, 400, 60},
  };
  const double Zb = compressibility(101325.0, 288.15);
  for (const LinearCase& k : cases) {
    SCOPED_TRACE(k.name);
    PelorixQtrConfig c = roadConfig(PELORIX_QTR_ROAD_LINEAR, PELORIX_QTR_UNITS_US, 0);
    // The meter factor is a volume per pulse, so 18000 pulses make 509.70 m³ at flowing
    // conditions.
    c.tMeter.dMeterFactor = kFt3;
    c.iReference = 1;
    // No orifice on this road: its constants are not needed.
    c.tMeter.dOrificeD = c.tMeter.dPipeD = 0.0;
    int result = 0;
    PelorixQtrRun* run = PelorixQtr_Create(&c, &result);
    ASSERT_EQ(result, PELORIX_QTR_OK);
    // The clock runs on across the segments, so the hour has no gap between them.
    int64_t t = kT0;
    for (const PulseSegment& g : k.segments)
      for (int i = 0; i < g.seconds; ++i) {
        // hw carries no flow on a linear meter: the pulses decide.
        const PelorixQtrSample smp{t++, 0.0, g.pf, g.tf, 0u, 0.0, 0.0, g.pulses};
        ASSERT_EQ(PelorixQtr_Push(run, &smp, 1), PELORIX_QTR_OK);
      }
    ASSERT_EQ(PelorixQtr_Finish(run), PELORIX_QTR_OK);
    std::vector<PelorixQtrRecord> periods, days;
    PelorixQtrRecord r;
    while (PelorixQtr_NextRecord(run, &r)) (r.iKind == PELORIX_QTR_PERIOD ? periods : days).push_back(r);
    PelorixQtr_Destroy(run);
    ASSERT_EQ(periods.size(), 1u);
    ASSERT_EQ(days.size(), 1u);
    const PelorixQtrRecord& p = periods[0];
    // Exact equality holds because the pulse counts are small whole numbers, whose sums a double
    // represents without rounding.
    EXPECT_EQ(p.dPulses, k.pulses);
    EXPECT_EQ(p.dFlowTime_s, k.flowTime);
    EXPECT_NEAR(p.dPf, k.pf, 1e-9 * k.pf);
    EXPECT_NEAR(p.dTf, k.tf, 1e-9 * k.tf);
    const double pf_Pa = k.pf * 6894.757293168361, Tf_K = (k.tf + 459.67) / 1.8;
    const double expected = pf_Pa * 288.15 * Zb / (101325.0 * Tf_K * compressibility(pf_Pa, Tf_K)) * k.pulses * kFt3;
    EXPECT_NEAR(p.dVolume, expected, 1e-12 * expected);
    EXPECT_EQ(p.lStatus, NORMAL);
    // The reference: the conversion of every flowing sample, summed.
    double reference = 0.0;
    for (const PulseSegment& g : k.segments)
      if (g.pulses > 0) reference += baseVolume(g.seconds * g.pulses * kFt3, g.pf, g.tf);
    EXPECT_NEAR(p.dVolumeRef, reference, 1e-9 * reference);
    EXPECT_NEAR(p.dAveragingError, p.dVolume / reference - 1.0, 1e-9);
    // A linear meter has no orifice integral multiplier, so the field is NaN rather than a zero
    // that could be taken for a result.
    EXPECT_TRUE(std::isnan(p.dIMV));
    EXPECT_GT(p.dEnergy, 0.0);
    EXPECT_GT(p.dMass, 0.0);
    // The day holds this single period, so its sums must match exactly.
    EXPECT_EQ(days[0].dVolume, p.dVolume);
    EXPECT_EQ(days[0].dPulses, p.dPulses);
  }
}

TEST(QtrRoads, LinearMeterNeedsItsMeterFactorAndTakesItFromEvents) {
  PelorixQtrConfig c = roadConfig(PELORIX_QTR_ROAD_LINEAR, PELORIX_QTR_UNITS_US, 0);
  // NaN is in the list because a plain test for "less than or equal to zero" would let it through.
  for (double factor : {0.0, -0.01, std::nan("")}) {
    c.tMeter.dMeterFactor = factor;
    int result = 0;
    EXPECT_EQ(PelorixQtr_Create(&c, &result), nullptr);
    EXPECT_EQ(result, PELORIX_QTR_BAD_CONFIG);
  }
  // A new meter factor mid-hour cuts the record; each part converts its own pulses.
  c.tMeter.dMeterFactor = 0.01;
  int result = 0;
  PelorixQtrRun* run = PelorixQtr_Create(&c, &result);
  ASSERT_NE(run, nullptr);
  for (int i = 0; i < 3600; ++i) {
    // The event is posted before the sample of the same second, so that sample already counts with
    // the new factor.
    if (i == 1800) {
      PelorixQtrEvent e{};
      e.t = kT0 + i;
      std::strcpy(e.szParameter, "dMeterFactor");
      e.dOld = 0.01;
      e.dNew = 0.02;
      ASSERT_EQ(PelorixQtr_Event(run, &e), PELORIX_QTR_OK);
    }
    // Two pulses a second give each half hour 3600 pulses: 36 m³ at factor 0.01 and 72 m³ at 0.02.
    // Pressure and temperature stay constant, so the volume ratio is exactly the factor ratio.
    const PelorixQtrSample smp{kT0 + i, 0.0, 400, 60, 0u, 0.0, 0.0, 2.0};
    ASSERT_EQ(PelorixQtr_Push(run, &smp, 1), PELORIX_QTR_OK);
  }
  ASSERT_EQ(PelorixQtr_Finish(run), PELORIX_QTR_OK);
  std::vector<PelorixQtrRecord> periods;
  PelorixQtrRecord r;
  while (PelorixQtr_NextRecord(run, &r))
    if (r.iKind == PELORIX_QTR_PERIOD) periods.push_back(r);
  char text[8192];
  // The text must be taken before the run is destroyed. It shows the configuration in force at the
  // end, hence the factor 0.02.
  PelorixQtr_ConfigText(run, text, sizeof text);
  PelorixQtr_Destroy(run);
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_NE(std::string(text).find("dMeterFactor=0.02\n"), std::string::npos);
  EXPECT_NEAR(periods[1].dVolume / periods[0].dVolume, 2.0, 1e-12);
}

}  // namespace
