/*
 * Computes the flow between neighbouring cells from conductivity, saturation and geometry, and
 * adds it to the equations of the model. Control runs from the options (define) through the cell
 * properties (allocate_and_read) to npf_prepare_input, which settles SAT and the saturated
 * conductances CONDSAT. In an iteration npf_cf must refresh SAT before npf_fc and npf_fn fill
 * matrix and right-hand side, since the conductances read it; npf_cq later turns the heads into
 * flows with the same conductances. When IXT3D is set, the fill and flow steps go to the xt3d
 * object and CONDSAT is not computed.
 */
#include "flow/gwf_npf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <utility>

#include "discretization/dis_base.hpp"
#include "flow/gwf_ic.hpp"
#include "flow/npf_conductance.hpp"
#include "flow/package_heading.hpp"
#include "flow/xt3d.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr double DEGTORAD = 0.017453292519943295;  // pi / 180
constexpr int MAX_CELL_MESSAGES = 20;              // cells named per GRIDDATA array check

// The GRIDDATA names (labels of the arrays, right-justified in 24 characters) and the
// registered arrays they fill.
constexpr std::array<const char*, 8> kNames = {"ICELLTYPE", "K", "K33", "K22", "WETDRY", "ANGLE1", "ANGLE2", "ANGLE3"};
constexpr std::array<const char*, 8> kVarNames = {"ICELLTYPE", "K11",    "K33",    "K22",
                                                  "WETDRY",    "ANGLE1", "ANGLE2", "ANGLE3"};
// These values index kNames, aname, tags and found alike, so their order must follow kNames. The
// three angles must stay next to each other, because npf_read_griddata reaches them as N_ANGLE1 +
// k.
enum NameIndex { N_ICELLTYPE, N_K, N_K33, N_K22, N_WETDRY, N_ANGLE1, N_ANGLE2, N_ANGLE3 };

