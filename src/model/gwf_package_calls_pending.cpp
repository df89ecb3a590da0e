/*
 * Lets the program link before the buoyancy and the compaction and subsidence packages are built.
 * Each call passes its own name to not_built, which reports a programming error and ends the run,
 * so no argument is read and no reference argument is written. The signatures must match the
 * header exactly: a changed parameter type would define a new overload and leave the declared
 * function undefined at link time.
 */
#include <string>

#include "model/gwf_package_calls.hpp"
#include "utilities/general.hpp"
#include "utilities/sim_messages.hpp"

// Stand-ins for the calls of packages that are not built yet (see gwf_package_calls.hpp). None
// is reachable: the model holds no package whose creator is missing.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace qv {

namespace {
// Puts the caller's name into the message, so buy_df gives "Programming error: buy_df called for a
// package that is not built." The true argument makes the store end the run.
[[noreturn]] void not_built(const char* call) {
  sim_store_error(std::string("Programming error: ") + call + " called for a package that is not built.", true);
  // Keeps the noreturn promise in the code itself, because returning from such a function is
  // undefined behaviour.
  util_stop_with_code(2);  // not reached
}
}  // namespace

// Buoyancy.
void buy_df(GwfBuyType& buy, DisBaseType& dis) {
  // The text is written by hand and has to follow the function's name, as it is what tells the
  // reader of the message which call was made.
  not_built("buy_df");
}
void buy_ar(GwfBuyType& buy, GwfNpfType* npf, const Array1<int>& ibound) {
  not_built("buy_ar");
}
void buy_ar_bnd(GwfBuyType& buy, BndType& package, const Array1<double>& x) {
  not_built("buy_ar_bnd");
}
void buy_rp(GwfBuyType& buy) {
  not_built("buy_rp");
}
void buy_ad(GwfBuyType& buy) {
  not_built("buy_ad");
}
void buy_cf(GwfBuyType& buy, int kiter) {
  not_built("buy_cf");
}
void buy_cf_bnd(GwfBuyType& buy, BndType& package, const Array1<double>& x) {
  not_built("buy_cf_bnd");
}
void buy_fc(GwfBuyType& buy, int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
            const Array1<double>& rhs, const Array1<double>& x) {
  not_built("buy_fc");
}
void buy_cq(GwfBuyType& buy, const Array1<double>& x, const Array1<double>& flowja) {
  not_built("buy_cq");
}
void buy_ot_dv(GwfBuyType& buy, int idvsave) {
  not_built("buy_ot_dv");
}
void buy_da(GwfBuyType& buy) {
  not_built("buy_da");
}
// Compaction and subsidence.
void csub_ar(GwfCsubType& csub, DisBaseType& dis, const Array1<int>& ibound) {
  // A section leaves this file as a whole once its package is built; a function also defined in
  // gwf_package_calls.cpp would be a duplicate symbol at link time.
  not_built("csub_ar");
}
void csub_rp(GwfCsubType& csub) {
  not_built("csub_rp");
}
void csub_ad(GwfCsubType& csub, int nodes, const Array1<double>& x) {
  not_built("csub_ad");
}
void csub_fc(GwfCsubType& csub, int kiter, const Array1<double>& xold, const Array1<double>& x, int njasln,
             const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs) {
  not_built("csub_fc");
}
void csub_fn(GwfCsubType& csub, int kiter, const Array1<double>& xold, const Array1<double>& x, int njasln,
             const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs) {
  not_built("csub_fn");
}
void csub_cc(GwfCsubType& csub, int innertot, int kiter, int iend, int& icnvgmod, int nodes, const Array1<double>& x,
             const Array1<double>& xold, std::string& cpak, int& ipak, double& dpak) {
  not_built("csub_cc");
}
void csub_cq(GwfCsubType& csub, int nodes, const Array1<double>& x, const Array1<double>& xold, int isuppress_output,
             const Array1<double>& flowja) {
  not_built("csub_cq");
}
void csub_bd(GwfCsubType& csub, int isuppress_output, BudgetType& model_budget) {
  not_built("csub_bd");
}
void csub_save_model_flows(GwfCsubType& csub, int icbcfl, int icbcun) {
  not_built("csub_save_model_flows");
}
void csub_ot_dv(GwfCsubType& csub, int idvsave, int idvprint) {
  not_built("csub_ot_dv");
}
void csub_bd_obs(GwfCsubType& csub) {
  not_built("csub_bd_obs");
}
void csub_ot_obs(GwfCsubType& csub) {
  not_built("csub_ot_obs");
}
void csub_fp(GwfCsubType& csub) {
  not_built("csub_fp");
}
void csub_da(GwfCsubType& csub) {
  not_built("csub_da");
}

}  // namespace qv
