#pragma once
// NumericalExchangeType: the base of exchanges that add terms to a numerical solution's matrix.
// It couples two numerical models (kept by reference) and adds the phase operations that the
// solution calls on its exchanges in every outer iteration; all of them do nothing here, so a
// solution calls every phase on every exchange without testing its kind, and an exchange that
// overrides nothing reports a symmetric matrix. Owns nothing; registers nothing.
//
// Phases (solution): numexg_ac and numexg_mc while the pattern is built; numexg_ad per step;
// numexg_cf, numexg_fc, numexg_fn, numexg_cc per outer iteration; after the iterations
// numexg_cq before the models' flows, numexg_cq_late after them, and numexg_bd; numexg_get_iasym when the solution
// chooses its linear method. The run driver's phases (define, allocate and read, ...) are those of BaseExchangeType.
#include "simulation/base_exchange.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class NumericalModelType;
class SparseMatrix;

class NumericalExchangeType : public BaseExchangeType {
 public:
  std::string typeName;                  // kind of the exchange, 7 characters ("GWF-GWF")
  NumericalModelType* model1 = nullptr;  // the first model of the exchange
  NumericalModelType* model2 = nullptr;  // the second model

  // Define, allocate and read, deallocate: nothing here.
  void exg_df() override {}
  void exg_ar() override {}
  void exg_da() override {}

  // Adds the pairs of solution rows the exchange couples to the pattern.
  virtual void numexg_ac(SparseMatrix& sparse);
  // Records the matrix positions of the exchange's connections.
  virtual void numexg_mc(const Array1<int>& iasln, const Array1<int>& jasln);
  // Advances the exchange to a new time step.
  virtual void numexg_ad();
  // Computes the exchange's coefficients for an outer iteration.
  virtual void numexg_cf(int kiter);
  // Adds the exchange's terms to the solution's matrix and right-hand side.
  virtual void numexg_fc(int kiter, const Array1<int>& iasln, const Array1<double>& amatsln,
                         const Array1<double>& rhssln, int inwtflag);
  // Adds the exchange's Newton terms to the solution's matrix.
  virtual void numexg_fn(int kiter, const Array1<int>& iasln, const Array1<double>& amatsln);
  // Convergence check; may clear the solution's convergence flag.
  virtual void numexg_cc(int& icnvg);
  // Computes the flows across the exchange, before the models compute theirs (a model's
  // fixed-value cells take in what crosses the exchange).
  virtual void numexg_cq(int& icnvg, int isuppress_output, int isolnid);
  // Hands the exchange's flows to what the models formed in their flow phase.
  virtual void numexg_cq_late(int& icnvg, int isuppress_output, int isolnid);
  // Adds the exchange's flows to the models' budgets.
  virtual void numexg_bd(int& icnvg, int isuppress_output, int isolnid);
  // 1 when the exchange's terms make the matrix asymmetric.
  virtual int numexg_get_iasym();
};

}  // namespace qv
