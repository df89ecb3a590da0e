/*
 * Adds the effect of variable water density to a groundwater flow solution. Concentrations reached
 * through stored pointers give a density per cell, renewed by buy_ad, while buy_cf renews the
 * elevations the density terms refer to. buy_fc puts the terms of the cell connections into the
 * matrix and right-hand side, and buy_cq adds the matching flows, both from buy_conn_hh_terms.
 * Boundary packages are corrected through buy_cf_bnd, either in their own coefficients or through
 * a table handed to them. Input is read first, because the reference density and the species count
 * shape the arrays used later.
 */
#include "flow/gwf_buy.hpp"

#include <algorithm>
#include <cmath>

#include "boundary/bnd.hpp"
#include "discretization/dis_base.hpp"
#include "flow/buy_density_terms.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/npf_conductance.hpp"
#include "flow/package_heading.hpp"
#include "simulation/sim_control.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The record label fills 16 characters: nine blanks and the seven letters.
const std::string kTextDensity = "         DENSITY";

// A name kept in 16 characters, blank padded.
std::string name16(std::string_view s) {
  std::string r(s.substr(0, std::min<std::size_t>(s.size(), 16)));
  r.resize(16, ' ');
  return r;
}

// Views the array in place without copying, so the span must not outlive the array's storage.
std::span<const double> span_of(const Array1<double>& a) {
  return {a.data(), static_cast<std::size_t>(a.size())};
}

// The 15-character general field of six significant digits, plus the blank that makes 16.
std::string g15(double v) {
  return fmt_g(v, 15, 6) + " ";
}

}  // namespace

// Linear in each concentration, measured from that species' reference. With denseref 1000, a slope
// of 0.7, a reference of 0 and a concentration of 35 the result is 1000 + 0.7 * 35 = 1024.5. The
// shortest span sets the number of species counted.
double buy_density(double denseref, std::span<const double> drhodc, std::span<const double> crhoref,
                   std::span<const double> conc) {
  double density = denseref;
  const std::size_t n = std::min({drhodc.size(), crhoref.size(), conc.size()});
  for (std::size_t i = 0; i < n; ++i) density += drhodc[i] * (conc[i] - crhoref[i]);
  return density;
}

// Splits the extra boundary inflow cond * (a * (hb - hn) + d * ((hb + hn) / 2 - (zb + zn) / 2))
// into hcofterm * hn + rhsterm. Form 2 keeps the cell head's share of d in hcofterm, form 1 moves
// it to rhsterm with the current hn. With denseref 1000, rhob 1025, rhon 1000, cond 10, both heads
// 10 and both elevations 0, d is 0.025 and a is 0.0125; form 2 gives 0 * 10 + 2.5 and form 1 gives
// -0.125 * 10 + 3.75, so both yield 2.5.
BuyGhbTerms buy_ghb_coefficients(double denseref, double rhob, double rhon, double zb, double zn, double hb, double hn,
                                 double cond, int iform) {
  const double d = (rhob - rhon) / denseref;
  const double a = (rhon + rhob) / (2.0 * denseref) - 1.0;
  BuyGhbTerms t;
  t.hcofterm = -cond * a;
  if (iform == 2) t.hcofterm += cond * d / 2.0;
  t.rhsterm = cond * a * hb + (cond * d / 2.0) * hb - cond * d * (zb + zn) / 2.0;
  if (iform == 1) t.rhsterm += (cond * d / 2.0) * hn;
  return t;
}

// ---- creation and reading -------------------------------------------------------------------

void buy_cr(std::unique_ptr<GwfBuyType>& buy, std::string_view name_model, int inunit, int iout) {
  buy = std::make_unique<GwfBuyType>();
  buy->npkg_create(name_model, "BUY", inunit, iout);
}

void GwfBuyType::npkg_allocate_scalars() {
  NumericalPackageType::npkg_allocate_scalars();
  // The default terms of a connection differ for its two cells.
  *iasym = 1;
}

