/*
 * Gives a result its origin: the edition of each calculation method, the library version and a
 * one-line build text. Version, revision and build type come from macros that the build may
 * define; the fallbacks apply only where it does not, so the code compiles either way.
 */
#include "provenance.hpp"

#ifndef PELORIX_VERSION
#define PELORIX_VERSION "unknown"
#endif
#ifndef PELORIX_REVISION
#define PELORIX_REVISION "unknown revision"
#endif
#ifndef PELORIX_BUILD_TYPE
#define PELORIX_BUILD_TYPE "unknown build type"
#endif

namespace pelorix::cli {

// The degree sign is spelled as its two UTF-8 bytes, and the literal ends before C or F, because a
// hex escape would otherwise take that letter as a further digit.
const std::vector<MethodEdition> kMethods = {
    {"compressibility", "AGA Report No. 8 (1994), DETAIL characterization method"},
    {"thermodynamic_properties", "AGA Report No. 10 (2003): speed of sound, heat capacities, critical flow function"},
    {"orifice_flow", "ISO 5167-2:2003, Reader-Harris/Gallagher discharge coefficient"},
    {"heating_values", "ideal-gas molar heating values on the basis of ISO 6976:1995, combustion at 0, 15, 20 \xC2\xB0" "C"},
    {"heating_values_60F", "ISO 6976:2016 at 60 \xC2\xB0" "F combustion and metering, real gas (base conditions at "
                           "60 \xC2\xB0" "F)"},
    {"gas_quality", "ISO 6976:2016: calorific values, densities, relative densities, Wobbe indices and their "
                    "standard uncertainties (--iso6976, pelorix quality)"},
    {"flow_uncertainty", "ISO 5167-2:2003 uncertainties of C and epsilon, first-order propagation of the "
                         "standard uncertainties (k = 2), AGA Report No. 8 bands of the uncertainty of Z"},
    {"unit_conversions", "psi 6894.757293168361 Pa, inH2O at 60 \xC2\xB0" "F 248.84 Pa, Btu (International "
                         "Table) 1055.05585262 J, ft 0.3048 m"},
};

const char* libraryVersion() { return PELORIX_VERSION; }

const char* buildText() {
#if defined(__clang__)
// Clang is asked first because it defines __GNUC__ as well.
#define PELORIX_COMPILER "clang " __clang_version__
#elif defined(__GNUC__)
#define PELORIX_COMPILER "gcc " __VERSION__
#elif defined(_MSC_VER)
#define PELORIX_COMPILER "msvc"
#else
#define PELORIX_COMPILER "unknown compiler"
#endif
  // Adjacent literals are joined at compile time, so each macro must expand to a string literal
  // and the returned pointer stays valid.
  return PELORIX_REVISION ", " PELORIX_BUILD_TYPE ", " PELORIX_COMPILER;
}

}  // namespace pelorix::cli
