#include "flow/advanced/gwf_uzf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "output/budget.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The observation types in their registration order; all but the last are cumulative.
constexpr AdvObsType kObsTypes[] = {{"uzf-gwrch", true}, {"uzf-gwd", true},          {"uzf-gwd-to-mvr", true},
                                    {"uzf-gwet", true},  {"infiltration", true},     {"from-mvr", true},
                                    {"rej-inf", true},   {"rej-inf-to-mvr", true},   {"uzet", true},
                                    {"storage", true},   {"net-infiltration", true}, {"water-content", false}};

}  // namespace

// ---- creation -------------------------------------------------------------------------------

void uzf_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  auto p = std::make_unique<UzfType>();
  p->labels.value_headings = {"STRESS RATE"};
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, "UZF", "UZF CELLS", 1, 0);
  *p->isadvpak = 1;
  packobj = std::move(p);
}

void UzfType::npkg_allocate_scalars() {
  AdvancedPackageType::npkg_allocate_scalars();
  *imover = 0;
}

PackageScalars UzfType::npkg_scalars() {
  return {{iwcontout, "IWCONTOUT"},
          {ibudgetout, "IBUDGETOUT"},
          {ipakcsv, "IPAKCSV"},
          {ntrail, "NTRAIL"},
          {nsets, "NSETS"},
          {nodes, "NODES"},
          {nwav, "NWAV"},
          {totfluxtot, "TOTFLUXTOT"},
          {nbdtxt, "NBDTXT", 5},
          {issflag, "ISSFLAG"},
          {issflagold, "ISSFLAGOLD"},
          {iseepflag, "ISEEPFLAG"},
          {imaxcellcnt, "IMAXCELLCNT"},
          {ietflag, "IETFLAG"},
          {igwetflag, "IGWETFLAG"},
          {iuzf2uzf, "IUZF2UZF"},
          {cbcauxitems, "CBCAUXITEMS", 1},
          {iconvchk, "ICONVCHK", 1}};
}

void UzfType::uzf_allocate_arrays() {
  const int n = *nodes;
  arrays_allocated_ = true;
  npkg_add_array(igwfnode, n, "IGWFNODE");
  npkg_add_array(appliedinf, n, "APPLIEDINF");
  npkg_add_array(rejinf, n, "REJINF");
  npkg_add_array(rejinf0, n, "REJINF0");
  npkg_add_array(rejinftomvr, n, "REJINFTOMVR");
  npkg_add_array(infiltration, n, "INFILTRATION");
  npkg_add_array(gwet, n, "GWET");
  npkg_add_array(uzet, n, "UZET");
  npkg_add_array(gwd, n, "GWD");
  npkg_add_array(gwd0, n, "GWD0");
  npkg_add_array(gwdtomvr, n, "GWDTOMVR");
  npkg_add_array(rch, n, "RCH");
  npkg_add_array(rch0, n, "RCH0");
  npkg_add_array(qsto, n, "QSTO");
  npkg_add_array(deriv, n, "DERIV");
  npkg_add_array(ia, *dis->nodes + 1, "IA");
  npkg_add_array(ja, n, "JA");
  npkg_add_array(sinf, n, "SINF");
  npkg_add_array(pet, n, "PET");
  npkg_add_array(exdp, n, "EXDP");
  npkg_add_array(extwc, n, "EXTWC");
  npkg_add_array(ha, n, "HA");
  npkg_add_array(hroot, n, "HROOT");
  npkg_add_array(rootact, n, "ROOTACT");
  mem_allocate(uauxvar, *naux, n, "UAUXVAR", memoryPath);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= *naux; ++j) uauxvar(j, i) = (*iauxmultcol > 0 && j == *iauxmultcol) ? 1.0 : 0.0;
  bdtxt = {"         UZF-INF", "       UZF-GWRCH", "         UZF-GWD", "        UZF-GWET", "  UZF-GWD TO-MVR"};
  npkg_add_array(wcnew, n, "WCNEW");
  npkg_add_array(wcold, n, "WCOLD");
  cellboundname.assign(static_cast<std::size_t>(n), std::string(LENBOUNDNAME, ' '));
  npkg_add_array(qauxcbc, *cbcauxitems, "QAUXCBC");
  gwd_net.assign(static_cast<std::size_t>(n), 0.0);
  rejinf_net.assign(static_cast<std::size_t>(n), 0.0);
}

// ---- options and dimensions -----------------------------------------------------------------

