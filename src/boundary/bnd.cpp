#include "boundary/bnd.hpp"

#include "discretization/dis_base.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {

void BndType::npkg_allocate_scalars() {
  NumericalPackageType::npkg_allocate_scalars();
  mem_allocate(ibcnum, "IBCNUM", memoryPath);
  mem_allocate(npakeq, "NPAKEQ", memoryPath);
  mem_allocate(ioffset, "IOFFSET", memoryPath);
  *ibcnum = 0;
  *npakeq = 0;
  *ioffset = 0;
}

void BndType::bnd_df(int& neq_model, DisBaseType* grid) {
  dis = grid;
  if (*npakeq > 0) {
    *ioffset = neq_model - (grid ? *grid->nodes : 0);
    neq_model += *npakeq;
  }
}

void BndType::bnd_ac(int, SparseMatrix&) {}
void BndType::bnd_mc(int, const Array1<int>&, const Array1<int>&) {}
void BndType::bnd_ar() {}
void BndType::bnd_rp() {}
void BndType::bnd_ad() {}
void BndType::bnd_ck() {}
void BndType::bnd_cf(bool) {}
void BndType::bnd_fc(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) {}
void BndType::bnd_fn(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) {}
void BndType::bnd_nur(int, const Array1<double>&, const Array1<double>&, const Array1<double>&, int&, double&, int&) {}
void BndType::bnd_cc(int, int, int, int&, std::string&, int&, double&) {}
void BndType::bnd_cq(const Array1<double>&, const Array1<double>&) {}
void BndType::bnd_bd(BudgetType&) {}
void BndType::bnd_ot_model_flows(int, int, int) {}
void BndType::bnd_ot_package_flows(int, int) {}
void BndType::bnd_ot_dv(int, int) {}
void BndType::bnd_ot_bdsummary(int, int, int) {}

void BndType::bnd_da() {
  mem_deallocate(ibcnum);
  mem_deallocate(npakeq);
  mem_deallocate(ioffset);
  npkg_da();
}

void BndType::bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                               const Array1<double>& xold_model, const Array1<double>& flowja_model) {
  neq = neq_model;
  ibound = ibound_model;
  xnew = xnew_model;
  xold = xold_model;
  flowja = flowja_model;
}

void BndType::bnd_bd_obs() {}
void BndType::bnd_ot_obs() {}
void BndType::bnd_rp_obs() {}

BndType* bnd_cast(NumericalPackageType* obj) { return dynamic_cast<BndType*>(obj); }

void bnd_add_to_list(ListType& list, BndType* package) { list.list_add(package); }

BndType* bnd_get_from_list(ListType& list, int idx) { return list.list_get_item<BndType>(idx); }

}  // namespace qv
