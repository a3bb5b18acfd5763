// Gas properties and orifice flow with a choice of methods: the records mapped onto the
// fixed entry points or onto the exact Helmholtz-energy functions.
#include "PelorixMethods.h"

#include <cmath>

#include "Detail.h"
#include "Therm.h"
#include "engine_access.h"
#include "engine_layers.h"
#include "exact_kernel.h"
#include "orifice_flow.h"
#include "result_status.h"

namespace {

using pelorix::engine::Objects;
using pelorix::exact::Mixture;
using pelorix::exact::Properties;

constexpr double kRefPressure_Pa = 101325.0;
constexpr double kPaPerMPa = 1.0e6;

bool knownMethods(const PelorixMethods& m) {
  return (m.iProperties == PELORIX_PROPERTIES_EXACT ||
          m.iProperties == PELORIX_PROPERTIES_QUADRATURE) &&
         (m.iCstar == PELORIX_CSTAR_NONE || m.iCstar == PELORIX_CSTAR_EXACT ||
          m.iCstar == PELORIX_CSTAR_SEARCH);
}

// Exact properties at the record's flowing state (after an AGA 8 run of that state), into the
// record on the scales of SOS: the entropy with the pressure term ln(p/p°) − ln Z of the record
// and the entropy of mixing R Σ x ln x.
void writeExactProperties(NGParSTRUCT& g, const Mixture& mix, const Properties& pr) {
  const double perKg = 1000.0 / g.dMrx;
  const double R = RGAS;
  g.dHo = pr.hi * perKg;
  g.dCpi = pr.cpi * perKg;
  g.dCv = pr.cv * perKg;
  g.dCp = pr.cp * perKg;
  g.dH = pr.h * perKg;
  g.dS = (pr.id.s * perKg - R * mix.mixingSum * perKg) -
         R * perKg *
             (std::log(g.dPf / kRefPressure_Pa) - std::log(g.dZf) + pr.a.A00 + pr.a.A10);
  g.dk = g.dCp / g.dCv;
  g.dSOS = std::sqrt(pr.w2);
  g.dKappa = g.dRhof * pr.w2 / g.dPf;
}

// Exact C* from the upstream state of the record.
void exactCstar(const Objects& e, NGParSTRUCT& g, double v, PelorixThroat* ptThroat) {
  const pelorix::exact::CriticalFlow c = pelorix::exact::criticalFlow(*e.detail, *e.therm, g, v);
  g.dCstar = c.cstar;
  if (c.throat.status != NORMAL && g.lStatus == NORMAL) g.lStatus = c.throat.status;
  if (ptThroat != nullptr) {
    ptThroat->dP = c.throat.p;
    ptThroat->dT = c.throat.T;
    ptThroat->dD = c.throat.rho;
    ptThroat->dRho = c.rhoMass;
    ptThroat->dW = c.throat.w;
    ptThroat->iSteps = c.throat.steps;
  }
}

// The heating values, as a single sum of the record's composition at its reference condition.
void heatingValues(const Objects& e, NGParSTRUCT& g) {
  g.dHhvMol = 0.0;
  g.dLhvMol = 0.0;
  Detail_dhvMol(e.detail, &g);
}

// Properties at the upstream state of a recomputed AGA 8 run, by the chosen method, and C*
// (none or exact). The record's AGA 8 results are those of that run.
void gasWithoutSearch(const Objects& e, NGParSTRUCT& g, const PelorixMethods& m, double v,
                      PelorixThroat* ptThroat) {
  if (m.iProperties == PELORIX_PROPERTIES_QUADRATURE) {
    pelorix::layer::thermRun(e.therm, &g, e.detail, e.cache);
  } else {
    pelorix::layer::detailRun(e.detail, &g, e.cache);
  }
  heatingValues(e, g);
  g.dCstar = 0.0;
  const bool needExact = m.iProperties == PELORIX_PROPERTIES_EXACT || m.iCstar == PELORIX_CSTAR_EXACT;
  if (!needExact) return;
  if (m.iProperties == PELORIX_PROPERTIES_EXACT) {
    const Mixture mix = pelorix::exact::mixtureOf(*e.detail, *e.therm, g);
    writeExactProperties(g, mix, pelorix::exact::properties(mix, g.dTf, g.dDf));
  }
  if (m.iCstar == PELORIX_CSTAR_EXACT) exactCstar(e, g, v, ptThroat);
}

// C* by the isentropic search of Crit, with exact properties written over Crit's when asked.
void gasWithSearch(NGParSTRUCT& g, const PelorixMethods& m, double v) {
  Crit(&g, v);
  if (m.iProperties != PELORIX_PROPERTIES_EXACT) return;
  Objects e{};
  if (!pelorix::engine::objectsForCall(&g, false, &e)) return;
  const Mixture mix = pelorix::exact::mixtureOf(*e.detail, *e.therm, g);
  writeExactProperties(g, mix, pelorix::exact::properties(mix, g.dTf, g.dDf));
}

// The gas step of the orifice road without the isentropic search: the upstream state computed
// afresh (force flag set), as Crit leaves it after its final run. A record that enters with the
// bracketing marker has it consumed by a first run, as Crit's first run does. The context is
// the chosen methods.
void orificeGasStep(NGParSTRUCT* gas, void* context) {
  const PelorixMethods& m = *static_cast<const PelorixMethods*>(context);
  if (m.iCstar == PELORIX_CSTAR_SEARCH) {
    gasWithSearch(*gas, m, 0.0);
    return;
  }
  Objects e{};
  if (!pelorix::engine::objectsForCall(gas, true, &e)) {
    gas->lStatus = MEMORY_ALLOCATION_ERROR;
    return;
  }
  if (gas->lStatus == MAX_DENSITY_IN_BRAKET_EXCEEDED) pelorix::layer::detailRun(e.detail, gas, e.cache);
  gas->bForceUpdate = 1;
  gasWithoutSearch(e, *gas, m, 0.0, nullptr);
}

}  // namespace

