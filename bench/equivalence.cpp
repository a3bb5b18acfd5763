// Equivalence recorder for work on the speed of the calculations: runs a fixed, varied sequence
// of calls (gases, states and bad inputs; runs with the force flag set and cleared; direct calls
// of the AGA 8 steps; AGA 10 properties; SOS, Crit and OFlowCal) and prints, after each call,
// a hash of the gas record, of the Detail object up to and including adLastMixture, of the Therm
// object and of the value returned. Two builds give identical output exactly when every one of
// these results is the same bit for bit:
//   pelorix_equivalence > before.txt   (old build)
//   pelorix_equivalence > after.txt    (new build); cmp before.txt after.txt
// An optional argument sets the number of cases (default 1000).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Detail.h"
#include "FlowCal.h"
#include "NGCal.h"
#include "Therm.h"
#include "support/samples.h"

extern thread_local Detail* ptDetail;
extern thread_local Therm* ptTherm;

namespace {

constexpr size_t kDetailObservable = offsetof(Detail, adLastMixture) + sizeof(double) * NUMBEROFCOMPONENTS;

uint64_t fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
  const unsigned char* c = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= c[i];
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t hashRecord(const NGParSTRUCT& r) {
  const size_t padFrom = offsetof(NGParSTRUCT, dCbtj) + sizeof(int);
  const size_t padTo = offsetof(NGParSTRUCT, dPb);
  uint64_t h = fnv(&r, padFrom);
  return fnv(reinterpret_cast<const char*>(&r) + padTo, sizeof r - padTo, h);
}

uint64_t hashDetail(const Detail* d) { return d ? fnv(d, kDetailObservable) : 0; }

uint64_t hashTherm(const Therm* t) {
  if (!t) return 0;
  uint64_t h = fnv(&t->CAL_TH, sizeof t->CAL_TH);
  h = fnv(&t->coefA, sizeof(int) * 11, h);
  h = fnv(&t->dPdD, sizeof(double) * 5, h);
  h = fnv(&t->GK_points, sizeof(int), h);
  h = fnv(&t->GK_root, sizeof(double) * (10 + NUMBEROFCOMPONENTS * 11), h);
  return h;
}

FILE* out = stdout;
long step = 0;

void emit(const char* label, const NGParSTRUCT& r, const Detail* d, const Therm* t, double ret) {
  std::fprintf(out, "%ld %s r=%016llx d=%016llx t=%016llx ret=%016llx st=%d f=%d\n", step++, label,
               (unsigned long long)hashRecord(r), (unsigned long long)hashDetail(d),
               (unsigned long long)hashTherm(t), (unsigned long long)fnv(&ret, sizeof ret),
               (int)r.lStatus, r.bForceUpdate);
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
void detailSequence(Detail* d, NGParSTRUCT& r, Rng& rng, const std::vector<std::vector<double>>& all) {
  Detail_Run(d, &r);
  emit("run", r, d, nullptr, 0);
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
        emit("paramdl", r, d, nullptr, 0);
        Detail_chardl(d, &r);
        emit("chardl", r, d, nullptr, 0);
        break;
      }
      case 10: {
        d->dT = rng.range(200, 400);
        Detail_temp(d);
        emit("temp", r, d, nullptr, 0);
        break;
      }
      case 11: {
        d->dT = rng.range(200, 400);
        Detail_bvir(d);
        emit("bvir", r, d, nullptr, 0);
        break;
      }
      case 12: {
        const double rho = r.dDf;
        double v = Detail_zdetail(d, rho);
        emit("zdetail", r, d, nullptr, v);
        v = Detail_dZdT(d, rho);
        emit("dZdT", r, d, nullptr, v);
        v = Detail_d2ZdT2(d, rho);
        emit("d2ZdT2", r, d, nullptr, v);
        v = Detail_dZdD(d, rho * 0.5);
        emit("dZdD", r, d, nullptr, v);
        break;
      }
      case 13: {
        d->dP = r.dPf / 2e6;
        Detail_ddetail(d, &r);
        emit("ddetail", r, d, nullptr, 0);
        break;
      }
      case 14: {
        const int c = Detail_compositionchange(d, &r);
        emit("compchange", r, d, nullptr, c);
        break;
      }
      case 15: {
        Detail_table(d);
        emit("table", r, d, nullptr, 0);
        break;
      }
      case 16: {
        Detail_dhvMol(d, &r);
        emit("dhv", r, d, nullptr, 0);
        break;
      }
      case 17: r.bForceUpdate = 1; break;
      case 18: r.lStatus = MAX_DENSITY_IN_BRAKET_EXCEEDED; break;
      default: break;
    }
    Detail_Run(d, &r);
    emit("run", r, d, nullptr, 0);
  }
}

