#include "model/gwf_gwf_exchange.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "boundary/gwf_mvr.hpp"
#include "discretization/dis_base.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/npf_conductance.hpp"
#include "model/ghost_node.hpp"
#include "model/gwf.hpp"
#include "output/obs.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr const char* kBudText = "    FLOW-JA-FACE";
constexpr double kDegToRad = 0.017453292519943295;

std::string rjust(std::string_view s, std::size_t w) {
  const std::string t = trim(s);
  return t.size() >= w ? t : std::string(w - t.size(), ' ') + t;
}

std::string cell_text(NumericalModelType& m, int noder) {
  std::string s;
  m.dis->noder_to_string(noder, s);
  return trim(s);
}

std::string user_cell_text(NumericalModelType& m, int nodeu) {
  std::string s;
  m.dis->nodeu_to_string(nodeu, s);
  return trim(s);
}

// First position p in first..last with ja(p) == col, 0 when there is none.
int find_in_row(const Array1<int>& ja, int first, int last, int col) {
  for (int p = first; p <= last; ++p)
    if (ja(p) == col) return p;
  return 0;
}

// Saturated thickness of the face of a horizontal pair for its specific-discharge area: 0 with an
// inactive cell, the mean full thickness of two confined cells, with upstream weighting the
// smoothed saturated thickness of the cell with the higher head, otherwise the mean of the two
// saturated thicknesses (each cut to the overlap of the cells for a staggered connection).
double face_thickness(int ibdn, int ibdm, int ictn, int ictm, int iupw, int ihc, double hn, double hm, double satn,
                      double satm, double topn, double topm, double botn, double botm, double satomega) {
  if (ibdn == 0 || ibdm == 0) return 0.0;
  if (ictn == 0 && ictm == 0) return 0.5 * ((topn - botn) + (topm - botm));
  if (iupw != 0) {
    if (hn > hm) return smooth_sat_quad(topn, botn, hn, satomega) * (topn - botn);
    return smooth_sat_quad(topm, botm, hm, satomega) * (topm - botm);
  }
  double bn = 0.0, bm = 0.0;
  npf_sat_thickness(ihc, satn, satm, topn, topm, botn, botm, bn, bm);
  return 0.5 * (bn + bm);
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

GwfExchangeType::GwfExchangeType() = default;
GwfExchangeType::~GwfExchangeType() = default;

void gwf_gwf_cr(const std::string& filename, int id, int m1, int m2) {
  auto owned = std::make_unique<GwfExchangeType>();
  GwfExchangeType* exg = owned.get();
  exg_add_to_list(exchange_list(), std::move(owned));
  exg->id = id;
  exg->name = fixed_len(("GWF-GWF_" + itoa(id)).substr(0, 16), 16);
  exg->memoryPath = create_mem_path(rtrim(exg->name));
  exg->filename.clear();
  exg->dcx_allocate_scalars();
  exg->filename = trim(filename);
  exg->typeName = "GWF-GWF";
  for (int k : {m1, m2}) {
    BaseModelType* mb = model_get_from_list(model_list(), k);
    auto* gwf = dynamic_cast<GwfModelType*>(mb);
    // The exchange reads a flow model's grid, heads and flow package: any other model has none.
    if (!gwf) {
      sim_store_error("ERROR.  GWF-GWF EXCHANGE " + trim(exg->name) + " JOINS MODEL " + itoa(k) +
                      (mb ? " (" + trim(mb->name) + ")" : std::string()) + ", WHICH IS NOT A GWF MODEL.");
      sim_store_error_filename(exg->filename);
      util_stop_with_code(2);  // not reached: the terminating store ends the run
    }
    if (k == m1) {
      exg->model1 = gwf;
      exg->gwfmodel1 = gwf;
    } else {
      exg->model2 = gwf;
      exg->gwfmodel2 = gwf;
    }
  }
  exg->obs = obs_cr(exg->inobs);
}

void GwfExchangeType::dcx_allocate_scalars() {
  DisConnExchangeType::dcx_allocate_scalars();
  for (auto [p, nm] : {std::pair{&iprpak, "IPRPAK"},
                       {&iprflow, "IPRFLOW"},
                       {&ipakcb, "IPAKCB"},
                       {&icellavg, "ICELLAVG"},
                       {&ivarcv, "IVARCV"},
                       {&idewatcv, "IDEWATCV"},
                       {&inewton, "INEWTON"},
                       {&ingnc, "INGNC"},
                       {&inmvr, "INMVR"},
                       {&inobs, "INOBS"},
                       {&inamedbound, "INAMEDBOUND"}}) {
    mem_allocate(*p, nm, memoryPath);
    **p = 0;
  }
  mem_allocate(satomega, "SATOMEGA", memoryPath);
  *satomega = 0.0;
  // Registered now so that it exists (empty) whether or not AUXILIARY is given.
  mem_allocate(auxname, LENAUXNAME, 0, "AUXNAME", memoryPath);
}

void GwfExchangeType::fail(const std::string& msg) {
  sim_store_error(msg);
  parser.parser_store_error_unit();
  util_stop_with_code(2);  // not reached: the terminating store ends the run
}

// ---- define -----------------------------------------------------------------------------------

void GwfExchangeType::exg_df() {
  const int iout = simvars().sim_listing_unit;
  int inunit = 0;
  unit_write(iout, "");
  unit_write(iout, " Creating exchange: " + rtrim(name));
  openfile(inunit, iout, filename, "GWF-GWF");
  parser.parser_initialize(inunit, iout);
  if (*model1->idsoln != *model2->idsoln) {
    fail(
        "ERROR.  TWO MODELS ARE CONNECTED IN A GWF EXCHANGE BUT THEY ARE IN DIFFERENT SOLUTIONS. GWF MODELS MUST "
        "BE IN SAME SOLUTION: " +
        trim(model1->name) + " " + trim(model2->name));
  }
  gwf_gwf_read_options(iout);
  gwf_gwf_read_dimensions(iout);
  dcx_allocate_arrays();
  gwf_gwf_read_data(iout);
  for (GwfModelType* m : {gwfmodel1, gwfmodel2})
    if (m->npf) m->npf.get()->npf_add_edge_count(*nexg);
  if (*ingnc > 0) {
    gnc_cr(gnc, name, *ingnc, iout);
    gwf_gwf_read_gnc();
  }
  if (*inmvr > 0) gwf_gwf_read_mvr(iout);
  unit_close(inunit);
  gwf_gwf_df_obs();
  obs->obs_df(iout, name, "GWF-GWF", model1->dis);
}

std::string GwfExchangeType::filein_name(const std::string& keyword, bool check_blank) {
  std::string word;
  parser.parser_get_string_caps(word);
  if (word != "FILEIN") fail(keyword + " KEYWORD MUST BE FOLLOWED BY \"FILEIN\" then by filename.");
  std::string fname;
  parser.parser_get_string(fname);
  if (check_blank && is_blank(fname)) fail("NO " + keyword + " FILE SPECIFIED.");
  return trim(fname);
}

void GwfExchangeType::gwf_gwf_read_options(int iout) {
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("OPTIONS", isfound, ierr, true, false);
  if (isfound) {
    unit_write(iout, " PROCESSING GWF EXCHANGE OPTIONS");
    for (;;) {
      bool eob = false;
      parser.parser_get_next_line(eob);
      if (eob) break;
      std::string kw;
      parser.parser_get_string_caps(kw);
      if (kw == "AUXILIARY") {
        std::vector<std::string> names;
        int ws = 0, we = 0;
        io_read_aux_names(*naux, parser.parser_get_unit(), iout, parser.linepos, ws, we, names, parser.line,
                          "GWF_GWF_Exchange");
        mem_reallocate(auxname, LENAUXNAME, *naux, "AUXNAME", memoryPath);
        for (int k = 1; k <= *naux; ++k) {
          auxname(k) = fixed_len(names[static_cast<std::size_t>(k - 1)], LENAUXNAME);
          if (rtrim(auxname(k)) == "ANGLDEGX") *ianglex = k;
          if (rtrim(auxname(k)) == "CDIST") *icdist = k;
        }
      } else if (kw == "PRINT_INPUT") {
        *iprpak = 1;
        unit_write(iout, "    THE LIST OF EXCHANGES WILL BE PRINTED.");
      } else if (kw == "PRINT_FLOWS") {
        *iprflow = 1;
        unit_write(iout, "    EXCHANGE FLOWS WILL BE PRINTED TO LIST FILES.");
      } else if (kw == "SAVE_FLOWS") {
        *ipakcb = -1;
        unit_write(iout, "    EXCHANGE FLOWS WILL BE SAVED TO BINARY BUDGET FILES.");
      } else if (kw == "ALTERNATIVE_CELL_AVERAGING") {
        std::string method;
        parser.parser_get_string_caps(method);
        if (method == "LOGARITHMIC") {
          *icellavg = 1;
        } else if (method == "AMT-LMK") {
          *icellavg = 2;
        } else {
          fail("Unknown cell averaging method '" + method + "'.");
        }
        unit_write(iout, "    CELL AVERAGING METHOD HAS BEEN SET TO: " + method);
      } else if (kw == "VARIABLECV") {
        *ivarcv = 1;
        unit_write(iout, "    VERTICAL CONDUCTANCE VARIES WITH WATER TABLE.");
        std::string next;
        parser.parser_get_string_caps(next);
        if (next == "DEWATERED") {
          *idewatcv = 1;
          unit_write(iout, "    VERTICAL CONDUCTANCE ACCOUNTS FOR DEWATERED PORTION OF   AN UNDERLYING CELL.");
        }
      } else if (kw == "NEWTON") {
        *inewton = 1;
        unit_write(iout, "    NEWTON-RAPHSON method used for unconfined cells");
      } else if (kw == "GNC6") {
        const std::string fname = filein_name("GNC6", true);
        openfile(*ingnc, iout, fname, "GNC");
        unit_write(iout, "    GHOST NODES WILL BE READ FROM " + fname);
      } else if (kw == "MVR6") {
        const std::string fname = filein_name("MVR6", true);
        openfile(*inmvr, iout, fname, "MVR");
        unit_write(iout, "    WATER MOVER INFORMATION WILL BE READ FROM " + fname);
      } else if (kw == "BOUNDNAMES") {
        *inamedbound = 1;
        unit_write(iout, "    EXCHANGE BOUNDARIES HAVE NAMES IN LAST COLUMN.");
      } else if (kw == "OBS6") {
        // A blank name would open no file for the observations.
        const std::string fname = filein_name("OBS6", true);
        obs->active = true;
        obs->inputFilename = fname;
        openfile(*inobs, iout, fname, "OBS");
      } else {
        fail("Unknown gwf exchange option '" + kw + "'.");
      }
    }
    unit_write(iout, " END OF GWF EXCHANGE OPTIONS");
  }
  if (*inewton > 0) *satomega = DEM6;
}

void GwfExchangeType::gwf_gwf_read_dimensions(int iout) {
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("DIMENSIONS", isfound, ierr, true, true);
  if (!isfound) fail("Required dimensions block not found.");
  unit_write(iout, " PROCESSING EXCHANGE DIMENSIONS");
  for (;;) {
    bool eob = false;
    parser.parser_get_next_line(eob);
    if (eob) break;
    std::string kw;
    parser.parser_get_string_caps(kw);
    if (kw == "NEXG") {
      *nexg = parser.parser_get_integer();
      unit_write(iout, "    NEXG = " + itoa(*nexg));
    } else {
      fail("Unknown dimension '" + kw + "'.");
    }
  }
  // A negative count would size every connection array below zero.
  if (*nexg < 0) fail("NEXG MUST NOT BE NEGATIVE: " + itoa(*nexg));
  unit_write(iout, " END OF EXCHANGE DIMENSIONS");
}

void GwfExchangeType::dcx_allocate_arrays() {
  DisConnExchangeType::dcx_allocate_arrays();
  mem_allocate(cond, *nexg, "COND", memoryPath);
  mem_allocate(idxglo, *nexg, "IDXGLO", memoryPath);
  mem_allocate(idxsymglo, *nexg, "IDXSYMGLO", memoryPath);
  mem_allocate(condsat, *nexg, "CONDSAT", memoryPath);
  mem_allocate(simvals, *nexg, "SIMVALS", memoryPath);
  arrays_ = true;
  boundname.assign(static_cast<std::size_t>(*inamedbound != 0 ? *nexg : 1), std::string(LENBOUNDNAME, ' '));
  if (*iprflow == 0) return;
  const int ntabcol = *inamedbound != 0 ? 4 : 3;
  for (auto [tab, model] : {std::pair{&outputtab1, gwfmodel1}, {&outputtab2, gwfmodel2}}) {
    table_cr(*tab, name, "    ");
    (*tab)->table_df(*nexg, ntabcol, *model->iout, true);
    (*tab)->table_initialize_column("NUMBER", 10, 1);
    (*tab)->table_initialize_column("CELLID", 20, 0);
    (*tab)->table_initialize_column("RATE", 15, 1);
    if (*inamedbound != 0) (*tab)->table_initialize_column("NAME", 20, 0);
  }
}

void GwfExchangeType::gwf_gwf_read_data(int iout) {
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("EXCHANGEDATA", isfound, ierr, true, true);
  if (!isfound) fail("Required exchangedata block not found.");
  unit_write(iout, " PROCESSING EXCHANGEDATA");
  if (*iprpak != 0) {
    std::string head = "     " + rjust("NODEM1", 10) + rjust("NODEM2", 10) + rjust("IHC", 10) + rjust("CL1", 16) +
                       rjust("CL2", 16) + rjust("HWVA", 16);
    for (int k = 1; k <= *naux; ++k) head += rjust(auxname(k), 16);
    if (*inamedbound != 0) head += " BOUNDNAME      ";
    unit_write(iout, head);
  }
  const int in = parser.parser_get_unit();
  int nread = 0;
  bool ended = false;
  for (int i = 1; i <= *nexg; ++i) {
    bool eob = false;
    parser.parser_get_next_line(eob);
    if (eob) {
      ended = true;
      break;
    }
    ++nread;
    std::string cellid1, cellid2;
    parser.parser_get_cellid(*model1->dis->ndim, cellid1);
    const int nodeu1 = model1->dis->nodeu_from_cellid(cellid1, in, iout, false, false);
    parser.parser_get_cellid(*model2->dis->ndim, cellid2);
    const int nodeu2 = model2->dis->nodeu_from_cellid(cellid2, in, iout, false, false);
    ihc(i) = parser.parser_get_integer();
    cl1(i) = parser.parser_get_double();
    cl2(i) = parser.parser_get_double();
    hwva(i) = parser.parser_get_double();
    for (int k = 1; k <= *naux; ++k) auxvar(k, i) = parser.parser_get_double();
    if (*inamedbound != 0) {
      std::string bname;
      parser.parser_get_string(bname, true);
      boundname[static_cast<std::size_t>(i - 1)] = fixed_len(bname, LENBOUNDNAME);
    }
    nodem1(i) = nodeu1 > 0 ? model1->dis->get_nodenumber_idx1(nodeu1, 0) : 0;
    nodem2(i) = nodeu2 > 0 ? model2->dis->get_nodenumber_idx1(nodeu2, 0) : 0;
    if (*iprpak != 0) {
      std::string row = "     " + user_cell_text(*model1, nodeu1) + " " + user_cell_text(*model2, nodeu2) +
                        fmt_i(ihc(i), 10) + fmt_g(cl1(i), 16, 6) + fmt_g(cl2(i), 16, 6) + fmt_g(hwva(i), 16, 6);
      for (int k = 1; k <= *naux; ++k) row += fmt_g(auxvar(k, i), 16, 6);
      if (*inamedbound != 0) row += " " + rtrim(boundname[static_cast<std::size_t>(i - 1)]);
      unit_write(iout, row);
    }
    if (nodem1(i) < 1)
      sim_store_error(trim(model1->name) + " Cell is outside active grid domain " + trim(cellid1) + ".");
    if (nodem2(i) < 1)
      sim_store_error(trim(model2->name) + " Cell is outside active grid domain " + trim(cellid2) + ".");
    // A zero or negative length sum divides the conductance by zero or turns it around; a
    // negative face width or area gives a negative conductance.
    if (!(cl1(i) + cl2(i) > 0.0)) {
      sim_store_error("ERROR.  EXCHANGE CONNECTION " + itoa(i) + ": CL1 + CL2 MUST BE GREATER THAN ZERO.");
    }
    if (hwva(i) < 0.0) sim_store_error("ERROR.  EXCHANGE CONNECTION " + itoa(i) + ": HWVA MUST NOT BE NEGATIVE.");
  }
  if (ended) {
    // The connections without a row would be left unset.
    sim_store_error("ERROR.  EXCHANGEDATA BLOCK HAS " + itoa(nread) + " ROWS BUT NEXG IS " + itoa(*nexg) + ".");
  } else {
    int extra = 0;
    for (;;) {
      bool eob = false;
      parser.parser_get_next_line(eob);
      if (eob) break;
      ++extra;
    }
    if (extra > 0) {
      sim_store_warning("EXCHANGEDATA block of file '" + filename + "' has " + itoa(extra) +
                        " rows beyond NEXG = " + itoa(*nexg) + "; they were not read.");
    }
  }
  if (sim_count_errors() > 0) fail("Errors encountered in exchange input file.");
  unit_write(iout, " END OF EXCHANGEDATA");
}

void GwfExchangeType::gwf_gwf_read_gnc() {
  GhostNodeType& g = *gnc;
  g.gnc_df(*model1, *model2);
  const int gncunit = *ingnc;
  auto stop_gnc = [gncunit] {
    sim_store_error_unit(gncunit);
    util_stop_with_code(2);  // not reached: the terminating store ends the run
  };
  if (!*g.implicit && *inewton != 0) {
    sim_store_error("GNC IS EXPLICIT, BUT GWF EXCHANGE HAS ACTIVE NEWTON.");
    sim_store_error("ADD IMPLICIT OPTION TO GNC OR REMOVE NEWTON FROM GWF EXCHANGE.");
    stop_gnc();
  }
  if (*g.nexg != *nexg) {
    sim_store_error("NUMBER OF EXCHANGES DOES NOT MATCH NUMBER OF GNCs");
    stop_gnc();
  }
  for (int i = 1; i <= *nexg; ++i) {
    if (nodem1(i) != g.nodem1(i) || nodem2(i) != g.nodem2(i)) {
      sim_store_error("EXCHANGE NODES " + itoa(model1->dis->get_nodeuser(nodem1(i))) + " AND " +
                      itoa(model2->dis->get_nodeuser(nodem2(i))) + " NOT CONSISTENT WITH GNC NODES " +
                      itoa(model1->dis->get_nodeuser(g.nodem1(i))) + " AND " +
                      itoa(model2->dis->get_nodeuser(g.nodem2(i))));
    }
  }
  if (sim_count_errors() > 0) stop_gnc();
  unit_close(gncunit);
}

void GwfExchangeType::gwf_gwf_read_mvr(int iout) {
  // The mover reads its file in its own phases; its lines name the model of each package.
  mvr_cr(mvr, name, *inmvr, iout, model1->dis, 1);
}

// ---- connections ------------------------------------------------------------------------------

void GwfExchangeType::numexg_ac(SparseMatrix& sparse) {
  for (int i = 1; i <= *nexg; ++i) {
    const int iglo = nodem1(i) + *model1->moffset;
    const int jglo = nodem2(i) + *model2->moffset;
    sparse.sparse_addconnection(iglo, jglo, 1);
    sparse.sparse_addconnection(jglo, iglo, 1);
  }
  if (*ingnc > 0) gnc->gnc_ac(sparse);
}

void GwfExchangeType::numexg_mc(const Array1<int>& iasln, const Array1<int>& jasln) {
  for (int i = 1; i <= *nexg; ++i) {
    const int iglo = nodem1(i) + *model1->moffset;
    const int jglo = nodem2(i) + *model2->moffset;
    idxglo(i) = find_in_row(jasln, iasln(iglo), iasln(iglo + 1) - 1, jglo);
    idxsymglo(i) = find_in_row(jasln, iasln(jglo), iasln(jglo + 1) - 1, iglo);
  }
  if (*ingnc > 0) gnc->gnc_mc(iasln, jasln);
}

// ---- allocate and read ------------------------------------------------------------------------

void GwfExchangeType::connection_k(int i, double& kn, double& km) {
  GwfNpfType& npf1 = *gwfmodel1->npf;
  GwfNpfType& npf2 = *gwfmodel2->npf;
  const int n = nodem1(i), m = nodem2(i);
  if (ihc(i) == 0) {
    const std::array<double, 3> up{0.0, 0.0, 1.0};
    kn = npf1.npf_directional_k(n, 0, 0, std::nullopt, up);
    km = npf2.npf_directional_k(m, 0, 0, std::nullopt, up);
    return;
  }
  kn = npf1.k11(n);
  km = npf2.k11(m);
  if (*ianglex > 0) {
    const double angle = auxvar(*ianglex, i) * kDegToRad;
    const std::array<double, 3> vg{std::fabs(std::cos(angle)), std::fabs(std::sin(angle)), 0.0};
    if (*npf1.ik22 != 0) kn = npf1.npf_directional_k(n, 0, ihc(i), std::nullopt, vg);
    if (*npf2.ik22 != 0) km = npf2.npf_directional_k(m, 0, ihc(i), std::nullopt, vg);
  }
}

void GwfExchangeType::exg_ar() {
  GwfNpfType* npf1 = gwfmodel1->npf.get();
  GwfNpfType* npf2 = gwfmodel2->npf.get();
  if (!npf1 || !npf2) {
    // Not reached in a run: a flow model without its flow package stops at its creation.
    sim_store_error("ERROR.  GWF-GWF EXCHANGE " + trim(name) + " NEEDS THE NODE PROPERTY FLOW PACKAGE OF BOTH MODELS.",
                    true);
    return;
  }
  if (*inmvr > 0) mvr->mvr_ar();
  const bool k22 = *npf1->ik22 != 0 || *npf2->ik22 != 0;
  const bool spdis = *npf1->icalcspdis != 0 || *npf2->icalcspdis != 0;
  // Each check ends the run at once, naming the exchange file.
  auto stop = [this](const std::string& msg) {
    sim_store_error(msg);
    sim_store_error_filename(filename);
    util_stop_with_code(2);  // not reached: the terminating store ends the run
  };
  if (k22 && *ianglex == 0) {
    stop(
        "GWF-GWF requires that ANGLDEGX be specified as an auxiliary variable because K22 was specified in one or "
        "both groundwater models.");
  }
  if (spdis && *ianglex == 0) {
    stop(
        "GWF-GWF requires that ANGLDEGX be specified as an auxiliary variable because specific discharge is being "
        "calculated in one or both groundwater models.");
  }
  if (spdis && *icdist == 0) {
    stop(
        "GWF-GWF requires that CDIST be specified as an auxiliary variable because specific discharge is being "
        "calculated in one or both groundwater models.");
  }
  DisBaseType& d1 = *model1->dis;
  DisBaseType& d2 = *model2->dis;
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    double kn = 0.0, km = 0.0;
    connection_k(i, kn, km);
    if (ihc(i) != 0) {
      condsat(i) =
          npf_conn_cond(1, 1, 1, 1, 0, ihc(i), *icellavg, 0, 0, 1.0, d1.top(n), d2.top(m), npf1->sat(n), npf2->sat(m),
                        kn, km, d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), cl1(i), cl2(i), hwva(i), *satomega);
    } else {
      condsat(i) = npf_cond_variant(1, 1, 1, 1, 1, 1, 1.0, d1.bot(n), d2.bot(m), kn, km, npf1->sat(n), npf2->sat(m),
                                    d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), hwva(i));
    }
  }
  obs->obs_ar();
}

