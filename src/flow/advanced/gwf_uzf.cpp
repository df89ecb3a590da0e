// UZF core: creation, scalars and arrays, release.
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