void thermSequence(Detail* d, Therm* t, NGParSTRUCT& r, Rng& rng) {
  Therm_Run(t, &r, d);
  emit("trun", r, d, t, 0);
  double v = Therm_H(t, &r, d);
  emit("th", r, d, t, v);
  v = Therm_S(t, &r, d);
  emit("ts", r, d, t, v);
  if (rng.below(3) == 0) {
    r.dTf += rng.range(-5, 5);
    r.bForceUpdate = rng.below(2);
    Therm_Run(t, &r, d);
    emit("trun2", r, d, t, 0);
  }
  if (rng.below(3) == 0) {
    const double H = r.dH, S = r.dS;
    r.dTf += rng.range(-10, 10);
    r.dPf *= rng.range(0.8, 1.2);
    Therm_HS_Mode(t, &r, d, H, S, rng.below(2));
    emit("hs", r, d, t, 0);
  }
  v = Therm_CpiMolar(t, &r);
  emit("cpi", r, d, t, v);
}

void engineSequence(NGParSTRUCT& r, Rng& rng, const std::vector<std::vector<double>>& all) {
  const int n = 1 + rng.below(4);
  for (int s = 0; s < n; ++s) {
    const int what = rng.below(10);
    double v;
    if (what < 4) {
      v = SOS(&r);
      emit("sos", r, ptDetail, ptTherm, v);
    } else if (what < 8) {
      v = Crit(&r, rng.below(3) ? 0.0 : rng.range(0, 30));
      emit("crit", r, ptDetail, ptTherm, v);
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
  const int cases = argc > 1 ? std::atoi(argv[1]) : 1000;
  Rng rng{12345};
  const std::vector<std::vector<double>> all = gases();
  Detail* persistent = Detail_Construct();
  Therm persistentTherm;
  Therm_Init(&persistentTherm);
  for (int c = 0; c < cases; ++c) {
    std::vector<double> x = c < (int)all.size() ? all[c] : (rng.below(4) ? randomGas(rng) : all[rng.below((int)all.size())]);
    const bool normal = c < (int)all.size() || rng.below(3) != 0;
    NGParSTRUCT r = freshRecord(x, rng, normal);
    std::fprintf(out, "# case %d\n", c);
    // Persistent and fresh AGA 8 objects.
    Detail* fresh = Detail_Construct();
    NGParSTRUCT r2 = r;
    detailSequence(persistent, r, rng, all);
    detailSequence(fresh, r2, rng, all);
    Detail_Destroy(fresh);
    // AGA 10 on the persistent object and on a fresh one.
    NGParSTRUCT r3 = freshRecord(x, rng, normal);
    thermSequence(persistent, &persistentTherm, r3, rng);
    // Engine.
    NGParSTRUCT r4 = freshRecord(x, rng, normal || rng.below(2));
    if (rng.below(50) == 0) NGCal_UnInit();
    engineSequence(r4, rng, all);
    if (c % 5 == 0) {
      FlowParSTRUCT flow;
      NGParSTRUCT gas;
      fillSample(flow, gas, rng, x, c > 0);
      OFlowCal(&flow, &gas);
      std::fprintf(out, "%ld flow f=%016llx\n", step++, (unsigned long long)fnv(&flow, sizeof flow));
      emit("flowgas", gas, ptDetail, ptTherm, 0);
    }
  }
  Detail_Destroy(persistent);
  return 0;
}
