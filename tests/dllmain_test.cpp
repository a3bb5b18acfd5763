/*
 * Checks PelorixCal, the probe and DllMain by calling them directly. The report test runs OFlowCal
 * on its own sample records, writes the expected text from the filled records in UTF-8, converts
 * it with gbk and compares it with what PelorixCal printed. Fixed sample values back this up,
 * since a wrong calculation could otherwise appear on both sides and still match.
 */
#include "dll.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "FlowCal.h"
#include "NGCal.h"
#include "support/gbk.h"
#include "support/samples.h"

namespace {

using pelorix::sample::gbk;

// The attribute lets the compiler check the values, from argument 2 on, against the format string.
// vsnprintf cuts longer text at 511 bytes, so one call should build no more than a short piece of
// the report.
__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

// The report of both records in the order and formats of the demonstration (UTF-8).
std::string expectedReport(const FlowParSTRUCT& f, const NGParSTRUCT& g) {
  std::string r;
  r += "工况条件信息:\n";
  r += format("标准参比条件: %d\n", f.dCbtj);
  r += format("计量参比压力: %.2f\n", f.dPb_M);
  r += format("计量参比温度: %.2f\n", f.dTb_M);
  r += format("能量参比压力: %.2f\n", f.dPb_E);
  r += format("能量参比温度: %.2f\n", f.dTb_E);
  // Scales megapascals to pascals: 0.0981 prints as 98100.00 Pa.
  r += format("大气压力: %.2f Pa\n", f.dPatm * 1e6);
  r += "天然气组分:\n";
  // The flow record holds the composition in percent, the gas record in mole fractions: component
  // 0 of the sample prints as 88.360000 here and as 0.883600 in the second list.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r += format("  组分 %d: %.6f\n", i, f.dNG_Compents[i]);
  r += "\n仪表参数:\n";
  r += format("仪表类型: %d\n", f.dMeterType);
  r += format("核心类型: %d\n", f.dCoreType);
  r += format("取压方式: %d\n", f.dPtmode);
  r += format("管道类型: %d\n", f.dPipeType);
  r += format("管道内径: %.2f mm\n", f.dPipeD);
  r += format("管道材质: %d\n", f.dPipeMaterial);
  r += format("孔板直径: %.2f mm\n", f.dOrificeD);
  r += format("孔板材质: %d\n", f.dOrificeMaterial);
  r += "\n测量值:\n";
  r += format("压力: %.2f Pa\n", f.dPf);
  r += format("压力类型: %d\n", f.dPfType);
  r += format("温度: %.2f K\n", f.dTf);
  r += format("差压: %.2f Pa\n", f.dDp);
  r += format("仪表系数: %.6f\n", f.dMeterFactor);
  r += format("脉冲数: %.2f\n", f.dPulseNum);
  r += "\n计算结果:\n";
  r += format("膨胀系数: %.6f\n", f.dE);
  r += format("相对密度系数: %.6f\n", f.dFG);
  r += format("超压缩系数: %.6f\n", f.dFT);
  r += format("动力粘度: %.6f\n", f.dDViscosity);
  r += format("热膨胀系数: %.6f\n", f.dDExpCoefficient);
  r += format("管道雷诺数: %.2f\n", f.dRnPipe);
  r += format("孔板弯曲系数: %.6f\n", f.dBk);
  r += format("管道粗糙度: %.6f\n", f.dRoughNessPipe);
  r += format("流出系数: %.6f\n", f.dCd);
  r += format("流出系数修正: %.6f\n", f.dCdCorrect);
  r += format("喷嘴流出系数: %.6f\n", f.dCdNozell);
  r += format("标况体积流量: %.6f Nm3/s\n", f.dVFlowb);
  r += format("工况体积流量: %.6f m3/s\n", f.dVFlowf);
  r += format("质量流量: %.6f t/s\n", f.dMFlowb / 1000);
  r += format("能量流量: %.6f MJ/s\n", f.dEFlowb);
  r += format("流速: %.6f m/s\n", f.dVelocityFlow);
  r += format("压力损失: %.6f\n", f.dPressLost);
  r += format("直径比: %.6f\n", f.dBeta);
  r += format("等熵指数: %.6f\n", f.dKappa);
  r += format("压缩因子: %.6f\n", f.dFpv);
  r += format("状态: %ld\n", static_cast<long>(g.lStatus));
  r += format("强制更新标志: %d\n", g.bForceUpdate);
  r += "混合比:\n";
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r += format("  组分 %d: %.6f\n", i, g.adMixture[i]);
  r += format("参比条件: %d\n", g.dCbtj);
  r += format("标准压力: %.2f Pa\n", g.dPb);
  r += format("标准温度: %.2f K\n", g.dTb);
  r += format("工作压力: %.2f Pa\n", g.dPf);
  r += format("工作温度: %.2f K\n", g.dTf);
  r += "\nAGA 8 详细计算结果:\n";
  r += format("平均分子量: %.6f\n", g.dMrx);
  r += format("标准条件下压缩因子: %.6f\n", g.dZb);
  r += format("工作条件下压缩因子: %.6f\n", g.dZf);
  r += format("超压缩因子: %.6f\n", g.dFpv);
  r += format("标准条件下摩尔密度: %.6f moles/dm3\n", g.dDb);
  r += format("工作条件下摩尔密度: %.6f moles/dm3\n", g.dDf);
  r += format("标准条件下密度: %.6f kg/m3\n", g.dRhob);
  r += format("工作条件下密度: %.6f kg/m3\n", g.dRhof);
  r += format("理想相对密度: %.6f\n", g.dRD_Ideal);
  r += format("实际相对密度: %.6f\n", g.dRD_Real);
  r += "\n热力学性质:\n";
  r += format("理想焓: %.6f\n", g.dHo);
  r += format("实际焓: %.6f J/kg\n", g.dH);
  r += format("实际熵: %.6f J/kg-mol.K\n", g.dS);
  r += format("理想定压比热: %.6f J/kg-mol.K\n", g.dCpi);
  r += format("实际定压比热: %.6f J/kg-mol.K\n", g.dCp);
  r += format("实际定容比热: %.6f J/kg-mol.K\n", g.dCv);
  r += format("比热比: %.6f\n", g.dk);
  r += format("等熵指数: %.6f\n", g.dKappa);
  r += format("声速: %.6f m/s\n", g.dSOS);
  r += format("临界流函数: %.6f\n", g.dCstar);
  r += format("\n单位摩尔高热值: %.6f\n", g.dHhvMol);
  r += format("单位摩尔低热值: %.6f\n", g.dLhvMol);
  return r;
}

// Returns the printed text and passes the return value of PelorixCal out through result.
// GoogleTest allows one stdout capture at a time, so a capture must end before the next begins.
std::string capturedReport(int* result) {
  testing::internal::CaptureStdout();
  *result = PelorixCal();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Demonstration, ReportOfTheSample) {
  FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  NGParSTRUCT gas = pelorix::sample::freshGasRecord();
  OFlowCal(&flow, &gas);

  int result = 0;
  const std::string report = capturedReport(&result);
  EXPECT_EQ(result, 1);
  // The comparison is byte for byte, so a changed label, blank line, order or number of decimals
  // fails here. OFlowCal must already have filled both records.
  EXPECT_EQ(report, gbk(expectedReport(flow, gas)));

  // Values of the sample, from its inputs and the reference conditions.
  const char* kLines[] = {
      "计量参比压力: 101325.00\n", "计量参比温度: 293.15\n", "能量参比压力: 0.00\n",
      "能量参比温度: 0.00\n",     "大气压力: 98100.00 Pa\n", "  组分 0: 88.360000\n",
      "  组分 19: 0.040000\n",    "仪表类型: 0\n",            "核心类型: 0\n",
      "管道内径: 259.37 mm\n",    "孔板直径: 150.24 mm\n",    "压力: 1578100.00 Pa\n",
      "温度: 288.15 K\n",         "差压: 12500.00 Pa\n",      "仪表系数: 0.000000\n",
      "脉冲数: 0.00\n",           "膨胀系数: 1.061500\n",     "超压缩系数: 1.008600\n",
      "孔板弯曲系数: 0.000000\n", "管道粗糙度: 1.000000\n",   "流出系数修正: 0.000000\n",
      "喷嘴流出系数: 0.000000\n", "压力损失: 0.000000\n",     "直径比: 0.579200\n",
      "状态: 9000\n",             "  组分 0: 0.883600\n",     "标准压力: 101325.00 Pa\n",
      "标准温度: 293.15 K\n",     "工作压力: 1578100.00 Pa\n", "工作温度: 288.15 K\n",
      "\n单位摩尔高热值: 960.426307\n", "单位摩尔低热值: 866.409227\n",
  };
  // The newline put in front ties each entry to the start of a line. Without it "压力: 1578100.00
  // Pa" would also be found inside "工作压力: 1578100.00 Pa", and a missing meter pressure would go
  // unnoticed. The entry that begins with its own newline therefore also demands a blank line
  // before it.
  for (const char* line : kLines) {
    EXPECT_NE(report.find(gbk(std::string("\n") + line)), std::string::npos) << line;
  }
  // Mass flow printed in t/s.
  EXPECT_NE(report.find(gbk(format("\n质量流量: %.6f t/s\n", flow.dMFlowb / 1000))),
            std::string::npos);
}

// Two calls in one process must give identical text, which would expose state carried over from
// the first call into the second.
TEST(Demonstration, EveryCallPrintsTheCompleteResults) {
  int first = 0;
  int second = 0;
  const std::string a = capturedReport(&first);
  const std::string b = capturedReport(&second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(a, b);
  // Equal reports could both be empty of results, so a zero mean molar mass is ruled out too;
  // checking b is enough because it equals a.
  EXPECT_EQ(b.find(gbk("平均分子量: 0.000000\n")), std::string::npos);
}

TEST(Demonstration, ProbeAndEntry) {
  EXPECT_EQ(::Test(), 33);  // the probe, not the fixture base class
  EXPECT_EQ(::Test(), 33);  // the probe, not the fixture base class
  // Detach comes before attach, and 4 and 0xFFFFFFFF lie outside the four named reasons: DllMain
  // has to return TRUE whatever the order or value.
  const DWORD kReasons[] = {DLL_PROCESS_DETACH, DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH,
                            DLL_THREAD_DETACH, 4, 0xFFFFFFFFu};
  for (DWORD reason : kReasons) {
    EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE) << reason;
  }
  // These numbers are fixed by the Windows API, so the header's own definitions must agree with
  // them.
  EXPECT_EQ(DLL_PROCESS_DETACH, 0);
  EXPECT_EQ(DLL_PROCESS_ATTACH, 1);
  EXPECT_EQ(DLL_THREAD_ATTACH, 2);
  EXPECT_EQ(DLL_THREAD_DETACH, 3);
}
