// Equivalence recorder: runs a fixed, varied sequence of calls (gases, states and bad inputs;
// runs with the force flag set and cleared; direct calls of the AGA 8 steps; AGA 10 properties;
// SOS, Crit and OFlowCal) and prints, after each call, what the interface makes observable: the
// fields of the gas record, of a caller's Detail object and of a caller's Therm object that changed since the
// last print of the same object, the flow record after each orifice calculation, and the value
// returned. Numbers are printed in hexadecimal floating point (%a), so two builds print the same
// text exactly when every result is the same bit for bit. Arrays that are table lookups or long
// per-term lists (coefficient tables, per-component parameters, adBcoef, adFn, fx) are printed
// as a hash of their bytes. The test Equivalence.RecordedResults compares the output with
// tests/fixtures/equivalence.txt byte for byte. An optional argument sets the number of cases.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Detail.h"
#include "FlowCal.h"
#include "NGCal.h"
#include "Therm.h"
#include "support/samples.h"

namespace {

FILE* out = stdout;
long step = 0;

uint64_t fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
  const unsigned char* c = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= c[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Hash of an array of doubles, every not-a-number counted as the same value.
uint64_t hashDoubles(const char* p, size_t bytes) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i + sizeof(double) <= bytes; i += sizeof(double)) {
    double v;
    std::memcpy(&v, p + i, sizeof v);
    if (std::isnan(v)) v = std::numeric_limits<double>::quiet_NaN();
    h = fnv(&v, sizeof v, h);
  }
  return h;
}

void printDouble(double v) {
  if (std::isnan(v))
    std::fprintf(out, "nan");
  else
    std::fprintf(out, "%a", v);
}

// One observable field of an object: a double or int array of rows x cols, or a hashed block.
enum class Kind { kDouble, kInt, kHash };  // kHash: an array of doubles
struct Field {
  const char* name;
  size_t offset;
  Kind kind;
  int rows, cols;  // cols 0: one-dimensional (rows elements); rows 1, cols 0: scalar
  size_t bytes;    // for kHash
};

#define D1(T, f) Field{#f, offsetof(T, f), Kind::kDouble, 1, 0, 0}
#define DA(T, f, n) Field{#f, offsetof(T, f), Kind::kDouble, n, 0, 0}
#define DM(T, f, n, m) Field{#f, offsetof(T, f), Kind::kDouble, n, m, 0}
#define I1(T, f) Field{#f, offsetof(T, f), Kind::kInt, 1, 0, 0}
#define IA(T, f, n) Field{#f, offsetof(T, f), Kind::kInt, n, 0, 0}
#define HB(T, f) Field{#f, offsetof(T, f), Kind::kHash, 0, 0, sizeof(((T*)nullptr)->f)}

constexpr int N = NUMBEROFCOMPONENTS;

const std::vector<Field> kRecordFields = {
    I1(NGParSTRUCT, lStatus), I1(NGParSTRUCT, bForceUpdate), DA(NGParSTRUCT, adMixture, N),
    I1(NGParSTRUCT, dCbtj), D1(NGParSTRUCT, dPb), D1(NGParSTRUCT, dTb), D1(NGParSTRUCT, dPf),
    D1(NGParSTRUCT, dTf), D1(NGParSTRUCT, dMrx), D1(NGParSTRUCT, dZb), D1(NGParSTRUCT, dZf),
    D1(NGParSTRUCT, dFpv), D1(NGParSTRUCT, dDb), D1(NGParSTRUCT, dDf), D1(NGParSTRUCT, dRhob),
    D1(NGParSTRUCT, dRhof), D1(NGParSTRUCT, dRD_Ideal), D1(NGParSTRUCT, dRD_Real),
    D1(NGParSTRUCT, dHo), D1(NGParSTRUCT, dH), D1(NGParSTRUCT, dS), D1(NGParSTRUCT, dCpi),
    D1(NGParSTRUCT, dCp), D1(NGParSTRUCT, dCv), D1(NGParSTRUCT, dk), D1(NGParSTRUCT, dKappa),
    D1(NGParSTRUCT, dSOS), D1(NGParSTRUCT, dCstar), D1(NGParSTRUCT, dHhvMol),
    D1(NGParSTRUCT, dLhvMol)};