void UzfType::bnd_options(const std::string& option, bool& found) {
  const FlagOption flags[] = {
      {"LINEAR_GWET", igwetflag, 1, "    GROUNDWATER ET FUNCTION WILL BE LINEAR."},
      {"SQUARE_GWET", igwetflag, 2, "    GROUNDWATER ET FUNCTION WILL BE SQUARE WITH SMOOTHING."},
      {"SIMULATE_GWSEEP", iseepflag, 1, "    GROUNDWATER DISCHARGE TO LAND SURFACE WILL BE SIMULATED."},
      {"UNSAT_ETWC", ietflag, 1, "    UNSATURATED ET FUNCTION OF WATER CONTENT."},
      {"UNSAT_ETAE", ietflag, 2, "    UNSATURATED ET FUNCTION OF AIR ENTRY PRESSURE."},
      {"MOVER", imover, 1, {}}};
  found = true;
  if (parser.parser_flag_keyword(option, flags, *iout)) return;
  auto file_option = [&](int* unit, std::string_view kind, bool binary) {
    std::string fname;
    if (!parser.parser_get_file_after("FILEOUT", fname)) {
      sim_store_error("OPTIONAL " + option + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
      return;
    }
    *unit = 0;
    if (binary) {
      openfile(*unit, *iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
    } else {
      openfile(*unit, *iout, fname, "CSV", "FORMATTED", std::nullopt, "REPLACE");
    }
    unit_write(*iout, "    UZF  " + std::string(kind) + "  WILL BE SAVED TO FILE: " + fname);
    unit_write(*iout, "    OPENED ON UNIT: " + fmt_i(*unit, 7));
  };
  if (option == "WATER_CONTENT") {
    file_option(iwcontout, "WATER-CONTENT", true);
  } else if (option == "BUDGET") {
    file_option(ibudgetout, "BUDGET", true);
  } else if (option == "PACKAGE_CONVERGENCE") {
    file_option(ipakcsv, "PACKAGE_CONVERGENCE", false);
  } else if (option == "SIMULATE_ET") {
    *ietflag = 1;
    *igwetflag = 0;
    unit_write(*iout,
               "    ET WILL BE SIMULATED WITHIN UZ AND GW ZONES, WITH LINEAR GWET IF OPTION NOT SPECIFIED OTHERWISE.");
  } else if (option == "DEV_NO_FINAL_CHECK") {
    parser.parser_store_invalid_keyword();
  } else {
    found = false;
  }
}

void UzfType::bnd_read_dimensions() {
  *nodes = -1;
  *ntrail = 0;
  *nsets = 0;
  if (parser.parser_open_block("DIMENSIONS")) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + package_text() + " DIMENSIONS");
    const CountOption counts[] = {{"NUZFCELLS", nodes, "    NUZFCELLS = "},
                                  {"NTRAILWAVES", ntrail, "    NTRAILWAVES = "},
                                  {"NWAVESETS", nsets, "    NTRAILSETS = "}};
    adv_read_counts(*this, counts, package_text() + " DIMENSIONS", [this](const std::string& keyword) {
      return "Unknown " + rtrim(text) + " dimension: " + rtrim(keyword);
    });
  } else {
    sim_store_error("Required dimensions block not found.");
  }
  *maxbound += std::max(*nodes, 0);
  *nbound = *maxbound;
  if (*nodes < 1) sim_store_error("NUZFCELLS was not specified or was specified incorrectly.");
  if (*ntrail < 1) sim_store_error("NTRAILWAVES was not specified or was specified incorrectly.");
  if (*nsets < 1) sim_store_error("NWAVESETS was not specified or was specified incorrectly.");
  // The waves of a cell and the cells' arrays, before any of them is filled: each of the four
  // wave arrays holds NTRAILWAVES x NWAVESETS waves for every cell and one more (the work cell).
  if (sim_count_errors() == 0) {
    const long long waves = static_cast<long long>(*ntrail) * *nsets;
    const long long cell_bytes = 36 * sizeof(double) + 34 * sizeof(int) + (*ncolbnd + *naux + 3) * sizeof(double);
    if (mem_check_count("NTRAILWAVES x NWAVESETS", waves, 4 * sizeof(double)) &&
        mem_check_count("NUZFCELLS", *nodes, cell_bytes, kLargestArray - 1))
      mem_check_count("NUZFCELLS x NTRAILWAVES x NWAVESETS", waves * *nodes, 4 * sizeof(double));
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  *nwav = *ntrail * *nsets;
  bnd_define_listlabel();
  uzf_allocate_arrays();
  cellgroup.uzc_init(*nodes, *nwav, memoryPath);
  workgroup.uzc_init(1, *nwav, std::nullopt);
  uzf_read_packagedata();
  if (*iprpak != 0) uzf_print_cell_data();
  uzf_setup_budobj();
}

// ---- cell data ------------------------------------------------------------------------------

void UzfType::uzf_read_packagedata() {
  const int n = *nodes;
  const int ngwf = *dis->nodes;
  std::vector<int> rows(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> per_cell(static_cast<std::size_t>(ngwf) + 1, 0);
  std::vector<int> ivc_read(static_cast<std::size_t>(n) + 1, 0);
  auto g = [](double v) { return fmt_g0(v); };
  if (!parser.parser_open_block("PACKAGEDATA")) {
    sim_store_error("Required packagedata block not found.");
  } else {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + package_text() + " PACKAGEDATA");
    for (int i = 0; parser.parser_next_numbered_line(
             i, n, [&](int) { return "IUZNO must be greater than 0 and less than or equal to " + itoa(n) + " ."; });) {
      const std::string cell = "uzf cell " + itoa(i);
      ++rows[static_cast<std::size_t>(i)];
      std::string cellid;
      parser.parser_get_cellid(*dis->ndim, cellid);
      const int node = dis->dis_noder_from_cellid(cellid, parser.parser_get_unit(), *iout);
      igwfnode(i) = node;
      if (node >= 1) ++per_cell[static_cast<std::size_t>(node)];
      const int landflag = parser.parser_get_integer();
      if (landflag != 0 && landflag != 1) {
        sim_store_error("LANDFLAG for " + cell + " must be 0 or 1 (specified value is " + itoa(landflag) + ").");
      }
      const int ivertcon = parser.parser_get_integer();
      if (ivertcon < 0 || ivertcon > n) {
        sim_store_error("IVERTCON for " + cell + " must be 0 or less than NUZFCELLS (specified value is " +
                        itoa(ivertcon) + ").");
      } else {
        ivc_read[static_cast<std::size_t>(i)] = ivertcon;
      }
      const double surfdep = parser.parser_get_double();
      if (surfdep <= 0.0 && landflag > 0) {
        sim_store_error("SURFDEP for " + cell + " must be greater than 0 (specified value is " + g(surfdep) + ").");
      }
      if (node >= 1 && surfdep >= dis->top(node) - dis->bot(node)) {
        sim_store_error("SURFDEP for " + cell + " cannot be greater than the cell thickness.");
      }
      const double vks = parser.parser_get_double();
      if (vks <= 0.0) {
        sim_store_error("VKS for " + cell + " must be greater than 0 (specified value ia " + g(vks) + ").");
      }
      const double thtr = parser.parser_get_double();
      if (thtr <= 0.0) {
        sim_store_error("THTR for " + cell + " must be greater than 0 (specified value is " + g(thtr) + ").");
      }
      const double thts = parser.parser_get_double();
      if (thts <= thtr) {
        sim_store_error("THTS for " + cell + " must be greater than THTR (specified value is " + g(thts) + ").");
      } else if (thts > 1.0) {
        // A water content is a fraction of the volume.
        sim_store_error("THTS for " + cell + " must not be greater than 1 (specified value is " + g(thts) + ").");
      }
      const double thti = parser.parser_get_double();
      if (thti < thtr || thti > thts) {
        sim_store_error("THTI for " + cell +
                        " must be greater than or equal to THTR AND less than THTS (specified value is " + g(thti) +
                        ").");
      }
      const double eps = parser.parser_get_double();
      if (eps < 3.5 || eps > 14.0) {
        sim_store_error("EPSILON for " + cell + " must be between 3.5 and 14.0 (specified value is " + g(eps) + ").");
      }
      if (*inamedbound == 1) {
        cellboundname[static_cast<std::size_t>(i - 1)] = fixed_len(parser.parser_get_string_caps(), LENBOUNDNAME);
      }
      if (sim_count_errors() == 0) {
        cellgroup.uzc_set_data(i, dis->area(node), dis->top(node), dis->bot(node), surfdep, vks, thtr, thts, thti, eps,
                               *ntrail, landflag, ivertcon);
        if (ivertcon > 0) *iuzf2uzf = 1;
      }
    }
  }
  sim_store_line_count_errors(
      std::span<const int>(rows).subspan(1), [](int i) { return "No data specified for uzf cell " + itoa(i) + "."; },
      [](int i, int c) { return "Data for uzf cell " + itoa(i) + " specified " + itoa(c) + " times."; });
  // IVERTCON hands a cell's drainage to the uzf cell of a lower cell of its column: of a layered
  // grid, the same cell of a lower layer; of a grid without layers, a vertical neighbour whose
  // top is lower. Drainage handed beside would leave the water budget.
  const bool layered = *dis->ndim > 1;
  auto below = [&](int i, int m) {
    const int ni = igwfnode(i), nm = igwfnode(m);
    if (ni < 1 || nm < 1) return true;  // the cell id has its own error
    if (layered) {
      const int ncpl = dis->get_ncpl();
      const int ui = dis->get_nodeuser(ni), um = dis->get_nodeuser(nm);
      return um > ui && (um - ui) % ncpl == 0;
    }
    const ConnectionsType& con = *dis->con;
    for (int p = con.ia(ni) + 1; p < con.ia(ni + 1); ++p)
      if (con.ja(p) == nm && con.ihc(con.jas(p)) == 0) return dis->top(nm) < dis->top(ni);
    return false;
  };
  // A cell that drains into itself, directly or through the cells below it, would hand its
  // own drainage and potential ET back to itself: each such loop is reported once, at its
  // lowest-numbered cell.
  for (int i = 1; i <= n; ++i) {
    const int first = ivc_read[static_cast<std::size_t>(i)];
    if (first == i) {
      sim_store_error("IVERTCON for uzf cell " + itoa(i) + " cannot name the cell itself.");
      continue;
    }
    std::string chain = itoa(i);
    int k = first, steps = 0;
    bool lowest = true;
    while (k > 0 && k != i && steps <= n) {
      if (k < i) lowest = false;
      chain += " " + itoa(k);
      k = ivc_read[static_cast<std::size_t>(k)];
      ++steps;
    }
    if (k == i) {
      if (lowest) sim_store_error("IVERTCON of uzf cells " + chain + " leads back to uzf cell " + itoa(i) + ".");
      continue;
    }
    if (first > 0 && !below(i, first)) {
      sim_store_error("IVERTCON for uzf cell " + itoa(i) + " names uzf cell " + itoa(first) +
                      ", which is not below it in the same column.");
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  SparseMatrix sparse;
  sparse.sparse_init(ngwf, ngwf, std::span<const int>(per_cell.data() + 1, static_cast<std::size_t>(ngwf)));
  for (int i = 1; i <= n; ++i) sparse.sparse_addconnection(igwfnode(i), i, 1);
  int ierr = 0;
  sparse.sparse_filliaja(std::span<int>(ia.data(), static_cast<std::size_t>(ia.size())),
                         std::span<int>(ja.data(), static_cast<std::size_t>(ja.size())), ierr);
  sparse.sparse_destroy();
  for (int k = 1; k <= ngwf; ++k) *imaxcellcnt = std::max(*imaxcellcnt, ia(k + 1) - ia(k));
  if (*imaxcellcnt > 1 && *iauxmultcol < 1) uzf_check_cell_area();
}

void UzfType::uzf_check_cell_area() {
  auto g = [](double v) { return fmt_g0(v); };
  for (int i = 1; i <= *nodes; ++i) {
    const int m = cellgroup.ivertcon(i);
    if (m <= 0) continue;
    const double a1 = cellgroup.uzfarea(i), a2 = cellgroup.uzfarea(m);
    if (std::fabs(a1 - a2) > 1.0e-6) {
      sim_store_error("UZF cell area ( " + g(a1) + " ) for cell  " + itoa(i) + " does not equal uzf cell area ( " +
                      g(a2) + " ) for cell  " + itoa(m) + " .");
    }
  }
  for (int k = 1; k <= *dis->nodes; ++k) {
    if (ia(k + 1) <= ia(k)) continue;
    double sum = 0.0, cellarea = 0.0;
    std::string list;
    for (int p = ia(k); p < ia(k + 1); ++p) {
      const int j = ja(p);
      sum += cellgroup.uzfarea(j);
      cellarea = cellgroup.cellarea(j);
      if (!list.empty()) list += " ";
      list += itoa(j);
    }
    if (sum - cellarea > 1.0e-6) {
      std::string cid;
      dis->noder_to_string(k, cid);
      sim_store_error("Total uzf cell area ( " + g(sum) + " ) exceeds the gwf cell area ( " + g(cellarea) +
                      " ) of cell " + cid + " which includes uzf cell(s): " + list + ".");
    }
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

void UzfType::uzf_print_cell_data() {
  const std::string title = package_text() + " PACKAGE (" + ltrim(rtrim(packName)) + ") STATIC UZF CELL DATA";
  const int ntabcol = *inamedbound == 1 ? 11 : 10;
  table_cr(input_table, packName, title);
  input_table->table_df(*nodes, ntabcol, *iout);
  input_table->table_initialize_column("NUMBER", 10);
  input_table->table_initialize_column("CELLID", 20, 0);
  for (const char* c : {"LANDFLAG", "IVERTCON", "SURFDEP", "VKS", "THTR", "THTS", "THTI", "EPS"})
    input_table->table_initialize_column(c, 12);
  if (*inamedbound == 1) input_table->table_initialize_column("BOUNDNAME", LENBOUNDNAME, 0);
  for (int i = 1; i <= *nodes; ++i) {
    input_table->table_add_term(i);
    std::string cid = "none";
    if (igwfnode(i) >= 1) dis->noder_to_string(igwfnode(i), cid);
    input_table->table_add_term(std::string_view(cid));
    input_table->table_add_term(cellgroup.landflag(i));
    input_table->table_add_term(cellgroup.ivertcon(i));
    for (double v : {cellgroup.surfdep(i), cellgroup.vks(i), cellgroup.thtr(i), cellgroup.thts(i), cellgroup.thti(i),
                     cellgroup.eps(i)})
      input_table->table_add_term(v);
    if (*inamedbound == 1)
      input_table->table_add_term(std::string_view(cellboundname[static_cast<std::size_t>(i - 1)]));
  }
}

// ---- allocate and read, stress periods ------------------------------------------------------

void UzfType::bnd_ar() {
  obs->obs_ar();
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  if (*inamedbound != 0) {
    for (int i = 1; i <= *nodes; ++i) boundname(i) = cellboundname[static_cast<std::size_t>(i - 1)];
  }
  for (int i = 1; i <= *nodes; ++i) {
    nodelist(i) = igwfnode(i);
    cellgroup.uzc_set_watab(i, xnew(igwfnode(i)));
  }
  if (*imover != 0) {
    mover_buffers = std::make_unique<PackageMoverType>();
    mover_buffers->pakmvr_ar(*maxbound, *maxbound, memoryPath);
  }
}

void UzfType::bnd_rp() {
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block({.error_label = false});
  *issflag = *iss;
  if (*ionper == kper) {
    const std::string title_text = package_text() + " PACKAGE (" + ltrim(rtrim(packName)) + ") DATA FOR PERIOD";
    if (*iprpak != 0) {
      int ntabcol = *ietflag == 0 ? 3 : (*ietflag == 1 ? 6 : 9);
      if (*inamedbound == 1) ++ntabcol;
      table_cr(input_table, packName, title_text + " " + fmt_i(kper, 6));
      input_table->table_df(*nodes, ntabcol, *iout, false, true, ' ', false);
      input_table->table_initialize_column("NUMBER", 10);
      input_table->table_initialize_column("CELLID", 20, 0);
      input_table->table_initialize_column("FINF", 12);
      if (*ietflag != 0) {
        for (const char* c : {"PET", "EXTDEP", "EXTWC"}) input_table->table_initialize_column(c, 12);
      }
      if (*ietflag == 2) {
        for (const char* c : {"HA", "HROOT", "ROOTACT"}) input_table->table_initialize_column(c, 12);
      }
      if (*inamedbound == 1) input_table->table_initialize_column("BOUNDNAME", LENBOUNDNAME, 0);
    }
    for (int i = 0; parser.parser_next_numbered_line(i, *nodes, [&](int bad) {
           return title_text + " " + itoa(kper) + ": UZFNO " + itoa(bad) +
                  " must be greater than 0 and less than or equal to " + itoa(*nodes) + ".";
         });) {
      const std::pair<Array1<double>*, const char*> fields[] = {{&sinf, "SINF"},      {&pet, "PET"}, {&exdp, "EXTDP"},
                                                                {&extwc, "EXTWC"},    {&ha, "HA"},   {&hroot, "HROOT"},
                                                                {&rootact, "ROOTACT"}};
      for (const auto& [arr, link] : fields) {
        const std::string word = parser.parser_get_value_word();
        read_value_or_time_series_adv(word, i, 1, &(*arr)(i), packName, "BND", ts_manager.get(), *iprpak, link);
      }
      for (int j = 1; j <= *naux; ++j) {
        const std::string word = parser.parser_get_value_word();
        read_value_or_time_series_adv(word, i, j, &uauxvar(j, i), packName, "AUX", ts_manager.get(), *iprpak,
                                      auxname(j));
      }
      // A negative infiltration rate would start a wave of water content below residual.
      uzf_check_rates(i);
      if (*iprpak != 0) {
        input_table->table_add_term(i);
        std::string cid = "none";
        if (igwfnode(i) >= 1) dis->noder_to_string(igwfnode(i), cid);
        input_table->table_add_term(std::string_view(cid));
        input_table->table_add_term(sinf(i));
        if (*ietflag != 0) {
          for (double v : {pet(i), exdp(i), extwc(i)}) input_table->table_add_term(v);
        }
        if (*ietflag == 2) {
          for (double v : {ha(i), hroot(i), rootact(i)}) input_table->table_add_term(v);
        }
        if (*inamedbound == 1) input_table->table_add_term(std::string_view(boundname(i)));
      }
    }
    if (*iprpak != 0) input_table->table_finalize();
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + rtrim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  if ((*issflag == 0 && kper == 1) || (kper == 2 && *issflagold == 1)) {
    for (int i = 1; i <= *nodes; ++i) cellgroup.uzc_init_waves(i);
  }
  if (kper == 1) {
    for (int i = 1; i <= *nodes; ++i) wcnew(i) = cellgroup.uzc_get_avg_water_content(i);
  }
  *issflagold = *issflag;
}

void UzfType::uzf_check_rates(int i) {
  auto check = [&](double v, const char* name) {
    if (v < 0.0) {
      sim_store_error(std::string(name) + " for uzf cell " + itoa(i) +
                      " must be greater than or equal to 0 (specified value is " + fmt_g0(v) + ").");
    }
  };
  check(sinf(i), "FINF");
  // A negative potential rate or extinction depth would take water up from nowhere.
  if (*ietflag != 0) {
    check(pet(i), "PET");
    check(exdp(i), "EXTDP");
  }
}

// ---- time step ------------------------------------------------------------------------------

void UzfType::bnd_ad() {
  ts_manager->tsmgr_ad();
  // A series may take a rate below 0; that is the same input error as a negative number in a
  // PERIOD row.
  for (int i = 1; i <= *nodes; ++i) uzf_check_rates(i);
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  bnd_copy_item_aux(uauxvar, *maxbound);
  for (int i = 1; i <= *nodes; ++i) {
    if (simctl().retry_count != 0) {
      wcnew(i) = wcold(i);
    } else {
      wcold(i) = wcnew(i);
    }
  }
  for (int i = 1; i <= *nodes; ++i) cellgroup.uzc_zero_surfseep(i);
  for (int i = 1; i <= *nodes; ++i) {
    const int ivc = cellgroup.ivertcon(i);
    if (*iauxmultcol > 0) cellgroup.uzc_set_area_mult(i, uauxvar(*iauxmultcol, i));
    cellgroup.uzc_set_finf(i, sinf(i));
    cellgroup.uzc_set_pet_extdp(i, ivc, pet(i), exdp(i));
    cellgroup.uzc_set_extwc(i, ivc, extwc(i));
    cellgroup.uzc_set_root_params(i, ivc, ha(i), hroot(i), rootact(i));
  }
  if (*iauxmultcol > 0) uzf_check_cell_area();
  if (*imover == 1) mover_buffers->pakmvr_ad();
  obs->obs_ad();
}

void UzfType::bnd_cf(bool reset_mover) {
  if (*nodes == 0) return;
  for (int i = 1; i <= *maxbound; ++i) {
    rejinf0(i) = rejinf(i);
    rch0(i) = rch(i);
    gwd0(i) = gwd(i);
  }
  if (*imover == 1 && reset_mover) mover_buffers->pakmvr_cf();
}

void UzfType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  if (*imover == 1) mover_buffers->pakmvr_fc();
  uzf_solve(true);
  for (int i = 1; i <= *nodes; ++i) {
    const int n = nodelist(i);
    rhs_model(n) += rhs(i);
    amatsln(idxglo(ia_model(n))) += hcof(i);
  }
}

void UzfType::bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  for (int i = 1; i <= *nodes; ++i) {
    const int n = nodelist(i);
    amatsln(idxglo(ia_model(n))) += deriv(i);
    rhs_model(n) += deriv(i) * xnew(n);
  }
}

double uzf_calc_unsat_storage_change(double celtop, double celbot, double uzfarea, double watabold, double watab,
                                     double wcold, double wcnew, double thtr, double delt, int issflag) {
  if (issflag != 0) return 0.0;
  const double dnew = celtop - std::max(celbot, watab);
  const double dold = celtop - std::max(celbot, watabold);
  double s = 0.0;
  if (dnew > 0.0) s += (wcnew - thtr) * dnew;
  if (dold > 0.0) s -= (wcold - thtr) * dold;
  return s * uzfarea / delt;
}

void UzfType::uzf_solve(bool trial_solve) {
  const double delt = npkg_delt();
  for (int k = 1; k <= *nodes; ++k) cellgroup.pet(k) = cellgroup.petmax(k);
  for (int i = 1; i <= *nodes; ++i) {
    hcof(i) = 0.0;
    rhs(i) = 0.0;
    double trhs1 = 0.0, thcof1 = 0.0, deriv1 = 0.0, wc = 0.0;
    double trhs2 = 0.0, thcof2 = 0.0, deriv2 = 0.0;
    int ierr = 0;
    const int n = nodelist(i);
    const int ivc = cellgroup.ivertcon(i);
    const double watabold = cellgroup.watabold(i);
    if (ibound(n) <= 0) {
      // The cell is not solved: it gives its model cell nothing, and no Newton term either.
      deriv(i) = 0.0;
      rejinf(i) = 0.0;
      rch(i) = 0.0;
      gwd(i) = 0.0;
      qsto(i) = 0.0;
      continue;
    }
    const double qfrommvr = *imover == 1 ? mover_buffers->pakmvr_get_qfrommvr(i) : 0.0;
    cellgroup.uzc_solve(workgroup, ivc, i, *totfluxtot, *ietflag, *issflag, *iseepflag, xnew(n), qfrommvr, ierr,
                        trial_solve, &trhs1, &thcof1, &deriv1, &wc);
    if (ierr > 0) {
      sim_store_error("UZF variable NWAVESETS needs to be increased.");
      parser.parser_store_error_unit();
    }
    if (*igwetflag > 0) {
      cellgroup.uzc_calc_gwpet(i);
      cellgroup.uzc_gwet(*igwetflag, i, xnew(n), trhs2, thcof2, deriv2);
    }
    if (*ietflag > 0 && ivc > 0) cellgroup.uzc_pass_pet_below(i, ivc);
    deriv(i) = deriv1 + deriv2;
    rejinf(i) = cellgroup.uzfarea(i) * cellgroup.finf_rej(i);
    rch(i) = cellgroup.uzfarea(i) * cellgroup.totflux(i) / delt;
    gwd(i) = cellgroup.surfseep(i);
    hcof(i) = thcof1 + thcof2;
    rhs(i) = trhs2 - trhs1;
    if (*imover == 1) mover_buffers->pakmvr_accumulate_qformvr(i, gwd(i) + rejinf(i));
    wcnew(i) = wc;
    qsto(i) = uzf_calc_unsat_storage_change(cellgroup.celtop(i), cellgroup.celbot(i), cellgroup.uzfarea(i), watabold,
                                            cellgroup.watab(i), wcold(i), wcnew(i), cellgroup.thtr(i), delt, *issflag);
  }
}

// ---- convergence ----------------------------------------------------------------------------

void UzfType::bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) {
  if (*ipakcsv == 0 && icnvgmod == 0) return;
  const bool seep = *iseepflag == 1;
  if (*ipakcsv != 0 && !csvtable) {
    table_cr(csvtable, packName, "");
    csvtable->table_df(1, seep ? 11 : 9, *ipakcsv, false, false, ',', false);
    for (const char* c : {"total_inner_iterations", "totim", "kper", "kstp", "nouter"}) {
      adv_csv_column(*csvtable, c, 10);
    }
    for (const char* c : {"drejinfmax", "drejinfmax_loc", "drchmax", "drchmax_loc"}) adv_csv_column(*csvtable, c, 15);
    if (seep) {
      adv_csv_column(*csvtable, "dseepmax", 15);
      adv_csv_column(*csvtable, "dseepmax_loc", 15);
    }
  }
  const double delt = npkg_delt();
  LargestChange drej, drch, dseep;
  for (int i = 1; i <= *nodes; ++i) {
    // A cell without area (an area multiplier of 0) holds no depth of water to change.
    const double a = cellgroup.uzfarea(i) > 0.0 ? cellgroup.uzfarea(i) : 1.0;
    const double dr = (rejinf0(i) - rejinf(i)) * delt / a;
    const double dc = (rch0(i) - rch(i)) * delt / a;
    const double ds = seep ? (gwd0(i) - gwd(i)) * delt / a : 0.0;
    drej.track(i, dr);
    drch.track(i, dc);
    dseep.track(i, ds);
  }
  const AdvChange changes[] = {{drej, "-rejinf"}, {drch, "-rech"}, {dseep, "-seep", seep}};
  adv_offer_changes(changes, trim(packName), ipak, dpak, cpak);
  if (*ipakcsv != 0)
    adv_csv_row(*csvtable, changes, innertot, npkg_totim(), npkg_kper(), npkg_kstp(), kiter, iend == 1);
}

// ---- flows and model budget -----------------------------------------------------------------

void UzfType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  uzf_solve(true);
  BndType::bnd_cq(x, flowja_model, 1);
  const double delt = npkg_delt();
  for (int i = 1; i <= *nodes; ++i) {
    const int n = nodelist(i);
    if (ibound(n) <= 0) {
      // Not solved in this step: none of its rates reaches a budget.
      appliedinf(i) = infiltration(i) = rejinftomvr(i) = gwdtomvr(i) = gwet(i) = uzet(i) = 0.0;
      rejinf(i) = gwd(i) = rch(i) = qsto(i) = 0.0;
    } else {
      appliedinf(i) = cellgroup.sinf(i) * cellgroup.uzfarea(i);
      infiltration(i) = cellgroup.surflux(i) * cellgroup.uzfarea(i);
      const double total = cellgroup.surfseep(i) + rejinf(i);
      const double qtomvr = *imover == 1 ? mover_buffers->pakmvr_get_qtomvr(i) : 0.0;
      double f = total > 0.0 ? rejinf(i) / total : 0.0;
      rejinftomvr(i) = f * qtomvr;
      rejinf(i) = std::max(0.0, rejinf(i) - rejinftomvr(i));
      gwd(i) = cellgroup.surfseep(i);
      f = total > 0.0 ? cellgroup.surfseep(i) / total : 0.0;
      gwdtomvr(i) = f * qtomvr;
      gwd(i) = std::max(0.0, gwd(i) - gwdtomvr(i));
      gwet(i) = cellgroup.gwet(i);
      uzet(i) = cellgroup.etact(i) * cellgroup.uzfarea(i) / delt;
    }
    gwd_net[static_cast<std::size_t>(i - 1)] = gwd(i);
    rejinf_net[static_cast<std::size_t>(i - 1)] = rejinf(i);
  }
  uzf_fill_budobj();
}

namespace {

// The model-budget rows of the package: text index in BDTXT, the rates and their sign.
struct BudgetRow {
  int text;
  const double* values;
  double sign;
};

std::vector<BudgetRow> budget_rows(const UzfType& uzf) {
  std::vector<BudgetRow> rows = {{2, uzf.rch.data(), 1.0}};
  if (*uzf.iseepflag == 1) rows.push_back({3, uzf.gwd_net.data(), -1.0});
  if (*uzf.iseepflag == 1 && *uzf.imover == 1) rows.push_back({5, uzf.gwdtomvr.data(), -1.0});
  if (*uzf.igwetflag != 0) rows.push_back({4, uzf.gwet.data(), -1.0});
  return rows;
}

}  // namespace

void UzfType::bnd_bd(BudgetType& model_budget) {
  const auto n = static_cast<std::size_t>(*nodes);
  const std::vector<BudgetRow> rows = budget_rows(*this);
  std::vector<double> q(n);
  for (const BudgetRow& r : rows) {
    for (std::size_t k = 0; k < n; ++k) q[k] = r.sign * r.values[k];
    double ratin = 0.0, ratout = 0.0;
    budget_sum_in_out(q, ratin, ratout);
    model_budget.budget_add_single(ratin, ratout, npkg_delt(), bdtxt[static_cast<std::size_t>(r.text - 1)],
                                   std::nullopt, packName);
  }
}

void UzfType::bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) {
  const auto n = static_cast<std::size_t>(*nodes);
  const std::vector<BudgetRow> rows = budget_rows(*this);
  std::vector<double> q(n);
  Array1<double> view;
  view.reset(q.data(), *nodes);
  for (const BudgetRow& r : rows) {
    for (std::size_t k = 0; k < n; ++k) q[k] = r.sign * r.values[k];
    const std::string& t = bdtxt[static_cast<std::size_t>(r.text - 1)];
    const std::string title = trim(t) + " PACKAGE (" + trim(packName) + ") FLOW RATES";
    bnd_write_model_flows(view, title, t, icbcfl, ibudfl, icbcun);
  }
}

// ---- budget object and water content --------------------------------------------------------

int UzfType::count_vertical_connections() const {
  int c = 0;
  for (int i = 1; i <= *nodes; ++i)
    if (cellgroup.ivertcon(i) > 0) ++c;
  return c;
}

void UzfType::uzf_setup_budobj() {
  const int nconn = count_vertical_connections();
  int nbudterm = 4;
  if (nconn > 0) ++nbudterm;
  if (*ietflag != 0) ++nbudterm;
  if (*imover == 1) nbudterm += 2;
  if (*naux > 0) ++nbudterm;
  budobj = budobj_cr(packName);
  budobj->budobj_df(*maxbound, nbudterm, 0, 0);
  const std::vector<std::string> flowarea = {"       FLOW-AREA"};
  int idx = 0;
  auto term = [&]() -> BudgetTermType& { return budobj->terms[static_cast<std::size_t>(idx++)]; };
  const std::string& m = name_model;
  const std::string& p = packName;
  if (nconn > 0) {
    BudgetTermType& t = term();
    t.budterm_initialize("    FLOW-JA-FACE", m, p, m, p, 2 * nconn, false, false, 1, flowarea, false);
    t.budterm_reset(2 * nconn);
    for (int i = 1; i <= *nodes; ++i) {
      const int k = cellgroup.ivertcon(i);
      if (k <= 0) continue;
      t.budterm_update_term(i, k, 0.0);
      t.budterm_update_term(k, i, -0.0);
    }
  }
  {
    BudgetTermType& t = term();
    t.budterm_initialize("             GWF", m, p, m, m, *nodes, false, true, 1, flowarea);
    t.budterm_reset(*nodes);
    for (int i = 1; i <= *nodes; ++i) t.budterm_update_term(i, igwfnode(i), 0.0);
  }
  term().budterm_initialize("    INFILTRATION", m, p, m, p, *nodes, false, false, 0);
  term().budterm_initialize("         REJ-INF", m, p, m, p, *nodes, false, false, 0);
  if (*ietflag != 0) term().budterm_initialize("            UZET", m, p, m, p, *maxbound, false, false, 0);
  term().budterm_initialize("         STORAGE", m, p, m, p, *nodes, false, false, 1,
                            std::vector<std::string>{"          VOLUME"});
  if (*imover == 1) {
    term().budterm_initialize("        FROM-MVR", m, p, m, p, *nodes, false, false, 0);
    term().budterm_initialize("  REJ-INF-TO-MVR", m, p, m, p, *nodes, false, false, 0);
  }
  if (*naux > 0) adv_init_aux_term(term(), *this, *maxbound);
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout, "GWF");
}

