#pragma once
// The calls the flow model makes on its built-in packages, one free function per call, taking
// the package first. The model knows these packages only by name (forward declarations), so
// its phase code never changes when a package is built: the functions of the package's section
// are defined in gwf_package_calls.cpp (forwarding to the package's operations) and the
// model's package factory gets the package's creator.
//
// Until a package is built, its section is defined in gwf_package_calls_pending.cpp, where
// every function reports a programming error: a package that is not built has no creator, so
// the model never holds one and never calls these. Building a package moves its section from
// there to gwf_package_calls.cpp.
#include <optional>
#include <string>
#include <string_view>

#include "utilities/memory/array_views.hpp"

namespace qv {

class BndType;
class BudgetType;
class DisBaseType;
class NumericalModelType;
class SparseMatrix;

class GwfIcType;
class GwfNpfType;
class Xt3dType;
class GwfBuyType;
class GwfStoType;
class GwfCsubType;
class GwfHfbType;
class GhostNodeType;
class GwfMvrType;
class GwfOcType;
class GwfObsType;

// Initial conditions.
void ic_ar(GwfIcType& ic, const Array1<double>& x);
// The package's starting heads (STRT), a view that lives as long as the package.
const Array1<double>* ic_strt(GwfIcType& ic);
void ic_da(GwfIcType& ic);

// Node-property flow.
void npf_df(GwfNpfType& npf, DisBaseType& dis, Xt3dType* xt3d, int ingnc);
void npf_ac(GwfNpfType& npf, int moffset, SparseMatrix& sparse);
void npf_mc(GwfNpfType& npf, int moffset, const Array1<int>& iasln, const Array1<int>& jasln);
void npf_ar(GwfNpfType& npf, GwfIcType* ic, const Array1<int>& ibound, const Array1<double>& x);
void npf_ad(GwfNpfType& npf, int nodes, const Array1<double>& xold, const Array1<double>& x, int irestore);
void npf_cf(GwfNpfType& npf, int kiter, int nodes, const Array1<double>& x);
void npf_fc(GwfNpfType& npf, int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
            const Array1<double>& rhs, const Array1<double>& x);
void npf_fn(GwfNpfType& npf, int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
            const Array1<double>& rhs, const Array1<double>& x);
void npf_nur(GwfNpfType& npf, int neqmod, const Array1<double>& x, const Array1<double>& xtemp,
             const Array1<double>& dx, int& inewtonur, double& dxmax, int& locmax);
void npf_cq(GwfNpfType& npf, const Array1<double>& x, const Array1<double>& flowja);
void npf_save_model_flows(GwfNpfType& npf, const Array1<double>& flowja, int icbcfl, int icbcun);
void npf_print_model_flows(GwfNpfType& npf, int ibudfl, const Array1<double>& flowja);
void npf_calc_spdis(GwfNpfType& npf, const Array1<double>& flowja);
void npf_da(GwfNpfType& npf);

// Full-tensor formulation (created with node-property flow).
void xt3d_da(Xt3dType& xt3d);

// Buoyancy.
void buy_df(GwfBuyType& buy, DisBaseType& dis);
void buy_ar(GwfBuyType& buy, GwfNpfType* npf, const Array1<int>& ibound);
void buy_ar_bnd(GwfBuyType& buy, BndType& package, const Array1<double>& x);
void buy_rp(GwfBuyType& buy);
void buy_ad(GwfBuyType& buy);
void buy_cf(GwfBuyType& buy, int kiter);
void buy_cf_bnd(GwfBuyType& buy, BndType& package, const Array1<double>& x);
void buy_fc(GwfBuyType& buy, int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
            const Array1<double>& rhs, const Array1<double>& x);
void buy_cq(GwfBuyType& buy, const Array1<double>& x, const Array1<double>& flowja);
void buy_ot_dv(GwfBuyType& buy, int idvsave);
void buy_da(GwfBuyType& buy);

// Storage.
void sto_ar(GwfStoType& sto, DisBaseType& dis, const Array1<int>& ibound);
void sto_rp(GwfStoType& sto);
void sto_ad(GwfStoType& sto);
void sto_fc(GwfStoType& sto, int kiter, const Array1<double>& xold, const Array1<double>& x, int njasln,
            const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs);
void sto_fn(GwfStoType& sto, int kiter, const Array1<double>& xold, const Array1<double>& x, int njasln,
            const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs);
void sto_cq(GwfStoType& sto, const Array1<double>& flowja, const Array1<double>& x, const Array1<double>& xold);
void sto_bd(GwfStoType& sto, int isuppress_output, BudgetType& model_budget);
void sto_save_model_flows(GwfStoType& sto, int icbcfl, int icbcun);
void sto_da(GwfStoType& sto);

// Compaction and subsidence.
void csub_ar(GwfCsubType& csub, DisBaseType& dis, const Array1<int>& ibound);
void csub_rp(GwfCsubType& csub);
void csub_ad(GwfCsubType& csub, int nodes, const Array1<double>& x);
void csub_fc(GwfCsubType& csub, int kiter, const Array1<double>& xold, const Array1<double>& x, int njasln,
             const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs);
void csub_fn(GwfCsubType& csub, int kiter, const Array1<double>& xold, const Array1<double>& x, int njasln,
             const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs);
void csub_cc(GwfCsubType& csub, int innertot, int kiter, int iend, int& icnvgmod, int nodes, const Array1<double>& x,
             const Array1<double>& xold, std::string& cpak, int& ipak, double& dpak);
void csub_cq(GwfCsubType& csub, int nodes, const Array1<double>& x, const Array1<double>& xold, int isuppress_output,
             const Array1<double>& flowja);
void csub_bd(GwfCsubType& csub, int isuppress_output, BudgetType& model_budget);
void csub_save_model_flows(GwfCsubType& csub, int icbcfl, int icbcun);
void csub_ot_dv(GwfCsubType& csub, int idvsave, int idvprint);
// Computes the package's observation values, then writes them (its observation manager).
void csub_bd_obs(GwfCsubType& csub);
void csub_ot_obs(GwfCsubType& csub);
void csub_fp(GwfCsubType& csub);
void csub_da(GwfCsubType& csub);

// Horizontal flow barriers.
void hfb_ar(GwfHfbType& hfb, const Array1<int>& ibound, Xt3dType* xt3d, DisBaseType& dis);
void hfb_rp(GwfHfbType& hfb);
void hfb_fc(GwfHfbType& hfb, int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
            const Array1<double>& rhs, const Array1<double>& x);
void hfb_cq(GwfHfbType& hfb, const Array1<double>& x, const Array1<double>& flowja);
void hfb_da(GwfHfbType& hfb);

// Ghost-node correction inside the model (the model is both models of the correction).
void gnc_df(GhostNodeType& gnc, NumericalModelType& model1);
void gnc_ac(GhostNodeType& gnc, SparseMatrix& sparse);
void gnc_mc(GhostNodeType& gnc, const Array1<int>& iasln, const Array1<int>& jasln);
void gnc_fc(GhostNodeType& gnc, int kiter, const Array1<double>& amat);
// ihc: the connection types, when given; icelltype1/2: the cell types of the two models, when
// given (the flow model passes no connection types and its own cell types for both).
void gnc_fn(GhostNodeType& gnc, int kiter, int njasln, const Array1<double>& amat, const Array1<double>& condsat,
            const Array1<int>* ihc, std::optional<int> ivarcv, const Array1<int>* icelltype1,
            const Array1<int>* icelltype2);
void gnc_cq(GhostNodeType& gnc, const Array1<double>& flowja);
void gnc_ot(GhostNodeType& gnc, int ibudfl);
void gnc_da(GhostNodeType& gnc);

// Water mover between the model's packages.
void mvr_ar(GwfMvrType& mvr);
void mvr_rp(GwfMvrType& mvr);
void mvr_ad(GwfMvrType& mvr);
void mvr_fc(GwfMvrType& mvr);
void mvr_cc(GwfMvrType& mvr, int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
            double& dpak);
void mvr_bd(GwfMvrType& mvr);
void mvr_ot_save_flows(GwfMvrType& mvr, int icbcfl, int ibudfl);
void mvr_ot_print_flows(GwfMvrType& mvr, int icbcfl, int ibudfl);
void mvr_ot_bdsummary(GwfMvrType& mvr);
void mvr_da(GwfMvrType& mvr);

// Output control (items "HEAD" and "BUDGET").
void oc_df(GwfOcType& oc);
// head: the model's own view of its heads, kept by the output control.
void gwf_oc_ar(GwfOcType& oc, const Array1<double>* head, DisBaseType& dis, double hnoflo);
void oc_rp(GwfOcType& oc);
void oc_ot(GwfOcType& oc, int& ipflg);
bool oc_save(GwfOcType& oc, std::string_view cname);
int oc_save_unit(GwfOcType& oc, std::string_view cname);
bool oc_set_print_flag(GwfOcType& oc, std::string_view cname, int icnvg, bool endofperiod);
void oc_da(GwfOcType& oc);

// The model's own observations.
void gwf_obs_df(GwfObsType& obs, int iout, std::string_view pkgname, std::string_view filtyp, DisBaseType& dis);
// The three views are kept by the observations: the starting heads and the model's own views.
void gwf_obs_ar(GwfObsType& obs, const Array1<double>* strt, const Array1<double>* x, const Array1<double>* flowja);
void obs_ad(GwfObsType& obs);
void gwf_obs_bd(GwfObsType& obs);
void obs_ot(GwfObsType& obs);
void gwf_obs_da(GwfObsType& obs);

}  // namespace qv