// The third item is a starting value that holds when no option replaces it. IFORM 2 keeps the head
// part of the density gradient in the matrix, which is why the matrix starts out as asymmetric.
PackageScalars GwfBuyType::npkg_scalars() {
  return {{ioutdense, "IOUTDENSE"},       {iform, "IFORM", 2},    {ireadelev, "IREADELEV"},
          {ireadconcbuy, "IREADCONCBUY"}, {iconcset, "ICONCSET"}, {denseref, "DENSEREF", 1000.0},
          {nrhospecies, "NRHOSPECIES"}};
}

// The order matters: the options may change the reference density that buy_allocate_arrays copies
// into the cells, and the dimensions give the species count that sizes the arrays
// buy_read_packagedata fills.
void GwfBuyType::buy_df(DisBaseType& dis_in) {
  write_package_heading(*iout, " BUY -- BUOYANCY PACKAGE, VERSION 1, 5/16/2018 INPUT READ FROM UNIT " + itoa(*inunit));
  dis = &dis_in;
  buy_read_options();
  buy_read_dimensions();
  buy_allocate_arrays(*dis->nodes);
  buy_read_packagedata();
}

// Without an options block the starting values stay in force. The test of DENSEREF is written as a
// negated comparison so that NaN, which fails every ordering test, is refused along with zero and
// negative values.
void GwfBuyType::buy_read_options() {
  if (!npkg_open_options("BUY")) return;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    // On the right-hand side the head part of the gradient no longer adds different amounts to the
    // two coefficients of a connection. Both become the same number, so the package stops asking
    // for an asymmetric matrix.
    if (keyword == "HHFORMULATION_RHS") {
      *iform = 1;
      *iasym = 0;
      unit_write(*iout, "    HYDDRAULIC HEAD FORMULATION SET TO RIGHT-HAND SIDE");
    } else if (keyword == "DENSEREF") {
      *denseref = parser.parser_get_double();
      unit_write(*iout, "    REFERENCE DENSITY HAS BEEN SET TO: " + fmt_g(*denseref, 15, 6));
      // Every density term is relative to the reference density.
      if (!(*denseref > 0.0)) parser.parser_fail("    DENSEREF MUST BE GREATER THAN ZERO.");
      // Divided into every density, it must leave their ratios within what a solution takes.
      if (*denseref < 1.0 / DMAXSOLVABLE || *denseref > DMAXSOLVABLE)
        parser.parser_fail("    DENSEREF MUST BE FROM 1E-150 TO 1E150.");
    } else if (keyword == "DEV_EFH_FORMULATION") {
      parser.parser_store_invalid_keyword({"HHFORMULATION_RHS", "DENSEREF", "DENSITY"});
    } else if (keyword == "DENSITY") {
      // buy_ot_dv writes the densities to this unit and does nothing while it is 0.
      parser.parser_open_fileout(*iout, *ioutdense, true, "BUY  DENSITY",
                                 "OPTIONAL DENSITY KEYWORD MUST BE FOLLOWED BY FILEOUT");
    } else {
      parser.parser_fail_unknown("    ****ERROR. UNKNOWN BUY OPTION: " + keyword,
                                 {"HHFORMULATION_RHS", "DENSEREF", "DENSITY"});
    }
  }
  unit_write(*iout, " END OF BUY OPTIONS");
}

void GwfBuyType::buy_read_dimensions() {
  parser.parser_require_block("DIMENSIONS", "REQUIRED BUY DIMENSIONS BLOCK NOT FOUND.", true);
  unit_write(*iout, "");
  unit_write(*iout, " PROCESSING BUY DIMENSIONS");
  const CountOption counts[] = {{"NRHOSPECIES", nrhospecies, "    NRHOSPECIES = "}};
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (!parser.parser_count_keyword(keyword, counts, *iout))
      parser.parser_fail_unknown("    UNKNOWN BUY DIMENSION: " + keyword, keywords_of(counts));
  }
  unit_write(*iout, " END OF BUY DIMENSIONS");
  if (*nrhospecies < 1) parser.parser_fail("NRHOSPECIES MUST BE GREATER THAN ONE.");
  // The species' factors, references, models and names, before any of them is made.
  if (!mem_check_count("NRHOSPECIES", *nrhospecies, 2 * sizeof(double) + 3 * sizeof(std::string)))
    parser.parser_store_error_unit();
}