// Pads on the left: "K" becomes 23 blanks and the letter. A name of 24 characters or more comes
// back uncut.
std::string right24(std::string_view s) {
  std::string t(s);
  return t.size() >= 24 ? t : std::string(24 - t.size(), ' ') + t;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

void npf_cr(std::unique_ptr<GwfNpfType>& npf, std::string_view name_model, int inunit, int iout) {
  npf = std::make_unique<GwfNpfType>();
  npf->npkg_set_names(1, name_model, "NPF", "NPF");
  // The unit numbers are stored through pointers, so the scalars need their storage before the two
  // assignments that follow.
  npf->npf_allocate_scalars();
  *npf->inunit = inunit;
  *npf->iout = iout;
}

void GwfNpfType::npf_allocate_scalars() {
  npkg_allocate_scalars();
  // INEWTONUR belongs to the model and is only borrowed here. npf_prepare_input reads it once and
  // then drops the pointer.
  mem_setptr(inewtonur, "INEWTONUR", memoryPathModel);
  *iasym = *inewton;
}

// Pairs each scalar with its registered name and, where one is given, its starting value. HNOFLO,
// for example, starts at 1.0e30, and npf_prepare_input writes it as the head of the cells it
// eliminates.
PackageScalars GwfNpfType::npkg_scalars() {
  return {{iname, "INAME", 8},     {ixt3d, "IXT3D"},           {satomega, "SATOMEGA"},     {hnoflo, "HNOFLO", 1.0e30},
          {hdry, "HDRY", -1.0e30}, {icellavg, "ICELLAVG"},     {iavgkeff, "IAVGKEFF"},     {ik22, "IK22"},
          {ik33, "IK33"},          {ik22overk, "IK22OVERK"},   {ik33overk, "IK33OVERK"},   {iperched, "IPERCHED"},
          {ivarcv, "IVARCV"},      {idewatcv, "IDEWATCV"},     {ithickstrt, "ITHICKSTRT"}, {ibrlnrhc, "IBRLNRHC"},
          {icdnupw, "ICDNUPW"},    {icalcspdis, "ICALCSPDIS"}, {isavspdis, "ISAVSPDIS"},   {isavsat, "ISAVSAT"},
          {irewet, "IREWET"},      {wetfct, "WETFCT", 1.0},    {iwetit, "IWETIT", 1},      {ihdwet, "IHDWET"},
          {satmin, "SATMIN"},      {iangle1, "IANGLE1"},       {iangle2, "IANGLE2"},       {iangle3, "IANGLE3"},
          {iwetdry, "IWETDRY"},    {nedges, "NEDGES"},         {lastedge, "LASTEDGE"}};
}

// ---- define -----------------------------------------------------------------------------------

void GwfNpfType::npf_df(DisBaseType& dis_in, Xt3dType* xt3d_in, int ingnc) {
  define(dis_in, xt3d_in, ingnc, nullptr);
}

void GwfNpfType::npf_df(DisBaseType& dis_in, Xt3dType* xt3d_in, int ingnc, const GwfNpfOptionSetType& options) {
  define(dis_in, xt3d_in, ingnc, &options);
}

void GwfNpfType::npkg_df(const ModelStep& s) {
  // Without a GNC count the call passes 0, which keeps the conflict test for XT3D in define from
  // firing.
  npf_df(*s.dis, xt3d, ingnc ? *ingnc : 0);
}

// A null options pointer means that the settings come from the input file; otherwise the parser is
// not started and the values are copied. Both ways meet at npf_check_options, so the same
// combinations are refused for either source.
void GwfNpfType::define(DisBaseType& dis_in, Xt3dType* xt3d_in, int ingnc, const GwfNpfOptionSetType* options) {
  dis = &dis_in;
  if (options) {
    npf_copy_options(*options);
  } else {
    write_package_heading(
        *iout, " NPF -- NODE PROPERTY FLOW PACKAGE, VERSION 1, 3/30/2015 INPUT READ FROM UNIT " + itoa(*inunit));
    parser.parser_initialize(*inunit, *iout);
    npf_read_options();
  }
  npf_check_options();
  xt3d = xt3d_in;
  // Later phases such as npf_ac, npf_mc and npf_fc dereference xt3d on the strength of IXT3D
  // alone, so the pairing has to be settled here.
  if (*ixt3d != 0 && !xt3d) {
    sim_store_error("Programming error: model " + trim(name_model) + " selects XT3D but has no XT3D object.", true);
  }
  if (xt3d) {
    // The object's own IXT3D is overwritten only when this package selects a variant. xt3d_df runs
    // for an attached object in either case.
    if (*ixt3d != 0) *xt3d->ixt3d = *ixt3d;
    xt3d->xt3d_df(*dis);
  }
  if (*ixt3d != 0 && ingnc > 0) {
    sim_store_error("Error in model " + trim(name_model) + ".  The XT3D option cannot be used with the GNC Package.",
                    true);
  }
}

// Settings that exist only as file keywords, such as K22OVERK or SAVE_SPECIFIC_DISCHARGE, are not
// part of the set and keep their starting values on this path.
void GwfNpfType::npf_copy_options(const GwfNpfOptionSetType& options) {
  *icellavg = options.icellavg;
  *ithickstrt = options.ithickstrt;
  *iperched = options.iperched;
  *ivarcv = options.ivarcv;
  *idewatcv = options.idewatcv;
  *irewet = options.irewet;
  *wetfct = options.wetfct;
  *iwetit = options.iwetit;
  *ihdwet = options.ihdwet;
  *ixt3d = options.ixt3d;
}

// Keywords that just set a flag go through the flags table; those that take further words from the
// line have a branch of their own. If the block is absent, the starting values stand.
void GwfNpfType::npf_read_options() {
  if (npkg_open_options("NPF")) {
    auto say = [&](std::string_view text) { unit_write(*iout, "    " + std::string(text)); };
    const FlagOption flags[] = {
        {"PRINT_FLOWS", iprflow, 1,
         "    CELL-BY-CELL FLOW INFORMATION WILL BE PRINTED TO LISTING FILE WHENEVER ICBCFL IS NOT ZERO."},
        {"THICKSTRT", ithickstrt, 1, "    THICKSTRT OPTION HAS BEEN ACTIVATED."},
        {"PERCHED", iperched, 1, "    VERTICAL FLOW WILL BE ADJUSTED FOR PERCHED CONDITIONS."},
        {"SAVE_SATURATION", isavsat, 1, "    SATURATION WILL BE WRITTEN TO DATA-SAT IN BUDGET FILE WHEN REQUESTED."},
        {"K22OVERK", ik22overk, 1,
         "    VALUES SPECIFIED FOR K22 ARE ANISOTROPY RATIOS AND WILL BE MULTIPLIED BY K BEFORE BEING USED IN "
         "CALCULATIONS."},
        {"K33OVERK", ik33overk, 1,
         "    VALUES SPECIFIED FOR K33 ARE ANISOTROPY RATIOS AND WILL BE MULTIPLIED BY K BEFORE BEING USED IN "
         "CALCULATIONS."}};
    // The three methods store different codes in the same scalar, ICELLAVG. Their echo text is
    // empty because the branch below writes the method name itself.
    const FlagOption averaging[] = {{"LOGARITHMIC", icellavg, CCOND_LMEAN, {}},
                                    {"AMT-LMK", icellavg, CCOND_AMTLMK, {}},
                                    {"AMT-HMK", icellavg, CCOND_AMTHMK, {}}};
    // The keywords a user may give, listed after one the block does not take.
    std::vector<std::string> taken = keywords_of(flags);
    // These keywords are handled outside the flags table, so keywords_of cannot supply them. A new
    // branch needs its keyword here too, or the list of accepted words will lack it.
    for (const char* w :
         {"SAVE_FLOWS", "ALTERNATIVE_CELL_AVERAGING", "VARIABLECV", "REWET", "XT3D", "SAVE_SPECIFIC_DISCHARGE"})
      taken.emplace_back(w);
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (parser.parser_flag_keyword(keyword, flags, *iout) || npkg_save_flows_option(keyword)) {
        // The flag set and echoed.
      } else if (keyword == "ALTERNATIVE_CELL_AVERAGING") {
        std::string method;
        parser.parser_get_string_caps(method);
        if (!parser.parser_flag_keyword(method, averaging, *iout)) {
          parser.parser_fail_unknown_after("    UNKNOWN CELL AVERAGING METHOD: " + method, keyword,
                                           keywords_of(averaging));
        }
        say("ALTERNATIVE CELL AVERAGING HAS BEEN SET TO " + method);
        say("CELL AVERAGING METHOD HAS BEEN SET TO: " + method);
      } else if (keyword == "VARIABLECV") {
        *ivarcv = 1;
        say("VERTICAL CONDUCTANCE VARIES WITH WATER TABLE.");
        std::string next;
        parser.parser_get_string_caps(next);
        // The second word is optional: VARIABLECV alone leaves IDEWATCV unchanged.
        if (next == "DEWATERED") {
          *idewatcv = 1;
          say("VERTICAL CONDUCTANCE ACCOUNTS FOR DEWATERED PORTION OF AN UNDERLYING CELL.");
        }
      } else if (keyword == "REWET") {
        npf_read_rewet();
      } else if (keyword == "XT3D") {
        *ixt3d = 1;
        std::string variant;
        parser.parser_get_string_caps(variant);
        // A value of 2 still counts as XT3D selected, because this code tests IXT3D only against 0
        // and leaves the difference between 1 and 2 to the xt3d object.
        if (variant == "RHS") *ixt3d = 2;
        say("XT3D FORMULATION IS SELECTED.");
      } else if (keyword == "SAVE_SPECIFIC_DISCHARGE") {
        *icalcspdis = 1;
        *isavspdis = 1;
        say("SPECIFIC DISCHARGE WILL BE CALCULATED AT CELL CENTERS AND WRITTEN TO DATA-SPDIS IN BUDGET FILE WHEN "
            "REQUESTED.");
      } else if (keyword == "DEV_NO_NEWTON" || keyword == "DEV_AQUIVENBRL_UPSTREAM_WEIGHTED_SATURATION" ||
                 keyword == "DEV_AQUIVENCDN_UPSTREAM_WEIGHTING" || keyword == "DEV_MINIMUM_SATURATED_THICKNESS" ||
                 keyword == "DEV_OMEGA") {
        parser.parser_store_invalid_keyword(taken);
      } else {
        parser.parser_fail_unknown("    Unknown NPF option: " + keyword, taken);
      }
    }
    unit_write(*iout, " END OF NPF OPTIONS");
  }
  // This stands outside the block test so that a Newton model without an OPTIONS block gets it
  // too. sat_fraction and npf_newton_term both use SATOMEGA, which keeps the saturation and its
  // derivative on the same curve.
  if (*inewton >= 1) *satomega = 1.0e-6;
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Reads the rest of the REWET line as pairs of word and number until an empty word ends it. The
// order WETFCT, IWETIT, IHDWET is enforced: "WETFCT 0.5 IHDWET 1" is rejected at IHDWET because
// IWETIT has not been seen.
void GwfNpfType::npf_read_rewet() {
  if (*irewet == 1) {
    parser.parser_fail(
        "ERROR WITH NPF REWET OPTION.  REWET WAS ALREADY SET.  REMOVE DUPLICATE REWET ENTRIES FROM NPF OPTIONS BLOCK.");
  }
  *irewet = 1;
  unit_write(*iout, "    REWETTING IS ACTIVE.");
  bool found_wetfct = false, found_iwetit = false, found_ihdwet = false;
  // A flag is read only after the one it follows.
  const auto require_after = [&](bool found_before, std::string_view flag, std::string_view before) {
    if (!found_before) {
      parser.parser_fail("    NPF rewetting flags must be specified in order. Found " + std::string(flag) + " but " +
                         std::string(before) + " not specified.");
    }
  };
  for (;;) {
    std::string word;
    parser.parser_get_string_caps(word);
    if (word.empty()) break;
    if (word == "WETFCT") {
      *wetfct = parser.parser_get_double();
      unit_write(*iout, "    WETTING FACTOR HAS BEEN SET TO: " + fmt_g(*wetfct, 15, 6));
      found_wetfct = true;
    } else if (word == "IWETIT") {
      require_after(found_wetfct, "iwetit", "wetfct");
      *iwetit = std::max(1, parser.parser_get_integer());
      // The echo comes after the lower limit has been applied, so an input of 0 is listed, and
      // used, as 1.
      unit_write(*iout, "    IWETIT HAS BEEN SET TO: " + fmt_i(*iwetit, 5));
      found_iwetit = true;
    } else if (word == "IHDWET") {
      require_after(found_iwetit, "ihdwet", "iwetit");
      *ihdwet = parser.parser_get_integer();
      unit_write(*iout, "    IHDWET HAS BEEN SET TO: " + fmt_i(*ihdwet, 5));
      found_ihdwet = true;
    } else {
      parser.parser_fail_unknown_after("    Unknown NPF rewet option: " + word, "REWET",
                                       {"WETFCT", "IWETIT", "IHDWET"});
    }
  }
  // One test covers all three flags: IHDWET is accepted only after IWETIT, and IWETIT only after
  // WETFCT.
  if (!found_ihdwet) {
    parser.parser_fail(
        "    ****ERROR. NPF REWETTING FLAGS MUST BE SPECIFIED IN ORDER. DID NOT FIND IHDWET AS LAST REWET SETTING.");
  }
  unit_write(*iout, "    THE FOLLOWING REWET SETTINGS WILL BE USED.");
  unit_write(*iout, "        WETFCT = " + fmt_g(*wetfct, 15, 6));
  unit_write(*iout, "        IWETIT = " + itoa(*iwetit));
  unit_write(*iout, "        IHDWET = " + itoa(*ihdwet));
}

// Collects the conflicts first and stops once at the end, so a user sees them together. The two
// groups are independent: PERCHED with both Newton and XT3D gives two messages, while Newton with
// XT3D alone gives none.
void GwfNpfType::npf_check_options() {
  if (*inewton > 0) {
    if (*iperched > 0) sim_store_error("ERROR IN NPF OPTIONS. NEWTON OPTION CANNOT BE USED WITH PERCHED OPTION.");
    if (*ivarcv > 0) sim_store_error("ERROR IN NPF OPTIONS. NEWTON OPTION CANNOT BE USED WITH VARIABLECV OPTION.");
    if (*irewet > 0) sim_store_error("ERROR IN NPF OPTIONS. NEWTON OPTION CANNOT BE USED WITH REWET OPTION.");
  }
  if (*ixt3d != 0) {
    if (*icellavg > 0)
      sim_store_error("ERROR IN NPF OPTIONS. ALTERNATIVE_CELL_AVERAGING OPTION CANNOT BE USED WITH XT3D OPTION.");
    if (*ithickstrt > 0) sim_store_error("ERROR IN NPF OPTIONS. THICKSTRT OPTION CANNOT BE USED WITH XT3D OPTION.");
    if (*iperched > 0) sim_store_error("ERROR IN NPF OPTIONS. PERCHED OPTION CANNOT BE USED WITH XT3D OPTION.");
    if (*ivarcv > 0) sim_store_error("ERROR IN NPF OPTIONS. VARIABLECV OPTION CANNOT BE USED WITH XT3D OPTION.");
  }
  if (sim_count_errors() > 0) stop_input_error();
}

void GwfNpfType::stop_input_error() {
  // Options or arrays handed over by a caller come without an input file, so the file is named
  // only when the parser has a unit.
  if (parser.inunit > 0) parser.parser_store_error_unit();
  sim_stop_with_error();
}

// ---- connections (full tensor only) -----------------------------------------------------------

void GwfNpfType::npf_ac(int moffset, SparseMatrix& sparse) {
  // Only the full tensor's extended stencil adds connections.
  if (*ixt3d != 0) xt3d->xt3d_ac(moffset, sparse);
}

void GwfNpfType::npf_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) {
  // The two-point fill needs no mapping of its own, since npf_fc and npf_fn receive their matrix
  // positions through idxglo.
  if (*ixt3d != 0) xt3d->xt3d_mc(moffset, iasln, jasln);
}

