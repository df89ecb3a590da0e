/*
 * Gives each phase an empty body, so a derived exchange overrides just the phases it takes part
 * in; reference arguments such as icnvg keep the caller's value, and numexg_get_iasym answers 0
 * for a symmetric matrix.
 */
#include "model/numerical_exchange.hpp"

namespace qv {

void NumericalExchangeType::numexg_ac(SparseMatrix&) {}
void NumericalExchangeType::numexg_mc(const Array1<int>&, const Array1<int>&) {}
void NumericalExchangeType::numexg_ad() {}
void NumericalExchangeType::numexg_cf(int) {}
void NumericalExchangeType::numexg_fc(int, const Array1<int>&, const Array1<double>&, const Array1<double>&, int) {}
void NumericalExchangeType::numexg_fn(int, const Array1<int>&, const Array1<double>&) {}
void NumericalExchangeType::numexg_cc(int&) {}
void NumericalExchangeType::numexg_cq(int&, int, int) {}
void NumericalExchangeType::numexg_cq_late(int&, int, int) {}
void NumericalExchangeType::numexg_bd(int&, int, int) {}
int NumericalExchangeType::numexg_get_iasym() {
  return 0;
}

}  // namespace qv
