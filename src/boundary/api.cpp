#include "boundary/api.hpp"

#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{}, {"api", "to-mvr"}, {}};
}  // namespace

void api_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<ApiType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "API", 2, 2, kLabels);
}

void ApiType::bnd_options(const std::string& option, bool& found) {
  found = bnd_mover_option(option);
}

std::vector<std::string> ApiType::bnd_option_words() const {
  return {"MOVER"};
}

void ApiType::api_check_entries() {
  const std::string who = "API package " + trim(packName) + " of model " + trim(name_model) + ": ";
  if (*nbound < 0 || *nbound > *maxbound) {
    sim_store_error(who + "NBOUND (" + itoa(*nbound) + ") must lie between 0 and MAXBOUND (" + itoa(*maxbound) + ").",
                    true);
  }
  const int ncells = ibound.size();
  for (int i = 1; i <= *nbound; ++i) {
    if (nodelist(i) > ncells) {
      sim_store_error(
          who + "entry " + itoa(i) + " names cell " + itoa(nodelist(i)) + " of a model of " + itoa(ncells) + " cells.",
          true);
    }
  }
}

void ApiType::bnd_rp() {
  api_check_entries();
}

void ApiType::bnd_cf(bool reset_mover) {
  api_check_entries();
  // The mover's iteration starts here as in every package that offers water: without it the
  // taken rates would add up over the iterations and the total offer would stay 0.
  if (*imover == 1 && reset_mover) mover_buffers->pakmvr_cf();
}

void ApiType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  // What the entry takes out of its cell at the current heads.
  bnd_fc_offering(rhs_model, ia, idxglo, amatsln, [this](int i, int n) { return rhs(i) - hcof(i) * xnew(n); });
}

}  // namespace qv