// ---- allocate and read ------------------------------------------------------------------------

void GwfNpfType::npf_ar(GwfIcType* ic_in, const Array1<int>& ibound_in, const Array1<double>& hnew_in) {
  allocate_and_read(ic_in, ibound_in, hnew_in, nullptr);
}

void GwfNpfType::npf_ar(GwfIcType* ic_in, const Array1<int>& ibound_in, const Array1<double>& hnew_in,
                        const GwfNpfGridInputType& grid_data) {
  allocate_and_read(ic_in, ibound_in, hnew_in, &grid_data);
}

// Null grid_data selects the input file. npf_check_grid_input runs on that path only, so arrays
// from a caller are used as they stand: angles already in radians and K22 and K33 as
// conductivities, not ratios. ic_in may be null; the heads then take the place of STRT in
// npf_prepare_input.
void GwfNpfType::allocate_and_read(GwfIcType* ic_in, const Array1<int>& ibound_in, const Array1<double>& hnew_in,
                                   const GwfNpfGridInputType* grid_data) {
  ic = ic_in;
  // The views are kept, because npf_prepare_input writes through them: a cell that it eliminates
  // changes in the model's own IBOUND and heads.
  ibound = ibound_in;
  hnew = hnew_in;
  npf_allocate_arrays(*dis->nodes, *dis->njas);
  if (grid_data) {
    npf_set_grid_arrays(*grid_data);
  } else {
    npf_read_griddata();
    npf_check_grid_input();
  }
  npf_prepare_input();
  // The properties as read and prepared are never written by a time step.
  mem_set_step_role(memoryPath, StepRole::fixed,
                    {"ICELLTYPE", "K11", "K22", "K33", "WETDRY", "ANGLE1", "ANGLE2", "ANGLE3"});
  if (*ixt3d != 0) {
    // This call has to follow npf_prepare_input and the grid input, because K22, K33 and the
    // angles may have been pointed at other storage or resized by then, and the saturations must
    // be set.
    xt3d->xt3d_ar(ibound, k11, ik33, k33, sat, ik22, k22, iangle1, iangle2, iangle3, angle1, angle2, angle3, *inewton,
                  &icelltype);
  }
}

void GwfNpfType::npf_allocate_arrays(int ncells, int njas) {
  // With specific discharge switched off, SPDIS and the edge arrays have no entries. With it on,
  // the edge arrays take their size from NEDGES, which must therefore be final before this call.
  const bool spd = *icalcspdis == 1;
  // K22 and K33 may become aliases of K11 and WETDRY and the angles shrink to one value when
  // not given; IBOTNODE and SPDIS are sized when first needed.
  npkg_add_arrays(
      {{icelltype, "ICELLTYPE", ncells}, {k11, "K11", ncells}, {sat, "SAT", ncells}, {condsat, "CONDSAT", njas}});
  // Properties that may turn into aliases or one-value placeholders once read.
  npkg_add_arrays({{k22, "K22", ncells},
                   {k33, "K33", ncells},
                   {wetdry, "WETDRY", ncells},
                   {angle1, "ANGLE1", ncells},
                   {angle2, "ANGLE2", ncells},
                   {angle3, "ANGLE3", ncells}});
  // Sized when first needed.
  npkg_add_arrays({{ibotnode, "IBOTNODE", 0},
                   {spdis, "SPDIS", 3, spd ? ncells : 0},
                   {nodedge, "NODEDGE", spd ? *nedges : 0},
                   {ihcedge, "IHCEDGE", spd ? *nedges : 0},
                   {propsedge, "PROPSEDGE", 5, spd ? *nedges : 0}});
  // Clearing first keeps label i in step with kNames[i] if the method runs again.
  aname.clear();
  for (const char* n : kNames) aname.push_back(right24(n));
}