// ---- time step --------------------------------------------------------------------------------

void GwfExchangeType::exg_rp() {
  const auto& t = tdis();
  if (!t.READNEWDATA || !*t.READNEWDATA) return;
  if (*inmvr > 0) mvr->mvr_rp();
  gwf_gwf_rp_obs();
}

void GwfExchangeType::numexg_ad() {
  if (*inmvr > 0) mvr->mvr_ad();
  obs->obs_ad();
}

void GwfExchangeType::numexg_cf(int kiter) {
  gwf_gwf_rewet(kiter);
}

void GwfExchangeType::gwf_gwf_rewet(int kiter) {
  GwfNpfType& npf1 = *gwfmodel1->npf;
  GwfNpfType& npf2 = *gwfmodel2->npf;
  const auto& t = tdis();
  auto report = [&](NumericalModelType& own, int cown, NumericalModelType& other, int cother) {
    unit_write(*own.iout, " CELL " + cell_text(own, cown) + " REWET FROM GWF MODEL " + trim(other.name) + " CELL " +
                              cell_text(other, cother) + " FOR ITER. " + itoa(kiter) + " STEP " + itoa(*t.KSTP) +
                              " PERIOD " + itoa(*t.KPER));
  };
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    const double hn = model1->x(n), hm = model2->x(m);
    const int ibdn = model1->ibound(n), ibdm = model2->ibound(m);
    int irewet = 0;
    npf1.npf_rewet_exchange_cell(kiter, n, hm, ibdm, ihc(i), model1->x, irewet);
    if (irewet == 1) report(*model1, n, *model2, m);
    irewet = 0;
    npf2.npf_rewet_exchange_cell(kiter, m, hn, ibdn, ihc(i), model2->x, irewet);
    if (irewet == 1) report(*model2, m, *model1, n);
  }
}

