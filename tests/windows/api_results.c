/* A table of calls through the full interface, printed one result a line as
 *   <class> <call> <field> <value in hexadecimal floating point>
 * for a comparison of two builds of the library (the same source built for Linux and for
 * Windows). The class says what the comparison may allow: "bits" for results that use no
 * transcendental function of the C runtime (only +, -, *, / and sqrt, which IEEE 754 rounds
 * correctly everywhere), "ulp" for the others, "rel" for the flow uncertainty, whose
 * sensitivities divide the difference of two nearly equal flows by a step of 1e-4. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "FlowCal.h"
#include "FlowUncertainty.h"
#include "GasQuality.h"
#include "NGCal.h"
#include "PelorixArrays.h"
#include "PelorixMethods.h"
#include "PelorixMeter.h"
#include "PelorixQtr.h"

/* Calls the library with fixed inputs and prints what comes back, so that two builds give
   line-for-line comparable tables. The builders gas and run make a fresh input record for a call,
   main labels the call with its name and loop indices, and gasRecord and flowRecord turn the
   filled record into name and value pairs that end here. Return codes and statuses are printed as
   data and not acted on, so a failing call shows up as a differing line while the exit status
   stays 0. Labels and order are part of the output. */
static void put(const char* cls, const char* call, const char* field, double v) {
  /* The C standard leaves the text of a NaN to the runtime (a sign or a payload may appear), so
     one fixed word is printed for it. */
  if (isnan(v))
    printf("%s %s %s nan\n", cls, call, field);
  else
    printf("%s %s %s %a\n", cls, call, field, v);
}

/* Every result of a gas record. */
static void gasRecord(const char* call, const NGParSTRUCT* g) {
  /* The values are copied when the table is built, so the record must already be filled by the
     call. The loop takes its length from the table, and a new row needs no other change. */
  const struct { const char* name; double v; } f[] = {
      {"dMrx", g->dMrx},   {"dZb", g->dZb},     {"dZf", g->dZf},         {"dFpv", g->dFpv},
      {"dDb", g->dDb},     {"dDf", g->dDf},     {"dRhob", g->dRhob},     {"dRhof", g->dRhof},
      {"dRD_Ideal", g->dRD_Ideal}, {"dRD_Real", g->dRD_Real}, {"dHo", g->dHo}, {"dH", g->dH},
      {"dS", g->dS},       {"dCpi", g->dCpi},   {"dCp", g->dCp},         {"dCv", g->dCv},
      {"dk", g->dk},       {"dKappa", g->dKappa}, {"dSOS", g->dSOS},     {"dCstar", g->dCstar},
      {"dHhvMol", g->dHhvMol}, {"dLhvMol", g->dLhvMol}};
  size_t i;
  printf("bits %s lStatus %d\n", call, (int)g->lStatus);
  /* The molar mass and the heating values are sums and products of the tables. */
  for (i = 0; i < sizeof f / sizeof f[0]; ++i) {
    /* The class is chosen by comparing names, so a row renamed in the table but not here would
       drop to "ulp" without any message. The ideal relative density is held to "bits" as well. */
    const int sums = strcmp(f[i].name, "dMrx") == 0 || strcmp(f[i].name, "dHhvMol") == 0 ||
                     strcmp(f[i].name, "dLhvMol") == 0 || strcmp(f[i].name, "dRD_Ideal") == 0;
    put(sums ? "bits" : "ulp", call, f[i].name, f[i].v);
  }
}