// Fills the property arrays and records in flags which of them were given. Arrays not given become
// aliases of K11 or shrink to one entry, so the rest of the code must test the flag before it
// indexes them by cell.
void GwfNpfType::npf_read_griddata() {
  const std::array<Array1<double>*, 8> reals = {nullptr, &k11, &k33, &k22, &wetdry, &angle1, &angle2, &angle3};
  std::array<GriddataTag, 8> tags;
  for (int i = 0; i < 8; ++i) {
    tags[i] = {.keyword = kNames[i], .real = reals[i], .label = aname[i]};
  }
  // ICELLTYPE is the one integer array: its slot in reals is null and the integer target is set
  // instead.
  tags[N_ICELLTYPE].integer = &icelltype;
  // A text in missing makes an array compulsory. Only these two have one; the others have a
  // fallback below.
  for (int i : {N_ICELLTYPE, N_K})
    tags[i].missing = "Error in GRIDDATA block: " + std::string(kNames[i]) + " not found.";
  // The end line follows the echo of the arrays that take K's place.
  npkg_read_griddata(tags, {.end_line = false, .unknown = "    ERROR. UNKNOWN GRIDDATA TAG: "});
  std::array<bool, 8> found{};
  for (int i = 0; i < 8; ++i) found[i] = tags[i].read;
  // K33 and K22 not given read K11's storage.
  if (found[N_K33]) {
    *ik33 = 1;
  } else {
    // A ratio option without the ratio itself is an error, even though K33 could fall back on K.
    if (*ik33overk != 0) sim_store_error("K33OVERK option specified but K33 not specified.");
    unit_write(*iout, " K33 not provided.  Assuming K33 = K.");
    // From here k33 and k11 are the same memory, so a write to k33 would change K11.
    // npf_check_grid_input therefore scales K33 only when IK33 is set.
    mem_reassignptr(k33, "K33", memoryPath, "K11", memoryPath);
  }
  if (found[N_K22]) {
    *ik22 = 1;
  } else {
    if (*ik22overk != 0) sim_store_error("K22OVERK option specified but K22 not specified.");
    unit_write(*iout, " K22 not provided.  Assuming K22 = K.");
    mem_reassignptr(k22, "K22", memoryPath, "K11", memoryPath);
  }
  if (found[N_WETDRY]) {
    *iwetdry = 1;
  } else {
    // One entry remains, so wetdry(n) may be read only after IWETDRY has been tested, as wettable
    // does in npf_prepare_input.
    npkg_resize(wetdry, 1);
  }
  const std::array<std::pair<int*, Array1<double>*>, 3> angles = {
      {{iangle1, &angle1}, {iangle2, &angle2}, {iangle3, &angle3}}};
  for (int k = 0; k < 3; ++k) {
    if (found[N_ANGLE1 + k]) {
      *angles[k].first = 1;
    } else if (*ixt3d == 0) {
      // With XT3D on, the angle arrays keep their full length even when not given, since
      // npf_check_grid_input then sets ANGLE1 to zero in place.
      npkg_resize(*angles[k].second, 1);
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  unit_write(*iout, " END PROCESSING GRIDDATA");
}

// Takes the properties on the user's grid, NODESUSER values each, and lets the grid object carry
// them over to the cells of the model. A flag of 1 in the input marks an array as given; the
// package's own flags are set to match.
void GwfNpfType::npf_set_grid_arrays(const GwfNpfGridInputType& g) {
  const int nu = *dis->nodesuser;
  // Every array given must cover the user grid, and the angles must be given together as the
  // file path requires, so that no cell reads an angle that was not given.
  auto covers = [&](const auto& v, const char* name) {
    // Only a vector that is too short is refused; of a longer one the first NODESUSER values are
    // used.
    if (static_cast<int>(v.size()) < nu)
      sim_store_error("Error in NPF grid input: " + std::string(name) + " has " +
                      itoa(static_cast<long long>(v.size())) + " values; " + itoa(nu) + " are required.");
  };
  covers(g.icelltype, "ICELLTYPE");
  covers(g.k11, "K");
  if (g.ik22 == 1) covers(g.k22, "K22");
  if (g.ik33 == 1) covers(g.k33, "K33");
  if (g.iwetdry == 1) covers(g.wetdry, "WETDRY");
  if (g.iangle1 == 1) covers(g.angle1, "ANGLE1");
  if (g.iangle2 == 1) covers(g.angle2, "ANGLE2");
  if (g.iangle3 == 1) covers(g.angle3, "ANGLE3");
  // Accepted are no angles, ANGLE1 alone, or all three. ANGLE1 with ANGLE2, for example, fails
  // because ANGLE3 is absent.
  if (g.iangle2 == 1 && g.iangle1 != 1) sim_store_error("ANGLE2 SPECIFIED BUT NOT ANGLE1. ANGLE2 REQUIRES ANGLE1. ");
  if (g.iangle2 == 1 && g.iangle3 != 1)
    sim_store_error("ANGLE2 SPECIFIED BUT NOT ANGLE3. SPECIFY BOTH OR NEITHER ONE. ");
  if (g.iangle3 == 1 && g.iangle1 != 1) sim_store_error("ANGLE3 SPECIFIED BUT NOT ANGLE1. ANGLE3 REQUIRES ANGLE1. ");
  if (g.iangle3 == 1 && g.iangle2 != 1)
    sim_store_error("ANGLE3 SPECIFIED BUT NOT ANGLE2. SPECIFY BOTH OR NEITHER ONE. ");
  // The stop has to come before the fills: the views below claim NODESUSER entries whatever the
  // vector holds, so a short vector would be read past its end.
  if (sim_count_errors() > 0) stop_input_error();

  // The view type takes a non-const pointer, hence the cast. The view does not own the values;
  // they stay in the caller's vector, which must live until the fill is done.
  auto user_int = [&](const std::vector<int>& v) { return Array1<int>(const_cast<int*>(v.data()), nu); };
  auto user_dbl = [&](const std::vector<double>& v) { return Array1<double>(const_cast<double*>(v.data()), nu); };
  dis->fill_int_array(user_int(g.icelltype), icelltype);
  dis->fill_dbl_array(user_dbl(g.k11), k11);
  if (g.ik22 == 1) {
    *ik22 = 1;
    dis->fill_dbl_array(user_dbl(g.k22), k22);
  } else {
    *ik22 = 0;
    // This is the same sharing of storage as on the file path: k22 must not be written while IK22
    // is 0.
    mem_reassignptr(k22, "K22", memoryPath, "K11", memoryPath);
  }
  if (g.ik33 == 1) {
    *ik33 = 1;
    dis->fill_dbl_array(user_dbl(g.k33), k33);
  } else {
    *ik33 = 0;
    mem_reassignptr(k33, "K33", memoryPath, "K11", memoryPath);
  }
  if (g.iwetdry == 1) {
    *iwetdry = 1;
    dis->fill_dbl_array(user_dbl(g.wetdry), wetdry);
  } else {
    *iwetdry = 0;
    npkg_resize(wetdry, 1);
  }
  const std::array<std::tuple<int, int*, Array1<double>*, const std::vector<double>*>, 3> angles = {
      {{g.iangle1, iangle1, &angle1, &g.angle1},
       {g.iangle2, iangle2, &angle2, &g.angle2},
       {g.iangle3, iangle3, &angle3, &g.angle3}}};
  for (int k = 0; k < 3; ++k) {
    const auto& [given, flag, arr, values] = angles[k];
    if (given == 1) {
      *flag = 1;
      dis->fill_dbl_array(user_dbl(*values), *arr);
    } else {
      *flag = 0;
      npkg_resize(*arr, 1);
    }
  }
}

// Only stores the errors; the caller decides when to stop. That lets npf_check_grid_input report
// K, K33 and K22 in one run.
void GwfNpfType::check_positive(const Array1<double>& a, std::string_view name) {
  int nerr = 0;
  for (int n = 1; n <= *dis->nodes; ++n) {
    // Written as "greater than zero, go on" so that a NaN, for which the comparison is false, is
    // reported too.
    if (a(n) > 0.0) continue;
    ++nerr;
    if (nerr <= MAX_CELL_MESSAGES) {
      std::string cellid;
      dis->noder_to_string(n, cellid);
      sim_store_error(" Hydraulic property " + std::string(name) + " is <= 0 for cell " + trim(cellid) + " " +
                      fmt_g(a(n), 15, 6));
    }
  }
  // The count goes on past the limit: 25 bad cells give 20 messages and one line about 5 more.
  if (nerr > MAX_CELL_MESSAGES)
    sim_store_error(" ... " + itoa(nerr - MAX_CELL_MESSAGES) + " additional errors not shown for " + std::string(name));
}

// Turns the values as read into those the equations use: ratios become conductivities and degrees
// become radians. It changes the arrays in place, so it must run exactly once per read; a second
// pass would scale them again.
void GwfNpfType::npf_check_grid_input() {
  const int nodes = *dis->nodes;
  check_positive(k11, "K");
  if (*ik33 != 0) {
    // Under K33OVERK the input is a ratio: 0.1 with a K of 10 becomes 1. The product is formed
    // before the check, so the value tested and printed is the one the equations use.
    if (*ik33overk != 0)
      for (int n = 1; n <= nodes; ++n) k33(n) *= k11(n);
    check_positive(k33, "K33");
  }
  if (*ik22 != 0) {
    // A separate K22 makes horizontal conductivity depend on the direction of a connection, and
    // that direction comes from the grid's ANGLDEGX.
    if (*dis->con->ianglex == 0)
      sim_store_error("Error.  ANGLDEGX not provided in discretization file, but K22 was specified. ");
    if (*ik22overk != 0)
      for (int n = 1; n <= nodes; ++n) k22(n) *= k11(n);
    check_positive(k22, "K22");
  }
  if (*irewet == 1 && *iwetdry == 0) sim_store_error("Error in GRIDDATA block: WETDRY not found.");
  if (*iangle1 != 0) {
    // ANGLE1 of 90 degrees becomes about 1.5708. When it is missing under XT3D, the flag is raised
    // and the array zeroed, so the tensor code finds a valid angle in each cell.
    for (double& v : angle1) v *= DEGTORAD;
  } else if (*ixt3d != 0) {
    *iangle1 = 1;
    unit_write(*iout, "    XT3D IN USE, BUT ANGLE1 NOT SPECIFIED. SETTING ANGLE1 TO ZERO.");
    for (double& v : angle1) v = 0.0;
  }
  // The error tests mirror those in npf_set_grid_arrays, so both sources of input obey the same
  // rule on which angles go together.
  if (*iangle2 != 0) {
    if (*iangle1 == 0) sim_store_error("ANGLE2 SPECIFIED BUT NOT ANGLE1. ANGLE2 REQUIRES ANGLE1. ");
    if (*iangle3 == 0) sim_store_error("ANGLE2 SPECIFIED BUT NOT ANGLE3. SPECIFY BOTH OR NEITHER ONE. ");
    for (double& v : angle2) v *= DEGTORAD;
  }
  if (*iangle3 != 0) {
    if (*iangle1 == 0) sim_store_error("ANGLE3 SPECIFIED BUT NOT ANGLE1. ANGLE3 REQUIRES ANGLE1. ");
    if (*iangle2 == 0) sim_store_error("ANGLE3 SPECIFIED BUT NOT ANGLE2. SPECIFY BOTH OR NEITHER ONE. ");
    for (double& v : angle3) v *= DEGTORAD;
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Settles the state that the first iteration starts from. The order matters: cells without
// conductivity go first, then the saturations are set by IBOUND, and the conductances come last
// because they use the saturations as thickness.
void GwfNpfType::npf_prepare_input() {
  const int nodes = *dis->nodes;
  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  // WETDRY holds one entry per cell only when it was given.
  auto wettable = [&](int n) { return *irewet != 0 && *iwetdry != 0 && wetdry(n) != 0.0; };
  auto cell_id = [&](int n) {
    std::string s;
    dis->noder_to_string(n, s);
    return trim(s);
  };

  // Cells without conductivity leave the model.
  for (int n = 1; n <= nodes; ++n) {
    // Cells that are inactive and cannot rewet need no test. On the file path a K of 0 has already
    // been reported as an error, so this loop serves mainly arrays supplied by a caller.
    if (!(ibound(n) != 0 || wettable(n))) continue;
    if (k11(n) != 0.0) continue;
    ibound(n) = 0;
    hnew(n) = *hnoflo;
    // Without this the cell would still be marked as wettable after its elimination.
    if (wettable(n)) wetdry(n) = 0.0;
    unit_write(*iout, " CELL " + cell_id(n) + " ELIMINATED BECAUSE ALL HYDRAULIC CONDUCTIVITIES TO NODE ARE 0.");
  }

  // Left out under Newton, as in npf_cf; the 0 takes the place of the iteration number passed
  // there.
  if (*inewton == 0) npf_rewet_check(0, hnew);

  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) != 0) {
      double satn = 1.0;
      if (icelltype(n) < 0 && *ithickstrt != 0) {
        // Confined from here on, with the thickness of its starting head.
        const double strt = ic ? ic->strt(n) : hnew(n);
        // With top 10, bottom 0 and a starting head of 6 the saturation is 0.6. A starting head
        // above the top gives 1 outside Newton.
        satn = sat_fraction(n, strt);
        if (bot(n) > strt) {
          sim_store_error(" Negative cell thickness at cell " + cell_id(n));
          sim_store_error(" Initial head, bottom elevation:" + fmt_g(strt, 13, 5) + fmt_g(bot(n), 13, 5));
        }
        // Type 0 makes npf_cf skip the cell, so the saturation found here stays for the whole run
        // and enters CONDSAT as a fixed thickness.
        icelltype(n) = 0;
      } else if (bot(n) > top(n)) {
        sim_store_error(" Negative cell thickness at cell " + cell_id(n));
        sim_store_error(" Top elevation, bottom elevation:" + fmt_g(top(n), 13, 5) + fmt_g(bot(n), 13, 5));
      }
      sat(n) = satn;
    } else {
      // An inactive cell counts as full, so CONDSAT of its connections is built on its whole
      // thickness instead of being zero. With THICKSTRT a negative type still becomes 0, as it
      // does for active cells.
      sat(n) = 1.0;
      if (icelltype(n) < 0 && *ithickstrt != 0) icelltype(n) = 0;
    }
  }
  // Stopping here keeps cells with their bottom above their top out of the conductance formulas
  // below.
  if (sim_count_errors() > 0) stop_input_error();

  if (*ixt3d == 0) calc_condsat();
  // npf_nur does nothing while IBOTNODE is empty, so filling it here is what switches the
  // correction on.
  if (inewtonur && *inewtonur != 0) fill_ibotnode();
  inewtonur = nullptr;
}

// Computes one saturated conductance per connection. Each row is scanned from the entry after its
// diagonal and only neighbours with a higher number are taken, so a connection is computed once;
// JAS leads from either cell's entry to the same slot. SAT must be final, because it scales the
// thicknesses.
void GwfNpfType::calc_condsat() {
  const ConnectionsType& con = *dis->con;
  mem_populate(condsat);  // one value per connection, all written below
  const Raw1 ia(con.ia), ja(con.ja), jas(con.jas), ihc_of(con.ihc);
  const Raw1 top(dis->top), bot(dis->bot), s(sat), kh(k11), kv(*ik33 != 0 ? k33 : k11);
  const Raw1 cl1(con.cl1), cl2(con.cl2), hwva(con.hwva), cs(condsat);
  // Without K22 (horizontal) or ANGLE2 (vertical) the conductivity along a connection is the
  // cell's own K11 or K33, which dir_k would return.
  const bool plain_h = *ik22 == 0;
  const bool plain_v = *iangle2 == 0;
  const int cellavg = *icellavg;
  for (int n = 1; n <= *dis->nodes; ++n) {
    for (int ii = ia(n) + 1; ii <= ia(n + 1) - 1; ++ii) {
      const int m = ja(ii);
      if (m < n) continue;
      const int jj = jas(ii);
      const int ihc = ihc_of(jj);
      double kn = 0.0, km = 0.0;
      if (ihc != 0 && plain_h) {
        kn = kh(n);
        km = kh(m);
      } else if (ihc == 0 && plain_v) {
        kn = kv(n);
        km = kv(m);
      } else {
        kn = dir_k(n, m, ihc, ii, nullptr);
        km = dir_k(m, n, ihc, ii, nullptr);
      }
      double c = 0.0;
      if (ihc != 0) {
        double bn = 0.0, bm = 0.0;
        npf_sat_thickness(ihc, s(n), s(m), top(n), top(m), bot(n), bot(m), bn, bm);
        c = npf_averaged_cond(kn, km, bn, bm, cl1(jj), cl2(jj), hwva(jj), cellavg);
      } else if (bot(n) >= top(n) && bot(m) >= top(m)) {
        // Two cells without thickness have no distance between their centres. The formula below
        // would give 0 and cut the column at this point, so a conductance of 1 keeps it connected.
        c = 1.0;
      } else {
        // The half thicknesses act as resistances in series. Two full cells 10 thick with a
        // vertical conductivity of 1 give d = 5 + 5 = 10, and with hwva of 100 the conductance is
        // 10.
        const double d = 0.5 * (top(n) - bot(n)) * s(n) / kn + 0.5 * (top(m) - bot(m)) * s(m) / km;
        c = d > 0.0 ? hwva(jj) / d : 0.0;
      }
      cs(jj) = c;
    }
  }
}

// Finds for each cell the lowest cell reached by going down its vertical connections, for use in
// npf_nur. With cells 1, 5 and 9 stacked and bottoms at 20, 10 and 0, all three get 9. A cell with
// nothing below it gets its own number.
void GwfNpfType::fill_ibotnode() {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& bot = dis->bot;
  const int nodes = *dis->nodes;
  npkg_resize(ibotnode, nodes);
  for (int n = 1; n <= nodes; ++n) {
    int cur = n;
    double lowest = bot(n);
    for (;;) {
      int taken = 0;
      for (int ii = con.ia(cur) + 1; ii <= con.ia(cur + 1) - 1; ++ii) {
        const int m = con.ja(ii);
        // Requiring a higher number at each step guarantees that the walk ends. Where several
        // cells lie below, the one with the lowest bottom is taken.
        if (m > cur && con.ihc(con.jas(ii)) == 0 && bot(m) < lowest) {
          lowest = bot(m);
          taken = m;
        }
      }
      if (taken == 0) break;
      cur = taken;
    }
    ibotnode(n) = cur;
  }
}

// ---- conductivity, saturation, conductance -----------------------------------------------------

double GwfNpfType::npf_directional_k(int n, int m, int ihc, std::optional<int> ipos,
                                     std::optional<std::array<double, 3>> vg) {
  // A position not given becomes 0, and a vector not given becomes a null pointer, which makes
  // dir_k ask the grid for the normal of the connection.
  return dir_k(n, m, ihc, ipos.value_or(0), vg ? &*vg : nullptr);
}

// Returns the conductivity of cell n alone, seen along its connection to m or along vg; callers
// ask again with n and m exchanged for the other side. Angles are read only behind their flags,
// because an array that was not given may hold a single entry.
double GwfNpfType::dir_k(int n, int m, int ihc, int ipos, const std::array<double, 3>* vg) const {
  const double k1 = k11(n);
  const double k2 = *ik22 != 0 ? k22(n) : k1;
  const double k3 = *ik33 != 0 ? k33(n) : k1;
  double a1 = 0.0, a2 = 0.0, a3 = 0.0;
  if (ihc != 0) {
    if (*ik22 == 0) return k1;  // isotropic in the horizontal plane
    if (*iangle1 != 0) {
      a1 = angle1(n);
      if (*iangle2 != 0) {
        a2 = angle2(n);
        if (*iangle3 != 0) a3 = angle3(n);
      }
    }
  } else {
    // Without a tilt the vertical direction is the K33 axis, so neither the normal nor the tensor
    // is needed.
    if (*iangle2 == 0) return k3;
    // ANGLE2 comes with ANGLE1 on every input path; the test keeps a cell from reading an angle
    // that has a single entry.
    if (*iangle1 != 0) a1 = angle1(n);
    a2 = angle2(n);
    if (*iangle3 != 0) a3 = angle3(n);
  }
  double vx = 0.0, vy = 0.0, vz = 0.0;
  // A vector from the caller replaces the connection's own normal, which allows directions other
  // than towards m.
  if (vg) {
    vx = (*vg)[0];
    vy = (*vg)[1];
    vz = (*vg)[2];
  } else {
    dis->connection_normal(n, m, ihc, vx, vy, vz, ipos);
  }
  return npf_tensor_k_along_vector(k1, k2, k3, a1, a2, a3, vx, vy, vz, *iavgkeff);
}

double GwfNpfType::sat_fraction(int n, double h) const {
  const double top = dis->top(n);
  const double bot = dis->bot(n);
  if (*inewton != 0) return smooth_sat_quad(top, bot, h, *satomega, *satmin);
  // Tested first, so a cell of zero thickness counts as full once the head reaches its top. The
  // next test then keeps a zero divisor out of the last line.
  if (h >= top) return 1.0;
  // A cell without thickness holds no water below its top.
  if (top <= bot) return 0.0;
  return (h - bot) / (top - bot);
}

// Conductance of a connection at the given heads, with separate formulas for horizontal and
// vertical connections. SAT is read as it stands, so npf_cf must have brought it up to date.
// Conductivities that the chosen formula does not use are passed as 0 to save the tensor work.
double GwfNpfType::pair_cond_convertible(int n, int m, int ipos, int jj, int ihc, double hn, double hm) const {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  const int ictn = icelltype(n);
  const int ictm = icelltype(m);
  if (ihc != 0) {
    // The conductivities enter only the averaging outside Newton.
    const bool needs_k = *inewton != 1;
    const double kn = needs_k ? dir_k(n, m, ihc, ipos, nullptr) : 0.0;
    const double km = needs_k ? dir_k(m, n, ihc, ipos, nullptr) : 0.0;
    return npf_conn_cond(ibound(n), ibound(m), ictn, ictm, *inewton, ihc, *icellavg, *ibrlnrhc, *icdnupw, condsat(jj),
                         hn, hm, sat(n), sat(m), kn, km, top(n), top(m), bot(n), bot(m), con.cl1(jj), con.cl2(jj),
                         con.hwva(jj), *satomega, *satmin);
  }
  // Vertical conductance depends on the conductivities only under VARIABLECV; otherwise the zeros
  // passed below are placeholders.
  const bool needs_k = *ivarcv != 0;
  const double kn = needs_k ? dir_k(n, m, ihc, ipos, nullptr) : 0.0;
  const double km = needs_k ? dir_k(m, n, ihc, ipos, nullptr) : 0.0;
  return npf_cond_variant(ibound(n), ibound(m), ictn, ictm, *ivarcv, *idewatcv, condsat(jj), hn, hm, kn, km, sat(n),
                          sat(m), top(n), top(m), bot(n), bot(m), con.hwva(jj));
}

// Accepts the pair in either order and turns it so that the lower number comes first, as in the
// loops of npf_fc and npf_cq. Both orders thus give the same conductance.
double GwfNpfType::npf_pair_conductance(int n, int m, int ipos, double hn, double hm) const {
  const ConnectionsType& con = *dis->con;
  if (n > m) {
    std::swap(n, m);
    std::swap(hn, hm);
    // ipos pointed to m in the row of n. After the swap it has to point to the same connection in
    // the other cell's row, which is what ISYM gives.
    ipos = con.isym(ipos);
  }
  const int jj = con.jas(ipos);
  return pair_cond(n, m, ipos, jj, con.ihc(jj), hn, hm);
}

// Flow into n from m, positive when hm is the higher head. In the perched case the head below is
// replaced by the bottom of n: with c = 2, hn = 12, hm = 4 and a bottom of 10 the flow is 2 * (10
// - 12) = -4, not -16. Callers must pass the upper cell as n for this to hold.
double GwfNpfType::conn_flow(int n, int m, double hn, double hm, int ipos) const {
  const ConnectionsType& con = *dis->con;
  const int jj = con.jas(ipos);
  const int ihc = con.ihc(jj);
  // The conductance is taken with the true hm. Replacing hm earlier would change the conductance
  // as well as the head difference.
  const double c = pair_cond(n, m, ipos, jj, ihc, hn, hm);
  // Perched: a lower convertible cell below its top does not hold up the water above it.
  if (ihc == 0 && *iperched != 0 && icelltype(m) != 0 && hm < dis->top(m)) hm = dis->bot(n);
  return c * (hm - hn);
}

// ---- time step --------------------------------------------------------------------------------

void GwfNpfType::npf_cf(int kiter, int nodes, const Array1<double>& x) {
  // The rewet check runs before the loop, which reads IBOUND and the heads to set the saturations.
  if (*inewton != 1) npf_rewet_check(kiter, x);
  for (int n = 1; n <= nodes; ++n) {
    // Confined cells keep the saturation from npf_prepare_input, including a thickness fixed there
    // by THICKSTRT.
    if (icelltype(n) == 0) continue;
    sat(n) = ibound(n) != 0 ? sat_fraction(n, x(n)) : 0.0;
  }
}

// Judges by ICELLTYPE as it stands now, so a model whose negative types were all set to 0 under
// THICKSTRT also takes the short paths in npf_fc and npf_cq. A negative type left in place counts
// as not confined.
bool GwfNpfType::all_confined() const {
  return std::all_of(icelltype.begin(), icelltype.end(), [](int t) { return t == 0; });
}

// Adds the flow c * (h(m) - h(n)) to row n: +c at the neighbour's entry and -c on the diagonal.
// idxglo turns a position in this model's rows into one in the solution matrix. The full tensor,
// the all-confined model and the general case each have their own branch.
void GwfNpfType::npf_fc(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
                        const Array1<double>& rhs, const Array1<double>& x) {
  if (*ixt3d != 0) {
    xt3d->xt3d_fc(kiter, njasln, amat, idxglo, rhs, x);
    return;
  }
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  // The loops below visit every connection: raw aliases keep the views' bounds checks out of them.
  const Raw1 ia(con.ia), ja(con.ja), jas(con.jas), isym(con.isym), glo(idxglo);
  const Raw1 a(amat);
  if (all_confined()) {
    // Every cell confined: a connection's conductance is its saturated one, the same from either
    // end, so each row takes its own terms. Row n's entries and its diagonal get the very sums,
    // in the same order, that the connection-by-connection fill below gives them (its lower
    // neighbours ascending, then its upper ones), without going back to the rows above n. The
    // mask of a connection is the one of its entry in the lower cell's row.
    const bool masked = con.mask.data() != con.ja.data();
    // When MASK shares the storage of JA, no connection is masked and the lookup can be skipped.
    const Raw1 mask(con.mask), active(ibound);
    const Raw1 cs(condsat);
    for (int n = 1; n <= nodes; ++n) {
      const int idiag = ia(n);
      const bool active_n = active(n) != 0;
      // The sum starts from what the matrix already holds, so terms put on the diagonal earlier
      // are kept.
      double diag = a(glo(idiag));
      for (int ii = idiag + 1; ii < ia(n + 1); ++ii) {
        const int m = ja(ii);
        if (masked && mask(m < n ? isym(ii) : ii) == 0) continue;
        // A connection with an inactive cell at either end gets a conductance of 0, though its
        // entries are still visited.
        const double c = active_n && active(m) != 0 ? cs(jas(ii)) : 0.0;
        a(glo(ii)) += c;
        diag -= c;
      }
      a(glo(idiag)) = diag;
    }
    return;
  }
  const bool perched = *iperched != 0;
  const Raw1 mask(con.mask), ihc_of(con.ihc), ict(icelltype);
  const Raw1 h(x), b(rhs), top(dis->top), bot(dis->bot);
  for (int n = 1; n <= nodes; ++n) {
    const int idiag = ia(n);
    for (int ii = idiag + 1; ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      // Each connection is handled once, from its lower-numbered cell, and the entries of both
      // rows are filled together.
      if (m < n || mask(ii) == 0) continue;
      const int jj = jas(ii);
      const int ihc = ihc_of(jj);
      const double c = pair_cond(n, m, ii, jj, ihc, h(n), h(m));
      // Perched flow no longer depends on h(m). Row n gets c * (bot(n) - h(n)): -c on its
      // diagonal, with the known part c * bot(n) moved to the right-hand side with its sign
      // reversed.
      if (perched && ihc == 0 && ict(m) != 0 && top(m) > h(m)) {
        // The lower cell's head is replaced by the upper cell's bottom.
        a(glo(idiag)) -= c;
        b(n) -= c * bot(n);
        // Row m receives the opposite flow, c * (h(n) - bot(n)). Its diagonal stays untouched,
        // since its own head has no part in it.
        a(glo(isym(ii))) += c;
        b(m) += c * bot(n);
        continue;
      }
      a(glo(ii)) += c;
      a(glo(idiag)) -= c;
      // The two rows get the same conductance, so what leaves one cell enters the other.
      a(glo(isym(ii))) += c;
      a(glo(ia(m))) -= c;
    }
  }
}

// Adds the change of conductance with the upstream head, which npf_fc leaves out. Each term is
// paired with the right-hand side so that it vanishes when the head stays put: a term of 0.5 at
// h(u) = 8 adds 0.5 to the matrix and 4 to the right-hand side of row u.
void GwfNpfType::npf_fn(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
                        const Array1<double>& rhs, const Array1<double>& x) {
  if (*ixt3d != 0) {
    xt3d->xt3d_fn(kiter, *dis->nodes, *dis->nja, njasln, amat, idxglo, rhs, x);
    return;
  }
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  const double omega = *satomega;
  const double smin = *satmin;
  // The loop visits every connection: raw aliases keep the views' bounds checks out of it.
  const Raw1 ia(con.ia), ja(con.ja), mask(con.mask), jas(con.jas), ihc_of(con.ihc), isym(con.isym);
  const Raw1 glo(idxglo), active(ibound), ict(icelltype);
  const Raw1 a(amat), b(rhs), h(x), top(dis->top), bot(dis->bot), cs(condsat);
  for (int n = 1; n <= nodes; ++n) {
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      if (m < n || mask(ii) == 0) continue;
      const int jj = jas(ii);
      const int ihc = ihc_of(jj);
      // Vertical connections get no term here; VARIABLECV, which would make their conductance
      // vary, is refused together with Newton.
      if (ihc == 0) continue;
      // Upstream cell u and downstream cell d; the position of u in the row of d.
      const bool n_up = h(n) > h(m);
      const int u = n_up ? n : m;
      const int d = n_up ? m : n;
      const int pos_du = n_up ? isym(ii) : ii;
      // A confined upstream cell has a fixed saturation, so there is no derivative to add.
      if (ict(u) == 0) continue;
      double topu = top(u), botu = bot(u);
      // Here only the height shared by both cells carries flow: tops of 10 and 8 with bottoms of 0
      // and 3 leave the range from 3 to 8.
      if (ihc == 2) {
        topu = std::min(top(n), top(m));
        botu = std::max(bot(n), bot(m));
      }
      const double term = npf_newton_term(cs(jj), h(u), h(d), topu, botu, omega, smin);
      a(glo(ia(u))) += term;
      b(u) += term * h(u);
      b(d) -= term * h(u);
      // The row of the downstream cell gets its matrix entry only when that cell's IBOUND is
      // positive.
      if (active(d) > 0) a(glo(pos_du)) -= term;
    }
  }
}

