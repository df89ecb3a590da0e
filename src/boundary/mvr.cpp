#include "boundary/mvr.hpp"

#include <algorithm>

#include "boundary/package_mover.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The next word of the line, upper-cased in the line; "" when no word is left.
std::string next_upper(std::string& line, int& pos) {
  int ws = 0, we = 0, iv = 0;
  double rv = 0.0;
  io_read_word(line, pos, ws, we, WORD_UPPER, iv, rv, 0, 0);
  if (ws == we && we == static_cast<int>(line.size())) return {};
  return rtrim(line.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1)));
}

// Position (0-based) of the path among the mover's packages; -1 when it is not listed.
int find_path(const std::vector<std::string>& paths, const std::string& path) {
  const auto it = std::find(paths.begin(), paths.end(), path);
  return it == paths.end() ? -1 : static_cast<int>(it - paths.begin());
}

}  // namespace

std::string mvr_package_path(std::string_view model, std::string_view package) {
  const std::string m = rtrim(model), p = rtrim(package);
  if (static_cast<int>(m.size()) <= LENCOMPONENTNAME && static_cast<int>(p.size()) <= LENCOMPONENTNAME)
    return create_mem_path(m, p);
  return p.empty() ? m : m + "/" + p;
}

void MvrType::mvr_set(std::string& line, int inunit, int iout, std::string_view mname,
                      const std::vector<std::string>& package_paths, std::vector<PackageMoverType>& pakmovers) {
  int pos = 1, ws = 0, we = 0;
  std::string word;
  // Provider, then receiver: the model (read only for an exchange's mover), package and number.
  auto read_end = [&](std::string& path, int& number) {
    const std::string model = is_blank(mname) ? next_upper(line, pos) : std::string(mname);
    const std::string package = next_upper(line, pos);
    path = mvr_package_path(model, package);
    io_read_int_or_name(line, pos, ws, we, number, word);
  };
  read_end(provider_path, provider_id);
  read_end(receiver_path, receiver_id);

  const std::string type = next_upper(line, pos);
  mover_type = 0;
  for (int k = 1; k <= static_cast<int>(kMoverTypes.size()); ++k) {
    if (type == rtrim(kMoverTypes[static_cast<std::size_t>(k - 1)])) {
      mover_type = k;
      break;
    }
  }
  if (mover_type == 0) {
    sim_store_error("INVALID MOVER TYPE: " + type);
    sim_store_error_unit(inunit);
  }

  int iv = 0;
  double rv = 0.0;
  io_read_word(line, pos, ws, we, WORD_REAL, iv, rv, iout, inunit);
  // A line without its value would move water by a value nobody gave.
  if (ws == we && we == static_cast<int>(line.size())) {
    sim_store_error(
        "Error in block PERIOD. Could not read variable of type DOUBLE PRECISION from the following line: '" +
        trim(line) + "'.");
    sim_store_error_unit(inunit);
  }
  value = rv;

  const int ip = find_path(package_paths, provider_path);
  const int ir = find_path(package_paths, receiver_path);

  // A line whose provider and receiver carry one number in one package moves a feature into
  // itself. A reach, well or cell gives and takes under one number, but a lake provides through
  // its outlets: outlet 1 of lake 2 moved into lake 1 is a move between two lakes, and runs. A
  // line with two numbers is never refused here, as it never was.
  if (provider_path == receiver_path && provider_id == receiver_id) {
    int feature = provider_id;
    if (ip >= 0) {
      const Array1<int>& iprmap = pakmovers[static_cast<std::size_t>(ip)].iprmap;
      if (provider_id >= 1 && provider_id <= iprmap.size()) feature = iprmap(provider_id);
    }
    if (feature == receiver_id) {
      sim_store_error("PROVIDER AND RECEIVER ARE THE SAME: " + rtrim(line));
      sim_store_error_unit(inunit);
    }
  }
  for (const auto& [index, path] : {std::pair{ip, provider_path}, {ir, receiver_path}}) {
    if (index >= 0) continue;
    // The line names a package the PACKAGES block does not list: say so, whatever the package
    // (one of the model's without MOVER, or none at all), since the block is what to mend.
    sim_store_error("NO PACKAGE NAMED " + path + " IN THE PACKAGES BLOCK OF THE MVR FILE.");
  }
  // The packages a line may name, once for the line.
  if (ip < 0 || ir < 0) sim_store_error(names_note("PACKAGES OF THE MVR PACKAGES BLOCK", package_paths));
  if (sim_count_errors() > 0) sim_store_error_unit(inunit);

  // An id outside its package's providers (receivers) ends the run.
  auto check_id = [&](const char* what, int id, int size) {
    if (id >= 1 && id <= size) return;
    sim_store_error(std::string(what) + " ID < 1 OR GREATER THAN PACKAGE SIZE ");
    sim_store_error("    " + std::string(what) + " ID = " + itoa(id) + "; PACKAGE SIZE = " + itoa(size));
    sim_store_error_unit(inunit);
  };
  PackageMoverType& pv = pakmovers[static_cast<std::size_t>(ip)];
  check_id("PROVIDER", provider_id, pv.qtomvr.size());
  provider_taken_ref = &pv.qtomvr(provider_id);
  provider_offer_ref = &pv.qformvr(provider_id);
  provider_total_ref = &pv.qtformvr(provider_id);
  PackageMoverType& rc = pakmovers[static_cast<std::size_t>(ir)];
  check_id("RECEIVER", receiver_id, rc.qfrommvr.size());
  receiver_given_ref = &rc.qfrommvr(receiver_id);
  receiver_status_ref = rc.rcvstatus.size() >= receiver_id ? &rc.rcvstatus(receiver_id) : nullptr;
}

