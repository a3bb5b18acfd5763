/*
 * Runs one fixed orifice-plate case and prints its inputs and results to standard output, and
 * gives the library its Windows entry point. PelorixCal clears a flow record and a gas record on
 * its stack, has fillSample write the flow inputs, passes both to OFlowCal and then prints them.
 * The printers read the same records that the calculation was given, so they must run after it.
 * The records are local, so no state passes between calls. Test and DllMain take no part in this
 * path. PELORIX_DLL_ENTRY has to be defined before dll.h for that header to see it.
 */
#define PELORIX_DLL_ENTRY
#include "dll.h"

#include <cstdio>
#include <cstring>

#include "FlowCal.h"
#include "NGCal.h"

// The report texts are written in UTF-8 and compiled to GBK bytes.

#include "../kernel/constants.h"

namespace {

constexpr double kMPa_Pa = pelorix::kernel::kPaPerMPa;
constexpr double kTonne_kg = 1000.0;

// Demonstration meter run: an orifice plate with flange tappings on a 21-component gas.
void fillSample(FlowParSTRUCT& flowParams) {
  // The gauge reading of 1.48 MPa and this atmospheric pressure add up to 1.5781 MPa absolute.
  flowParams.dPatm = 0.0981;    // [MPa]
  flowParams.dPf = 1.48;        // [MPa], gauge
  flowParams.dPfType = 0;
  flowParams.dDp = 12.5;        // [kPa]
  flowParams.dTf = 15.0;        // [°C]
  flowParams.dCbtj = 0;         // 293.15 K, 101325 Pa
  flowParams.dPipeD = 259.38;   // [mm] at 20 °C
  // The ratio of bore to pipe is 150.25 / 259.38, about 0.579, before any thermal expansion.
  flowParams.dOrificeD = 150.25;  // [mm] at 20 °C
  flowParams.dPipeType = 0;
  flowParams.dPtmode = 0;       // flange tappings
  flowParams.dPipeMaterial = 2;
  flowParams.dOrificeMaterial = 9;

  // Components not assigned below stay at zero. The twelve assigned values add up to 100.00, so a
  // change to one needs a matching change in another to keep that total.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    flowParams.dNG_Compents[i] = 0;
  }
  // Mole percent in the component order of the gas record.
  flowParams.dNG_Compents[0] = 88.36;   // methane
  flowParams.dNG_Compents[1] = 0.68;    // nitrogen
  flowParams.dNG_Compents[2] = 1.57;    // carbon dioxide
  flowParams.dNG_Compents[3] = 6.25;    // ethane
  flowParams.dNG_Compents[4] = 2.4;     // propane
  flowParams.dNG_Compents[7] = 0.04;    // hydrogen
  flowParams.dNG_Compents[10] = 0.15;   // isobutane
  flowParams.dNG_Compents[11] = 0.35;   // n-butane
  flowParams.dNG_Compents[12] = 0.05;   // isopentane
  flowParams.dNG_Compents[13] = 0.1;    // n-pentane
  flowParams.dNG_Compents[14] = 0.01;   // n-hexane
  flowParams.dNG_Compents[19] = 0.04;   // helium
}

void printFlowRecord(const FlowParSTRUCT& flowParams) {
  std::puts("工况条件信息:");
  // printf reads each argument by its conversion alone, so a field whose type changes in the
  // record needs its conversion changed here too.
  std::printf("标准参比条件: %d\n", flowParams.dCbtj);
  std::printf("计量参比压力: %.2f\n", flowParams.dPb_M);
  std::printf("计量参比温度: %.2f\n", flowParams.dTb_M);
  std::printf("能量参比压力: %.2f\n", flowParams.dPb_E);
  std::printf("能量参比温度: %.2f\n", flowParams.dTb_E);
  // An atmospheric pressure of 0.0981 MPa prints as 98100.00 Pa.
  std::printf("大气压力: %.2f Pa\n", flowParams.dPatm * kMPa_Pa);

  std::puts("天然气组分:");
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    // The index is the zero-based slot of the record: 0 is the methane and 19 the helium set by
    // fillSample.
    std::printf("  组分 %d: %.6f\n", i, flowParams.dNG_Compents[i]);
  }

  std::puts("\n仪表参数:");
  std::printf("仪表类型: %d\n", flowParams.dMeterType);
  std::printf("核心类型: %d\n", flowParams.dCoreType);
  std::printf("取压方式: %d\n", flowParams.dPtmode);
  std::printf("管道类型: %d\n", flowParams.dPipeType);
  std::printf("管道内径: %.2f mm\n", flowParams.dPipeD);
  std::printf("管道材质: %d\n", flowParams.dPipeMaterial);
  std::printf("孔板直径: %.2f mm\n", flowParams.dOrificeD);
  std::printf("孔板材质: %d\n", flowParams.dOrificeMaterial);

  std::puts("\n测量值:");
  std::printf("压力: %.2f Pa\n", flowParams.dPf);
  std::printf("压力类型: %d\n", flowParams.dPfType);
  std::printf("温度: %.2f K\n", flowParams.dTf);
  std::printf("差压: %.2f Pa\n", flowParams.dDp);
  std::printf("仪表系数: %.6f\n", flowParams.dMeterFactor);
  std::printf("脉冲数: %.2f\n", flowParams.dPulseNum);

  std::puts("\n计算结果:");
  std::printf("膨胀系数: %.6f\n", flowParams.dE);
  std::printf("相对密度系数: %.6f\n", flowParams.dFG);
  std::printf("超压缩系数: %.6f\n", flowParams.dFT);
  std::printf("动力粘度: %.6f\n", flowParams.dDViscosity);
  std::printf("热膨胀系数: %.6f\n", flowParams.dDExpCoefficient);
  std::printf("管道雷诺数: %.2f\n", flowParams.dRnPipe);
  std::printf("孔板弯曲系数: %.6f\n", flowParams.dBk);
  std::printf("管道粗糙度: %.6f\n", flowParams.dRoughNessPipe);
  std::printf("流出系数: %.6f\n", flowParams.dCd);
  std::printf("流出系数修正: %.6f\n", flowParams.dCdCorrect);
  std::printf("喷嘴流出系数: %.6f\n", flowParams.dCdNozell);
  std::printf("标况体积流量: %.6f Nm3/s\n", flowParams.dVFlowb);
  std::printf("工况体积流量: %.6f m3/s\n", flowParams.dVFlowf);
  // Dividing by 1000 turns kilograms into the tonnes of the label: 5 kg/s prints as 0.005000 t/s.
  std::printf("质量流量: %.6f t/s\n", flowParams.dMFlowb / kTonne_kg);
  std::printf("能量流量: %.6f MJ/s\n", flowParams.dEFlowb);
  std::printf("流速: %.6f m/s\n", flowParams.dVelocityFlow);
  std::printf("压力损失: %.6f\n", flowParams.dPressLost);
  std::printf("直径比: %.6f\n", flowParams.dBeta);
  std::printf("等熵指数: %.6f\n", flowParams.dKappa);
  std::printf("压缩因子: %.6f\n", flowParams.dFpv);
}