const std::vector<Field> kDetailFields = {
    I1(Detail, iNCC), IA(Detail, aiCID, N), D1(Detail, dOldMixID), D1(Detail, dOldPb),
    D1(Detail, dOldTb), D1(Detail, dOldPf), D1(Detail, dOldTf), HB(Detail, adAn), HB(Detail, adUn),
    HB(Detail, dMri), HB(Detail, dEi), HB(Detail, dKi), HB(Detail, dGi),
    HB(Detail, dQi), HB(Detail, dFi), HB(Detail, dSi), HB(Detail, dWi),
    HB(Detail, dEij), HB(Detail, dUij), HB(Detail, dKij), HB(Detail, dGij), HB(Detail, adTable6Eij),
    HB(Detail, adTable6Uij), HB(Detail, adTable6Kij), HB(Detail, adTable6Gij),
    HB(Detail, adTable5Qi), HB(Detail, adTable5Fi), HB(Detail, adTable5Si), HB(Detail, adTable5Wi),
    DA(Detail, dXi, N), D1(Detail, dPCalc), D1(Detail, dT), D1(Detail, dP), D1(Detail, dRhoTP),
    D1(Detail, dB), HB(Detail, adBcoef), HB(Detail, adFn), HB(Detail, fx),
    D1(Detail, dU), D1(Detail, dKp3), D1(Detail, dW), D1(Detail, dQp2), D1(Detail, dF),
    D1(Detail, dRho), D1(Detail, dRhoL), D1(Detail, dRhoH), D1(Detail, dPRhoL), D1(Detail, dPRhoH),
    D1(Detail, dZ), D1(Detail, ddZdT), D1(Detail, dd2ZdT2), D1(Detail, ddZdD), D1(Detail, ddBdT),
    D1(Detail, dd2BdT2), DA(Detail, adLastMixture, N)};

const std::vector<Field> kThermFields = {
    D1(Therm, CAL_TH), I1(Therm, coefA), I1(Therm, coefB), I1(Therm, coefC), I1(Therm, coefD),
    I1(Therm, coefE), I1(Therm, coefF), I1(Therm, coefG), I1(Therm, coefH), I1(Therm, coefI),
    I1(Therm, coefJ), I1(Therm, coefK), D1(Therm, dPdD), D1(Therm, dPdT), D1(Therm, dSi),
    D1(Therm, dTold), D1(Therm, dMrxold), I1(Therm, GK_points), DA(Therm, GK_root, 5),
    DA(Therm, GK_weight, 5), HB(Therm, ThermConstants)};

// The last printed state of one object: its observable bytes, field by field.
struct Baseline {
  std::vector<std::string> values;  // one text per element (or per hashed block)
};