// Needs the nodes of the discretization and NRHOSPECIES. Cells start at the reference density, so
// a density term computed before the first buy_update_density would be zero.
void GwfBuyType::buy_allocate_arrays(int nodes) {
  const int ns = *nrhospecies;
  npkg_add_arrays({{dense, "DENSE", nodes},
                   {concbuy, "CONCBUY", 0},
                   {elev, "ELEV", nodes},
                   {drhodc, "DRHODC", ns},
                   {crhoref, "CRHOREF", ns},
                   {ctemp, "CTEMP", ns}});
  // Blank names have the same 16 characters as those from name16, since the later comparisons are
  // of whole strings, padding included.
  cmodelname.assign(static_cast<std::size_t>(ns), std::string(16, ' '));
  cauxspeciesname.assign(static_cast<std::size_t>(ns), std::string(16, ' '));
  // A null conc marks a species that has not been connected to a transport model; buy_rp tests for
  // it.
  modelconc.assign(static_cast<std::size_t>(ns), ConcentrationPointer{});
  for (int n = 1; n <= nodes; ++n) {
    dense(n) = *denseref;
    elev(n) = 0.0;
  }
  for (int i = 1; i <= ns; ++i) drhodc(i) = crhoref(i) = ctemp(i) = 0.0;
}