// Lifts heads that have fallen below the bottom of the whole column, not just of their own cell,
// and reports the largest correction. Only cells with positive IBOUND and positive ICELLTYPE are
// touched.
void GwfNpfType::npf_nur(int /*neqmod*/, const Array1<double>& x, const Array1<double>& xtemp, const Array1<double>& dx,
                         int& inewtonur_flag, double& dxmax, int& locmax) {
  if (ibotnode.empty()) return;  // filled whenever the model asks for under-relaxation
  const Array1<double>& bot = dis->bot;
  constexpr double relax = 0.9;
  for (int n = 1; n <= *dis->nodes; ++n) {
    if (ibound(n) < 1 || icelltype(n) <= 0) continue;
    const double botm = bot(ibotnode(n));
    if (x(n) >= botm) continue;
    // The new head lies a tenth of the way from the column's bottom to xtemp. With a bottom of 10
    // and xtemp of 20 it is 11, so a computed head of 7 gives a change of -4.
    const double xx = relax * botm + (1.0 - relax) * xtemp(n);
    inewtonur_flag = 1;
    const double change = x(n) - xx;
    // Sizes are compared without sign, but dxmax keeps the sign. It is not reset here, so a larger
    // value found by the caller stands.
    if (std::abs(change) > std::abs(dxmax)) {
      dxmax = change;
      locmax = n;
    }
    x(n) = xx;
    // The head was set directly, so the recorded change is cleared to match.
    dx(n) = 0.0;
  }
}

