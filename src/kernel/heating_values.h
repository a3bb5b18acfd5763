// Molar superior and inferior heating values of a composition on the basis of ISO 6976.
#ifndef PELORIX_SRC_KERNEL_HEATING_VALUES_H
#define PELORIX_SRC_KERNEL_HEATING_VALUES_H

namespace pelorix::heating {

// Adds the molar superior and inferior heating values [kJ/mol] of the 21 fractions x at the
// combustion reference of a reference-condition code (0 °C for 0, 15 °C for 1, 20 °C for 2) onto
// hhv and lhv, component by component; another code adds nothing.
//   Hs = Σ x_i Hs_i,  Hi = Σ x_i Hi_i
void addMolarHeatingValues(int referenceCode, const double* x, double* hhv, double* lhv);

}  // namespace pelorix::heating

#endif  // PELORIX_SRC_KERNEL_HEATING_VALUES_H
