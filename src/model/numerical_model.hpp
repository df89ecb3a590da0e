#pragma once
// NumericalModelType: the base of models that own a contiguous block of rows of a numerical
// solution's matrix (the flow model, the transport model). It adds to BaseModelType the phase
// operations the solution calls on its models in every outer iteration, the sizes of the
// model's equations, its own arrays and its views of the solution's vectors, the list of its
// boundary packages and its grid. Nearly every phase does nothing here; a concrete model
// overrides those it needs, so the solution calls every slot on every model.
//
// Owns (memory manager, under the model's memory path): NEQ, NJA, ICNVG, MOFFSET and the arrays
// XOLD (NEQ), FLOWJA and IDXGLO (NJA); the package list (its nodes, not the packages). Borrows:
// X, RHS and IBOUND, registered under the model's path as views of the solution's X, RHS and
// IACTIVE over rows MOFFSET+1..MOFFSET+NEQ; the grid (owned by the concrete model).
//
// Phases: the solution calls nummodel_set_idsoln and nummodel_set_moffset while it adds up its
// rows, the three pointer setters once it has allocated its vectors, nummodel_ac and
// nummodel_mc while it builds its pattern, then per step nummodel_ad and per outer iteration
// nummodel_cf, nummodel_fc, nummodel_ptc, nummodel_fn, nummodel_cc, nummodel_nur, and after
// the iterations nummodel_cq and nummodel_bd.
#include <string>
#include <string_view>

#include "simulation/base_model.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class DisBaseType;
class SparseMatrix;

class NumericalModelType : public BaseModelType {
 public:
  std::string filename;        // path of the model's name file (300 characters)
  int* neq = nullptr;          // NEQ: rows of the model (grid nodes plus package equations)
  int* nja = nullptr;          // NJA: entries of the model's rows
  int* icnvg = nullptr;        // ICNVG: convergence flag
  int* moffset = nullptr;      // MOFFSET: the model's rows are MOFFSET+1..MOFFSET+NEQ
  Array1<double> x;            // X: view of the solution vector
  Array1<double> rhs;          // RHS: view of the solution's right-hand side
  Array1<int> idxglo;          // IDXGLO (NJA): position of each model entry in the solution matrix
  Array1<double> xold;         // XOLD (NEQ): X at the end of the previous time step
  Array1<double> flowja;       // FLOWJA (NJA): intercell flows
  Array1<int> ibound;          // IBOUND: view of the solution's active flags
  ListType bndlist;            // the model's boundary packages (BndType), in creation order
  DisBaseType* dis = nullptr;  // the model's grid

  // Slot 7: releases the fields above, then the base's.
  void model_da() override;
  // Slot 8: the base's scalars, then NEQ, NJA, ICNVG, MOFFSET (all 0).
  void model_allocate_scalars(std::string_view modelname) override;

  // Slot 10.
  virtual void nummodel_ac(SparseMatrix& sparse);
  // Slot 11.
  virtual void nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln);
  // Slot 12.
  virtual void nummodel_ad();
  // Slot 13.
  virtual void nummodel_cf(int kiter);
  // Slot 14.
  virtual void nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag);
  // Slot 15: iptc := 0, the model does not ask for pseudo-transient continuation.
  virtual void nummodel_ptcchk(int& iptc);
  // Slot 16.
  virtual void nummodel_ptc(int kiter, int neqsln, int njasln, const Array1<int>& iasln, const Array1<int>& jasln,
                            const Array1<double>& xsln, const Array1<double>& rhssln, const Array1<double>& amatsln,
                            int& iptc, double& ptcf);
  // Slot 17.
  virtual void nummodel_fn(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag);
  // Slot 18: cpak is the package text of 34 characters.
  virtual void nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                           double& dpak);
  // Slot 19: x, xtemp and dx are the model's sections of the solution's vectors.
  virtual void nummodel_nur(int neqmod, const Array1<double>& xmod, const Array1<double>& xtemp,
                            const Array1<double>& dx, int& inewtonur, double& dxmax, int& locmax);
  // Slot 20.
  virtual void nummodel_cq(int icnvg_in, int isuppress_output);
  // Slot 21.
  virtual void nummodel_bd(int icnvg_in, int isuppress_output);
  // Slot 24: adds an entry (rates in and out) to the model's budget; used by exchanges.
  virtual void nummodel_bdentry(double ratin, double ratout, std::string_view budtxt, std::string_view rowlabel);
  // Slot 25: XOLD (NEQ), FLOWJA (NJA, zeroed) and IDXGLO (NJA).
  virtual void nummodel_allocate_arrays();
  // Slots 26-30.
  virtual void nummodel_set_moffset(int offset);
  virtual void nummodel_set_idsoln(int id_soln);
  virtual void nummodel_set_xptr(const Array1<double>& xsln, std::string_view sln_var, std::string_view sln_path);
  virtual void nummodel_set_rhsptr(const Array1<double>& rhssln, std::string_view sln_var, std::string_view sln_path);
  virtual void nummodel_set_iboundptr(const Array1<int>& iboundsln, std::string_view sln_var,
                                      std::string_view sln_path);
  // Slot 31: first := MOFFSET+1, last := MOFFSET+NEQ.
  virtual void nummodel_get_mrange(int& mstart, int& mend);
  // Slot 32: "<ID>_<acronym>-<cell>" for model row n: the grid's cell id for a grid node,
  // "(<file type>_<package number>-<equation>)" for a package equation, "***ERROR***" beyond
  // them, nothing for n < 1.
  virtual void nummodel_get_node_string(int n, std::string& str);
  // Slot 33: the user node of a grid row; minus the position beyond the grid's nodes otherwise.
  virtual void nummodel_get_nodenumber(int n, int& nodeu);
  // Slot 34: 1 when the model's rows are asymmetric.
  virtual int nummodel_get_iasym();

 private:
  // The view is registered under the model's path (and released by model_da).
  template <class T>
  void set_view(Array1<T>& view, const Array1<T>& sln, std::string_view name, std::string_view sln_var,
                std::string_view sln_path);
  template <class T>
  void release_view(Array1<T>& view, std::string_view name);
};

// The model when it is a NumericalModelType (or extends it), else nullptr.
NumericalModelType* nummodel_cast(BaseModelType* obj);
// Lists of models hold BaseModelType pointers; the get casts them.
void nummodel_add_to_list(ListType& list, NumericalModelType* model);
NumericalModelType* nummodel_get_from_list(ListType& list, int idx);

}  // namespace qv