// Lines may come in any order, as the species number picks the place. Errors are stored and
// reading goes on, so that one run reports several of them before the stop after the block. A
// species without a line keeps zero factors and blank names.
void GwfBuyType::buy_read_packagedata() {
  const int ns = *nrhospecies;
  std::vector<bool> seen(static_cast<std::size_t>(ns), false);
  if (parser.parser_open_block("PACKAGEDATA", true, true)) {
    unit_write(*iout, " PROCESSING BUY PACKAGEDATA");
    while (parser.parser_next_line()) {
      const int irhospec = parser.parser_get_integer();
      // The range is tested before seen is indexed; || stops at the first true test, so a number
      // such as 0 never reaches the vector.
      if (irhospec < 1 || irhospec > ns || seen[static_cast<std::size_t>(irhospec - 1)]) {
        sim_store_error("INVALID VALUE FOR IRHOSPEC (" + itoa(irhospec) +
                        ") DETECTED IN BUY PACKAGE. IRHOSPEC MUST BE > 0 AND < NRHOSPECIES, AND DUPLICATE VALUES "
                        "ARE NOT ALLOWED.");
        continue;
      }
      const auto k = static_cast<std::size_t>(irhospec - 1);
      seen[k] = true;
      drhodc(irhospec) = parser.parser_get_double();
      crhoref(irhospec) = parser.parser_get_double();
      if (std::abs(drhodc(irhospec)) > DMAXSOLVABLE || std::abs(crhoref(irhospec)) > DMAXSOLVABLE) {
        sim_store_error("DRHODC AND CRHOREF OF SPECIES " + itoa(irhospec) +
                        " MUST BE WITHIN 1E150 IN MAGNITUDE, WHAT A SOLUTION TAKES.");
      }
      cmodelname[k] = name16(parser.parser_get_string_caps());
      cauxspeciesname[k] = name16(parser.parser_get_string_caps());
    }
    unit_write(*iout, " END OF BUY PACKAGEDATA");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  unit_write(*iout, "");
  unit_write(*iout, "SUMMARY OF SPECIES INFORMATION IN BUY PACKAGE");
  unit_write(*iout, right_field("SPECIES", 11) + right_field("DRHODC", 17) + right_field("CRHOREF", 17) +
                        right_field("MODEL", 17) + right_field("AUXSPECIESNAME", 17));
  for (int i = 1; i <= ns; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    std::string line = " " + fmt_i(i, 10);
    // Each item fills its 16 characters: the numbers' fields end in a blank, the names are
    // blank-padded texts.
    for (const std::string& item : {g15(drhodc(i)), g15(crhoref(i)), cmodelname[k], cauxspeciesname[k]})
      line = rtrim(line) + " " + item;
    unit_write(*iout, line);
  }
}

// Keeps the addresses of the two arrays, not their values, so buy_update_density sees later
// changes and both objects must stay in place while this package uses them. The search ends at the
// first species naming the model; a name without a match changes no pointer.
void GwfBuyType::buy_set_concentration_pointer(std::string_view modelname, const Array1<double>& conc,
                                               const Array1<int>& icbund) {
  *iconcset = 1;
  const std::string name = name16(modelname);
  for (std::size_t i = 0; i < cmodelname.size(); ++i) {
    if (cmodelname[i] == name) {
      modelconc[i].conc = &conc;
      modelconc[i].icbund = &icbund;
      break;
    }
  }
}

// ---- allocate and read, stress periods, advance ----------------------------------------------

void GwfBuyType::buy_ar(GwfNpfType* npf_in, const Array1<int>& ibound_in) {
  npf = npf_in;
  ibound = ibound_in;
  // The density terms take their conductance from the two cells of a connection alone, which does
  // not fit the wider stencil of XT3D.
  if (npf && npf->ixt3d && *npf->ixt3d != 0) {
    sim_store_error("Error in model " + rtrim(name_model) + ".  The XT3D option cannot be used with the BUY Package.");
    parser.parser_store_error_unit();
  }
  // Comes after npf is stored, because the elevations use its saturations.
  buy_update_elevation();
}

// The product is 1 only when period and step are both 1, so the check runs once, at the start of
// the simulation. It waits until then because the concentration pointers are set from outside
// after the input has been read.
void GwfBuyType::buy_rp() {
  if (npkg_kper() * npkg_kstp() != 1) return;
  for (int i = 1; i <= *nrhospecies; ++i) {
    if (modelconc[static_cast<std::size_t>(i - 1)].conc) continue;
    sim_store_error("BUOYANCY PACKAGE DOES NOT HAVE HAVE A CONCENTRATION SET FOR SPECIES " + itoa(i) +
                    ". ONE OR MORE MODEL NAMES MAY BE SPECIFIED INCORRECTLY IN THE PACKAGEDATA BLOCK OR A GWF-GWT "
                    "EXCHANGE MAY NEED TO BE ACTIVATED.");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void GwfBuyType::buy_ad() {
  // A repeated attempt of a step keeps the densities of its first attempt: the flow model
  // advances before the transport models have put back the concentrations of the step's start,
  // so reading them again would take those the failed attempt ended with.
  if (simctl().retry_count > 0) return;
  // The densities then stay fixed while the flow equations of the step are iterated; buy_cf renews
  // the elevations alone.
  buy_update_density();
}

// Reads the concentrations through the stored pointers and uses ctemp as scratch space, which
// bnd_density overwrites too. Nothing may rely on its content from one call to the next.
void GwfBuyType::buy_update_density() {
  const int nodes = *dis->nodes;
  const int ns = *nrhospecies;
  for (int n = 1; n <= nodes; ++n) {
    // An inactive transport cell drops only its own species' term; the others keep theirs.
    for (int i = 1; i <= ns; ++i) {
      const ConcentrationPointer& c = modelconc[static_cast<std::size_t>(i - 1)];
      // The pointers and both sizes are checked before either array is indexed. A species that
      // fails enters with concentration 0, which makes its term drhodc * (0 - crhoref).
      const bool active = c.conc && c.icbund && n <= c.conc->size() && n <= c.icbund->size() && (*c.icbund)(n) != 0;
      ctemp(i) = active ? (*c.conc)(n) : 0.0;
    }
    dense(n) = buy_density(*denseref, span_of(drhodc), span_of(crhoref), span_of(ctemp));
  }
}

// The reference point of a cell is the middle of its saturated part. With bottom 0, top 10 and
// saturation 0.6 it lies at 0 + 0.5 * 0.6 * 10 = 3. Without a flow package the cell counts as
// full, giving 5.
void GwfBuyType::buy_update_elevation() {
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    const double sat = npf ? npf->sat(n) : 1.0;
    elev(n) = dis->bot(n) + 0.5 * sat * (dis->top(n) - dis->bot(n));
  }
}

// Saturation moves with the heads between iterations, so this has to run before buy_fc and
// buy_cf_bnd use elev; otherwise they would work with the water table of an earlier iteration.
void GwfBuyType::buy_cf(int) {
  buy_update_elevation();
}

// ---- connection terms -----------------------------------------------------------------------

BuyConnTerms GwfBuyType::buy_conn_hh_terms(int n, int m, int p, double hn, double hm) {
  // Gives the extra flow from m into n as amatnm * hm - amatnn * hn + rhsterm, which equals cond *
  // ((rhoavg / rho0 - 1) * (hm - hn) + d * (havg - zavg)). Both formulations give the same flow
  // for the same heads and differ only in what the solver treats as unknown.
  const ConnectionsType& con = *dis->con;
  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  const int j = con.jas(p);
  // cl1 belongs to the lower-numbered cell of the pair and cl2 to the higher, so they swap when
  // the connection is seen from the other side.
  const double cln = n < m ? con.cl1(j) : con.cl2(j);
  const double clm = n < m ? con.cl2(j) : con.cl1(j);
  // With cln 2 and clm 6, w is 0.25: the face is nearer to n, so heads and elevations take 0.75
  // from n and 0.25 from m, while the density takes 0.25 from n and 0.75 from m. Two zero lengths
  // count as equal halves, which avoids dividing by zero.
  const double w = cln + clm > 0.0 ? cln / (cln + clm) : 0.5;
  // The density of n weighs with n's own share of the length; elevations and heads are
  // interpolated to the shared face.
  const double rhoavg = w * dense(n) + (1.0 - w) * dense(m);
  const double zavg = (1.0 - w) * elev(n) + w * elev(m);
  const double havg = (1.0 - w) * hn + w * hm;
  const int ihc = con.ihc(j);
  const double kn = npf->npf_directional_k(n, m, ihc, p);
  const double km = npf->npf_directional_k(m, n, ihc, p);
  double cond;
  // An ihc of 0 is a vertical connection, which has its own conductance rule. Either way the
  // conductance is worked out anew from the heads passed in.
  if (ihc != 0) {
    cond = npf_conn_cond(ibound(n), ibound(m), npf->icelltype(n), npf->icelltype(m), *npf->inewton, ihc, *npf->icellavg,
                         *npf->ibrlnrhc, *npf->icdnupw, npf->condsat(j), hn, hm, npf->sat(n), npf->sat(m), kn, km,
                         top(n), top(m), bot(n), bot(m), cln, clm, con.hwva(j), *npf->satomega, *npf->satmin);
  } else {
    cond = npf_cond_variant(ibound(n), ibound(m), npf->icelltype(n), npf->icelltype(m), *npf->ivarcv, *npf->idewatcv,
                            npf->condsat(j), hn, hm, kn, km, npf->sat(n), npf->sat(m), top(n), top(m), bot(n), bot(m),
                            con.hwva(j));
  }
  const double rho0 = *denseref;
  // Positive when m is the denser cell. Take rho0 1000, densities 1000 and 1020, w 0.5, cond 10,
  // both heads 10 and both elevations 4: d is 0.02, a is 0.1 and the elevation part is -0.8. Form
  // 1 adds 0.2 * 10 for a flow of 1.2; form 2 has amatnn 0 and amatnm 0.2, again 0.2 * 10 - 0.8 =
  // 1.2.
  const double d = (dense(m) - dense(n)) / rho0;
  const double a = cond * (rhoavg / rho0 - 1.0);
  BuyConnTerms t;
  t.rhsterm = -cond * d * zavg;
  if (*iform == 1) {
    t.amatnn = a;
    t.amatnm = a;
    t.rhsterm += cond * d * havg;
  } else {
    t.amatnn = a - (1.0 - w) * cond * d;
    t.amatnm = a + w * cond * d;
  }
  return t;
}

// Each row holds the inflows of its cell, so the neighbour's coefficient is added, the cell's own
// is subtracted from the diagonal, and the constant part changes sign on its way to the right-hand
// side. A connection is met once from each of its cells, and each visit fills that cell's row
// alone.
void GwfBuyType::buy_fc(int, int, const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs,
                        const Array1<double>& hnew) {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == 0) continue;
    // The diagonal stands first in a cell's row, so the connections start one place later. idxglo
    // turns these positions of the model into places in the solution matrix.
    const int idiag = con.ia(n);
    for (int p = idiag + 1; p < con.ia(n + 1); ++p) {
      const int m = con.ja(p);
      if (ibound(m) == 0) continue;
      const BuyConnTerms t = buy_conn_hh_terms(n, m, p, hnew(n), hnew(m));
      rhs(n) -= t.rhsterm;
      amat(idxglo(idiag)) -= t.amatnn;
      amat(idxglo(p)) += t.amatnm;
    }
  }
}

