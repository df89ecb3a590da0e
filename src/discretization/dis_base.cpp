#include "discretization/dis_base.hpp"

#include <algorithm>
#include <vector>

#include "timeseries/time_series_link.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/list_reader.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

[[noreturn]] void stop_program_error(std::string_view text) {
  sim_store_error(text, true);
  util_stop_with_code(2);  // not reached: a terminating error ends the run
}

[[noreturn]] void stub(std::string_view method) {
  stop_program_error("Program error: DisBaseType method " + std::string(method) + " not implemented.");
}

[[noreturn]] void stub_plain(std::string_view method) {
  stop_program_error("Program error: " + std::string(method) + " not implemented.");
}

[[noreturn]] void stub_override(std::string_view method) {
  stop_program_error("Programmer error: " + std::string(method) +
                     " needs to be overridden in any DIS type that extends DisBaseType");
}

}  // namespace

StepTimes dis_step_times() {
  int* kstp = nullptr;
  int* kper = nullptr;
  double* delt = nullptr;
  double* pertim = nullptr;
  double* totim = nullptr;
  mem_setptr(kstp, "KSTP", "TDIS");
  mem_setptr(kper, "KPER", "TDIS");
  mem_setptr(delt, "DELT", "TDIS");
  mem_setptr(pertim, "PERTIM", "TDIS");
  mem_setptr(totim, "TOTIM", "TDIS");
  return StepTimes{*kstp, *kper, *delt, *pertim, *totim};
}

// ---------------------------------------------------------------------------------------------
// Phases.

void DisBaseType::dis_df() {
  stub("dis_df");
}

void DisBaseType::dis_ac(int moffset, SparseMatrix& sparse) {
  const Array1<int>& ia = con->ia;
  const Array1<int>& ja = con->ja;
  for (int n = 1; n <= *nodes; ++n) {
    for (int ii = ia(n); ii < ia(n + 1); ++ii) sparse.sparse_addconnection(n + moffset, ja(ii) + moffset, 1);
  }
}

void DisBaseType::dis_mc(int moffset, const Array1<int>& idxglo, const Array1<int>& iasln, const Array1<int>& jasln) {
  const Array1<int>& ia = con->ia;
  const Array1<int>& ja = con->ja;
  int unmatched = 0;
  for (int n = 1; n <= *nodes; ++n) {
    const int row = n + moffset;
    for (int ii = ia(n); ii < ia(n + 1); ++ii) {
      const int col = ja(ii) + moffset;
      idxglo(ii) = 0;
      for (int k = iasln(row); k < iasln(row + 1); ++k) {
        if (jasln(k) == col) {
          idxglo(ii) = k;
          break;
        }
      }
      if (idxglo(ii) == 0) {
        ++unmatched;
        sim_store_error("Program error: connection " + itoa(ii) + " of model " + trim(name_model) + " (row " +
                        itoa(row) + ", column " + itoa(col) + ") is not in the solution matrix.");
      }
    }
  }
  // A coefficient must never be added at an arbitrary position of the matrix.
  if (unmatched > 0) sim_store_error("Program error: " + itoa(unmatched) + " connections could not be mapped.", true);
}

void DisBaseType::dis_ar(const Array1<int>& icelltype) {
  std::vector<int> ictu(static_cast<std::size_t>(*nodesuser));
  for (int u = 1; u <= *nodesuser; ++u) {
    const int r = get_nodenumber_idx1(u, 0);
    ictu[static_cast<std::size_t>(u - 1)] = r < 1 ? 0 : icelltype(r);
  }
  if (*writegrb) write_grb(Array1<int>(ictu.data(), *nodesuser));
}