// ---- flows and output -------------------------------------------------------------------------

void GwfNpfType::npf_cq(const Array1<double>& x, const Array1<double>& flowja) {
  // The full tensor's flows depend on more cells than the two ends of a connection, so the
  // pairwise loops below do not apply.
  if (*ixt3d != 0) {
    xt3d->xt3d_flowja(x, flowja);
    return;
  }
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  const Raw1 ia(con.ia), ja(con.ja);
  const Raw1 h(x), q(flowja);
  if (all_confined()) {
    // Every cell confined: each row writes its own flows, the flow into n from a lower
    // neighbour m being minus the one into m that m's row would give.
    const Raw1 jas(con.jas), active(ibound);
    const Raw1 cs(condsat);
    for (int n = 1; n <= nodes; ++n) {
      const bool active_n = active(n) != 0;
      for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
        const int m = ja(ii);
        const double c = active_n && active(m) != 0 ? cs(jas(ii)) : 0.0;
        // With c = 2, h(1) = 5 and h(2) = 8, row 1 holds +6 for its neighbour 2 and row 2 holds -6
        // for 1. The diagonal entries of flowja are not written in this method.
        q(ii) = m > n ? c * (h(m) - h(n)) : -(c * (h(n) - h(m)));
      }
    }
    return;
  }
  const Raw1 isym(con.isym);
  for (int n = 1; n <= nodes; ++n) {
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      if (m < n) continue;
      // conn_flow relies on n being the lower number, and the other row takes the negative rather
      // than a second evaluation, which keeps the pair balanced.
      const double qn = conn_flow(n, m, h(n), h(m), ii);
      q(ii) = qn;
      q(isym(ii)) = -qn;
    }
  }
}