void GwfExchangeType::gwf_gwf_calc_cond() {
  GwfNpfType& npf1 = *gwfmodel1->npf;
  GwfNpfType& npf2 = *gwfmodel2->npf;
  DisBaseType& d1 = *model1->dis;
  DisBaseType& d2 = *model2->dis;
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    const int ibdn = model1->ibound(n), ibdm = model2->ibound(m);
    const int ictn = npf1.icelltype(n), ictm = npf2.icelltype(m);
    const double hn = model1->x(n), hm = model2->x(m);
    double kn = 0.0, km = 0.0;
    connection_k(i, kn, km);
    if (ihc(i) != 0) {
      cond(i) = npf_conn_cond(ibdn, ibdm, ictn, ictm, *inewton, ihc(i), *icellavg, 0, 0, condsat(i), hn, hm,
                              npf1.sat(n), npf2.sat(m), kn, km, d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), cl1(i),
                              cl2(i), hwva(i), *satomega);
    } else {
      cond(i) = npf_cond_variant(ibdn, ibdm, ictn, ictm, *ivarcv, *idewatcv, condsat(i), hn, hm, kn, km, npf1.sat(n),
                                 npf2.sat(m), d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), hwva(i));
    }
  }
}

void GwfExchangeType::numexg_fc(int kiter, const Array1<int>& iasln, const Array1<double>& amatsln,
                                const Array1<double>&, int inwtflag) {
  gwf_gwf_calc_cond();
  if (*ingnc > 0)
    for (int i = 1; i <= *nexg; ++i) gnc->cond(i) = cond(i);
  for (int i = 1; i <= *nexg; ++i) {
    const int r1 = nodem1(i) + *model1->moffset;
    const int r2 = nodem2(i) + *model2->moffset;
    // Added rather than set, so that a cell pair listed twice carries both connections in its
    // off-diagonal entries as it does on the diagonals.
    amatsln(idxglo(i)) += cond(i);
    amatsln(idxsymglo(i)) += cond(i);
    amatsln(iasln(r1)) -= cond(i);
    amatsln(iasln(r2)) -= cond(i);
  }
  if (*ingnc > 0) gnc->gnc_fc(kiter, amatsln);
  if (*inmvr > 0) mvr->mvr_fc();
  if (*inewton != 0 && inwtflag != 0) {
    gwf_gwf_fn(kiter, iasln, amatsln);
    if (*ingnc > 0) {
      gnc->gnc_fn(kiter, amatsln.size(), amatsln, condsat, &ihc, *ivarcv, &gwfmodel1->npf.get()->icelltype,
                  &gwfmodel2->npf.get()->icelltype);
    }
  }
}