void UzfType::uzf_fill_budobj() {
  const int n = *nodes;
  const int nconn = count_vertical_connections();
  int idx = 0;
  auto term = [&](int nlist) -> BudgetTermType& {
    BudgetTermType& t = budobj->terms[static_cast<std::size_t>(idx++)];
    t.budterm_reset(nlist);
    return t;
  };
  const std::span<const double> aux1(qauxcbc.data(), 1);
  if (nconn > 0) {
    BudgetTermType& t = term(2 * nconn);
    for (int i = 1; i <= n; ++i) {
      const int k = cellgroup.ivertcon(i);
      if (k <= 0) continue;
      const double q = -std::fabs(cellgroup.surfluxbelow(i) * cellgroup.uzfarea(i));
      qauxcbc(1) = cellgroup.uzfarea(i);
      t.budterm_update_term(i, k, q, aux1);
      t.budterm_update_term(k, i, -q, aux1);
    }
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) {
      qauxcbc(1) = cellgroup.uzfarea(i);
      t.budterm_update_term(i, igwfnode(i), -rch(i), aux1);
    }
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) t.budterm_update_term(i, i, appliedinf(i));
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) t.budterm_update_term(i, i, -std::fabs(rejinf(i)));
  }
  if (*ietflag != 0) {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) t.budterm_update_term(i, i, -std::fabs(uzet(i)));
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) {
      // The water above residual between land surface and the water table (none when the
      // table stands at or above the top; below the cell bottom the profile ends there).
      const double top = cellgroup.celtop(i);
      const double below = std::max(cellgroup.celbot(i), cellgroup.watab(i));
      const double d = top - below;
      qauxcbc(1) = d > 0.0 ? d * (wcnew(i) - cellgroup.thtr(i)) * cellgroup.uzfarea(i) : 0.0;
      t.budterm_update_term(i, i, -qsto(i), aux1);
    }
  }
  if (*imover == 1) {
    BudgetTermType& t1 = term(n);
    for (int i = 1; i <= n; ++i) t1.budterm_update_term(i, i, mover_buffers->pakmvr_get_qfrommvr(i));
    BudgetTermType& t2 = term(n);
    for (int i = 1; i <= n; ++i) t2.budterm_update_term(i, i, -std::fabs(rejinftomvr(i)));
  }
  if (*naux > 0) {
    adv_fill_aux_term(term(n), auxvar, n, *naux);
  }
  budobj->budobj_accumulate_terms();
}