std::string elementText(const char* base, const Field& f, int index) {
  char buf[64];
  if (f.kind == Kind::kHash) {
    std::snprintf(buf, sizeof buf, "#%016llx",
                  (unsigned long long)hashDoubles(base + f.offset, f.bytes));
    return buf;
  }
  if (f.kind == Kind::kInt) {
    int v;
    std::memcpy(&v, base + f.offset + sizeof(int) * static_cast<size_t>(index), sizeof v);
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
  }
  double v;
  std::memcpy(&v, base + f.offset + sizeof(double) * static_cast<size_t>(index), sizeof v);
  // A not-a-number is printed without its sign and payload, which vary with the order the
  // compiler gives to operations that produce it.
  if (std::isnan(v))
    std::snprintf(buf, sizeof buf, "nan");
  else
    std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

int elementCount(const Field& f) {
  if (f.kind == Kind::kHash) return 1;
  return f.cols == 0 ? f.rows : f.rows * f.cols;
}

std::vector<std::string> snapshot(const void* object, const std::vector<Field>& fields) {
  std::vector<std::string> v;
  const char* base = static_cast<const char*>(object);
  for (const Field& f : fields)
    for (int e = 0; e < elementCount(f); ++e) v.push_back(elementText(base, f, e));
  return v;
}

// Prints " name=value" (or " name[i]=value") for every element that differs from the baseline,
// then makes the current state the baseline.
void printChanges(const char* tag, const void* object, const std::vector<Field>& fields,
                  Baseline& b) {
  const std::vector<std::string> now = snapshot(object, fields);
  if (b.values.empty()) b.values.assign(now.size(), std::string());
  std::fprintf(out, " %s{", tag);
  size_t k = 0;
  for (const Field& f : fields) {
    const int n = elementCount(f);
    for (int e = 0; e < n; ++e, ++k) {
      if (now[k] == b.values[k]) continue;
      if (n == 1)
        std::fprintf(out, " %s=%s", f.name, now[k].c_str());
      else
        std::fprintf(out, " %s[%d]=%s", f.name, e, now[k].c_str());
    }
  }
  std::fprintf(out, " }");
  b.values = now;
}

// Baselines: gas records by slot, the two AGA 8 objects of the AGA 8 sequences, the persistent
// AGA 10 object, and the engine's objects (reset to a freshly made object on each creation).
Baseline recordBase[5];
Baseline detailBase[2], thermBase;
Baseline freshDetail, freshTherm;
enum Slot { kPersistent = 0, kFresh = 1, kThermSeq = 2, kEngine = 3, kFlowGas = 4 };

void emitRecord(const char* label, int slot, const NGParSTRUCT& r) {
  std::fprintf(out, "%ld %s", step++, label);
  printChanges("r", &r, kRecordFields, recordBase[slot]);
}

void emitRet(double ret) {
  std::fprintf(out, " ret=");
  printDouble(ret);
  std::fprintf(out, "\n");
}

// After a call on an AGA 8 object of a sequence (slot 0 persistent, 1 fresh).
void emit(const char* label, int slot, const NGParSTRUCT& r, const Detail* d, double ret) {
  emitRecord(label, slot, r);
  printChanges("d", d, kDetailFields, detailBase[slot]);
  emitRet(ret);
}

void emitTherm(const char* label, const NGParSTRUCT& r, const Detail* d, const Therm* t,
               double ret) {
  emitRecord(label, kThermSeq, r);
  printChanges("d", d, kDetailFields, detailBase[kPersistent]);
  printChanges("t", t, kThermFields, thermBase);
  emitRet(ret);
}

// After a call of an engine entry point: the record and the value returned (the engine's own
// state is not observable).
void emitEngine(const char* label, int slot, const NGParSTRUCT& r, double ret) {
  emitRecord(label, slot, r);
  emitRet(ret);
}

void releaseEngine() { NGCal_UnInit(); }

// A fresh record is printed against a zeroed record.
void resetRecord(int slot) {
  NGParSTRUCT zero;
  std::memset(&zero, 0, sizeof zero);
  recordBase[slot].values = snapshot(&zero, kRecordFields);
}

const std::vector<Field> kFlowFields = {
    I1(FlowParSTRUCT, dCbtj), D1(FlowParSTRUCT, dPb_M), D1(FlowParSTRUCT, dTb_M), D1(FlowParSTRUCT, dPb_E), D1(FlowParSTRUCT, dTb_E), D1(FlowParSTRUCT, dPatm), DA(FlowParSTRUCT, dNG_Compents, N), I1(FlowParSTRUCT, dMeterType), I1(FlowParSTRUCT, dCoreType), I1(FlowParSTRUCT, dPtmode), I1(FlowParSTRUCT, dPipeType), D1(FlowParSTRUCT, dPipeD), I1(FlowParSTRUCT, dPipeMaterial), D1(FlowParSTRUCT, dOrificeD), I1(FlowParSTRUCT, dOrificeMaterial), D1(FlowParSTRUCT, dPf), I1(FlowParSTRUCT, dPfType), D1(FlowParSTRUCT, dTf), D1(FlowParSTRUCT, dDp), D1(FlowParSTRUCT, dMeterFactor), D1(FlowParSTRUCT, dPulseNum), D1(FlowParSTRUCT, dE), D1(FlowParSTRUCT, dFG), D1(FlowParSTRUCT, dFT), D1(FlowParSTRUCT, dDViscosity), D1(FlowParSTRUCT, dDExpCoefficient), D1(FlowParSTRUCT, dRnPipe), D1(FlowParSTRUCT, dBk), D1(FlowParSTRUCT, dRoughNessPipe), D1(FlowParSTRUCT, dCd), D1(FlowParSTRUCT, dCdCorrect), D1(FlowParSTRUCT, dCdNozell), D1(FlowParSTRUCT, dVFlowb), D1(FlowParSTRUCT, dVFlowf), D1(FlowParSTRUCT, dMFlowb), D1(FlowParSTRUCT, dEFlowb), D1(FlowParSTRUCT, dVelocityFlow), D1(FlowParSTRUCT, dPressLost), D1(FlowParSTRUCT, dBeta), D1(FlowParSTRUCT, dKappa), D1(FlowParSTRUCT, dFpv)};

// The flow record after an orifice calculation, in full.
void printFlow(const FlowParSTRUCT& flow) {
  std::fprintf(out, "%ld flow", step++);
  Baseline none;
  printChanges("f", &flow, kFlowFields, none);
  std::fprintf(out, "\n");
}

struct Rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  double uni() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double a, double b) { return a + (b - a) * uni(); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::vector<std::vector<double>> gases() {
  std::vector<std::vector<double>> g;
  const NGParSTRUCT demoGas = pelorix::sample::demonstrationGas();
  const std::vector<double> demo(demoGas.adMixture, demoGas.adMixture + NUMBEROFCOMPONENTS);
  g.push_back(demo);
  g.push_back({0.77824, 0.02, 0.06, 0.08, 0.03, 0.0001, 0.0025, 0.004, 0.002, 0.005, 0.0015, 0.003, 0.0005,
               0.00165, 0.00215, 0.00088, 0.00024, 0.00015, 0.00009, 0.007, 0.001});
  std::vector<double> gulf(NUMBEROFCOMPONENTS, 0.0);
  gulf[0] = 0.965222; gulf[1] = 0.002595; gulf[2] = 0.005956; gulf[3] = 0.018186; gulf[4] = 0.004596;
  gulf[10] = 0.000977; gulf[11] = 0.001007; gulf[12] = 0.000473; gulf[13] = 0.000324; gulf[14] = 0.000664;
  g.push_back(gulf);
  for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) {
    std::vector<double> p(NUMBEROFCOMPONENTS, 0.0);
    p[c] = 1.0;
    g.push_back(p);
  }
  // Two compositions with equal weighted sum.
  std::vector<double> a(NUMBEROFCOMPONENTS, 0.0), b(NUMBEROFCOMPONENTS, 0.0);
  a[0] = 0.9; a[2] = 0.1; b[0] = 0.8; b[1] = 0.1; b[3] = 0.1;  // 2*.9+4*.1 = 2.2; 2*.8+3*.1+5*.1 = 2.4
  g.push_back(a); g.push_back(b);
  std::vector<double> zero(NUMBEROFCOMPONENTS, 0.0);
  g.push_back(zero);
  std::vector<double> neg = demo; neg[1] = -0.01; g.push_back(neg);
  std::vector<double> nan = demo; nan[3] = kNaN; g.push_back(nan);
  std::vector<double> inf = demo; inf[4] = kInf; g.push_back(inf);
  std::vector<double> unnorm = demo; for (double& x : unnorm) x *= 100.0; g.push_back(unnorm);
  std::vector<double> h2 = demo; h2[7] = 0.2; h2[0] -= 0.2; g.push_back(h2);
  std::vector<double> wet = demo; wet[5] = 0.01; wet[6] = 0.02; g.push_back(wet);
  return g;
}