void GwfExchangeType::gwf_gwf_fn(int, const Array1<int>& iasln, const Array1<double>& amatsln) {
  const Array1<int>& ict1 = gwfmodel1->npf.get()->icelltype;
  const Array1<int>& ict2 = gwfmodel2->npf.get()->icelltype;
  DisBaseType& d1 = *model1->dis;
  DisBaseType& d2 = *model2->dis;
  for (int i = 1; i <= *nexg; ++i) {
    if (ihc(i) == 0) continue;
    const int n = nodem1(i), m = nodem2(i);
    // A connection with an inactive cell carries no flow, so it has no derivative either.
    if (model1->ibound(n) == 0 || model2->ibound(m) == 0) continue;
    const int r1 = n + *model1->moffset, r2 = m + *model2->moffset;
    const double hn = model1->x(n), hm = model2->x(m);
    const bool n_up = hn > hm;
    if ((n_up ? ict1(n) : ict2(m)) == 0) continue;
    double top = n_up ? d1.top(n) : d2.top(m);
    double bot = n_up ? d1.bot(n) : d2.bot(m);
    if (ihc(i) == 2) {
      top = std::min(d1.top(n), d2.top(m));
      bot = std::max(d1.bot(n), d2.bot(m));
    }
    const double hup = n_up ? hn : hm, hdn = n_up ? hm : hn;
    const double d = smooth_sat_quad_deriv(top, bot, hup);
    const double t = -condsat(i) * (hup - hdn) * d;
    if (n_up) {
      model1->rhs(n) += t * hn;
      model2->rhs(m) -= t * hn;
      amatsln(iasln(r1)) += t;
      if (model2->ibound(m) > 0) amatsln(idxsymglo(i)) -= t;
    } else {
      const double u = -t;
      model1->rhs(n) += u * hm;
      model2->rhs(m) -= u * hm;
      amatsln(iasln(r2)) -= u;
      if (model1->ibound(n) > 0) amatsln(idxglo(i)) += u;
    }
  }
}