static void flowRecord(const char* call, const FlowParSTRUCT* f) {
  /* dOrificeD and dPipeD are set by run before the call and listed here among the results. */
  const struct { const char* name; double v; } r[] = {
      {"dFpv", f->dFpv}, {"dOrificeD", f->dOrificeD}, {"dPipeD", f->dPipeD}, {"dBeta", f->dBeta},
      {"dE", f->dE}, {"dFG", f->dFG}, {"dFT", f->dFT}, {"dKappa", f->dKappa},
      {"dDViscosity", f->dDViscosity}, {"dDExpCoefficient", f->dDExpCoefficient},
      {"dVFlowf", f->dVFlowf}, {"dCd", f->dCd}, {"dRoughNessPipe", f->dRoughNessPipe},
      {"dRnPipe", f->dRnPipe}, {"dVFlowb", f->dVFlowb}, {"dMFlowb", f->dMFlowb},
      {"dEFlowb", f->dEFlowb}, {"dVelocityFlow", f->dVelocityFlow}};
  size_t i;
  for (i = 0; i < sizeof r / sizeof r[0]; ++i) put("ulp", call, r[i].name, r[i].v);
}

/* Mole fractions: the demonstration gas, a lean gas, a rich gas with hydrogen. */
static const double kGases[3][NUMBEROFCOMPONENTS] = {
    {0.9247, 0.0048, 0.0016, 0.0402, 0.0183, 0, 0, 0, 0, 0, 0.0015, 0.0035, 0.0005, 0.001, 0.0001,
     0, 0, 0, 0, 0.0004, 0},
    {0.965, 0.003, 0.006, 0.018, 0.0045, 0, 0, 0, 0, 0, 0.001, 0.001, 0.0005, 0.0003, 0.0007, 0,
     0, 0, 0, 0, 0},
    {0.7, 0.05, 0.02, 0.1, 0.04, 0, 0, 0.07, 0.005, 0, 0.005, 0.005, 0.002, 0.002, 0.001, 0, 0,
     0, 0, 0, 0}};
/* Flowing pressure in Pa and temperature in K. The first pair is the state that run describes in
   its own units: 1.48 + 0.0981 MPa gives 1578100 Pa, and 15 °C gives 288.15 K. */
static const double kStates[3][2] = {{1578100.0, 288.15}, {6.0e6, 300.0}, {12.0e6, 270.0}};

/* Zeroing comes first, so a field that a call leaves alone prints as 0 and not as whatever the
   stack held. The force flag matters because main passes the same gas and state to several calls
   in a row. */
static NGParSTRUCT gas(int g, int s) {
  NGParSTRUCT r;
  memset(&r, 0, sizeof r);
  memcpy(r.adMixture, kGases[g], sizeof r.adMixture);
  r.dCbtj = 0;
  r.dPb = 101325.0;
  r.dTb = 293.15;
  r.dPf = kStates[s][0];
  r.dTf = kStates[s][1];
  r.bForceUpdate = 1;
  return r;
}

/* Selectors not assigned here, such as dPfType, dCbtj and dPtmode, stay 0 from the memset. The
   flow record takes mole percent, hence the factor 100: a fraction of 0.965 goes in as 96.5. */
static FlowParSTRUCT run(int g) {
  FlowParSTRUCT f;
  int i;
  memset(&f, 0, sizeof f);
  f.dPatm = 0.0981;
  f.dPf = 1.48;
  f.dDp = 12.5;
  f.dTf = 15.0;
  f.dPipeD = 259.38;
  f.dOrificeD = 150.25;
  f.dPipeMaterial = 2;
  f.dOrificeMaterial = 9;
  for (i = 0; i < NUMBEROFCOMPONENTS; ++i) f.dNG_Compents[i] = kGases[g][i] * 100.0;
  return f;
}

/* The records of three hours of one-second samples over a change of the UTC offset, with a
   bore change: the integrals are sums of square roots ("bits"), the IMV and what follows from it
   go through the flow equation ("ulp"). */
