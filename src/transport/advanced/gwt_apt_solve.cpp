// The transport base's rows in the model's matrix: connections, positions and fill.
#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Puts the features into the model's matrix as extra rows behind the cells. Connections are
// declared first, their places in the finished matrix are then looked up and kept, and each fill
// adds coefficients through those places without searching. The entry order of the flow budget
// terms ties the three steps together, so the entries must not change between lookup and fill. The
// term functions at the end give the rates for storage, the mover and flow between features, with
// rate = hcof * c - rhs.
void GwtAptType::bnd_ac(int moffset, SparseMatrix& sparse) {
  const int nodes = *dis->nodes;
  // Feature rows follow the model's cells: with moffset 200, 100 nodes and ioffset 0, feature 3
  // has row 303.
  auto row = [&](int n) { return moffset + nodes + *ioffset + n; };
  for (int n = 1; n <= *ncv; ++n) sparse.sparse_addconnection(row(n), row(n), 1);
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    const int n = gwf.budterm_get_id1(j), k = gwf.budterm_get_id2(j);
    // Both directions are declared, since the fill writes to the feature's row and to the cell's
    // row.
    sparse.sparse_addconnection(row(n), moffset + k, 1);
    sparse.sparse_addconnection(moffset + k, row(n), 1);
  }
  // Only the entries the flow package has written: its term may be dimensioned larger.
  for (int j = 1; j <= flow_nlist(*idxbudfjf); ++j) {
    const BudgetTermType& fjf = flow_term(*idxbudfjf);
    // An entry fills only the row of its first feature, so only that direction is declared.
    sparse.sparse_addconnection(row(fjf.budterm_get_id1(j)), row(fjf.budterm_get_id2(j)), 1);
  }
}

namespace {

// Searches one compressed row and returns 0 if the column is not in it. A connection left out of
// bnd_ac would therefore give a position that the fill cannot use.
int find_position(const Array1<int>& ia, const Array1<int>& ja, int row, int col) {
  for (int p = ia(row); p < ia(row + 1); ++p)
    if (ja(p) == col) return p;
  return 0;
}

}  // namespace

void GwtAptType::bnd_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) {
  const int nodes = *dis->nodes;
  auto row = [&](int n) { return moffset + nodes + *ioffset + n; };
  const int nfjf = flow_nlist(*idxbudfjf);
  owned_ints(kFeatRow, idxfeatrow, *ncv);
  owned_ints(kFeatDiag, idxfeatdiag, *ncv);
  owned_ints(kFcDiag, idxfcdiag, *maxbound);
  owned_ints(kFcOff, idxfcoff, *maxbound);
  owned_ints(kCfDiag, idxcfdiag, *maxbound);
  owned_ints(kCfOff, idxcfoff, *maxbound);
  owned_ints(kFfDiag, idxffdiag, nfjf);
  owned_ints(kFfOff, idxffoff, nfjf);
  // These counts record how many entries have positions; the fill must not go beyond them.
  gwf_mapped_ = flow_nlist(*idxbudgwf);
  fjf_mapped_ = nfjf;
  for (int n = 1; n <= *ncv; ++n) {
    // This row is counted within the model, without moffset, because it indexes the model's
    // right-hand side. The diagonal position below indexes the matrix of the whole solution and
    // does need moffset.
    idxfeatrow(n) = nodes + *ioffset + n;
    // The start of a row serves as its diagonal position, which holds because the diagonal is the
    // row's first entry.
    idxfeatdiag(n) = iasln(row(n));
  }
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    const int n = gwf.budterm_get_id1(j), k = gwf.budterm_get_id2(j);
    // The first two positions lie in the feature's row, the next two in the cell's row.
    idxfcdiag(j) = iasln(row(n));
    idxfcoff(j) = find_position(iasln, jasln, row(n), moffset + k);
    idxcfdiag(j) = iasln(moffset + k);
    idxcfoff(j) = find_position(iasln, jasln, moffset + k, row(n));
  }
  for (int j = 1; j <= nfjf; ++j) {
    const BudgetTermType& fjf = flow_term(*idxbudfjf);
    const int n = fjf.budterm_get_id1(j), m = fjf.budterm_get_id2(j);
    idxffdiag(j) = iasln(row(n));
    idxffoff(j) = find_position(iasln, jasln, row(n), row(m));
  }
}

void GwtAptType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                        const Array1<double>& amatsln) {
  apt_fc_expanded(rhs_model, ia, idxglo, amatsln);
}

