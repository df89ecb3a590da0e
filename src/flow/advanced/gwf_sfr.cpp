#include "flow/advanced/gwf_sfr.hpp"

#include <utility>

#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// ---- creation and allocation ----------------------------------------------------------------

void sfr_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<SfrType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "SFR", 4, 0);
  *packobj->isadvpak = 1;
}

void SfrType::npkg_allocate_scalars() {
  BndType::npkg_allocate_scalars();
  mem_allocate(iprhed, "IPRHED", memoryPath);
  mem_allocate(istageout, "ISTAGEOUT", memoryPath);
  mem_allocate(ibudgetout, "IBUDGETOUT", memoryPath);
  mem_allocate(ipakcsv, "IPAKCSV", memoryPath);
  mem_allocate(idiversions, "IDIVERSIONS", memoryPath);
  mem_allocate(maxsfrpicard, "MAXSFRPICARD", memoryPath);
  mem_allocate(maxsfrit, "MAXSFRIT", memoryPath);
  mem_allocate(bditems, "BDITEMS", memoryPath);
  mem_allocate(cbcauxitems, "CBCAUXITEMS", memoryPath);
  mem_allocate(unitconv, "UNITCONV", memoryPath);
  mem_allocate(dmaxchg, "DMAXCHG", memoryPath);
  mem_allocate(deps, "DEPS", memoryPath);
  mem_allocate(nconn, "NCONN", memoryPath);
  mem_allocate(icheck, "ICHECK", memoryPath);
  mem_allocate(iconvchk, "ICONVCHK", memoryPath);
  mem_allocate(idense, "IDENSE", memoryPath);
  mem_allocate(ianynone, "IANYNONE", memoryPath);
  mem_setptr(iss, "ISS", memoryPathModel);
  *iprhed = 0;
  *istageout = 0;
  *ibudgetout = 0;
  *ipakcsv = 0;
  *idiversions = 0;
  *maxsfrpicard = 100;
  *maxsfrit = 100;
  *bditems = 8;
  *cbcauxitems = 1;
  *unitconv = 1.0;
  *dmaxchg = 1.0e-5;
  *deps = 0.999 * *dmaxchg;
  *nconn = 0;
  *icheck = 1;
  *iconvchk = 1;
  *idense = 0;
  *ianynone = 0;
}