static void qtrRecords(void) {
  PelorixQtrConfig c;
  /* Each entry gives a start time and the offset in seconds from then on. At the second entry the
     local clock steps from 02:00 (UTC-6) to 03:00 (UTC-5), two hours into the samples. */
  PelorixQtrOffset offsets[2] = {{0, -21600}, {1772956800, -18000}};
  PelorixQtrRun* r;
  PelorixQtrEvent e;
  PelorixQtrRecord q;
  int i, y = 0, m = 0, d = 0;
  /* The defaults must be filled in before the assignments below, which replace some of them. */
  PelorixQtr_DefaultConfig(&c);
  c.dCutoff = 0.5;
  c.iAveraging = PELORIX_QTR_AVERAGE_FORMULAIC;
  c.iContractHour = 1;
  c.tMeter.dCbtj = 1;
  c.tMeter.dPipeD = 102.26;
  c.tMeter.dOrificeD = 50.8;
  c.tMeter.dNG_Compents[0] = 96.0;
  c.tMeter.dNG_Compents[3] = 4.0;
  r = PelorixQtr_Create(&c, NULL);
  PelorixQtr_SetUtcOffsets(r, offsets, 2);
  memset(&e, 0, sizeof e);
  /* Half an hour before the offset change, which is sample i = 5400, at a moment when gas is
     flowing. */
  e.t = 1772956800 - 1800;
  strcpy(e.szParameter, "dOrificeD");
  e.dOld = 50.8;
  e.dNew = 52.0;
  for (i = 0; i < 3 * 3600; ++i) {
    PelorixQtrSample s;
    s.t = 1772956800 - 7200 + i;
    /* Flow runs for 4000 s and then stops for 1000 s, where 0.0 lies below the cutoff of 0.5. Over
       the 10800 samples that leaves 8800 with flow, their differential going from 20 to 116. */
    s.dHw = (i % 5000 < 4000) ? 20.0 + (double)(i % 97) : 0.0;
    s.dPf = 400.0 + (double)(i % 13);
    s.dTf = 55.0 + 0.001 * (double)(i % 1000);
    s.uFlags = 0;
    s.dRd = s.dHv = s.dPulses = 0.0;
    /* The event goes in ahead of the sample that bears the same time. */
    if (s.t == e.t) PelorixQtr_Event(r, &e);
    PelorixQtr_Push(r, &s, 1);
  }
  PelorixQtr_Finish(r);
  while (PelorixQtr_NextRecord(r, &q)) {
    char call[48];
    /* Kind and number together form the label, which keeps a daily and a period record of equal
       number apart. */
    snprintf(call, sizeof call, "Qtr/%s%d", q.iKind == PELORIX_QTR_DAILY ? "day" : "period", (int)q.lRecord);
    printf("bits %s tStart %lld\n", call, (long long)q.tStart);
    printf("bits %s tEnd %lld\n", call, (long long)q.tEnd);
    printf("bits %s iOffsetStart_s %d\n", call, (int)q.iOffsetStart_s);
    put("bits", call, "dFlowTime_s", q.dFlowTime_s);
    put("bits", call, "dIV", q.dIV);
    put("bits", call, "dDPIV", q.dDPIV);
    put("bits", call, "dHw", q.dHw);
    put("bits", call, "dPf", q.dPf);
    put("ulp", call, "dIMV", q.dIMV);
    put("ulp", call, "dVolume", q.dVolume);
    put("ulp", call, "dEnergy", q.dEnergy);
    put("ulp", call, "dMass", q.dMass);
  }
  PelorixQtr_Destroy(r);
  /* The date is printed by a separate statement because y, m and d are filled by this call, and
     the order in which arguments of one printf are evaluated is not fixed. */
  printf("bits Qtr/start return %d\n", PelorixQtr_CorrectionStart(2015, 6, 15, 2015, 12, 15, 0, &y, &m, &d));
  /* Packs the date into one integer: year 2015, month 9, day 14 would print as 20150914. */
  printf("bits Qtr/start date %d\n", y * 10000 + m * 100 + d);
}