int GwfExchangeType::numexg_get_iasym() {
  if (*inewton != 0) return 1;
  if (*ingnc > 0 && *gnc->iasym != 0) return 1;
  return 0;
}

// ---- flows and budget -------------------------------------------------------------------------

double GwfExchangeType::gwf_gwf_qcalc(int i, int n, int m) {
  return (model2->x(m) - model1->x(n)) * cond(i);
}

double GwfExchangeType::corrected_flow(int i) {
  double q = gwf_gwf_qcalc(i, nodem1(i), nodem2(i));
  if (*ingnc > 0) q += gnc->gnc_conn_correction(i);
  return q;
}

void GwfExchangeType::numexg_cq(int&, int, int) {
  for (int i = 1; i <= *nexg; ++i) {
    const bool active = model1->ibound(nodem1(i)) != 0 && model2->ibound(nodem2(i)) != 0;
    simvals(i) = active ? corrected_flow(i) : 0.0;
  }
  const int spdis1 = *gwfmodel1->npf.get()->icalcspdis, spdis2 = *gwfmodel2->npf.get()->icalcspdis;
  if (spdis1 != 0 || spdis2 != 0) store_spdis_edges();
}

void GwfExchangeType::store_spdis_edges() {
  GwfNpfType& npf1 = *gwfmodel1->npf;
  GwfNpfType& npf2 = *gwfmodel2->npf;
  DisBaseType& d1 = *model1->dis;
  DisBaseType& d2 = *model2->dis;
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    if ((ihc(i) != 0 && *ianglex == 0) || *icdist == 0) {
      sim_store_error("error in gwf_gwf_cq", true);
      return;
    }
    double q = simvals(i);
    double nx = 0.0, ny = 0.0, area = hwva(i);
    if (ihc(i) != 0) {
      const double angle = auxvar(*ianglex, i) * kDegToRad;
      nx = std::cos(angle);
      ny = std::sin(angle);
      area = hwva(i) * face_thickness(model1->ibound(n), model2->ibound(m), npf1.icelltype(n), npf2.icelltype(m),
                                      *inewton, ihc(i), model1->x(n), model2->x(m), npf1.sat(n), npf2.sat(m), d1.top(n),
                                      d2.top(m), d1.bot(n), d2.bot(m), *satomega);
    } else if (d2.bot(m) > d1.bot(n)) {
      q = -q;
    }
    const double cdist = auxvar(*icdist, i);
    const double dist1 = cdist * cl1(i) / (cl1(i) + cl2(i));
    const double dist2 = cdist * cl2(i) / (cl1(i) + cl2(i));
    if (*npf1.icalcspdis == 1) {
      npf1.npf_store_edge(n, ihc(i), q, area, nx, ny, dist1);
      model1->flowja(d1.con->ia(n)) += q;
    }
    if (*npf2.icalcspdis == 1) {
      if (ihc(i) != 0) q = -q;
      npf2.npf_store_edge(m, ihc(i), q, area, -nx, -ny, dist2);
      model2->flowja(d2.con->ia(m)) += q;
    }
  }
}

