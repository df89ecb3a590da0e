#pragma once
// File units handed out from 1000 upward, and openfile: the one routine through which every
// file of a run is opened, with its echo lines in the listing and its failure report.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

void io_find_free_unit(int& unit);
int io_next_free_unit();

// Opens `fname` on `unit` (0 or less asks for a new unit, returned in `unit`). Defaults: form
// FORMATTED, access SEQUENTIAL, status OLD. In validate mode a file whose minimum mode is above
// sim_mode, and every output file (a status other than OLD, not a listing or qvsim.stdout), is
// not opened (the unit is left as it was) and the listing says "DID NOT OPEN". A failure stores the report
// and stops the run.
void openfile(int& unit, int iout, std::string_view fname, std::string_view filetype,
              std::optional<std::string_view> fmtarg = std::nullopt,
              std::optional<std::string_view> accarg = std::nullopt,
              std::optional<std::string_view> filstat = std::nullopt, std::optional<int> mode_opt = std::nullopt);
// openfile of an input (status OLD) that several readers may read at once, each on a unit of
// its own: the TS6 and TAS6 files that several packages name, the flow run's files that the
// FMI6 files of several transport models name. A file already open for reading only is opened
// again; one open for writing is refused as openfile refuses it.
void openfile_shared_input(int& unit, int iout, std::string_view fname, std::string_view filetype,
                           std::optional<std::string_view> fmtarg = std::nullopt,
                           std::optional<std::string_view> accarg = std::nullopt);
// openfile under a second name (the grid file writer and the lake tables use it).
inline void io_open_file(int& unit, int iout, std::string_view fname, std::string_view filetype,
                         std::optional<std::string_view> fmtarg = std::nullopt,
                         std::optional<std::string_view> accarg = std::nullopt,
                         std::optional<std::string_view> filstat = std::nullopt,
                         std::optional<int> mode_opt = std::nullopt) {
  openfile(unit, iout, fname, filetype, fmtarg, accarg, filstat, mode_opt);
}

void io_describe_unit(int unit);
// Repositions a stream unit. Positions are 1-based byte positions: origin 0 goes to position
// `offset`, origin 1 to the current position plus `offset`, origin 2 to the file size plus
// `offset`, any other origin to the file size. Returns 0 on success.
int io_fseek_stream(int unit, long long offset, int origin);

}  // namespace qv