void printGasRecord(const NGParSTRUCT& ngParams) {
  // The cast makes the argument match %ld whatever integer type the status field has.
  std::printf("状态: %ld\n", static_cast<long>(ngParams.lStatus));
  std::printf("强制更新标志: %d\n", ngParams.bForceUpdate);
  std::puts("混合比:");
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    std::printf("  组分 %d: %.6f\n", i, ngParams.adMixture[i]);
  }
  std::printf("参比条件: %d\n", ngParams.dCbtj);
  std::printf("标准压力: %.2f Pa\n", ngParams.dPb);
  std::printf("标准温度: %.2f K\n", ngParams.dTb);
  std::printf("工作压力: %.2f Pa\n", ngParams.dPf);
  std::printf("工作温度: %.2f K\n", ngParams.dTf);

  std::puts("\nAGA 8 详细计算结果:");
  std::printf("平均分子量: %.6f\n", ngParams.dMrx);
  std::printf("标准条件下压缩因子: %.6f\n", ngParams.dZb);
  std::printf("工作条件下压缩因子: %.6f\n", ngParams.dZf);
  std::printf("超压缩因子: %.6f\n", ngParams.dFpv);
  std::printf("标准条件下摩尔密度: %.6f moles/dm3\n", ngParams.dDb);
  std::printf("工作条件下摩尔密度: %.6f moles/dm3\n", ngParams.dDf);
  std::printf("标准条件下密度: %.6f kg/m3\n", ngParams.dRhob);
  std::printf("工作条件下密度: %.6f kg/m3\n", ngParams.dRhof);
  std::printf("理想相对密度: %.6f\n", ngParams.dRD_Ideal);
  std::printf("实际相对密度: %.6f\n", ngParams.dRD_Real);

  std::puts("\n热力学性质:");
  std::printf("理想焓: %.6f\n", ngParams.dHo);
  std::printf("实际焓: %.6f J/kg\n", ngParams.dH);
  std::printf("实际熵: %.6f J/kg-mol.K\n", ngParams.dS);
  std::printf("理想定压比热: %.6f J/kg-mol.K\n", ngParams.dCpi);
  std::printf("实际定压比热: %.6f J/kg-mol.K\n", ngParams.dCp);
  std::printf("实际定容比热: %.6f J/kg-mol.K\n", ngParams.dCv);
  std::printf("比热比: %.6f\n", ngParams.dk);
  std::printf("等熵指数: %.6f\n", ngParams.dKappa);
  std::printf("声速: %.6f m/s\n", ngParams.dSOS);
  std::printf("临界流函数: %.6f\n", ngParams.dCstar);
  std::printf("\n单位摩尔高热值: %.6f\n", ngParams.dHhvMol);
  std::printf("单位摩尔低热值: %.6f\n", ngParams.dLhvMol);
}

}  // namespace

// Orifice calculation of the demonstration sample, printed as a labelled report (GBK).
int PELORIX_STDCALL PelorixCal(void) {
  FlowParSTRUCT flowParams;
  NGParSTRUCT ngParams;
  // fillSample sets only part of the flow record, while the printers also read fields such as
  // dMeterType and dPulseNum; without the clearing, those it leaves alone would start as stack
  // garbage.
  std::memset(&flowParams, 0, sizeof flowParams);
  std::memset(&ngParams, 0, sizeof ngParams);
  fillSample(flowParams);
  ngParams.bForceUpdate = 1;  // fresh record: the engine recomputes everything

  OFlowCal(&flowParams, &ngParams);

  printFlowRecord(flowParams);
  printGasRecord(ngParams);
  return 1;
}

// Reads no record and calculates nothing, so the answer is the same on every call.
int PELORIX_STDCALL Test(void) { return 33; }

BOOL PELORIX_STDCALL DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved) {
  (void)hinstDLL;
  (void)lpvReserved;
  switch (fdwReason) {
    case DLL_PROCESS_ATTACH:
    case DLL_PROCESS_DETACH:
    case DLL_THREAD_ATTACH:
    case DLL_THREAD_DETACH:
    default:
      break;
  }
  // Windows gives up loading the library when the entry point returns FALSE on process attach.
  return TRUE;
}
