// UZF input: OPTIONS, DIMENSIONS and PACKAGEDATA, the cell checks and the cell table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_uzf.hpp"
#include "output/budget.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Takes the static input from text to working arrays. The DIMENSIONS counts size the arrays and
// both cell objects, so they must be settled before PACKAGEDATA is read into them. Rows are
// checked value by value, the links between uzf cells once the whole block is in, and the rows are
// then turned round into the ia/ja table, which leads from a model cell to its uzf cells. bnd_ar
// comes last and copies cell numbers, names and starting heads into the arrays used during the
// steps. Errors are stored as they are found and acted on at a few set points.
void UzfType::bnd_options(const std::string& option, bool& found) {
  const FlagOption flags[] = {
      {"LINEAR_GWET", igwetflag, 1, "    GROUNDWATER ET FUNCTION WILL BE LINEAR."},
      {"SQUARE_GWET", igwetflag, 2, "    GROUNDWATER ET FUNCTION WILL BE SQUARE WITH SMOOTHING."},
      {"SIMULATE_GWSEEP", iseepflag, 1, "    GROUNDWATER DISCHARGE TO LAND SURFACE WILL BE SIMULATED."},
      {"UNSAT_ETWC", ietflag, 1, "    UNSATURATED ET FUNCTION OF WATER CONTENT."},
      {"UNSAT_ETAE", ietflag, 2, "    UNSATURATED ET FUNCTION OF AIR ENTRY PRESSURE."},
      {"MOVER", imover, 1, {}}};
  // Set ahead of the tests, so a known keyword with a bad file clause still counts as found; the
  // last branch alone takes it back.
  found = true;
  if (parser.parser_flag_keyword(option, flags, *iout)) return;
  // Shared by the three file options. Without FILEOUT the unit keeps its value and an error is
  // stored. The name is claimed before openfile runs, because the file is opened with REPLACE and
  // would overwrite another output of the same name.
  auto file_option = [&](int* unit, std::string_view kind, bool binary) {
    std::string fname;
    if (!parser.parser_get_file_after("FILEOUT", fname)) {
      sim_store_error("OPTIONAL " + option + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
      return;
    }
    if (!output_file_claim_among_outputs(fname, "UZF  " + std::string(kind))) parser.parser_store_error_unit(true);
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
    // The word is refused here with its own error, so found stays true.
    parser.parser_store_invalid_keyword(bnd_option_keywords());
  } else {
    found = false;
  }
}

// These must be the keywords that bnd_options accepts, so a new option goes into both.
// DEV_NO_FINAL_CHECK is absent because it is refused there.
std::vector<std::string> UzfType::bnd_option_words() const {
  return {"LINEAR_GWET", "SQUARE_GWET",   "SIMULATE_GWSEEP", "UNSAT_ETWC",          "UNSAT_ETAE",
          "MOVER",       "WATER_CONTENT", "BUDGET",          "PACKAGE_CONVERGENCE", "SIMULATE_ET"};
}

void UzfType::bnd_read_dimensions() {
  *nodes = -1;
  *ntrail = 0;
  *nsets = 0;
  // The counts start at -1, 0 and 0, values the tests below reject, so a keyword left out of the
  // block is reported in the same way as a bad number.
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
    parser.parser_store_missing_block("Required dimensions block not found.");
  }
  *maxbound += std::max(*nodes, 0);
  *nbound = *maxbound;
  if (*nodes < 1) sim_store_error("NUZFCELLS was not specified or was specified incorrectly.");
  if (*ntrail < 1) sim_store_error("NTRAILWAVES was not specified or was specified incorrectly.");
  if (*nsets < 1) sim_store_error("NWAVESETS was not specified or was specified incorrectly.");
  // The waves of a cell and the cells' arrays, before any of them is filled: each of the four
  // wave arrays holds NTRAILWAVES x NWAVESETS waves for every cell and one more (the work cell).
  if (sim_count_errors() == 0) {
    // Multiplied as long long, because the int product could overflow before it is checked: 100000
    // x 100000 is 10000000000, while a 32-bit int ends at 2147483647.
    const long long waves = static_cast<long long>(*ntrail) * *nsets;
    // Bytes that one cell needs outside the wave arrays. With 8-byte doubles, 4-byte ints and
    // ncolbnd + naux equal to 1 this is 288 + 136 + 32 = 456. A new array with a value per cell
    // should be added to these counts.
    const long long cell_bytes = 36 * sizeof(double) + 34 * sizeof(int) + (*ncolbnd + *naux + 3) * sizeof(double);
    // The product of waves and cells is formed only after both factors have passed their own
    // checks, so it is not built from unbounded numbers.
    if (mem_check_count("NTRAILWAVES x NWAVESETS", waves, 4 * sizeof(double)) &&
        mem_check_count("NUZFCELLS", *nodes, cell_bytes, kLargestArray - 1))
      mem_check_count("NUZFCELLS x NTRAILWAVES x NWAVESETS", waves * *nodes, 4 * sizeof(double));
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  *nwav = *ntrail * *nsets;
  bnd_define_listlabel();
  // uzf_read_packagedata writes straight into these arrays and into cellgroup, so both are set up
  // before it is called.
  uzf_allocate_arrays();
  cellgroup.uzc_init(*nodes, *nwav, memoryPath);
  // A single cell with as many waves as a real one; uzf_solve hands it to uzc_solve for each cell
  // in turn, so nothing in it may be relied on from one cell to the next.
  workgroup.uzc_init(1, *nwav, std::nullopt);
  uzf_read_packagedata();
  if (*iprpak != 0) uzf_print_cell_data();
  uzf_setup_budobj();
}

// ---- cell data ------------------------------------------------------------------------------

void UzfType::uzf_read_packagedata() {
  const int n = *nodes;
  const int ngwf = *dis->nodes;
  // These three are indexed by the 1-based numbers of the input, and slot 0 stays unused. ivc_read
  // keeps 0 for a cell whose row is missing or whose IVERTCON is out of range, which ends the
  // chain walk below at that cell.
  std::vector<int> rows(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> per_cell(static_cast<std::size_t>(ngwf) + 1, 0);
  std::vector<int> ivc_read(static_cast<std::size_t>(n) + 1, 0);
  auto g = [](double v) { return fmt_g0(v); };
  if (!parser.parser_open_block("PACKAGEDATA")) {
    parser.parser_store_missing_block("Required packagedata block not found.");
  } else {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + package_text() + " PACKAGEDATA");
    // The values are taken in the order of the row, and reading goes on after a bad one, so that
    // one pass can report several errors of the same row.
    for (int i = 0; parser.parser_next_numbered_line(
             i, n, [&](int) { return "IUZNO must be greater than 0 and less than or equal to " + itoa(n) + " ."; });) {
      const std::string cell = "uzf cell " + itoa(i);
      ++rows[static_cast<std::size_t>(i)];
      std::string cellid;
      parser.parser_get_cellid(*dis->ndim, cellid);
      const int node = dis->dis_noder_from_cellid(cellid, parser.parser_get_unit(), *iout);
      igwfnode(i) = node;
      // Counts the uzf cells of each model cell, which later gives the row sizes of the sparse
      // table. A node below 1 has no row to count in.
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
      // A depth of 0 or less is accepted for a cell whose LANDFLAG is 0.
      if (surfdep <= 0.0 && landflag > 0) {
        sim_store_error("SURFDEP for " + cell + " must be greater than 0 (specified value is " + g(surfdep) + ").");
      }
      // The node test comes first because top and bot are indexed by it. A depth equal to the
      // thickness is refused too: in a cell 10 thick, 10 fails and 9.9 passes.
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
      // Both ends are allowed: with THTR 0.05 and THTS 0.35, a THTI of 0.05 or 0.35 passes.
      if (thti < thtr || thti > thts) {
        sim_store_error("THTI for " + cell +
                        " must be greater than or equal to THTR AND less than THTS (specified value is " + g(thti) +
                        ").");
      }
      const double eps = parser.parser_get_double();
      if (eps < 3.5 || eps > 14.0) {
        sim_store_error("EPSILON for " + cell + " must be between 3.5 and 14.0 (specified value is " + g(eps) + ").");
      }
      // The name is the last word of the row and waits in cellboundname, which counts from 0,
      // until bnd_ar has allocated the package arrays and copies it to boundname.
      if (*inamedbound == 1) {
        cellboundname[static_cast<std::size_t>(i - 1)] = fixed_len(parser.parser_get_string_caps(), LENBOUNDNAME);
      }
      // The count is not limited to this row: after one error no later row is stored, although its
      // values are still checked. The links are therefore tested below from ivc_read and not from
      // cellgroup, which may be incomplete.
      if (sim_count_errors() == 0) {
        cellgroup.uzc_set_data(i, dis->area(node), dis->top(node), dis->bot(node), surfdep, vks, thtr, thts, thti, eps,
                               *ntrail, landflag, ivertcon);
        if (ivertcon > 0) *iuzf2uzf = 1;
      }
    }
  }
  // A count of 1 is right, 0 means a missing row and 2 or more a repeated one. subspan(1) drops
  // the unused slot 0.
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
      // In user numbering the same cell of the next layer is ncpl further on. With ncpl 100, cell
      // 237 is below cell 37, since 200 is a multiple of 100, but cell 238 is not, since 201
      // leaves 1. The layers need not be adjacent.
      const int ui = dis->get_nodeuser(ni), um = dis->get_nodeuser(nm);
      return um > ui && (um - ui) % ncpl == 0;
    }
    const ConnectionsType& con = *dis->con;
    // The first entry of a row is the cell itself, so the search starts one later. An ihc of 0
    // marks a vertical connection.
    for (int p = con.ia(ni) + 1; p < con.ia(ni + 1); ++p)
      if (con.ja(p) == nm && con.ihc(con.jas(p)) == 0) return dis->top(nm) < dis->top(ni);
    return false;
  };
  // A cell that drains into itself, directly or through the cells below it, would hand its
  // own drainage and potential ET back to itself: each such loop is reported once, at its
  // lowest-numbered cell.
  for (int i = 1; i <= n; ++i) {
    const int first = ivc_read[static_cast<std::size_t>(i)];
    // Handled apart, because the walk below would stop at once and report a loop of a single cell.
    if (first == i) {
      sim_store_error("IVERTCON for uzf cell " + itoa(i) + " cannot name the cell itself.");
      continue;
    }
    std::string chain = itoa(i);
    int k = first, steps = 0;
    bool lowest = true;
    // The walk ends at a cell that drains nowhere, back at cell i, or after more than n steps. The
    // step limit is needed for a chain that runs into a loop without i. With 1 to 2, 2 to 3 and 3
    // to 2, the walk from 1 meets neither 0 nor 1; the walk from 2 reports the loop as 2 3, and
    // the walk from 3 stays silent because it passes the lower cell 2.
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
    // Cells within a loop have left by now, so a loop does not also bring an error about position
    // for its links.
    if (first > 0 && !below(i, first)) {
      sim_store_error("IVERTCON for uzf cell " + itoa(i) + " names uzf cell " + itoa(first) +
                      ", which is not below it in the same column.");
    }
  }
  // The table below uses igwfnode(i) as a row number without a test of its own, so stored errors
  // are acted on first.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  // Rows are model cells and entries are uzf cells. With three model cells, uzf cell 2 in the
  // first and uzf cells 1 and 3 in the second, ia becomes 1, 2, 4, 4 and ja becomes 2, 1, 3; an
  // empty row has equal neighbours in ia.
  SparseMatrix sparse;
  sparse.sparse_init(ngwf, ngwf, std::span<const int>(per_cell.data() + 1, static_cast<std::size_t>(ngwf)));
  for (int i = 1; i <= n; ++i) sparse.sparse_addconnection(igwfnode(i), i, 1);
  int ierr = 0;
  sparse.sparse_filliaja(std::span<int>(ia.data(), static_cast<std::size_t>(ia.size())),
                         std::span<int>(ja.data(), static_cast<std::size_t>(ja.size())), ierr);
  sparse.sparse_destroy();
  for (int k = 1; k <= ngwf; ++k) *imaxcellcnt = std::max(*imaxcellcnt, ia(k + 1) - ia(k));
  // Where no model cell holds more than one uzf cell the areas are not compared here. With a
  // multiplier column the areas follow the auxiliary values, so bnd_ad makes this check at each
  // step instead.
  if (*imaxcellcnt > 1 && *iauxmultcol < 1) uzf_check_cell_area();
}