// Uses the same terms as buy_fc, so the reported flows agree with the equations solved. The
// amounts are added to flowja, which must already hold the flows without density effects.
void GwfBuyType::buy_cq(const Array1<double>& hnew, const Array1<double>& flowja) {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    for (int p = con.ia(n) + 1; p < con.ia(n + 1); ++p) {
      const int m = con.ja(p);
      // Handles a connection from its lower-numbered cell only and gives the mirrored entry the
      // opposite sign, so what enters one cell leaves the other exactly.
      if (m <= n) continue;
      const BuyConnTerms t = buy_conn_hh_terms(n, m, p, hnew(n), hnew(m));
      const double q = t.amatnm * hnew(m) + t.rhsterm - t.amatnn * hnew(n);
      flowja(p) += q;
      flowja(con.isym(p)) -= q;
    }
  }
}

// ---- boundary packages ----------------------------------------------------------------------

GwfBuyType::BndColumns GwfBuyType::bnd_columns(const BndType& packobj) const {
  // A column number of 0 means that the package has no such auxiliary variable. Names are compared
  // in the 16-character form used for the species names.
  BndColumns cols;
  const int naux = packobj.naux ? *packobj.naux : 0;
  for (int k = 1; k <= naux; ++k) {
    const std::string name = name16(rtrim(packobj.auxname(k)));
    if (name == name16("DENSITY")) cols.locdense = k;
    if (name == name16("ELEVATION")) cols.locelev = k;
  }
  const int ns = *nrhospecies;
  cols.locconc.assign(static_cast<std::size_t>(ns), 0);
  for (int i = 1; i <= ns; ++i) {
    int loc = 0;
    for (int k = 1; k <= naux; ++k) {
      if (name16(rtrim(packobj.auxname(k))) == cauxspeciesname[static_cast<std::size_t>(i - 1)]) {
        loc = k;
        break;
      }
    }
    if (loc == 0) {
      // Auxiliary concentrations count only when every species has its column.
      std::fill(cols.locconc.begin(), cols.locconc.end(), 0);
      break;
    }
    cols.locconc[static_cast<std::size_t>(i - 1)] = loc;
  }
  return cols;
}