void GwfExchangeType::numexg_bd(int&, int, int) {
  double ratin = 0.0, ratout = 0.0;
  for (int i = 1; i <= *nexg; ++i) {
    if (simvals(i) > 0.0)
      ratin += simvals(i);
    else
      ratout -= simvals(i);
  }
  model1->nummodel_bdentry(ratin, ratout, kBudText, name);
  model2->nummodel_bdentry(ratout, ratin, kBudText, name);
  if (*inmvr > 0) mvr->mvr_bd();
}

// ---- output -----------------------------------------------------------------------------------

void GwfExchangeType::exg_ot() {
  gwf_gwf_bdsav();
  if (*iprflow != 0) {
    const int iout = simvars().sim_listing_unit;
    unit_write(iout, "");
    unit_write(iout, " SUMMARY OF EXCHANGE RATES FOR EXCHANGE " + trim(name) + " WITH ID " + itoa(id));
    std::string head =
        rjust("NODEM1", 16) + rjust("NODEM2", 16) + rjust("COND", 16) + rjust("X_M1", 16) + rjust("X_M2", 16);
    if (*ingnc > 0) head += rjust("DELTAQGNC", 16);
    head += rjust("FLOW", 16);
    unit_write(iout, head);
    unit_write(iout, std::string(*ingnc > 0 ? 112 : 96, '-'));
    for (int i = 1; i <= *nexg; ++i) {
      const int n = nodem1(i), m = nodem2(i);
      std::string row = rjust(cell_text(*model1, n), 16) + rjust(cell_text(*model2, m), 16) + fmt_g(cond(i), 16, 6) +
                        fmt_g(model1->x(n), 16, 6) + fmt_g(model2->x(m), 16, 6);
      double flow = gwf_gwf_qcalc(i, n, m);
      if (*ingnc > 0) {
        const double dq = gnc->gnc_conn_correction(i);
        row += fmt_g(dq, 16, 6);
        flow += dq;
      }
      unit_write(iout, row + fmt_g(flow, 16, 6));
    }
  }
  if (*inmvr > 0) mvr->mvr_ot_bdsummary();
  obs->obs_ot();
}