// Keeps two rules: a cell and the one it drains into have equal areas, and the uzf cells of a
// model cell together cover no more than its area. The tolerance of 1.0e-6 is absolute and does
// not grow with the area.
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
      // The uzf cells in this row lie in the same model cell, so the value from the last one
      // serves for the row.
      cellarea = cellgroup.cellarea(j);
      if (!list.empty()) list += " ";
      list += itoa(j);
    }
    // Two uzf cells of 60 in a model cell of 100 exceed it by 20 and are refused; two of 50 pass,
    // and a smaller sum leaves part of the cell uncovered.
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
  // NUMBER, CELLID and eight values make 10 columns, BOUNDNAME the eleventh. The terms of each row
  // must be added in the same number and order as the columns are set up here.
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

void UzfType::bnd_ar() {
  obs->obs_ar();
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  if (*inamedbound != 0) {
    for (int i = 1; i <= *nodes; ++i) boundname(i) = cellboundname[static_cast<std::size_t>(i - 1)];
  }
  for (int i = 1; i <= *nodes; ++i) {
    nodelist(i) = igwfnode(i);
    // The head at this moment becomes the cell's first water table, so xnew must already hold the
    // starting heads.
    cellgroup.uzc_set_watab(i, xnew(igwfnode(i)));
  }
  if (*imover != 0) {
    mover_buffers = std::make_unique<PackageMoverType>();
    // Both sizes are maxbound, since a uzf cell can give water to the mover and also receive it.
    mover_buffers->pakmvr_ar(*maxbound, *maxbound, memoryPath);
    // A cell is solved only over an active model cell; the coefficients follow its IBOUND.
    mover_receiver_status.assign(static_cast<std::size_t>(std::max(*maxbound, 0)), 1);
    // The array is laid over the vector's own storage, and bnd_cf later changes the entries in
    // place. Resizing the vector after this call would leave that array pointing at freed memory.
    mover_buffers->pakmvr_set_receiver_status(Array1<int>(mover_receiver_status.data(), *maxbound), "IBOUND",
                                              create_mem_path(name_model));
  }
}

}  // namespace qv