void UzfType::bnd_ot_dv(int idvsave, int) {
  const int ibinun = idvsave != 0 ? *iwcontout : 0;
  if (ibinun > 0) {
    adv_save_feature_values(wcnew, "   WATER-CONTENT", *nodes, ibinun);
  }
}

// ---- observations ---------------------------------------------------------------------------

void UzfType::bnd_df_obs() {
  adv_store_obs_types(*obs, kObsTypes, [this](ObserveType& o, DisBaseType* grid, int inunitobs, int iout_obs) {
    uzf_process_obs_id(o, grid, inunitobs, iout_obs);
  });
}

void UzfType::uzf_process_obs_id(ObserveType& obsrv, DisBaseType*, int inunitobs, int) {
  std::vector<std::string> words;
  {
    std::string w;
    for (char c : obsrv.id_text + " ") {
      if (c == ' ' || c == '\t' || c == ',') {
        if (!w.empty()) words.push_back(w);
        w.clear();
      } else {
        w += c;
      }
    }
  }
  const std::string first = words.empty() ? std::string() : upper(words[0]);
  char* end = nullptr;
  const long v = first.empty() ? 0 : std::strtol(first.c_str(), &end, 10);
  if (!first.empty() && end && *end == '\0' && first.size() <= 10) {
    obsrv.node_number = static_cast<int>(v);
  } else {
    obsrv.feature_name = first.substr(0, LENBOUNDNAME);
    obsrv.node_number = -9;
  }
  if (obsrv.type_id == "WATER-CONTENT") {
    const std::string second = words.size() > 1 ? words[1] : std::string();
    char* e2 = nullptr;
    const double d = second.empty() ? 0.0 : std::strtod(second.c_str(), &e2);
    if (second.empty() || !e2 || *e2 != '\0') {
      sim_store_error("Error reading a depth for observation " + trim(obsrv.name) + ": '" + second + "'.");
      sim_store_error_unit(inunitobs);
    }
    obs_depth_[&obsrv] = d;
  }
}