// A DENSITY column wins over concentrations, and the reference density serves when neither exists.
// Testing the first concentration column is enough, because bnd_columns fills all of them or none.
double GwfBuyType::bnd_density(int i, const BndColumns& cols, const Array2<double>& auxvar) {
  if (cols.locdense > 0) return auxvar(cols.locdense, i);
  if (!cols.locconc.empty() && cols.locconc[0] > 0) {
    for (int s = 1; s <= *nrhospecies; ++s) ctemp(s) = auxvar(cols.locconc[static_cast<std::size_t>(s - 1)], i);
    return buy_density(*denseref, span_of(drhodc), span_of(crhoref), span_of(ctemp));
  }
  return *denseref;
}

// The package's flow is hcof * h - rhs, hence the opposite signs of the two updates. Entries with
// no valid cell, or in a cell that is inactive or has a constant head, are passed over. Without an
// ELEVATION column the boundary lies at the cell's own elevation.
void GwfBuyType::ghb_terms(BndType& packobj, const BndColumns& cols, const Array1<double>& hnew) {
  for (int i = 1; i <= *packobj.nbound; ++i) {
    const int n = packobj.nodelist(i);
    if (n < 1 || n > ibound.size() || ibound(n) <= 0) continue;
    const double rhob = bnd_density(i, cols, packobj.auxvar);
    const double zb = cols.locelev > 0 ? packobj.auxvar(cols.locelev, i) : elev(n);
    const BuyGhbTerms t = buy_ghb_coefficients(*denseref, rhob, dense(n), zb, elev(n), packobj.bound(1, i), hnew(n),
                                               packobj.bound(2, i), *iform);
    packobj.hcof(i) += t.hcofterm;
    packobj.rhs(i) -= t.rhsterm;
  }
}

