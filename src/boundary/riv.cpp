#include "boundary/riv.hpp"

#include "discretization/dis_base.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

void riv_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  auto p = std::make_unique<RivType>();
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, "RIV", "RIV", 3, 2);
  packobj = std::move(p);
}

void RivType::bnd_options(const std::string& option, bool& found) { found = bnd_mover_option(option); }

void RivType::bnd_ck() {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1) continue;
    const double botc = dis->bot(n);
    const double stage = bound(1, i);
    const double rbot = bound(3, i);
    const bool convertible = icelltype.size() >= n && icelltype(n) != 0;
    const std::string tag = "RIV BOUNDARY (" + itoa(i) + ")";
    if (botc > rbot && convertible) {
      sim_store_error(tag + " RIVER BOTTOM (" + fmt_f(rbot, 10, 4) + ") IS LESS THAN CELL BOTTOM (" +
                      fmt_f(botc, 10, 4) + ")");
    }
    if (rbot > stage) {
      sim_store_error(tag + " RIVER STAGE (" + fmt_f(stage, 10, 4) + ") IS LESS THAN RIVER BOTTOM (" +
                      fmt_f(rbot, 10, 4) + ")");
    }
    if (botc > stage && convertible) {
      sim_store_error(tag + " RIVER STAGE (" + fmt_f(stage, 10, 4) + ") IS LESS THAN CELL BOTTOM (" +
                      fmt_f(botc, 10, 4) + ")");
    }
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

void RivType::bnd_cf(bool reset_mover) {
  if (*nbound == 0) return;
  if (*imover == 1 && reset_mover) mover_buffers->pakmvr_cf();
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1 || ibound(n) < 1) {
      hcof(i) = 0.0;
      rhs(i) = 0.0;
      continue;
    }
    const double stage = bound(1, i);
    const double cond = bound(2, i);
    const double rbot = bound(3, i);
    if (rbot >= xnew(n)) {
      hcof(i) = 0.0;
      rhs(i) = -cond * (stage - rbot);
    } else {
      hcof(i) = -cond;
      rhs(i) = -cond * stage;
    }
  }
}

void RivType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  if (*imover == 1) mover_buffers->pakmvr_fc();
  for (int i = 1; i <= *nbound; ++i) {
    if (!bnd_fc_entry(i, rhs_model, ia, idxglo, amatsln)) continue;
    const int n = nodelist(i);
    // Only an active cell loses water to the river; an inactive one offers nothing.
    if (*imover == 1 && ibound(n) > 0 && bound(1, i) < xnew(n)) {
      mover_buffers->pakmvr_accumulate_qformvr(i, (xnew(n) - bound(1, i)) * bound(2, i));
    }
  }
}

void RivType::bnd_define_listlabel() { bnd_build_listlabel({"STAGE", "CONDUCTANCE", "BOTTOM EL."}); }

void RivType::bnd_df_obs() { bnd_store_obs_types({"riv", "to-mvr"}); }

void RivType::bnd_rp_ts() { bnd_label_ts_links({"STAGE", "COND", "RBOT"}); }

}  // namespace qv