int GasCal(NGParSTRUCT* ptNGPar, double dPlenumVelocity, PelorixMethods tMethods,
           PelorixThroat* ptThroat) {
  if (!knownMethods(tMethods)) return PELORIX_UNKNOWN_METHOD;
  NGParSTRUCT& g = *ptNGPar;
  if (tMethods.iCstar == PELORIX_CSTAR_SEARCH) {
    gasWithSearch(g, tMethods, dPlenumVelocity);
    if (g.lStatus == MEMORY_ALLOCATION_ERROR) return MEMORY_ALLOCATION_ERROR;
  } else {
    Objects e{};
    if (!pelorix::engine::objectsForCall(ptNGPar, true, &e)) {
      g.lStatus = MEMORY_ALLOCATION_ERROR;
      return MEMORY_ALLOCATION_ERROR;
    }
    gasWithoutSearch(e, g, tMethods, dPlenumVelocity, ptThroat);
  }
  pelorix::status::reportUnsoundGasResults(&g, true);
  return g.lStatus;
}

int OrificeCal(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar, PelorixMethods tMethods) {
  if (!knownMethods(tMethods)) return PELORIX_UNKNOWN_METHOD;
  pelorixOrificeFlow(ptFlowPar, ptNGPar, orificeGasStep, &tMethods);
  // The orifice road has already checked the gas step and the flow results.
  return ptNGPar->lStatus;
}

int GasStateCal(NGParSTRUCT* ptNGPar, double dT, double dD, PelorixState* ptState) {
  Objects e{};
  if (!pelorix::engine::objectsForCall(ptNGPar, true, &e)) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return MEMORY_ALLOCATION_ERROR;
  }
  NGParSTRUCT& g = *ptNGPar;
  pelorix::layer::detailRun(e.detail, &g, e.cache);
  const Mixture mix = pelorix::exact::mixtureOf(*e.detail, *e.therm, g);
  const Properties pr = pelorix::exact::properties(mix, dT, dD);
  const double perKg = 1000.0 / g.dMrx;
  PelorixState& s = *ptState;
  s.dT = dT;
  s.dD = dD;
  s.dP = pr.p;
  s.dZ = pr.Z;
  s.dH = pr.h * perKg;
  s.dS = (pr.s - RGAS * mix.mixingSum) * perKg;
  s.dCv = pr.cv * perKg;
  s.dCp = pr.cp * perKg;
  s.dW = pr.w2 > 0.0 ? std::sqrt(pr.w2) : std::nan("");
  s.dKappa = dD * g.dMrx * pr.w2 / pr.p;
  s.dJT = pr.jt * kPaPerMPa;
  s.dDPDD = pr.dpdrho * RGAS * dT * 1000.0;
  s.dDPDT = dD * 1000.0 * RGAS * (1.0 + pr.a.A01 + pr.a.A11);
  const double all[] = {s.dP, s.dZ, s.dH, s.dS, s.dCv, s.dCp, s.dW, s.dKappa, s.dJT, s.dDPDD, s.dDPDT};
  if (g.lStatus == NORMAL) {
    for (double x : all) {
      if (!std::isfinite(x)) {
        g.lStatus = GENERAL_CALCULATION_FAILURE;
        break;
      }
    }
  }
  return g.lStatus;
}