void GwfNpfType::npf_save_model_flows(const Array1<double>& flowja, int icbcfl, int icbcun) {
  const int ibinun = npkg_save_unit(icbcfl, icbcun);
  // Unit 0 means that nothing is to be saved in this step, and it also leaves out the discharge
  // and saturation records below.
  if (ibinun == 0) return;
  dis->record_connection_array(flowja, ibinun, *iout);
  if (*icalcspdis != 0) npf_write_spdis(ibinun);
  if (*isavsat != 0) npf_write_sat(ibinun);
}

void GwfNpfType::npf_print_model_flows(int ibudfl, const Array1<double>& flowja) {
  // Both conditions are needed: a print request for this step and the PRINT_FLOWS option.
  if (ibudfl == 0 || *iprflow < 1) return;
  const StepTimes t = dis_step_times();
  unit_write(*iout, "");
  unit_write(*iout, "    CALCULATED INTERCELL FLOW FOR PERIOD " + itoa(t.kper) + " STEP " + itoa(t.kstp));
  const ConnectionsType& con = *dis->con;
  std::string line, cellid;
  for (int n = 1; n <= *dis->nodes; ++n) {
    // cellid is reused for the neighbours below; the cell's own name is copied into line before
    // that happens.
    dis->noder_to_string(n, cellid);
    line = trim(cellid) + ":";
    for (int ii = con.ia(n) + 1; ii < con.ia(n + 1); ++ii) {
      dis->noder_to_string(con.ja(ii), cellid);
      line += " " + trim(cellid) + " " + trim(fmt_g(flowja(ii), 15, 6));
    }
    if (line.size() > 5000) line.resize(5000);  // the line's text holds 5000 characters
    unit_write(*iout, rtrim(line));
  }
}