std::vector<double> randomGas(Rng& rng) {
  std::vector<double> x(NUMBEROFCOMPONENTS, 0.0);
  const int kind = rng.below(4);
  if (kind == 0) {  // lean natural gas
    x[0] = rng.range(0.7, 0.98);
    for (int c : {1, 2, 3, 4, 10, 11, 12, 13, 14, 19}) if (rng.below(3)) x[c] = rng.range(0, 0.03);
  } else if (kind == 1) {  // any subset
    for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) if (rng.below(3) == 0) x[c] = rng.uni();
  } else if (kind == 2) {  // binary
    x[rng.below(NUMBEROFCOMPONENTS)] = rng.uni();
    x[rng.below(NUMBEROFCOMPONENTS)] += rng.uni();
  } else {  // rich gas with hydrogen or water
    x[0] = rng.range(0.5, 0.8);
    x[7] = rng.range(0, 0.3);
    x[5] = rng.range(0, 0.01);
    x[3] = rng.range(0, 0.1);
    x[2] = rng.range(0, 0.1);
  }
  return x;
}

double pickP(Rng& rng) {
  const int k = rng.below(40);
  if (k == 0) return 0.0;
  if (k == 1) return -1000.0;
  if (k == 2) return kNaN;
  if (k == 3) return kInf;
  if (k == 4) return 1e9;
  return std::exp(rng.range(std::log(2e4), std::log(3e7)));
}

double pickT(Rng& rng) {
  const int k = rng.below(40);
  if (k == 0) return 0.0;
  if (k == 1) return -10.0;
  if (k == 2) return kNaN;
  if (k == 3) return kInf;
  if (k == 4) return 2000.0;
  return rng.range(180.0, 460.0);
}

void setGas(NGParSTRUCT& r, const std::vector<double>& x) {
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = x[i];
}