void UzfType::bnd_rp_obs() {
  if (npkg_kper() != 1 || !obs) return;
  // Errors still pending are the package file's; those found resolving the observations are the
  // observation file's, which holds their lines.
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    if (o->node_number == -9) {
      const std::string want = rtrim(o->feature_name);
      if (*inamedbound != 0) {
        for (int j = 1; j <= *nodes; ++j) {
          if (rtrim(boundname(j)) == want) {
            o->step_value = 0.0;
            o->observe_add_index(j);
          }
        }
      }
      // A name that matches no cell (a misspelt one, or any name without BOUNDNAMES) would give
      // an observation of no cell, written as 0 every step; the other packages refuse it too.
      if (o->index_count == 0) {
        sim_store_error("Boundary \"" + want + "\" for observation \"" + trim(o->name) + "\" is invalid in package \"" +
                        trim(packName) + "\"");
      }
    } else {
      if (o->node_number < 1 || o->node_number > *nodes) {
        sim_store_error("Invalid node number in OBS input: " + itoa(o->node_number));
      }
      o->step_value = 0.0;
      o->observe_add_index(o->node_number);
    }
    if (o->type_id == "WATER-CONTENT") {
      if (o->index_count != 1) {
        sim_store_error(trim(o->type_id) + " for observation " + trim(o->name) +
                            " must be assigned to a UZF cell with a unique boundname.",
                        true);
      }
      const int k = o->index_list[0];
      const double d = obs_depth_[o];
      if (k >= 1 && k <= *nodes) {
        const double thick = cellgroup.celtop(k) - cellgroup.celbot(k);
        if (d <= 0.0 || d > thick) {
          sim_store_error(trim(o->type_id) + " for observation " + trim(o->name) + " specified depth ( " + fmt_g0(d) +
                          " ) must be greater than 0.0 and less than  " + fmt_g0(thick) + ".");
        }
      }
    } else {
      adv_check_obs_indices(*o, *maxbound, [&](int u) {
        return trim(o->type_id) + " uzfno must be greater than 0  and less than or equal to " + itoa(*maxbound) +
               " (specified value is  " + itoa(u) + ").";
      });
    }
  }
  if (sim_count_errors() > 0) obs->stop_with_unit_error();
}