// Adds to the matrix and right-hand side and never clears them. The references are const, but the
// elements are still written.
void GwtAptType::apt_fc_expanded(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                                 const Array1<double>& amatsln) {
  pak_fc_expanded(rhs_model, ia, idxglo, amatsln);
  int n1 = 0, n2 = 0;
  double hcofval = 0.0, rhsval = 0.0;
  for (int n = 1; n <= *ncv; ++n) {
    // With old volume 10, new volume 12, old concentration 5 and a step of 2, the diagonal gets -6
    // and the right-hand side -25. Alone, that gives 25 / 6, the old mass of 50 spread over 12.
    apt_stor_term(n, n1, n2, nullptr, &rhsval, &hcofval);
    amatsln(idxfeatdiag(n)) += hcofval;
    rhs_model(idxfeatrow(n)) += rhsval;
  }
  for (int j = 1; j <= flow_nlist(*idxbudtmvr); ++j) {
    apt_tmvr_term(j, n1, n2, nullptr, &rhsval, &hcofval);
    amatsln(idxfeatdiag(n1)) += hcofval;
    rhs_model(idxfeatrow(n1)) += rhsval;
  }
  // An inactive feature's row is not solved: what the mover brings it is only booked.
  if (*idxbudfmvr != 0)
    for (int n = 1; n <= *ncv; ++n)
      if (iboundfeat(n) != 0) rhs_model(idxfeatrow(n)) -= qmfrommvr(n);
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    const int n = gwf.budterm_get_id1(j);
    if (iboundfeat(n) == 0) continue;
    const double q = gwf.budterm_get_flow(j);
    // The flow is positive into the feature and the upstream side sets the concentration. For q =
    // -3 the feature's diagonal gets -3 and the cell's row +3 in the feature's column. For q = 3
    // the feature's row gets +3 in the cell's column and the cell's diagonal -3. What one row
    // loses the other gains.
    const double omega = q < 0.0 ? 1.0 : 0.0;
    amatsln(idxfcdiag(j)) += omega * q;
    amatsln(idxfcoff(j)) += (1.0 - omega) * q;
    amatsln(idxcfdiag(j)) -= (1.0 - omega) * q;
    amatsln(idxcfoff(j)) -= omega * q;
  }
  for (int j = 1; j <= flow_nlist(*idxbudfjf); ++j) {
    const BudgetTermType& fjf = flow_term(*idxbudfjf);
    const double q = fjf.budterm_get_flow(j);
    // Water from an inactive feature carries no solute.
    if (iboundfeat(q <= 0.0 ? fjf.budterm_get_id1(j) : fjf.budterm_get_id2(j)) == 0) continue;
    const double omega = q <= 0.0 ? 1.0 : 0.0;
    amatsln(idxffdiag(j)) += omega * q;
    amatsln(idxffoff(j)) += (1.0 - omega) * q;
  }
}

// Expresses the exchange as seen from the cell, using the current xnewpak. A flow of 4 into the
// feature gives hcof -4, a loss at the cell's concentration. A flow of -4 at feature concentration
// 2 gives rhs -8, a gain of 8. Entries of inactive features are left at zero.
void GwtAptType::apt_cfupdate_terms() {
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    hcof(j) = 0.0;
    rhs(j) = 0.0;
    const int n = gwf.budterm_get_id1(j);
    if (iboundfeat(n) == 0) continue;
    const double q = gwf.budterm_get_flow(j);
    const double omega = q < 0.0 ? 1.0 : 0.0;
    hcof(j) = -(1.0 - omega) * q;
    rhs(j) = omega * q * xnewpak(n);
  }
}

// Books the rate that balances a feature whose concentration is not solved; active features are
// skipped. A rate of 6 adds -6 to ccterm and 6 to ccratout, so both totals grow as positive
// numbers. It only accumulates, so the caller sets the starting values.
void GwtAptType::apt_accumulate_ccterm(int ilak, double rrate, double& ccratin, double& ccratout) {
  if (iboundfeat(ilak) > 0) return;
  const double q = -rrate;
  ccterm(ilak) += q;
  if (q < 0.0)
    ccratout -= q;
  else
    ccratin += q;
}

void GwtAptType::apt_get_volumes(int icv, double& vnew, double& vold, double delt) const {
  vnew = vold = 0.0;
  if (*idxbudsto == 0) return;
  const BudgetTermType& sto = flow_term(*idxbudsto);
  vnew = sto.aux(1, icv);
  // The storage flow is negative while the volume grows: new volume 12, flow -1 and a step of 2
  // give an old volume of 10. Without a storage term both volumes stay zero and so do the storage
  // rates.
  vold = vnew + sto.budterm_get_flow(icv) * delt;
}

// The entry number is the feature itself. Callers pass null for outputs they do not want, here and
// in the two functions below.
void GwtAptType::apt_stor_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  n1 = n2 = ientry;
  const double delt = npkg_delt();
  double v1 = 0.0, v0 = 0.0;
  apt_get_volumes(ientry, v1, v0, delt);
  const double c0 = xoldpak(ientry), c1 = xnewpak(ientry);
  if (rrate) *rrate = v0 * c0 / delt - v1 * c1 / delt;
  if (rhsval) *rhsval = -v0 * c0 / delt;
  if (hcofval) *hcofval = -v1 / delt;
}

void GwtAptType::apt_tmvr_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  const BudgetTermType& t = flow_term(*idxbudtmvr);
  n1 = t.budterm_get_id1(ientry);
  n2 = t.budterm_get_id2(ientry);
  // The water an inactive feature gives the mover carries no solute.
  const double q = iboundfeat(n1) == 0 ? 0.0 : t.budterm_get_flow(ientry);
  if (rrate) *rrate = xnewpak(n1) * q;
  if (rhsval) *rhsval = 0.0;
  // The flow multiplies the feature's unknown concentration, so the whole term goes to the
  // diagonal and rhs stays zero.
  if (hcofval) *hcofval = q;
}

void GwtAptType::apt_fjf_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  const BudgetTermType& t = flow_term(*idxbudfjf);
  n1 = t.budterm_get_id1(ientry);
  n2 = t.budterm_get_id2(ientry);
  const double q = t.budterm_get_flow(ientry);
  // The water carries the concentration of the feature it comes from, none from an inactive one.
  const int from = q <= 0.0 ? n1 : n2;
  const double c = iboundfeat(from) == 0 ? 0.0 : xnewpak(from);
  if (rrate) *rrate = q * c;
  // The rate is given wholly through rhs from known concentrations, whereas apt_fc_expanded fills
  // the same flow with matrix coefficients and does not call this function.
  if (rhsval) *rhsval = -q * c;
  if (hcofval) *hcofval = 0.0;
}

}  // namespace qv