void SfrType::sfr_allocate_arrays() {
  const int nr = *maxbound;
  mem_allocate(sfrname, LENBOUNDNAME, nr, "SFRNAME", memoryPath);
  mem_allocate(iboundpak, nr, "IBOUNDPAK", memoryPath);
  mem_allocate(igwfnode, nr, "IGWFNODE", memoryPath);
  mem_allocate(igwftopnode, nr, "IGWFTOPNODE", memoryPath);
  mem_allocate(length, nr, "LENGTH", memoryPath);
  mem_allocate(width, nr, "WIDTH", memoryPath);
  mem_allocate(strtop, nr, "STRTOP", memoryPath);
  mem_allocate(bthick, nr, "BTHICK", memoryPath);
  mem_allocate(hk, nr, "HK", memoryPath);
  mem_allocate(slope, nr, "SLOPE", memoryPath);
  mem_allocate(nconnreach, nr, "NCONNREACH", memoryPath);
  mem_allocate(ustrf, nr, "USTRF", memoryPath);
  mem_allocate(ftotnd, nr, "FTOTND", memoryPath);
  mem_allocate(ndiv, nr, "NDIV", memoryPath);
  mem_allocate(usflow, nr, "USFLOW", memoryPath);
  mem_allocate(dsflow, nr, "DSFLOW", memoryPath);
  mem_allocate(depth, nr, "DEPTH", memoryPath);
  mem_allocate(stage, nr, "STAGE", memoryPath);
  mem_allocate(gwflow, nr, "GWFLOW", memoryPath);
  mem_allocate(simevap, nr, "SIMEVAP", memoryPath);
  mem_allocate(simrunoff, nr, "SIMRUNOFF", memoryPath);
  mem_allocate(stage0, nr, "STAGE0", memoryPath);
  mem_allocate(usflow0, nr, "USFLOW0", memoryPath);
  mem_allocate(ia, nr + 1, "IA", memoryPath);
  mem_allocate(ja, 0, "JA", memoryPath);
  mem_allocate(idir, 0, "IDIR", memoryPath);
  mem_allocate(idiv, 0, "IDIV", memoryPath);
  mem_allocate(qconn, 0, "QCONN", memoryPath);
  mem_allocate(rough, nr, "ROUGH", memoryPath);
  mem_allocate(rain, nr, "RAIN", memoryPath);
  mem_allocate(evap, nr, "EVAP", memoryPath);
  mem_allocate(inflow, nr, "INFLOW", memoryPath);
  mem_allocate(runoff, nr, "RUNOFF", memoryPath);
  mem_allocate(sstage, nr, "SSTAGE", memoryPath);
  mem_allocate(rauxvar, *naux, nr, "RAUXVAR", memoryPath);
  mem_allocate(iadiv, nr + 1, "IADIV", memoryPath);
  mem_allocate(divreach, 0, "DIVREACH", memoryPath);
  mem_allocate(divflow, 0, "DIVFLOW", memoryPath);
  mem_allocate(divq, 0, "DIVQ", memoryPath);
  for (int n = 1; n <= nr; ++n) {
    iboundpak(n) = 1;
    for (Array1<int>* a : {&igwfnode, &igwftopnode, &nconnreach, &ndiv}) (*a)(n) = 0;
    for (Array1<double>* a :
         {&length, &width,   &strtop,    &bthick, &hk,      &slope, &ustrf, &ftotnd, &usflow, &dsflow, &depth, &stage,
          &gwflow, &simevap, &simrunoff, &stage0, &usflow0, &rough, &rain,  &evap,   &inflow, &runoff, &sstage}) {
      (*a)(n) = 0.0;
    }
    for (int j = 1; j <= *naux; ++j) rauxvar(j, n) = 0.0;
  }
  for (int& v : ia) v = 0;
  for (int& v : iadiv) v = 0;
  mem_allocate(qoutflow, nr, "QOUTFLOW", memoryPath);
  mem_allocate(qextoutflow, nr, "QEXTOUTFLOW", memoryPath);
  for (double& v : qoutflow) v = 0.0;
  for (double& v : qextoutflow) v = 0.0;
  mem_allocate(dbuff, *istageout > 0 ? nr : 0, "DBUFF", memoryPath);
  for (double& v : dbuff) v = 0.0;
  mem_allocate(qauxcbc, *cbcauxitems, "QAUXCBC", memoryPath);
  for (double& v : qauxcbc) v = 0.0;
  mem_allocate(denseterms, 3, 0, "DENSETERMS", memoryPath);
  warned_step_.assign(static_cast<std::size_t>(nr), -1);
  sfr_arrays_allocated_ = true;
}

// ---- options and dimensions -----------------------------------------------------------------