void DisBaseType::dis_da() {
  if (mem_path.empty()) return;  // never allocated
  mem_deallocate(inunit);
  mem_deallocate(iout);
  mem_deallocate(nodes);
  mem_deallocate(nodesuser);
  mem_deallocate(ndim);
  mem_deallocate(icondir);
  mem_deallocate(writegrb);
  mem_deallocate(xorigin);
  mem_deallocate(yorigin);
  mem_deallocate(angrot);
  mem_deallocate(nja);
  mem_deallocate(njas);
  mem_deallocate(lenuni);
  if (mshape.size() > 0) {
    mem_deallocate(mshape, "MSHAPE", mem_path);
    mem_deallocate(top, "TOP", mem_path);
    mem_deallocate(bot, "BOT", mem_path);
    mem_deallocate(area, "AREA", mem_path);
    mem_deallocate(dbuff, "DBUFF", name_model);
    mem_deallocate(ibuff, "IBUFF", name_model);
  }
  if (con) {
    con->con_da();
    con.reset();
  }
  mem_path.clear();
}

// ---------------------------------------------------------------------------------------------
// Node numbers and cell ids.

int DisBaseType::get_nodenumber_idx1(int, int) {
  stub_plain("get_nodenumber_idx1");
}
int DisBaseType::get_nodenumber_idx2(int, int, int) {
  stub_plain("get_nodenumber_idx2");
}
int DisBaseType::get_nodenumber_idx3(int, int, int, int) {
  stub_plain("get_nodenumber_idx3");
}

int DisBaseType::get_nodeuser(int noder) {
  return *nodes < *nodesuser ? nodeuser(noder) : noder;
}

void DisBaseType::nodeu_to_string(int, std::string&) {
  stub("nodeu_to_string");
}
void DisBaseType::nodeu_to_array(int, std::span<int>) {
  stub("nodeu_to_array");
}
int DisBaseType::nodeu_from_string(int&, int&, int&, int, int, std::string&, bool, bool) {
  stub("nodeu_from_string");
}
int DisBaseType::nodeu_from_cellid(std::string_view, int, int, bool, bool) {
  stub("nodeu_from_cellid");
}

void DisBaseType::store_outside_domain(int nodeu) {
  std::string cellid;
  nodeu_to_string(nodeu, cellid);
  sim_store_error(" Cell is outside active grid domain: " + trim(cellid));
}

int DisBaseType::dis_noder_from_string(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line,
                                       bool flag_string) {
  const int nodeu = nodeu_from_string(lloc, istart, istop, in, iout_in, line, flag_string, false);
  const int noder = nodeu > 0 ? get_nodenumber_idx1(nodeu, 0) : nodeu;
  if (noder < 1 && !flag_string) store_outside_domain(nodeu);
  return noder;
}

int DisBaseType::dis_noder_from_cellid(std::string_view cellid, int inunit_in, int iout_in, bool flag_string,
                                       bool allow_zero) {
  const int nodeu = nodeu_from_cellid(cellid, inunit_in, iout_in, flag_string, allow_zero);
  const int noder = nodeu > 0 ? get_nodenumber_idx1(nodeu, 0) : nodeu;
  if (noder < 1 && !flag_string) store_outside_domain(nodeu);
  return noder;
}

// ---------------------------------------------------------------------------------------------
// Geometry.

void DisBaseType::connection_normal(int, int, int, double&, double&, double&, int) {
  stub_plain("connection_normal");
}
void DisBaseType::connection_vector(int, int, bool, double, double, int, double&, double&, double&, double&) {
  stub_plain("connection_vector");
}
void DisBaseType::get_cellxy(int, double& xcell, double& ycell) {
  xcell = -999999.0;
  ycell = -999999.0;
  stub_plain("get_cellxy");
}
void DisBaseType::get_dis_type(std::string& dis_type) {
  dis_type = "Not implemented";
  stub_plain("get_dis_type");
}
bool DisBaseType::supports_layers() {
  stub("supports_layers");
}

// ---------------------------------------------------------------------------------------------
// Allocation, sizes, volume.

