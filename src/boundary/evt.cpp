/*
 * Supplies what evapotranspiration adds to the shared array and list input: its keyword table, the
 * segment count, the width of a BOUND row and the head-dependent terms. Options come first, since
 * the surface-rate flag decides the row width and the last value heading. In each calculation an
 * entry first gets its receiving cell, then the curve function turns its row and that cell's head
 * into HCOF and RHS.
 */
#include "boundary/evt.hpp"

#include <limits>
#include <span>

#include "boundary/evt_curve.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The base keeps only a pointer to this table, so it is static and outlives every package. Values
// are matched by position with the members of ArrayInputTexts. The array form reads no DIMENSIONS
// block, so NSEG stays 1 there and PXDP and PETM are refused.
const ArrayInputTexts& evt_texts() {
  static const ArrayInputTexts t{
      "IEVT",
      "****ERROR. IEVT IS NOT FIRST VARIABLE IN PERIOD BLOCK OR IT IS SPECIFIED MORE THAN ONCE.",
      {{"SURFACE", 1, "              ET SURFACE", "", ""},
       {"RATE", 2, " EVAPOTRANSPIRATION RATE", "RATE", ""},
       {"DEPTH", 3, "        EXTINCTION DEPTH", "", ""},
       {"PXDP", 0, "", "", "EVT input: PXDP cannot be specified when NSEG < 2"},
       {"PETM", 0, "", "", "EVT input: PETM cannot be specified when NSEG < 2"}},
      "LOOKING FOR VALID VARIABLE NAME.  FOUND: ",
      "THE ET RATE ARRAY IS BEING MULTIPLED BY THE AUXILIARY ARRAY WITH THE NAME: ",
      "INIEVT",
      "    EVAPOTRANSPIRATION WILL BE APPLIED TO SPECIFIED CELL.",
      "    EVAPOTRANSPIRATION INPUT WILL BE READ AS ARRAYS.",
      ""};
  return t;
}

// The array form has no keyword for the extra PETM0 column.
constexpr const char* kSurfArraysConflict =
    "READASARRAYS option is not compatible with the SURF_RATE_SPECIFIED option.";

}  // namespace

EvtType::EvtType() : BndArrayInputType(evt_texts()) {}

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{"SURFACE", "MAX. RATE", "EXT. DEPTH"}, {"evt"}, {"SURFACE", "RATE", "DEPTH"}};
}  // namespace

void evt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_array_create<EvtType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "EVT", 3, 2, 2, kLabels);
}

PackageScalars EvtType::npkg_scalars() {
  return package_scalars_then(BndArrayInputType::npkg_scalars(), {{nseg, "NSEG", 1}});
}

// The two conflicting options may come in either order: this branch catches READASARRAYS given
// first, and array_option gets the message to catch it given second.
void EvtType::bnd_options(const std::string& option, bool& found) {
  found = true;
  if (option == "SURF_RATE_SPECIFIED") {
    surf_rate_specified = true;
    unit_write(*iout, "    ET RATE AT SURFACE WILL BE AS SPECIFIED BY PETM0.");
    if (read_as_arrays) {
      parser.parser_fail(kSurfArraysConflict);
    }
    return;
  }
  found = array_option(option, surf_rate_specified ? kSurfArraysConflict : "");
}

std::vector<std::string> EvtType::bnd_option_words() const {
  return {"SURF_RATE_SPECIFIED", "FIXED_CELL", "READASARRAYS"};
}

// A row holds surface, rate and depth, NSEG - 1 values each of PXDP and PETM, and PETM0 if chosen:
// NSEG 3 gives 7 columns, or 8.
void EvtType::bnd_read_dimensions() {
  const std::string t = pkg_text();
  read_array_dimensions(
      [&](const std::string& keyword) {
        if (keyword != "NSEG") return false;
        *nseg = parser.parser_get_integer();
        unit_write(*iout, "    NSEG = " + itoa(*nseg));
        if (*nseg < 1) {
          parser.parser_fail("Error: In EVT, NSEG must be > 0 but is specified as " + itoa(*nseg));
        }
        // A row holds 2 NSEG + 2 values at most; no array holds rows longer than an integer counts.
        if (*nseg > (std::numeric_limits<int>::max() - 2) / 2) {
          parser.parser_fail("Error: In EVT, NSEG is too large: " + itoa(*nseg));
        }
        return true;
      },
      {"NSEG"});
  *ncolbnd = 2 * *nseg + 1 + (surf_rate_specified ? 1 : 0);
}

void EvtType::bnd_cf(bool) {
  const auto ncol = static_cast<std::size_t>(*ncolbnd);
  for (int i = 1; i <= *nbound; ++i) {
    // This comes before the IBOUND test because it may move the entry to a lower active cell and
    // rewrite NODELIST(i).
    const int n = receiving_cell(i);
    // Cleared before the skip below, so an entry that takes no flux now keeps no terms from an
    // earlier calculation.
    hcof(i) = 0.0;
    rhs(i) = 0.0;
    if (n < 1 || !bnd_takes_areal_flux(ibound(n))) continue;
    // The span relies on the columns of one entry lying side by side in BOUND.
    const EvtTerms t =
        evt_curve_terms(std::span<const double>(&bound(1, i), ncol), *nseg, surf_rate_specified, xnew(n));
    hcof(i) = t.hcof;
    rhs(i) = t.rhs;
  }
}

// Runs at the end of the dimensions reading, before NCOLBND is set, so the headings are counted
// from NSEG.
void EvtType::bnd_define_listlabel() {
  // The base puts the name heading after the value headings it is given; the segment headings
  // go between them.
  const int named = *inamedbound;
  *inamedbound = 0;
  bnd_build_listlabel(labels.value_headings);
  *inamedbound = named;
  // Starting at 1 gives NSEG - 1 headings: none for one segment, two for three.
  for (int k = 1; k < *nseg; ++k) *listlabel += bnd_rjust("PXDP", 16);
  for (int k = 1; k < *nseg; ++k) *listlabel += bnd_rjust("PETM", 16);
  if (surf_rate_specified) *listlabel += bnd_rjust("PETM0", 16);
  if (named == 1) *listlabel += bnd_rjust("BOUNDARY NAME", 16);
}

}  // namespace qv