// ---- release ----------------------------------------------------------------------------------

void GwfNpfType::npf_da() {
  // The model owns INEWTONUR, so the pointer is only cleared here.
  inewtonur = nullptr;
  aname.clear();
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwfNpfType::npkg_ac(const ModelStep& s) {
  npf_ac(s.moffset, *s.sparse);
}

void GwfNpfType::npkg_mc(const ModelStep& s) {
  npf_mc(s.moffset, s.iasln, s.jasln);
}

void GwfNpfType::npkg_ar(const ModelStep& s) {
  // The package passes its own ic member, so the initial-conditions package has to be attached and
  // read before this phase if STRT is to be used.
  npf_ar(ic, s.ibound, s.x);
}

void GwfNpfType::npkg_ad(const ModelStep& s) {
  npf_ad(s.nodes, s.xold, s.x, s.irestore);
}

void GwfNpfType::npkg_cf(const ModelStep& s) {
  npf_cf(s.kiter, s.nodes, s.x);
}

void GwfNpfType::npkg_fc(const ModelStep& s) {
  npf_fc(s.kiter, s.njasln, s.amatsln, s.idxglo, s.rhs, s.x);
}

void GwfNpfType::npkg_fn(const ModelStep& s) {
  // The Newton terms come on top of those from npkg_fc, and the step decides from INEWTON whether
  // they are wanted.
  if (s.newton(*inewton)) npf_fn(s.kiter, s.njasln, s.amatsln, s.idxglo, s.rhs, s.x);
}

void GwfNpfType::npkg_cq(const ModelStep& s) {
  npf_cq(s.x, s.flowja);
}

void GwfNpfType::npkg_bd(const ModelStep& s) {
  // Specific discharge is derived from the flows, so flowja must already have been filled by
  // npkg_cq.
  if (*icalcspdis != 0) npf_calc_spdis(s.flowja);
}

void GwfNpfType::npkg_save(const ModelStep& s) {
  // The flows and any specific discharge are written as they stand, so this phase belongs after
  // npkg_cq and npkg_bd.
  npf_save_model_flows(s.flowja, s.icbcfl, s.icbcun);
}

void GwfNpfType::npkg_nur(const ModelStep& s) {
  // The flag, the largest change and its cell are passed by reference, so the step's pointers to
  // them must be set.
  npf_nur(s.neqmod, s.xmod, s.xtemp, s.dx, *s.inewtonur_flag, *s.dxmax, *s.locmax);
}

void GwfNpfType::npkg_print(const ModelStep& s) {
  npf_print_model_flows(s.ibudfl, s.flowja);
}

}  // namespace qv