void SfrType::bnd_options(const std::string& option, bool& found) {
  found = true;
  // A file option: the unit, the opening and its two echo lines.
  auto fileout = [this](int* unit, const std::string& key, const std::string& lower_key, bool binary) {
    const std::string word = parser.parser_get_string_caps();
    if (word != "FILEOUT") {
      sim_store_error("Optional " + lower_key + " keyword must be followed by fileout.");
      return;
    }
    const std::string fname = parser.parser_get_string();
    *unit = io_next_free_unit();
    if (binary) {
      openfile(*unit, *iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
    } else {
      openfile(*unit, *iout, fname, "CSV", std::nullopt, std::nullopt, "REPLACE");
    }
    unit_write(*iout, "    SFR  " + key + "  WILL BE SAVED TO FILE: " + fname);
    unit_write(*iout, "    OPENED ON UNIT: " + fmt_i(*unit, 7));
  };
  if (option == "PRINT_STAGE") {
    *iprhed = 1;
    unit_write(*iout, "    " + trim(text) + " STAGES WILL BE PRINTED TO LISTING FILE.");
  } else if (option == "STAGE") {
    fileout(istageout, "STAGE", "stage", true);
  } else if (option == "BUDGET") {
    fileout(ibudgetout, "BUDGET", "budget", true);
  } else if (option == "PACKAGE_CONVERGENCE") {
    fileout(ipakcsv, "PACKAGE_CONVERGENCE", "package_convergence", false);
  } else if (option == "UNIT_CONVERSION") {
    *unitconv = parser.parser_get_double();
    unit_write(*iout, "    UNIT CONVERSION VALUE (" + fmt_g0(*unitconv) + ") SPECIFIED.");
  } else if (option == "MAXIMUM_PICARD_ITERATIONS") {
    *maxsfrpicard = parser.parser_get_integer();
    unit_write(*iout, "    MAXIMUM SFR PICARD ITERATION VALUE (" + itoa(*maxsfrpicard) + ") SPECIFIED.");
  } else if (option == "MAXIMUM_ITERATIONS") {
    *maxsfrit = parser.parser_get_integer();
    unit_write(*iout, "    MAXIMUM SFR ITERATION VALUE (" + itoa(*maxsfrit) + ") SPECIFIED.");
  } else if (option == "MAXIMUM_DEPTH_CHANGE") {
    *dmaxchg = parser.parser_get_double();
    *deps = 0.999 * *dmaxchg;
    unit_write(*iout, "    MAXIMUM DEPTH CHANGE VALUE (" + fmt_g0(*dmaxchg) + ") SPECIFIED.");
  } else if (bnd_mover_option(option)) {
  } else if (option == "DEV_NO_CHECK" || option == "DEV_NO_FINAL_CHECK") {
    parser.parser_store_invalid_keyword();
  } else {
    found = false;
  }
}

void SfrType::bnd_read_dimensions() {
  *maxbound = 0;
  if (parser.parser_open_block("DIMENSIONS", true, true)) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + trim(text) + " DIMENSIONS");
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (keyword == "NREACHES") {
        *maxbound = parser.parser_get_integer();
        unit_write(*iout, "    NREACHES = " + itoa(*maxbound));
      } else {
        sim_store_error("Unknown " + rtrim(text) + " dimension: " + keyword);
      }
    }
    unit_write(*iout, " END OF " + trim(text) + " DIMENSIONS");
  } else {
    sim_store_error("Required dimensions block not found.");
  }
  if (*maxbound < 1) sim_store_error("NREACHES was not specified or was specified incorrectly.");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  bnd_define_listlabel();
  sfr_allocate_arrays();
  sfr_read_packagedata();
  sfr_read_connectiondata();
  sfr_read_diversions();
  sfr_setup_budobj();
  sfr_setup_stage_table();
}

// ---- allocate and read ----------------------------------------------------------------------

void SfrType::bnd_ar() {
  obs->obs_ar();
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  if (*inamedbound != 0) {
    for (int n = 1; n <= *maxbound; ++n) boundname(n) = sfrname(n);
  }
  for (int n = 1; n <= *maxbound; ++n) nodelist(n) = igwfnode(n);
  sfr_check_reaches();
  sfr_check_connections();
  if (*idiversions != 0) sfr_check_diversions();
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  if (*imover != 0) {
    mover_buffers = std::make_unique<PackageMoverType>();
    mover_buffers->pakmvr_ar(*maxbound, *maxbound, memoryPath);
  }
}

// ---- density --------------------------------------------------------------------------------

