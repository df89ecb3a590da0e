#pragma once
// GwtMwtType (MWT6): solute in the wells of a multi-aquifer-well flow package, one feature per
// well on the advanced-transport base. Adds the well terms (M/T) of the flow budget: the pumping
// or injection RATE (injected water at CONCRATE, extracted water at the well's concentration),
// the flowing-well discharge FW-RATE and the parts of both given to the water mover
// (RATE-TO-MVR, FW-RATE-TO-MVR), all three leaving at the well's concentration. Water leaving a
// well is implicit (a diagonal coefficient equal to the flow), injected water a known
// right-hand side.
//
// Owns (memory manager): the scalars IDXBUDRATE, IDXBUDFWRT, IDXBUDRTMV, IDXBUDFRTM (positions
// of the four terms in the flow budget, 0 when absent) and CONCRATE (NCV), the concentration of
// injected water set by the PERIOD keyword RATE. Borrows, through the base, the flow package's
// budget object.
//
// Phases: those of the base, which walks the four terms and CONCRATE (PERIOD keyword RATE) the
// variant registers with it in the fill, the period input, the package budget and the
// observations; the variant's hooks find the MAW package and its terms and give the term
// operation.
//
// Files: gwt_mwt.cpp alone: its terms, period keyword and budget rows are too small to part.
#include <memory>
#include <string>
#include <string_view>

#include "transport/advanced/gwt_apt.hpp"

namespace qv {

class GwtFmiType;

class GwtMwtType : public GwtAptType {
 public:
  int* idxbudrate = nullptr;
  int* idxbudfwrt = nullptr;
  int* idxbudrtmv = nullptr;
  int* idxbudfrtm = nullptr;
  Array1<double> concrate;

  // The positions of the four terms and CONCRATE, registered with the base.
  void npkg_allocate_scalars() override;
  void apt_allocate_arrays() override;
  void pak_find_flow_package() override;
  // Term k: 0 RATE, 1 FW-RATE, 2 RATE-TO-MVR, 3 FW-RATE-TO-MVR.
  void pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) override;

 private:
  struct WellTerm {
    int* GwtMwtType::*idx;
    const char* memname;
    std::string_view text;  // flow-type text, budget text and observation type
    bool inject;            // water entering comes at CONCRATE
  };
  // The four terms in their order.
  static const WellTerm kTerms[4];
  // Entry ientry of flow term idx; water injected (q >= 0) at CONCRATE when inject is true,
  // otherwise every flow at the well's concentration.
  void mwt_term(int idx, bool inject, int ientry, int& n1, int& n2, double* rrate, double* rhsval,
                double* hcofval) const;
};

// mwt_cr: the package of file type MWT6 of a transport model, following a MAW6 package.
void mwt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi);

}  // namespace qv
