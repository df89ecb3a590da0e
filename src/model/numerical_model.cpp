#include "model/numerical_model.hpp"

#include "boundary/bnd.hpp"
#include "discretization/dis_base.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/strings.hpp"

namespace qv {

void NumericalModelType::model_allocate_scalars(std::string_view modelname) {
  BaseModelType::model_allocate_scalars(modelname);
  mem_allocate(neq, "NEQ", memoryPath);
  mem_allocate(nja, "NJA", memoryPath);
  mem_allocate(icnvg, "ICNVG", memoryPath);
  mem_allocate(moffset, "MOFFSET", memoryPath);
  filename = std::string();
  bndlist.list_clear();
  *neq = 0;
  *nja = 0;
  *icnvg = 0;
  *moffset = 0;
}

template <class T>
void NumericalModelType::release_view(Array1<T>& view, std::string_view name) {
  // A model that never joined a solution has no views to release.
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, memoryPath, mt, found, false);
  if (found) mem_deallocate(view, name, memoryPath);
  view = Array1<T>{};
}

void NumericalModelType::model_da() {
  mem_deallocate(neq);
  mem_deallocate(nja);
  mem_deallocate(icnvg);
  mem_deallocate(moffset);
  filename.clear();
  mem_deallocate(xold);
  mem_deallocate(flowja);
  mem_deallocate(idxglo);
  bndlist.list_clear();
  release_view(x, "X");
  release_view(rhs, "RHS");
  release_view(ibound, "IBOUND");
  BaseModelType::model_da();
}

void NumericalModelType::nummodel_ac(SparseMatrix&) {}
void NumericalModelType::nummodel_mc(const Array1<int>&, const Array1<int>&) {}
void NumericalModelType::nummodel_ad() {}
void NumericalModelType::nummodel_cf(int) {}
void NumericalModelType::nummodel_fc(int, const Array1<double>&, int, int) {}
void NumericalModelType::nummodel_ptcchk(int& iptc) {
  iptc = 0;
}
void NumericalModelType::nummodel_ptc(int, int, int, const Array1<int>&, const Array1<int>&, const Array1<double>&,
                                      const Array1<double>&, const Array1<double>&, int&, double&) {}
void NumericalModelType::nummodel_fn(int, const Array1<double>&, int, int) {}
void NumericalModelType::nummodel_cc(int, int, int, int&, std::string&, int&, double&) {}
void NumericalModelType::nummodel_nur(int, const Array1<double>&, const Array1<double>&, const Array1<double>&, int&,
                                      double&, int&) {}
void NumericalModelType::nummodel_cq(int, int) {}
void NumericalModelType::nummodel_bd(int, int) {}
void NumericalModelType::nummodel_bdentry(double, double, std::string_view, std::string_view) {}

void NumericalModelType::nummodel_allocate_arrays() {
  mem_allocate(xold, *neq, "XOLD", memoryPath);
  mem_allocate(flowja, *nja, "FLOWJA", memoryPath);
  mem_allocate(idxglo, *nja, "IDXGLO", memoryPath);
  for (double& q : flowja) q = 0.0;
}

void NumericalModelType::nummodel_set_moffset(int offset) {
  *moffset = offset;
}

void NumericalModelType::nummodel_set_idsoln(int id_soln) {
  *idsoln = id_soln;
}

template <class T>
void NumericalModelType::set_view(Array1<T>& view, const Array1<T>& sln, std::string_view name,
                                  std::string_view sln_var, std::string_view sln_path) {
  view.reset(sln.data() + *moffset, *neq);
  mem_register(view, name, memoryPath, sln_var, sln_path);
}

void NumericalModelType::nummodel_set_xptr(const Array1<double>& xsln, std::string_view sln_var,
                                           std::string_view sln_path) {
  set_view(x, xsln, "X", sln_var, sln_path);
}

void NumericalModelType::nummodel_set_rhsptr(const Array1<double>& rhssln, std::string_view sln_var,
                                             std::string_view sln_path) {
  set_view(rhs, rhssln, "RHS", sln_var, sln_path);
}

void NumericalModelType::nummodel_set_iboundptr(const Array1<int>& iboundsln, std::string_view sln_var,
                                                std::string_view sln_path) {
  set_view(ibound, iboundsln, "IBOUND", sln_var, sln_path);
}

void NumericalModelType::nummodel_get_mrange(int& mstart, int& mend) {
  mstart = *moffset + 1;
  mend = *moffset + *neq;
}

void NumericalModelType::nummodel_get_node_string(int n, std::string& str) {
  std::string cell;
  const int nodes = dis ? *dis->nodes : 0;
  if (n >= 1 && n <= nodes) {
    dis->noder_to_string(n, cell);
  } else if (n > nodes) {
    cell = "***ERROR***";
    const int e = n - nodes;
    int start = 1;
    for (int i = 1; i <= bndlist.list_count(); ++i) {
      BndType* pkg = bnd_get_from_list(bndlist, i);
      if (!pkg || *pkg->npakeq == 0) continue;
      if (e >= start && e <= start + *pkg->npakeq - 1) {
        cell = "(" + rtrim(pkg->filtyp) + "_" + itoa(*pkg->ibcnum) + "-" + itoa(e - *pkg->ioffset) + ")";
        break;
      }
      start += *pkg->npakeq;
    }
  }
  str = itoa(*id) + "_" + fixed_len(macronym, 3) + "-" + rtrim(ltrim(cell));
}

void NumericalModelType::nummodel_get_nodenumber(int n, int& nodeu) {
  const int nodes = dis ? *dis->nodes : 0;
  if (n > nodes) {
    nodeu = nodes - n;
  } else {
    nodeu = n >= 1 ? dis->get_nodeuser(n) : 0;  // row 0 or below is no cell
  }
}

int NumericalModelType::nummodel_get_iasym() {
  return 0;
}

NumericalModelType* nummodel_cast(BaseModelType* obj) {
  return dynamic_cast<NumericalModelType*>(obj);
}

void nummodel_add_to_list(ListType& list, NumericalModelType* model) {
  list.list_add(static_cast<BaseModelType*>(model));
}

NumericalModelType* nummodel_get_from_list(ListType& list, int idx) {
  return nummodel_cast(list.list_get_item<BaseModelType>(idx));
}

}  // namespace qv