NGParSTRUCT freshRecord(const std::vector<double>& x, Rng& rng, bool normalState) {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  setGas(r, x);
  r.dCbtj = rng.below(5) - 1;
  if (normalState) {
    r.dPb = 101325.0;
    r.dTb = 293.15;
    r.dPf = std::exp(rng.range(std::log(1e5), std::log(1e7)));
    r.dTf = rng.range(250.0, 350.0);
  } else {
    r.dPb = rng.below(4) ? 101325.0 : pickP(rng);
    r.dTb = rng.below(4) ? 288.15 : pickT(rng);
    r.dPf = pickP(rng);
    r.dTf = pickT(rng);
  }
  r.bForceUpdate = 1;
  return r;
}

// A sequence of AGA 8 runs and direct calls on one Detail object.
void detailSequence(int slot, Detail* d, NGParSTRUCT& r, Rng& rng,
                    const std::vector<std::vector<double>>& all) {
  Detail_Run(d, &r);
  emit("run", slot, r, d, 0);
  const int n = 4 + rng.below(8);
  for (int s = 0; s < n; ++s) {
    const int what = rng.below(20);
    r.bForceUpdate = rng.below(2);
    switch (what) {
      case 0: setGas(r, all[rng.below((int)all.size())]); break;
      case 1: setGas(r, randomGas(rng)); break;
      case 2: r.dPb = rng.below(3) ? r.dPb * rng.range(0.5, 2.0) : pickP(rng); break;
      case 3: r.dTb = rng.below(3) ? r.dTb + rng.range(-20, 20) : pickT(rng); break;
      case 4: r.dPf = rng.below(3) ? r.dPf * rng.range(0.5, 2.0) : pickP(rng); break;
      case 5: r.dTf = rng.below(3) ? r.dTf + rng.range(-20, 20) : pickT(rng); break;
      case 6: r.dPf += 0.0005; break;  // below the change tolerance
      case 7: r.dTf += 0.0005; break;
      case 8: r.dPb += 0.0005; r.dTb -= 0.0005; break;
      case 9: {  // another mixture characterized directly
        const std::vector<double> x = randomGas(rng);
        int m = 0;
        for (int c = 0; c < NUMBEROFCOMPONENTS; ++c)
          if (x[c] > 0) { d->aiCID[m] = c; d->dXi[m] = x[c]; ++m; }
        d->iNCC = m;
        Detail_paramdl(d);
        emit("paramdl", slot, r, d, 0);
        Detail_chardl(d, &r);
        emit("chardl", slot, r, d, 0);
        break;
      }
      case 10: {
        d->dT = rng.range(200, 400);
        Detail_temp(d);
        emit("temp", slot, r, d, 0);
        break;
      }
      case 11: {
        d->dT = rng.range(200, 400);
        Detail_bvir(d);
        emit("bvir", slot, r, d, 0);
        break;
      }
      case 12: {
        const double rho = r.dDf;
        double v = Detail_zdetail(d, rho);
        emit("zdetail", slot, r, d, v);
        v = Detail_dZdT(d, rho);
        emit("dZdT", slot, r, d, v);
        v = Detail_d2ZdT2(d, rho);
        emit("d2ZdT2", slot, r, d, v);
        v = Detail_dZdD(d, rho * 0.5);
        emit("dZdD", slot, r, d, v);
        break;
      }
      case 13: {
        d->dP = r.dPf / 2e6;
        Detail_ddetail(d, &r);
        emit("ddetail", slot, r, d, 0);
        break;
      }
      case 14: {
        const int c = Detail_compositionchange(d, &r);
        emit("compchange", slot, r, d, c);
        break;
      }
      case 15: {
        Detail_table(d);
        emit("table", slot, r, d, 0);
        break;
      }
      case 16: {
        Detail_dhvMol(d, &r);
        emit("dhv", slot, r, d, 0);
        break;
      }
      case 17: r.bForceUpdate = 1; break;
      case 18: r.lStatus = MAX_DENSITY_IN_BRAKET_EXCEEDED; break;
      default: break;
    }
    Detail_Run(d, &r);
    emit("run", slot, r, d, 0);
  }
}