void GwfExchangeType::gwf_gwf_bdsav() {
  const auto& t = tdis();
  const int kstp = t.KSTP ? *t.KSTP : 0, kper = t.KPER ? *t.KPER : 0;
  auto saves_budget = [](GwfModelType& m) { return m.oc && oc_save(*m.oc, "BUDGET"); };
  if (*iprflow != 0) {
    int nactive = 0;
    for (int i = 1; i <= *nexg; ++i)
      if (model1->ibound(nodem1(i)) != 0 && model2->ibound(nodem2(i)) != 0) ++nactive;
    for (auto [tab, model] : {std::pair{outputtab1.get(), gwfmodel1}, {outputtab2.get(), gwfmodel2}}) {
      if (saves_budget(*model)) tab->table_set_title("EXG " + rjust(name, 20));
      tab->table_set_kstpkper(kstp, kper);
      if (nactive > 0) tab->table_set_maxbound(nactive);
    }
  }
  for (int side = 1; side <= 2; ++side) {
    GwfModelType& own = side == 1 ? *gwfmodel1 : *gwfmodel2;
    GwfModelType& other = side == 1 ? *gwfmodel2 : *gwfmodel1;
    TableType* tab = side == 1 ? outputtab1.get() : outputtab2.get();
    const Array1<int>& own_nodes = side == 1 ? nodem1 : nodem2;
    const Array1<int>& other_nodes = side == 1 ? nodem2 : nodem1;
    const double sign = side == 1 ? 1.0 : -1.0;
    const bool saves = saves_budget(own);
    const int ibinun = (*ipakcb != 0 && saves) ? oc_save_unit(*own.oc, "BUDGET") : 0;
    if (ibinun != 0) {
      own.dis->record_srcdst_list_header(kBudText, own.name, name, other.name, name, *naux,
                                         std::span<const std::string>(auxname.data(), static_cast<std::size_t>(*naux)),
                                         ibinun, *nexg, *own.iout);
    }
    for (int i = 1; i <= *nexg; ++i) {
      const int nown = own_nodes(i), nother = other_nodes(i);
      const std::string bname = *inamedbound != 0 ? boundname[static_cast<std::size_t>(i - 1)] : std::string();
      double rrate = 0.0;
      if (own.ibound(nown) != 0 && other.ibound(nother) != 0) {
        rrate = sign * simvals(i);
        if (*iprflow != 0 && saves) {
          std::string cid;
          own.dis->noder_to_string(nown, cid);
          tab->table_print_list_entry(i, ltrim(cid), rrate, bname);
        }
      }
      if (ibinun != 0) {
        own.dis->record_srcdst_list_entry(
            ibinun, own.dis->get_nodeuser(nown), other.dis->get_nodeuser(nother), rrate, *naux,
            std::span<const double>(auxvar.data() + static_cast<std::ptrdiff_t>(i - 1) * *naux,
                                    static_cast<std::size_t>(*naux)),
            false, false);
      }
    }
  }
  if (*inmvr > 0) mvr->mvr_bdsave(1, 1, 0);
  if (*inobs != 0) gwf_gwf_bd_obs();
}