void GwfBuyType::riv_terms(BndType& packobj, const BndColumns& cols, const Array1<double>& hnew) {
  for (int i = 1; i <= *packobj.nbound; ++i) {
    const int n = packobj.nodelist(i);
    if (n < 1 || n > ibound.size() || ibound(n) <= 0) continue;
    const double rhob = bnd_density(i, cols, packobj.auxvar);
    const double stage = packobj.bound(1, i), cond = packobj.bound(2, i), rbot = packobj.bound(3, i);
    const double zb = cols.locelev > 0 ? packobj.auxvar(cols.locelev, i) : elev(n);
    // Once the head is at or below the river bottom the leakage no longer depends on it, so the
    // correction goes to the right-hand side alone. With rhob 1025, a reference of 1000, cond 10
    // and a stage 2 above the bottom, the inflow grows by 0.025 * 10 * 2 = 0.5.
    if (hnew(n) > rbot) {
      const BuyGhbTerms t = buy_ghb_coefficients(*denseref, rhob, dense(n), zb, elev(n), stage, hnew(n), cond, *iform);
      packobj.hcof(i) += t.hcofterm;
      packobj.rhs(i) -= t.rhsterm;
    } else {
      packobj.rhs(i) -= (rhob / *denseref - 1.0) * cond * (stage - rbot);
    }
  }
}

void GwfBuyType::drn_terms(BndType& packobj, const Array1<double>& hnew) {
  for (int i = 1; i <= *packobj.nbound; ++i) {
    const int n = packobj.nodelist(i);
    if (n < 1 || n > ibound.size() || ibound(n) <= 0) continue;
    const double e = packobj.bound(1, i), cond = packobj.bound(2, i);
    if (hnew(n) > e) {
      const double t = -(dense(n) / *denseref - 1.0) * cond;
      packobj.hcof(i) += t;
      packobj.rhs(i) += e * t;
    }
  }
}

