// The meter roads of the records: the orifice through MeterCal (unrounded ISO 5167-2) and, for
// constant samples, V = IMV × IV equal to the road's own flow times the flow time.
#include "PelorixMeter.h"
#include "PelorixQtr.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int64_t kT0 = 1772463600;  // 2026-03-02 15:00:00 UTC
const double kGas[NUMBEROFCOMPONENTS] = {96.5222, 0.2595, 0.5956, 1.8186, 0.4596, 0, 0, 0, 0, 0, 0.0977,
                                         0.1007, 0.0473, 0.0324, 0.0664, 0, 0, 0, 0, 0, 0};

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

std::vector<PelorixQtrRecord> hourOfConstantSamples(const PelorixQtrConfig& c, double hw, double pf, double tf) {
  int result = 0;
  PelorixQtrRun* run = PelorixQtr_Create(&c, &result);
  EXPECT_EQ(result, PELORIX_QTR_OK);
  std::vector<PelorixQtrRecord> periods;
  if (!run) return periods;
  for (int i = 0; i < 3600; ++i) {
    const PelorixQtrSample s{kT0 + i, hw, pf, tf, 0u, 0.0, 0.0};
    EXPECT_EQ(PelorixQtr_Push(run, &s, 1), PELORIX_QTR_OK);
  }
  EXPECT_EQ(PelorixQtr_Finish(run), PELORIX_QTR_OK);
  PelorixQtrRecord r;
  while (PelorixQtr_NextRecord(run, &r))
    if (r.iKind == PELORIX_QTR_PERIOD) periods.push_back(r);
  PelorixQtr_Destroy(run);
  return periods;
}

struct RoadCase {
  const char* name;
  int units, tappings, device, averaging;
  double hw, pf, tf;     // in the sample units
  double dp_Pa, p_Pa, T_K;  // the same state in SI, converted here
};

TEST(QtrRoads, StandardRoadHourOfConstantSamplesIsMeterCalFlowTimesFlowTime) {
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
    EXPECT_NEAR(r.dVolume, m.dVolumeFlowBase * 3600.0, 1e-12 * m.dVolumeFlowBase * 3600.0);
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
  for (int road : {2, -1}) {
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
    EXPECT_EQ(std::string(text).find("iRoad=1\n") != std::string::npos, road == PELORIX_QTR_ROAD_STANDARD);
    PelorixQtr_Destroy(run);
  }
}

}  // namespace