void DisBaseType::dis_allocate_scalars(std::string_view model_name) {
  mem_path = create_mem_path(model_name, "DIS");
  name_model = std::string(model_name);
  mem_allocate(inunit, "INUNIT", mem_path);
  mem_allocate(iout, "IOUT", mem_path);
  mem_allocate(nodes, "NODES", mem_path);
  mem_allocate(nodesuser, "NODESUSER", mem_path);
  mem_allocate(ndim, "NDIM", mem_path);
  mem_allocate(icondir, "ICONDIR", mem_path);
  mem_allocate(writegrb, "WRITEGRB", mem_path);
  mem_allocate(xorigin, "XORIGIN", mem_path);
  mem_allocate(yorigin, "YORIGIN", mem_path);
  mem_allocate(angrot, "ANGROT", mem_path);
  mem_allocate(nja, "NJA", mem_path);
  mem_allocate(njas, "NJAS", mem_path);
  mem_allocate(lenuni, "LENUNI", mem_path);
  *inunit = 0;
  *iout = 0;
  *nodes = 0;
  *nodesuser = 0;
  *ndim = 1;
  *icondir = 1;
  *writegrb = true;
  *xorigin = 0.0;
  *yorigin = 0.0;
  *angrot = 0.0;
  *nja = 0;
  *njas = 0;
  *lenuni = 0;
}

void DisBaseType::dis_allocate_arrays() {
  const int isize = std::max(*nodes, *nodesuser);
  mem_allocate(mshape, *ndim, "MSHAPE", mem_path);
  mem_allocate(top, *nodes, "TOP", mem_path);
  mem_allocate(bot, *nodes, "BOT", mem_path);
  mem_allocate(area, *nodes, "AREA", mem_path);
  mshape(1) = *nodes;
  mem_allocate(dbuff, isize, "DBUFF", name_model);
  mem_allocate(ibuff, isize, "IBUFF", name_model);
}

int DisBaseType::get_ncpl() {
  stub("get_ncpl");
}

double DisBaseType::get_cell_volume(int n, double x) {
  const double sat = smooth_sat_quad(top(n), bot(n), x);
  return (top(n) - bot(n)) * sat * area(n);
}

void DisBaseType::write_grb(const Array1<int>&) {
  stub("write_grb");
}

// ---------------------------------------------------------------------------------------------
// Array and list input.

void DisBaseType::read_int_array(std::string&, int&, int&, int&, int, int, const Array1<int>&, std::string_view) {
  stub_override("read_int_array");
}
void DisBaseType::read_dbl_array(std::string&, int&, int&, int&, int, int, const Array1<double>&, std::string_view) {
  stub_override("read_dbl_array");
}
void DisBaseType::read_layer_array(const Array1<int>&, const Array2<double>&, int, int, int, std::string_view, int,
                                   int) {
  stub_override("read_layer_array");
}

void DisBaseType::fill_int_array(const Array1<int>& ibuff1, const Array1<int>& ibuff2) {
  for (int u = 1; u <= *nodesuser; ++u) {
    const int r = get_nodenumber_idx1(u, 0);
    if (r > 0) ibuff2(r) = ibuff1(u);
  }
}

void DisBaseType::fill_dbl_array(const Array1<double>& buff1, const Array1<double>& buff2) {
  for (int u = 1; u <= *nodesuser; ++u) {
    const int r = get_nodenumber_idx1(u, 0);
    if (r > 0) buff2(r) = buff1(u);
  }
}