void GwfBuyType::density_terms(BndType& packobj, const BndColumns& cols, Array2<double>& denseterms) {
  // Entries beyond the table (a package not yet activated) get nothing.
  const int nbound = denseterms.size1() >= 3 ? std::min(*packobj.nbound, denseterms.size2()) : 0;
  // The three rows are the boundary's relative density, the cell's relative density and the cell's
  // elevation; the package works out its own flow terms from them. Skipped entries keep what the
  // table held before.
  for (int i = 1; i <= nbound; ++i) {
    const int n = packobj.nodelist(i);
    if (n < 1 || n > ibound.size() || ibound(n) <= 0) continue;
    const double rhob = bnd_density(i, cols, packobj.auxvar);
    denseterms(1, i) = rhob / *denseref;
    denseterms(2, i) = dense(n) / *denseref;
    denseterms(3, i) = elev(n);
  }
}

// These three package types compute their flows themselves and need a table instead of corrected
// coefficients. Activation has to precede buy_cf_bnd, since density_terms fills nothing in a table
// of fewer than three rows.
void GwfBuyType::buy_ar_bnd(BndType& packobj, const Array1<double>&) {
  const std::string ftype = trim(packobj.filtyp);
  if (ftype != "LAK" && ftype != "SFR" && ftype != "MAW") return;
  if (auto* user = dynamic_cast<BuyDensityTermsUser*>(&packobj)) user->buy_density_activate();
}

// For GHB, RIV and DRN the corrections are added to hcof and rhs, so the package must have set
// both afresh beforehand; a second call on the same values would count the density effect twice.
void GwfBuyType::buy_cf_bnd(BndType& packobj, const Array1<double>& hnew) {
  const std::string ftype = trim(packobj.filtyp);
  if (ftype != "GHB" && ftype != "RIV" && ftype != "DRN" && ftype != "LAK" && ftype != "SFR" && ftype != "MAW") return;
  const BndColumns cols = bnd_columns(packobj);
  if (ftype == "GHB") {
    ghb_terms(packobj, cols, hnew);
  } else if (ftype == "RIV") {
    riv_terms(packobj, cols, hnew);
  } else if (ftype == "DRN") {
    drn_terms(packobj, hnew);
  } else if (auto* user = dynamic_cast<BuyDensityTermsUser*>(&packobj)) {
    density_terms(packobj, cols, user->buy_density_terms());
  }
}

// ---- output and release ---------------------------------------------------------------------

void GwfBuyType::buy_ot_dv(int idvsave) {
  if (idvsave == 0 || *ioutdense == 0) return;
  dis->record_array(dense, *iout, 0, *ioutdense, kTextDensity, PrintLayout{}, 0, 0, ' ', 1.0e30);
}

// The input unit is looked at before npkg_da releases the package's storage. npf is borrowed from
// the flow model, so the pointer is dropped and nothing is deleted through it.
void GwfBuyType::buy_da() {
  if (inunit && *inunit > 0) {
    cmodelname.clear();
    cauxspeciesname.clear();
    modelconc.clear();
  }
  if (id) npkg_da();
  npf = nullptr;
  ibound = {};
}

// ---- the model's phases ---------------------------------------------------------------------

void GwfBuyType::npkg_df(const ModelStep& s) {
  buy_df(*s.dis);
}

void GwfBuyType::npkg_ar(const ModelStep& s) {
  // Hands the member npf back to itself, so it must have been set before this phase;
  // buy_conn_hh_terms uses it without a null test.
  buy_ar(npf, s.ibound);
}

void GwfBuyType::npkg_rp(const ModelStep&) {
  buy_rp();
}

void GwfBuyType::npkg_ad(const ModelStep&) {
  buy_ad();
}

void GwfBuyType::npkg_cf(const ModelStep& s) {
  buy_cf(s.kiter);
}

void GwfBuyType::npkg_fc(const ModelStep& s) {
  buy_fc(s.kiter, s.njasln, s.amatsln, s.idxglo, s.rhs, s.x);
}

void GwfBuyType::npkg_cq(const ModelStep& s) {
  buy_cq(s.x, s.flowja);
}

void GwfBuyType::npkg_dv(const ModelStep& s) {
  buy_ot_dv(s.idvsave);
}

}  // namespace qv