void MvrType::mvr_echo(int iout) {
  unit_write(iout, "    FROM PACKAGE: " + rtrim(provider_path) + " FROM ID: " + itoa(provider_id));
  unit_write(iout, "    TO PACKAGE: " + rtrim(receiver_path) + " TO ID: " + itoa(receiver_id));
  const std::string type =
      mover_type >= 1 && mover_type <= 4 ? rtrim(kMoverTypes[static_cast<std::size_t>(mover_type - 1)]) : std::string();
  unit_write(iout, "    MOVER TYPE: " + type + " " + fmt_g(value, 15, 6));
  unit_write(iout, "");
}

void MvrType::mvr_advance() {}

void MvrType::mvr_transfer_rate() {
  const double qav = *provider_offer_ref;
  rate_available = qav;
  const double qtot = *provider_total_ref;
  // A receiver that takes no water gets nothing: the provider keeps what it offered.
  const bool closed = receiver_status_ref && *receiver_status_ref == 0;
  const double q = closed ? 0.0 : mvr_qrcalc(qav, qtot);
  rate_provided = q;
  *receiver_given_ref += q;
  *provider_taken_ref += q;
  *provider_offer_ref -= q;
}

double MvrType::mvr_qrcalc(double qav, double qtot) {
  switch (mover_type) {
    case 1:
      return std::min(qtot > 0.0 ? value * qtot : 0.0, qav);
    case 2:
      return qav > value ? qav - value : 0.0;
    case 3:
      return qav >= value ? value : 0.0;
    case 4:
      return std::min(value, qav);
    default:
      return 0.0;
  }
}

void MvrType::mvr_writeflow(int iout) {
  unit_write(iout, " " + rtrim(provider_path) + " ID " + itoa(provider_id) + " AVAILABLE " +
                       fmt_g(rate_available, 15, 6) + " PROVIDED " + fmt_g(rate_provided, 15, 6) + " TO " +
                       rtrim(receiver_path) + " ID " + itoa(receiver_id));
}

}  // namespace qv