void DisBaseType::read_list(int in, int iout_in, int iprpak, int& nlist, int inamedbound, int iauxmultcol,
                            const Array1<int>& nodelist, const Array2<double>& rlist, const Array2<double>& auxvar,
                            const Array1<std::string>& auxname, const Array1<std::string>& boundname,
                            std::string_view label, std::string_view pkgname, TimeSeriesManagerType* tsmanager,
                            int iscloc, std::optional<int> indxconvertflux) {
  ListReaderType reader;
  reader.lstrd_read_list(in, iout_in, nlist, inamedbound, mshape, nodelist, rlist, auxvar, auxname, boundname, label);

  // Values given as text: numbers, or time-series names whose links get this list's multiplier,
  // boundary name and flux conversion.
  for (int k = 1; k <= reader.ntextvalues; ++k) {
    const auto idx = static_cast<std::size_t>(k - 1);
    const int i = reader.textrow[idx];
    const int j = reader.textcol[idx];
    TimeSeriesLinkType* link = nullptr;
    read_value_or_time_series(reader.textvalues[idx], i, j, &rlist(j, i), pkgname, "BND", tsmanager, iprpak, link);
    if (link == nullptr) continue;
    if (iauxmultcol > 0 && j == iscloc) link->r_multiplier = &auxvar(iauxmultcol, i);
    if (reader.inamedbound == 1) link->bnd_name = ts_bound_name(boundname(i));
    if (indxconvertflux && *indxconvertflux == j) {
      link->convert_flux = true;
      // A removed cell has no area; its row ends the run below.
      const int r = get_nodenumber_idx1(nodelist(i), 0);
      if (r > 0) link->cf_multiplier = get_area(r);
    }
  }
  for (int k = 1; k <= reader.ntextaux; ++k) {
    const auto idx = static_cast<std::size_t>(k - 1);
    const int i = reader.textauxrow[idx];
    const int j = reader.textauxcol[idx];
    TimeSeriesLinkType* link = nullptr;
    read_value_or_time_series(reader.textauxvalues[idx], i, j, &auxvar(j, i), pkgname, "AUX", tsmanager, iprpak, link);
    if (link != nullptr && reader.inamedbound == 1) link->bnd_name = ts_bound_name(boundname(i));
  }

  if (iauxmultcol > 0) {
    for (int l = 1; l <= nlist; ++l) rlist(iscloc, l) *= auxvar(iauxmultcol, l);
  }

  if (iprpak != 0) reader.lstrd_write_list();

  if (*nodes < *nodesuser) {
    for (int l = 1; l <= nlist; ++l) {
      const int r = get_nodenumber_idx1(nodelist(l), 0);
      if (r < 1) store_outside_domain(nodelist(l));
      nodelist(l) = r;
    }
    const int nerr = sim_count_errors();
    if (nerr > 0) {
      sim_store_error(itoa(nerr) + " errors encountered.");
      sim_store_error_unit(in);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Records.

void DisBaseType::record_array(const Array1<double>&, int, int, int, std::string_view, const PrintLayout&, int, int,
                               char, double) {
  stub_override("record_array");
}

void DisBaseType::record_connection_array(const Array1<double>& flowja, int ibinun, int iout_in) {
  const StepTimes t = dis_step_times();
  io_write_budget_array(t.kstp, t.kper, "    FLOW-JA-FACE", ibinun,
                        std::span<const double>(flowja.data(), static_cast<std::size_t>(flowja.size())), flowja.size(),
                        1, 1, iout_in, t.delt, t.pertim, t.totim);
}

void DisBaseType::noder_to_string(int noder, std::string& str) {
  nodeu_to_string(get_nodeuser(noder), str);
}
void DisBaseType::noder_to_array(int noder, std::span<int> arr) {
  nodeu_to_array(get_nodeuser(noder), arr);
}

void DisBaseType::record_srcdst_list_header(std::string_view, std::string_view, std::string_view, std::string_view,
                                            std::string_view, int, std::span<const std::string>, int, int, int) {
  stub_override("record_srcdst_list_header");
}

void DisBaseType::record_srcdst_list_entry(int ibdchn, int noder, int noder2, double q, int naux,
                                           std::span<const double> aux, bool olconv, bool olconv2) {
  const int nodeu = olconv ? get_nodeuser(noder) : noder;
  const int nodeu2 = olconv2 ? get_nodeuser(noder2) : noder2;
  io_write_budget_list_entry(ibdchn, nodeu, nodeu2, q, naux, aux);
}

// ---------------------------------------------------------------------------------------------
// Node lists, the cell below, areas.

void DisBaseType::nlarray_to_nodelist(const Array1<int>&, int, int&, std::string_view, int, int) {
  stub_override("nlarray_to_nodelist");
}

void DisBaseType::dis_first_active_below(int& node, const Array1<int>& ibound) {
  const Array1<int>& ia = con->ia;
  const Array1<int>& ja = con->ja;
  const Array1<int>& jas = con->jas;
  const Array1<int>& ihc = con->ihc;
  for (;;) {
    int below = 0;
    for (int ii = ia(node) + 1; ii < ia(node + 1); ++ii) {
      const int m = ja(ii);
      if (m > node && ihc(jas(ii)) == 0) {
        below = m;
        break;
      }
    }
    if (below == 0) return;
    node = below;
    if (ibound(below) != 0) return;
  }
}

double DisBaseType::get_area(int node) {
  return area(node);
}

}  // namespace qv
