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
void NumericalExchangeType::numexg_bd(int&, int, int) {}
int NumericalExchangeType::numexg_get_iasym() {
  return 0;
}

NumericalExchangeType* numexg_cast(BaseExchangeType* obj) {
  return dynamic_cast<NumericalExchangeType*>(obj);
}

void numexg_add_to_list(ListType& list, NumericalExchangeType* exchange) {
  list.list_add(static_cast<BaseExchangeType*>(exchange));
}

NumericalExchangeType* numexg_get_from_list(ListType& list, int idx) {
  return numexg_cast(list.list_get_item<BaseExchangeType>(idx));
}

}  // namespace qv