// ---- observations -----------------------------------------------------------------------------

void GwfExchangeType::gwf_gwf_df_obs() {
  int indx = 0;
  obs->store_obs_type("flow-ja-face", true, indx);
  obs->obs_data(indx).process_id = gwf_gwf_obs_id_reader;
}

void gwf_gwf_obs_id_reader(ObserveType& obsrv, DisBaseType*, int, int) {
  // The word readers expect the spare blank that ends every line.
  const std::string text = obsrv.id_text.substr(0, std::min<std::size_t>(obsrv.id_text.size(), 200)) + " ";
  std::vector<std::string> words;
  int nwords = 0;
  io_split_words(text, nwords, words);
  const std::string word = words.empty() ? std::string() : words.front();
  int n = 0;
  if (!word.empty() && io_convert_integer(word, n)) {
    obsrv.node_number = n;
  } else {
    obsrv.feature_name = word.substr(0, std::min<std::size_t>(word.size(), LENBOUNDNAME));
    obsrv.node_number = -9;
  }
}

void GwfExchangeType::gwf_gwf_rp_obs() {
  for (int k = 1; k <= obs->obs_count(); ++k) {
    ObserveType& o = *obs->obs_get_item(k);
    o.observe_reset_index();
    bool found = false;
    if (!is_blank(o.feature_name)) {
      const int nnames = *inamedbound != 0 ? *nexg : 0;
      for (int j = 1; j <= nnames; ++j) {
        if (rtrim(boundname[static_cast<std::size_t>(j - 1)]) == rtrim(o.feature_name)) {
          found = true;
          o.observe_reset_value();
          o.observe_add_index(j);
        }
      }
      if (!found) {
        sim_store_error("Error: Boundary \"" + trim(o.feature_name) + "\" for observation \"" + trim(o.name) +
                        "\" is invalid in package \"" + trim(name) + "\"");
      }
    } else if (o.node_number >= 1 && o.node_number <= *nexg) {
      o.observe_reset_value();
      o.observe_add_index(o.node_number);
    } else {
      // A number that matches no connection would report nothing under the observation's name.
      sim_store_error("Error: Exchange number " + itoa(o.node_number) + " for observation \"" + trim(o.name) +
                      "\" is outside 1 to " + itoa(*nexg) + " in package \"" + trim(name) + "\"");
    }
  }
  if (sim_count_errors() > 0) {
    sim_store_error_filename(obs->inputFilename);
    util_stop_with_code(2);  // not reached: the terminating store ends the run
  }
}

void GwfExchangeType::gwf_gwf_bd_obs() {
  if (obs->npakobs <= 0) return;
  obs->obs_reset_output_lines();
  for (int k = 1; k <= obs->obs_count(); ++k) {
    ObserveType& o = *obs->obs_get_item(k);
    for (int ii = 0; ii < o.index_count; ++ii) {
      const int j = o.index_list[static_cast<std::size_t>(ii)];
      if (rtrim(o.type_id) != "FLOW-JA-FACE") {
        sim_store_error("Error: Unrecognized observation type: " + trim(o.type_id));
        sim_store_error_filename(obs->inputFilename);
        util_stop_with_code(2);  // not reached: the terminating store ends the run
      }
      obs->obs_store_value(o, corrected_flow(j));
    }
  }
}

// ---- membership, release ----------------------------------------------------------------------

bool GwfExchangeType::exg_connects_model(const BaseModelType& model) const {
  const auto* gwf = dynamic_cast<const GwfModelType*>(&model);
  return gwf != nullptr && (gwf == gwfmodel1 || gwf == gwfmodel2);
}

void GwfExchangeType::exg_da() {
  if (gnc) {
    gnc->gnc_da();
    gnc.reset();
  }
  if (mvr) {
    mvr->mvr_da();
    mvr.reset();
  }
  if (obs) obs->obs_da();
  if (arrays_) {
    mem_deallocate(cond, "COND", memoryPath);
    mem_deallocate(condsat, "CONDSAT", memoryPath);
    mem_deallocate(idxglo, "IDXGLO", memoryPath);
    mem_deallocate(idxsymglo, "IDXSYMGLO", memoryPath);
    mem_deallocate(simvals, "SIMVALS", memoryPath);
  }
  boundname.clear();
  for (auto* tab : {&outputtab1, &outputtab2}) {
    if (*tab) {
      (*tab)->table_da();
      tab->reset();
    }
  }
  filename.clear();
  for (int** p :
       {&iprpak, &iprflow, &ipakcb, &icellavg, &ivarcv, &idewatcv, &inewton, &ingnc, &inmvr, &inobs, &inamedbound})
    mem_deallocate(*p);
  mem_deallocate(satomega);
  if (arrays_) {
    dcx_da();
  } else {
    mem_deallocate(nexg);
    mem_deallocate(naux);
    mem_deallocate(auxname, "AUXNAME", memoryPath);
    mem_deallocate(ianglex);
    mem_deallocate(icdist);
  }
  arrays_ = false;
}

}  // namespace qv