void thermSequence(Detail* d, Therm* t, NGParSTRUCT& r, Rng& rng) {
  Therm_Run(t, &r, d);
  emitTherm("trun", r, d, t, 0);
  double v = Therm_H(t, &r, d);
  emitTherm("th", r, d, t, v);
  v = Therm_S(t, &r, d);
  emitTherm("ts", r, d, t, v);
  if (rng.below(3) == 0) {
    r.dTf += rng.range(-5, 5);
    r.bForceUpdate = rng.below(2);
    Therm_Run(t, &r, d);
    emitTherm("trun2", r, d, t, 0);
  }
  if (rng.below(3) == 0) {
    const double H = r.dH, S = r.dS;
    r.dTf += rng.range(-10, 10);
    r.dPf *= rng.range(0.8, 1.2);
    Therm_HS_Mode(t, &r, d, H, S, rng.below(2));
    emitTherm("hs", r, d, t, 0);
  }
  v = Therm_CpiMolar(t, &r);
  emitTherm("cpi", r, d, t, v);
}

void engineSequence(NGParSTRUCT& r, Rng& rng, const std::vector<std::vector<double>>& all) {
  const int n = 1 + rng.below(4);
  for (int s = 0; s < n; ++s) {
    const int what = rng.below(10);
    double v;
    if (what < 4) {
      v = SOS(&r);
      emitEngine("sos", kEngine, r, v);
    } else if (what < 8) {
      v = Crit(&r, rng.below(3) ? 0.0 : rng.range(0, 30));
      emitEngine("crit", kEngine, r, v);
    } else if (what == 8) {
      setGas(r, rng.below(2) ? all[rng.below((int)all.size())] : randomGas(rng));
      r.bForceUpdate = rng.below(2);
    } else {
      r.dPf *= rng.range(0.9, 1.1);
      r.dTf += rng.range(-3, 3);
      r.bForceUpdate = rng.below(2);
    }
  }
}

void fillSample(FlowParSTRUCT& flow, NGParSTRUCT& gas, Rng& rng, const std::vector<double>& x, bool vary) {
  flow = pelorix::sample::demonstrationRun();
  gas = pelorix::sample::freshGasRecord();
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) flow.dNG_Compents[i] = x[i] * 100.0;
  if (vary) {
    flow.dPf = rng.range(0.1, 8.0);
    flow.dTf = rng.range(-20, 60);
    flow.dDp = rng.range(1, 60);
    flow.dCbtj = rng.below(4);
    flow.dPtmode = rng.below(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int cases = argc > 1 ? std::atoi(argv[1]) : 120;
  Rng rng{12345};
  const std::vector<std::vector<double>> all = gases();
  {
    // Everything a freshly made object holds, printed once: the baseline of every new object.
    Detail* d = Detail_Construct();
    Therm t;
    Therm_Init(&t);
    std::fprintf(out, "fresh");
    printChanges("d", d, kDetailFields, freshDetail);
    printChanges("t", &t, kThermFields, freshTherm);
    std::fprintf(out, "\n");
    Detail_Destroy(d);
  }
  Detail* persistent = Detail_Construct();
  detailBase[kPersistent] = freshDetail;
  Therm persistentTherm;
  Therm_Init(&persistentTherm);
  thermBase = freshTherm;
  for (int c = 0; c < cases; ++c) {
    std::vector<double> x = c < (int)all.size() ? all[c] : (rng.below(4) ? randomGas(rng) : all[rng.below((int)all.size())]);
    const bool normal = c < (int)all.size() || rng.below(3) != 0;
    NGParSTRUCT r = freshRecord(x, rng, normal);
    resetRecord(kPersistent);
    std::fprintf(out, "# case %d\n", c);
    // Persistent and fresh AGA 8 objects.
    Detail* fresh = Detail_Construct();
    NGParSTRUCT r2 = r;
    detailSequence(kPersistent, persistent, r, rng, all);
    resetRecord(kFresh);
    detailBase[kFresh] = freshDetail;
    detailSequence(kFresh, fresh, r2, rng, all);
    Detail_Destroy(fresh);
    // AGA 10 on the persistent object and on a fresh one.
    NGParSTRUCT r3 = freshRecord(x, rng, normal);
    resetRecord(kThermSeq);
    thermSequence(persistent, &persistentTherm, r3, rng);
    // Engine.
    NGParSTRUCT r4 = freshRecord(x, rng, normal || rng.below(2));
    resetRecord(kEngine);
    if (rng.below(50) == 0) releaseEngine();
    engineSequence(r4, rng, all);
    if (c % 5 == 0) {
      FlowParSTRUCT flow;
      NGParSTRUCT gas;
      fillSample(flow, gas, rng, x, c > 0);
      OFlowCal(&flow, &gas);
      printFlow(flow);
      resetRecord(kFlowGas);
      emitEngine("flowgas", kFlowGas, gas, 0);
    }
  }
  Detail_Destroy(persistent);
  return 0;
}