int main(void) {
  char call[64];
  int g, s, m;
  /* The index into this table is the digit after GasCal in the labels. Entry 0 also serves
     GasCalStates, OrificeCal and MeterCal, so reordering changes their results too. */
  const PelorixMethods methods[4] = {{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL},
                                     {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL},
                                     {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL},
                                     {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL}};
  for (g = 0; g < 3; ++g) {
    for (s = 0; s < 3; ++s) {
      NGParSTRUCT r = gas(g, s);
      snprintf(call, sizeof call, "SOS/%d/%d", g, s);
      put("ulp", call, "return", SOS(&r));
      gasRecord(call, &r);
      /* The record is both input and output, so it is built anew before each call to keep earlier
         results out of the next one. */
      r = gas(g, s);
      snprintf(call, sizeof call, "Crit/%d/%d", g, s);
      put("ulp", call, "return", Crit(&r, 0.0));
      gasRecord(call, &r);
      for (m = 0; m < 4; ++m) {
        r = gas(g, s);
        snprintf(call, sizeof call, "GasCal%d/%d/%d", m, g, s);
        printf("bits %s return %d\n", call, GasCal(&r, 0.0, methods[m], NULL));
        gasRecord(call, &r);
      }
    }
    {
      /* The three states of the gas in one array call. */
      NGParSTRUCT base = gas(g, 0), out[3];
      double p[3], T[3];
      int32_t status[3];
      for (s = 0; s < 3; ++s) {
        const NGParSTRUCT r = gas(g, s);
        /* Pressures and temperatures travel in their own arrays; base supplies the composition and
           base conditions shared by the three states. */
        p[s] = r.dPf;
        T[s] = r.dTf;
      }
      snprintf(call, sizeof call, "GasCalStates/%d", g);
      printf("bits %s return %d\n", call, GasCalStates(&base, p, T, 3, NULL, methods[0], out, status, NULL));
      for (s = 0; s < 3; ++s) {
        snprintf(call, sizeof call, "GasCalStates/%d/%d", g, s);
        printf("bits %s status %d\n", call, (int)status[s]);
        gasRecord(call, &out[s]);
      }
    }
    {
      FlowParSTRUCT f = run(g);
      NGParSTRUCT r;
      /* The composition reaches the calculation through f, so the gas record starts out with
         nothing but the force flag. */
      memset(&r, 0, sizeof r);
      r.bForceUpdate = 1;
      snprintf(call, sizeof call, "OFlowCal/%d", g);
      OFlowCal(&f, &r);
      flowRecord(call, &f);
      snprintf(call, sizeof call, "OFlowCal.gas/%d", g);
      gasRecord(call, &r);
      f = run(g);
      memset(&r, 0, sizeof r);
      r.bForceUpdate = 1;
      snprintf(call, sizeof call, "OrificeCal/%d", g);
      printf("bits %s return %d\n", call, OrificeCal(&f, &r, methods[0]));
      flowRecord(call, &f);
    }
    {
      PelorixGasQuality q;
      const double* v;
      size_t i;
      snprintf(call, sizeof call, "GasQuality/%d", g);
      printf("bits %s return %d\n", call,
             GasQuality_Calculate(kGases[g], NULL, 15.0, 15.0, 101.325, PELORIX_QUALITY_SUM_NORMALIZE, &q));
      /* Reads the struct as an array of doubles, which holds only while dZ is its first member and
         every member is a double. Labels are positions, so an inserted member renumbers those
         after it. */
      v = &q.value.dZ;
      for (i = 0; i < sizeof q.value / sizeof(double); ++i) {
        char field[16];
        snprintf(field, sizeof field, "value%u", (unsigned)i);
        put("bits", call, field, v[i]);
      }
    }
    {
      /* The same gas by component names with 1 % uncertainties of the readings, normalised with
         the covariance that normalisation induces, and a component outside AGA 8 added. */
      PelorixGasQuality q;
      const char* names[NUMBEROFCOMPONENTS + 1];
      double x[NUMBEROFCOMPONENTS + 1], u[NUMBEROFCOMPONENTS + 1];
      const double* v;
      size_t i;
      for (i = 0; i < NUMBEROFCOMPONENTS; ++i) {
        names[i] = GasQuality_ComponentName(GasQuality_Aga8ComponentNumber((int)i));
        x[i] = kGases[g][i];
        u[i] = 0.01 * kGases[g][i];
      }
      names[NUMBEROFCOMPONENTS] = "benzene";
      x[NUMBEROFCOMPONENTS] = 0.0005;
      /* This is 2 % of the benzene fraction. For the second gas the fractions now add up to
         1.0005, so normalising takes methane from 0.965 to about 0.96452. */
      u[NUMBEROFCOMPONENTS] = 0.00001;
      snprintf(call, sizeof call, "GasQualityNamed/%d", g);
      printf("bits %s return %d\n", call,
             GasQuality_CalculateNamed(NUMBEROFCOMPONENTS + 1, names, x, u, NULL, 15.0, 0.0, 101.325,
                                       PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED, &q));
      v = &q.value.dZ;
      for (i = 0; i < sizeof q.value / sizeof(double); ++i) {
        char field[16];
        snprintf(field, sizeof field, "value%u", (unsigned)i);
        put("bits", call, field, v[i]);
      }
      v = &q.u.dZ;
      for (i = 0; i < sizeof q.u / sizeof(double); ++i) {
        char field[16];
        snprintf(field, sizeof field, "u%u", (unsigned)i);
        put("bits", call, field, v[i]);
      }
    }
    {
      PelorixFlowUncertaintyInput u;
      PelorixFlowUncertainty out;
      const FlowParSTRUCT f = run(g);
      int i;
      memset(&u, 0, sizeof u);
      u.dU_Dp = 0.0125;
      u.dU_Pf = 0.001;
      u.dU_Tf = 0.15;
      u.dU_OrificeD = 0.02;
      u.dU_PipeD = 0.1;
      /* An absent component gets an uncertainty of 0; 96.5 mole % gets 0.965. */
      for (i = 0; i < NUMBEROFCOMPONENTS; ++i) u.adU_Compents[i] = f.dNG_Compents[i] * 0.01;
      snprintf(call, sizeof call, "FlowUncertainty/%d", g);
      printf("bits %s return %d\n", call, FlowUncertainty_Orifice(&f, &u, &out));
      for (i = 0; i < PELORIX_UNC_FLOW_COUNT; ++i) {
        char field[16];
        snprintf(field, sizeof field, "U95_%d", i);
        put("rel", call, field, out.adU95_pct[i]);
      }
    }
  }
  /* Every differential-pressure device on the first gas. */
  {
    const NGParSTRUCT r = gas(0, 0);
    int d, i;
    for (d = 0; d < PELORIX_METER_DEVICE_COUNT; ++d) {
      PelorixMeterRun mr;
      memset(&mr, 0, sizeof mr);
      mr.iDevice = d;
      mr.dPipeD = 0.2;
      /* Against the 0.2 pipe these sizes give ratios of 0.3 for the wedge, 0.7 for the cone and
         0.5 for the rest. */
      mr.dSize = d == PELORIX_METER_WEDGE ? 0.06 : (d == PELORIX_METER_CONE ? 0.14 : 0.1);
      mr.dCcal = d == PELORIX_METER_CONE ? 0.8 : 0.0;
      mr.dAlphaPipe = 11.16e-6;
      mr.dAlphaSize = 16.6e-6;
      mr.dP = 4e6;
      mr.dT = 288.15;
      mr.dDp = 25e3;
      /* Only the composition is taken from r; pressure and temperature are those set above. */
      for (i = 0; i < NUMBEROFCOMPONENTS; ++i) mr.adMixture[i] = r.adMixture[i];
      snprintf(call, sizeof call, "MeterCal/%d", d);
      printf("bits %s return %d\n", call, MeterCal(&mr, methods[0]));
      put("ulp", call, "dC", mr.dC);
      put("ulp", call, "dEpsilon", mr.dEpsilon);
      put("ulp", call, "dMassFlow", mr.dMassFlow);
      put("ulp", call, "dVolumeFlowBase", mr.dVolumeFlowBase);
    }
  }
  qtrRecords();
  return 0;
}