void SfrType::sfr_activate_density() {
  *idense = 1;
  mem_reallocate(denseterms, 3, *maxbound, "DENSETERMS", memoryPath);
  for (int k = 0; k < denseterms.size(); ++k) denseterms.data()[k] = 0.0;
  unit_write(*iout, "");
  unit_write(*iout, " DENSITY TERMS HAVE BEEN ACTIVATED FOR SFR PACKAGE: " + trim(packName));
}

// ---- release --------------------------------------------------------------------------------

void SfrType::bnd_da() {
  if (sfr_arrays_allocated_) {
    sfr_arrays_allocated_ = false;
    mem_deallocate(sfrname, "SFRNAME", memoryPath);
    const std::pair<Array1<int>*, const char*> ints[] = {{&iboundpak, "IBOUNDPAK"},
                                                         {&igwfnode, "IGWFNODE"},
                                                         {&igwftopnode, "IGWFTOPNODE"},
                                                         {&nconnreach, "NCONNREACH"},
                                                         {&ndiv, "NDIV"},
                                                         {&ia, "IA"},
                                                         {&ja, "JA"},
                                                         {&idir, "IDIR"},
                                                         {&idiv, "IDIV"},
                                                         {&iadiv, "IADIV"},
                                                         {&divreach, "DIVREACH"}};
    for (const auto& [a, name] : ints) mem_deallocate(*a, name, memoryPath);
    const std::pair<Array1<double>*, const char*> reals[] = {{&length, "LENGTH"},
                                                             {&width, "WIDTH"},
                                                             {&strtop, "STRTOP"},
                                                             {&bthick, "BTHICK"},
                                                             {&hk, "HK"},
                                                             {&slope, "SLOPE"},
                                                             {&ustrf, "USTRF"},
                                                             {&ftotnd, "FTOTND"},
                                                             {&usflow, "USFLOW"},
                                                             {&dsflow, "DSFLOW"},
                                                             {&depth, "DEPTH"},
                                                             {&stage, "STAGE"},
                                                             {&gwflow, "GWFLOW"},
                                                             {&simevap, "SIMEVAP"},
                                                             {&simrunoff, "SIMRUNOFF"},
                                                             {&stage0, "STAGE0"},
                                                             {&usflow0, "USFLOW0"},
                                                             {&qconn, "QCONN"},
                                                             {&rough, "ROUGH"},
                                                             {&rain, "RAIN"},
                                                             {&evap, "EVAP"},
                                                             {&inflow, "INFLOW"},
                                                             {&runoff, "RUNOFF"},
                                                             {&sstage, "SSTAGE"},
                                                             {&qoutflow, "QOUTFLOW"},
                                                             {&qextoutflow, "QEXTOUTFLOW"},
                                                             {&dbuff, "DBUFF"},
                                                             {&divflow, "DIVFLOW"},
                                                             {&divq, "DIVQ"},
                                                             {&qauxcbc, "QAUXCBC"}};
    for (const auto& [a, name] : reals) mem_deallocate(*a, name, memoryPath);
    mem_deallocate(rauxvar, "RAUXVAR", memoryPath);
    mem_deallocate(denseterms, "DENSETERMS", memoryPath);
  }
  diversion_priority.clear();
  if (budobj) {
    budobj->budobj_da();
    budobj.reset();
  }
  for (auto* t : {&stage_table, &convergence_table}) {
    if (*t) {
      (*t)->table_da();
      t->reset();
    }
  }
  for (int** p : {&iprhed, &istageout, &ibudgetout, &ipakcsv, &idiversions, &maxsfrpicard, &maxsfrit, &bditems,
                  &cbcauxitems, &nconn, &icheck, &iconvchk, &idense, &ianynone}) {
    mem_deallocate(*p);
  }
  for (double** p : {&unitconv, &dmaxchg, &deps}) mem_deallocate(*p);
  iss = nullptr;
  BndType::bnd_da();
}

}  // namespace qv