void UzfType::bnd_bd_obs() {
  // The one solution of the step that moves the waves on, whether or not there are
  // observations.
  uzf_solve(false);
  if (!obs || obs->npakobs == 0) return;
  adv_store_obs_values(
      *obs, [this](const ObserveType& o, const std::string& t, int n) { return uzf_obs_value(o, t, n); }, false);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

double UzfType::uzf_obs_value(const ObserveType& o, const std::string& t, int n) {
  const auto c = static_cast<std::size_t>(n - 1);
  double v = DNODATA;
  if (t == "UZF-GWRCH") {
    v = rch(n);
  } else if (t == "UZF-GWD") {
    v = -std::fabs(gwd_net[c]);
  } else if (t == "UZF-GWD-TO-MVR") {
    if (*imover == 1) v = -std::fabs(gwdtomvr(n));
  } else if (t == "UZF-GWET") {
    if (*igwetflag > 0) v = -std::fabs(gwet(n));
  } else if (t == "INFILTRATION") {
    v = appliedinf(n);
  } else if (t == "FROM-MVR") {
    if (*imover == 1) v = mover_buffers->pakmvr_get_qfrommvr(n);
  } else if (t == "REJ-INF") {
    v = -std::fabs(rejinf_net[c]);
  } else if (t == "REJ-INF-TO-MVR") {
    if (*imover == 1) v = -std::fabs(rejinftomvr(n));
  } else if (t == "UZET") {
    if (*ietflag != 0) v = -std::fabs(uzet(n));
  } else if (t == "STORAGE") {
    v = -qsto(n);
  } else if (t == "NET-INFILTRATION") {
    v = infiltration(n);
  } else if (t == "WATER-CONTENT") {
    v = cellgroup.uzc_get_water_content_at_depth(n, obs_depth_[&o]);
  } else {
    sim_store_error("Unrecognized observation type: " + trim(t));
  }
  return v;
}

// ---- release --------------------------------------------------------------------------------

void UzfType::bnd_da() {
  cellgroup.uzc_da();
  workgroup.uzc_da();
  bdtxt.clear();
  cellboundname.clear();
  table_release(csvtable);
  if (arrays_allocated_) {
    arrays_allocated_ = false;
    mem_deallocate(igwfnode);
    for (Array1<double>* a : {&appliedinf, &rejinf,   &rejinf0, &rejinftomvr, &infiltration, &gwet,  &uzet,  &gwd,
                              &gwd0,       &gwdtomvr, &rch,     &rch0,        &qsto,         &deriv, &sinf,  &pet,
                              &exdp,       &extwc,    &ha,      &hroot,       &rootact,      &wcnew, &wcold, &qauxcbc})
      mem_deallocate(*a);
    mem_deallocate(ia);
    mem_deallocate(ja);
    mem_deallocate(uauxvar);
  }
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
