#include "transport/gwt_adv.hpp"

#include <cmath>
#include <string>

#include "discretization/dis_base.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void adv_cr(std::unique_ptr<GwtAdvType>& adv, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi) {
  npkg_make(adv, name_model, "ADV", inunit, iout).fmi = fmi;
}

void GwtAdvType::npkg_allocate_scalars() {
  NumericalPackageType::npkg_allocate_scalars();
  npkg_add_scalar(iadvwt, "IADVWT");
  *iasym = 1;
}

void GwtAdvType::adv_ar(DisBaseType& dis_in, const Array1<int>& ibound_in) {
  unit_write(*iout, " ");
  unit_write(*iout, " ADV-- ADVECTION PACKAGE, VERSION 1, 8/25/2017 INPUT READ FROM UNIT " + itoa(*inunit));
  unit_write(*iout, "");
  dis = &dis_in;
  ibound = ibound_in;
  adv_read_options();
}

void GwtAdvType::adv_read_options() {
  if (!parser.parser_open_block("OPTIONS")) return;
  const int lst = *iout;
  unit_write(lst, " PROCESSING ADVECTION OPTIONS");
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (keyword == "SCHEME") {
      std::string scheme;
      parser.parser_get_string_caps(scheme);
      if (scheme == "UPSTREAM") {
        *iadvwt = 0;
        *iasym = 1;
      } else if (scheme == "CENTRAL") {
        *iadvwt = 1;
      } else if (scheme == "TVD") {
        *iadvwt = 2;
      } else {
        sim_store_error("    ERROR. UNKNOWN SCHEME: " + rtrim(scheme));
        sim_store_error("    SCHEME MUST BE \"UPSTREAM\", \"CENTRAL\" OR \"TVD\"");
        parser.parser_store_error_unit();
      }
      unit_write(lst, "    ADVECTION WEIGHTING SCHEME HAS BEEN SET TO: " + rtrim(scheme));
    } else {
      sim_store_error("    Unknown ADVECTION option: " + rtrim(keyword), true);
    }
  }
  if (*iadvwt != 1) {
    *iasym = 1;
    unit_write(lst, " SELECTED ADVECTION SCHEME RESULTS IN AN ASYMMETRIC MATRIX.");
  }
  unit_write(lst, " END OF ADVECTION OPTIONS");
}

double GwtAdvType::adv_weight(int iadvwt_in, int ipos, int n, int m, double qnm) const {
  if (iadvwt_in != 1) return qnm > 0.0 ? 0.0 : 1.0;
  const ConnectionsType& con = *dis->con;
  const int isympos = con.jas(ipos);
  if (con.ihc(isympos) != 0) {
    const double cl1 = con.cl1(isympos), cl2 = con.cl2(isympos);
    return n < m ? cl2 / (cl1 + cl2) : cl1 / (cl1 + cl2);
  }
  const double hn = 0.5 * (dis->top(n) - dis->bot(n));
  const double hm = 0.5 * (dis->top(m) - dis->bot(m));
  return hm / (hn + hm);
}

void GwtAdvType::adv_fc(int nodes, const Array1<double>& amatsln, const Array1<int>& idxglo, const Array1<double>& cnew,
                        const Array1<double>& rhs) {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& q = fmi->gwfflowja;
  const int scheme = *iadvwt;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == 0) continue;
    const int idiag = con.ia(n);
    for (int ipos = idiag + 1; ipos < con.ia(n + 1); ++ipos) {
      const int m = con.ja(ipos);
      if (ibound(m) == 0) continue;
      const double qnm = q(ipos);
      const double omega = adv_weight(scheme, ipos, n, m, qnm);
      amatsln(idxglo(ipos)) += qnm * (1.0 - omega);
      amatsln(idxglo(idiag)) += qnm * omega;
    }
  }
  if (scheme == 2) {
    for (int n = 1; n <= nodes; ++n)
      if (ibound(n) != 0) adv_fc_tvd(n, cnew, rhs);
  }
}

void GwtAdvType::adv_fc_tvd(int n, const Array1<double>& cnew, const Array1<double>& rhs) {
  const ConnectionsType& con = *dis->con;
  for (int ipos = con.ia(n) + 1; ipos < con.ia(n + 1); ++ipos) {
    const int m = con.ja(ipos);
    if (m <= n || ibound(m) == 0) continue;
    const double f = adv_qtvd(n, m, ipos, cnew);
    rhs(n) -= f;
    rhs(m) += f;
  }
}

double GwtAdvType::adv_qtvd(int n, int m, int ipos, const Array1<double>& cnew) const {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& q = fmi->gwfflowja;
  const double qnm = q(ipos);
  const int iup = qnm > 0.0 ? m : n;
  const int idn = qnm > 0.0 ? n : m;
  const int isympos = con.jas(ipos);
  const double elupdn = con.cl1(isympos) + con.cl2(isympos);
  // The neighbour that delivers the largest inflow into the upstream cell.
  double qmax = 0.0;
  int ihigh = 0, isympos2 = 0;
  for (int j = con.ia(iup) + 1; j < con.ia(iup + 1); ++j) {
    const int k = con.ja(j);
    if (ibound(k) == 0) continue;
    if (q(j) > qmax) {
      qmax = q(j);
      ihigh = k;
      isympos2 = con.jas(j);
    }
  }
  if (ihigh == 0) return 0.0;
  const double elupdn2 = con.cl1(isympos2) + con.cl2(isympos2);
  const double diff = cnew(idn) - cnew(iup);
  double smooth = 0.0;
  if (std::fabs(diff) > DPREC) smooth = ((cnew(iup) - cnew(ihigh)) / elupdn2) / (diff / elupdn);
  if (smooth <= 0.0) return 0.0;
  const double limiter = 2.0 * smooth / (1.0 + smooth);
  return 0.5 * limiter * qnm * diff;
}

void GwtAdvType::adv_cq(const Array1<double>& cnew, const Array1<double>& flowja) {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& q = fmi->gwfflowja;
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == 0) continue;
    for (int ipos = con.ia(n) + 1; ipos < con.ia(n + 1); ++ipos) {
      const int m = con.ja(ipos);
      if (ibound(m) == 0) continue;
      const double qnm = q(ipos);
      const double omega = adv_weight(*iadvwt, ipos, n, m, qnm);
      flowja(ipos) += qnm * (omega * cnew(n) + (1.0 - omega) * cnew(m));
    }
  }
  if (*iadvwt == 2) adv_cq_tvd(cnew, flowja);
}

void GwtAdvType::adv_cq_tvd(const Array1<double>& cnew, const Array1<double>& flowja) {
  const ConnectionsType& con = *dis->con;
  for (int n = 1; n <= *dis->nodes; ++n) {
    if (ibound(n) == 0) continue;
    for (int ipos = con.ia(n) + 1; ipos < con.ia(n + 1); ++ipos) {
      const int m = con.ja(ipos);
      if (ibound(m) != 0) flowja(ipos) += adv_qtvd(n, m, ipos, cnew);
    }
  }
}

void GwtAdvType::adv_da() {
  if (iadvwt) mem_deallocate(iadvwt);
  ibound = {};
  fmi = nullptr;
  npkg_da();
}

}  // namespace qv
