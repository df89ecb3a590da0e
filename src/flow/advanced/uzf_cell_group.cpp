/*
 * Moves water down through the unsaturated zone of groundwater cells as a stack of waves per cell
 * and works out infiltration, seepage and evapotranspiration. Wave 1 sits at the water table and
 * higher numbers lie nearer the surface; depths count down from celtop. The set-up methods fill a
 * cell, then uzc_solve limits the surface flux, routes the fronts, passes water to the cell below
 * and hands back the solver terms. A trial solve puts the waves back afterwards; a final one
 * commits them and the water table. A column is worked from the top, since each cell feeds the
 * next.
 */
#include "flow/advanced/uzf_cell_group.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <type_traits>

#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/smoothing.hpp"

namespace qv {

namespace {

// A surface flux below this enters a new wave as exactly zero. A negative flux raised to the power
// 1/eps would otherwise give a water content that is not a number.
constexpr double kSurfluxFloor = 1.0e-30;

double current_delt() {
  return *tdis().DELT;
}

}  // namespace

// Scales one per-day tolerance to the time unit of the simulation, so that the same physical
// change counts as "no change" in each unit. Code 1 gives 3.28e-9 / 86400, about 3.8e-14; codes
// without a case, 0 and 4 among them, keep the factor 1.
double uzc_flux_tolerance(int itmuni) {
  double factor = 1.0;
  switch (itmuni) {
    case 1:
      factor = 1.0 / 86400.0;
      break;
    case 2:
      factor = 1.0 / 1440.0;
      break;
    case 3:
      factor = 1.0 / 24.0;
      break;
    case 5:
      factor = 365.0;
      break;
    default:
      break;
  }
  return factor * 3.2808398544653277 * 1.0e-9;
}

double uzc_calc_celerity(double theta_a, double theta_b, double flux_a, double flux_b, double thts, double thtr,
                         double eps, double vks) {
  if (std::fabs(flux_b - flux_a) < 1.0e-15) flux_b = flux_a + 1.0e-15;
  double speed;
  if (std::fabs(theta_b - theta_a) < 1.0e-30) {
    // Equal water contents: the slope of the flux law at theta_a.
    const double s = theta_a - thtr > 1.0e-30 ? std::pow((theta_a - thtr) / (thts - thtr), eps) : 0.0;
    speed = eps * vks / (thts - thtr) * std::pow(std::max(1.0e-30, s), eps - 1.0);
  } else {
    speed = (flux_b - flux_a) / (theta_b - theta_a);
  }
  // Keeps the speed above zero, so a front never moves upward and uzc_route_fronts can divide by
  // the speed of front 2.
  return std::max(1.0e-30, speed);
}

// ---- creation and release -----------------------------------------------------------------

template <class F>
void UzfCellGroupType::for_each_array(F&& f) {
  // The order in which a group registers its arrays.
  f("UZDPST", uzdpst);
  // An array missing from this list would be neither allocated, zeroed nor released, because
  // uzc_init and uzc_da reach the arrays through this method alone. These first four are indexed
  // by wave and cell.
  f("UZTHST", uzthst);
  f("UZFLST", uzflst);
  f("UZSPST", uzspst);
  f("NWAVST", nwavst);
  f("THTR", thtr);
  f("THTS", thts);
  f("THTI", thti);
  f("EPS", eps);
  f("HA", ha);
  f("HROOT", hroot);
  f("ROOTACT", rootact);
  f("EXTWC", extwc);
  f("ETACT", etact);
  f("NWAV", nwav);
  f("NTRAIL", ntrail);
  f("TOTFLUX", totflux);
  f("SINF", sinf);
  f("FINF", finf);
  f("FINF_REJ", finf_rej);
  f("GWET", gwet);
  f("UZFAREA", uzfarea);
  f("CELLAREA", cellarea);
  f("CELTOP", celtop);
  f("CELBOT", celbot);
  f("LANDTOP", landtop);
  f("WATAB", watab);
  f("WATABOLD", watabold);
  f("SURFDEP", surfdep);
  f("VKS", vks);
  f("SURFLUX", surflux);
  f("SURFLUXBELOW", surfluxbelow);
  f("SURFSEEP", surfseep);
  f("GWPET", gwpet);
  f("PET", pet);
  f("PETMAX", petmax);
  f("EXTDP", extdp);
  f("EXTDPUZ", extdpuz);
  f("LANDFLAG", landflag);
  f("IVERTCON", ivertcon);
}

// With a memory path the arrays are registered with the memory manager; without one they share two
// private blocks, which suits short-lived groups such as the saved profile in uzc_unsat_et.
// Negative counts are taken as zero.
void UzfCellGroupType::uzc_init(int ncells, int nwav_in, std::optional<std::string_view> memory_path) {
  const int n = std::max(0, ncells);
  const int nw = std::max(0, nwav_in);
  const std::size_t wave_size = static_cast<std::size_t>(nw) * static_cast<std::size_t>(n);
  if (memory_path) {
    memory_managed = 1;
    memory_path_ = std::string(*memory_path);
    for_each_array([&](const char* name, auto& a) {
      if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Array2<double>>) {
        mem_allocate(a, nw, n, name, memory_path_);
      } else {
        mem_allocate(a, n, name, memory_path_);
      }
    });
  } else {
    // One block of doubles and one of integers, cut into the arrays.
    memory_managed = 0;
    memory_path_.clear();
    // The first pass sizes the blocks and the second cuts them, so both must sort the array types
    // alike or the pointers would run past the end. With 1 cell and 7 waves each wave array takes
    // 7 doubles and each other double array takes 1.
    std::size_t ndbl = 0, nint = 0;
    for_each_array([&](const char*, auto& a) {
      using A = std::decay_t<decltype(a)>;
      if constexpr (std::is_same_v<A, Array2<double>>) {
        ndbl += wave_size;
      } else if constexpr (std::is_same_v<A, Array1<double>>) {
        ndbl += static_cast<std::size_t>(n);
      } else {
        nint += static_cast<std::size_t>(n);
      }
    });
    plain_dbl_.assign(ndbl, 0.0);
    plain_int_.assign(nint, 0);
    // Taken only after both blocks have their final size: a later resize could move the storage
    // and leave the arrays pointing at released memory.
    double* pd = plain_dbl_.data();
    int* pi = plain_int_.data();
    for_each_array([&](const char*, auto& a) {
      using A = std::decay_t<decltype(a)>;
      if constexpr (std::is_same_v<A, Array2<double>>) {
        a.reset(pd, nw, n);
        pd += wave_size;
      } else if constexpr (std::is_same_v<A, Array1<double>>) {
        a.reset(pd, n);
        pd += n;
      } else {
        a.reset(pi, n);
        pi += n;
      }
    });
  }
  for_each_array([&](const char*, auto& a) {
    if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, Array1<int>>) {
      for (double& x : std::span<double>(a.data(), static_cast<std::size_t>(a.size()))) x = 0.0;
    }
  });
  // The loop above passes over integer arrays, so they get their start values here. nwav is the
  // capacity of the cell's wave stack, while nwavst is the number of waves in use and is at least
  // 1 from the start.
  for (int i = 1; i <= n; ++i) {
    nwavst(i) = 1;
    nwav(i) = nw;
    ntrail(i) = 0;
    landflag(i) = 0;
    ivertcon(i) = 0;
  }
}

// Follows the storage form that uzc_init recorded in memory_managed. In the plain form the arrays
// are emptied before the blocks they point into.
void UzfCellGroupType::uzc_da() {
  if (memory_managed == 1) {
    // By identity, not by name: the package registers some of the same names under the path.
    for_each_array([](const char*, auto& a) { mem_deallocate(a); });
  } else {
    for_each_array([](const char*, auto& a) { a = std::decay_t<decltype(a)>{}; });
    plain_dbl_ = {};
    plain_int_ = {};
  }
  meet_ = {};
  mark_ = {};
}

// ---- per-cell set-up ----------------------------------------------------------------------

void UzfCellGroupType::uzc_set_data(int icell, double area, double top, double bottom, double surfdep_in, double vks_in,
                                    double thtr_in, double thts_in, double thti_in, double eps_in, int ntrail_in,
                                    int landflag_in, int ivertcon_in) {
  // Must run before uzc_set_watab, uzc_init_waves and the flux setters, which read the levels,
  // contents and landflag stored here. A land cell with top 10 and surfdep 1 gets celtop 9.5, and
  // depths in the profile count from there.
  const int i = icell;
  landflag(i) = landflag_in;
  ivertcon(i) = ivertcon_in;
  surfdep(i) = surfdep_in;
  uzfarea(i) = area;
  // cellarea keeps the full area so that uzc_set_area_mult can start from it each time: 100 with
  // multiplier 0.5 gives 50, and a second call with 0.5 gives 50 again, not 25.
  cellarea(i) = area;
  // A land cell's profile starts halfway down its surface depression.
  celtop(i) = landflag_in == 1 ? top - 0.5 * surfdep_in : top;
  celbot(i) = bottom;
  vks(i) = vks_in;
  thtr(i) = thtr_in;
  thts(i) = thts_in;
  thti(i) = thti_in;
  eps(i) = eps_in;
  ntrail(i) = ntrail_in;
  pet(i) = 0.0;
  extdp(i) = 0.0;
  extwc(i) = 0.0;
  ha(i) = 0.0;
  hroot(i) = 0.0;
}

// Holds the water table between celbot and celtop: with 0 and 9.5, a head of -3 gives 0 and a head
// of 12 gives 9.5. watabold gets the same value, so the first step starts without a rise or fall.
void UzfCellGroupType::uzc_set_watab(int icell, double head) {
  const int i = icell;
  watab(i) = celbot(i);
  if (head > celbot(i)) watab(i) = head;
  watab(i) = std::min(celtop(i), watab(i));
  watabold(i) = watab(i);
}

double UzfCellGroupType::uzc_set_area_mult(int icell, double multiplier) {
  uzfarea(icell) = cellarea(icell) * multiplier;
  return uzfarea(icell);
}

// Only cells with landflag 1 take infiltration from outside. Other cells start at zero and receive
// theirs from uzc_pass_flow_below of the cell above, which writes finf directly.
void UzfCellGroupType::uzc_set_finf(int icell, double finf_in) {
  const int i = icell;
  const double rate = landflag(i) == 1 ? finf_in : 0.0;
  sinf(i) = rate;
  finf(i) = rate;
  finf_rej(i) = 0.0;
  surflux(i) = 0.0;
  surfluxbelow(i) = 0.0;
}

void UzfCellGroupType::uzc_set_pet_extdp(int icell, int ivc, double pet_in, double extdp_in) {
  const int i = icell;
  if (landflag(i) == 1) {
    pet(i) = pet_in;
    gwpet(i) = pet_in;
  } else {
    pet(i) = 0.0;
    gwpet(i) = 0.0;
  }
  // landtop and petmax are set at the land cell and handed down one cell per call, so a column
  // must be set from the top. Otherwise a lower cell would measure the extinction depth from an
  // old land surface.
  extdp(i) = extdp_in;
  if (landflag(i) > 0) {
    landtop(i) = celtop(i);
    petmax(i) = pet(i);
  }
  // extdpuz is the part of the cell's thickness that lies in the ET zone. With landtop 9.5 and
  // extdp 2 the zone ends at 7.5: a cell from 8 down to 5 gets 8 - 9.5 + 2 = 0.5, and a cell
  // starting at 7 gets -0.5, raised to 0 below.
  if (celbot(i) > landtop(i) - extdp(i)) {
    extdpuz(i) = celtop(i) - celbot(i);
  } else {
    extdpuz(i) = celtop(i) - landtop(i) + extdp(i);
  }
  extdpuz(i) = std::max(0.0, extdpuz(i));
  // uzc_unsat_et divides by extdp whenever extdpuz is not negligible, so extdp must not stay near
  // zero here.
  if (extdpuz(i) > 1.0e-7 && extdp(i) < 1.0e-7) extdp(i) = extdpuz(i);
  if (ivc >= 1) {
    landtop(ivc) = landtop(i);
    petmax(ivc) = petmax(i);
  }
}

void UzfCellGroupType::uzc_set_extwc(int icell, int ivc, double extwc_in) {
  extwc(icell) = extwc_in;
  // An ivc of 0 means there is no cell below. One call reaches just these two cells, not the rest
  // of the column.
  if (ivc > 0) extwc(ivc) = extwc_in;
}

void UzfCellGroupType::uzc_set_root_params(int icell, int ivc, double ha_in, double hroot_in, double rootact_in) {
  ha(icell) = ha_in;
  hroot(icell) = hroot_in;
  rootact(icell) = rootact_in;
  if (ivc >= 1) {
    ha(ivc) = ha_in;
    hroot(ivc) = hroot_in;
    rootact(ivc) = rootact_in;
  }
}

void UzfCellGroupType::uzc_zero_surfseep(int icell) {
  surfseep(icell) = 0.0;
}

// ---- copies -------------------------------------------------------------------------------

void UzfCellGroupType::uzc_copy_wave_range(const UzfCellGroupType& source, int icell, int source_cell, int shift,
                                           int first, int last, int step) {
  // Entry by entry in the caller's direction, so a copy within one cell reads each entry
  // before it is overwritten.
  const int count = (last - first + step) / step;
  // count allows for either direction: 5 to 2 by -1 gives (2 - 5 - 1) / -1 = 4 entries, and 3 to 2
  // by 1 gives 0, so an empty range copies nothing.
  int j = first;
  for (int c = 0; c < count; ++c, j += step) {
    uzthst(j, icell) = source.uzthst(j + shift, source_cell);
    uzdpst(j, icell) = source.uzdpst(j + shift, source_cell);
    uzflst(j, icell) = source.uzflst(j + shift, source_cell);
    uzspst(j, icell) = source.uzspst(j + shift, source_cell);
  }
  // The source's wave count is taken whatever the range was. Within one cell this changes nothing,
  // so a caller that inserts or removes a wave must adjust nwavst itself.
  nwavst(icell) = source.nwavst(source_cell);
}

// ---- kinematic-wave routing ---------------------------------------------------------------

double UzfCellGroupType::bc_flux(int icell, double theta) const {
  // Flux law: vks times the relative water content to the power eps, so half-way between thtr and
  // thts with eps 4 gives 0.0625 vks. theta must not lie below thtr, since a negative base with a
  // fractional power is not a number.
  const double span = thts(icell) - thtr(icell);
  const double g = span < 1.0e-7 ? 1.0e7 : 1.0 / span;
  return vks(icell) * std::pow((theta - thtr(icell)) * g, eps(icell));
}

// Starts the cell with one uniform wave of content thti from celtop to the water table. Needs
// watab, so uzc_set_watab comes first. Without an unsaturated thickness the wave is dry and has
// depth 0.
void UzfCellGroupType::uzc_init_waves(int icell) {
  const int i = icell;
  totflux(i) = 0.0;
  nwavst(i) = 1;
  for (int k = 1; k <= nwav(i); ++k) {
    uzdpst(k, i) = 0.0;
    uzthst(k, i) = thtr(i);
  }
  if (celtop(i) - watab(i) <= 0.0) {
    uzflst(1, i) = 0.0;
    uzdpst(1, i) = 0.0;
    uzspst(1, i) = 0.0;
    uzthst(1, i) = thtr(i);
    return;
  }
  uzdpst(1, i) = celtop(i) - watab(i);
  uzflst(1, i) = vks(i) * std::pow(std::max(0.0, thti(i) - thtr(i)) / std::max(0.0, thts(i) - thtr(i)), eps(i));
  uzthst(1, i) = std::max(thtr(i), thti(i));
  // Also covers the case where thts equals thtr and the quotient above was 0 / 0: the flux goes
  // back to a plain zero.
  if (thti(i) - thtr(i) <= 0.0) uzflst(1, i) = 0.0;
  uzspst(1, i) = 0.0;
}

void UzfCellGroupType::uzc_route_waves(double& recharge_depth, double delt, int ietflag, int icell, int& ierr) {
  const int i = icell;
  totflux(i) = 0.0;
  etact(i) = 0.0;
  const double thickness_new = celtop(i) - watab(i);
  const double thickness_old = celtop(i) - watabold(i);
  // The old water table stood above celtop, so there is no old profile to route. Lowering nwavst
  // to 1 puts the higher entries out of use.
  if (thickness_old < 0.0) {
    const int nreset = std::min(6, nwav(i));
    for (int k = 1; k <= nreset; ++k) {
      uzthst(k, i) = thtr(i);
      uzdpst(k, i) = 0.0;
      uzspst(k, i) = 0.0;
      uzflst(k, i) = 0.0;
    }
    nwavst(i) = 1;
  }
  uzc_kinematic_wave_step(thickness_new, thickness_old, delt, ietflag, i, ierr);
  // recharge_depth is added to, not set, so the caller has to clear it first. After a failure it
  // stays as it was.
  if (ierr < 1) recharge_depth += totflux(i);
}

void UzfCellGroupType::uzc_kinematic_wave_step(double thickness_new, double thickness_old, double delt, int ietflag,
                                               int icell, int& ierr) {
  const int i = icell;
  totflux(i) = 0.0;
  double time = 0.0;
  int trailed = 0;
  double released = 0.0;
  const double flux_tol = uzc_flux_tolerance(tdis().ITMUNI ? *tdis().ITMUNI : 0);

  if (thickness_new - thickness_old > flux_tol) {
    // The water table fell: a wet bottom wave leaves a dry one behind it.
    if (std::fabs(uzthst(1, i) - thtr(i)) > 1.0e-6) {
      // The insertion needs a free entry, and the count must also stay below nwav afterwards.
      // Reaching the capacity sets ierr and ends the routing of this cell.
      if (nwavst(i) >= nwav(i)) {
        ierr = 1;
        return;
      }
      // Runs from the top entry down so that each wave is read before its place is overwritten.
      // The old bottom wave ends up as both 1 and 2, and entry 1 is then made the dry one.
      uzc_copy_wave_range(*this, i, i, -1, nwavst(i) + 1, 2, -1);
      // A front at depth zero is pushed just below where uzc_make_trailing_waves starts its own:
      // with 7 trailing waves 9.0e-6 against 8.0e-9. The fronts thus keep their order.
      if (uzdpst(2, i) < 1.0e-30) uzdpst(2, i) = (ntrail(i) + 2) * 1.0e-6;
      // The wave below is dry with zero flux, so the general slope reduces to flux over the
      // content above thtr.
      uzspst(2, i) = uzthst(2, i) > thtr(i) ? uzflst(2, i) / (uzthst(2, i) - thtr(i)) : 0.0;
      uzthst(1, i) = thtr(i);
      uzflst(1, i) = 0.0;
      uzspst(1, i) = 0.0;
      uzdpst(1, i) = thickness_new;
      nwavst(i) += 1;
      if (nwavst(i) >= nwav(i)) {
        ierr = 1;
        return;
      }
    } else {
      uzdpst(1, i) = thickness_new;
    }
  } else {
    // A rising water table lifts the bottom front. The bottom wave's water between the new
    // bottom (or the lowest moving front, when that lies deeper) and the old one is now below
    // the water table: it reaches it in this step. The fronts below the new water table keep
    // their water in the profile, which the rise storage of the cell solution counts.
    const double lowest = nwavst(i) > 1 ? std::max(thickness_new, uzdpst(2, i)) : thickness_new;
    // Must be worked out before the next line replaces the old bottom depth. With 0.1 of water
    // above thtr and a bottom lifted from 5 to 4, 0.1 is released; if front 2 lies at 4.5 only 0.5
    // * 0.1 = 0.05 is.
    released = std::max(0.0, (uzthst(1, i) - thtr(i)) * (uzdpst(1, i) - lowest));
    uzdpst(1, i) = thickness_new;
  }

  double bottom_theta = uzthst(1, i);
  double bottom_flux = uzflst(1, i);
  int single_wave = 0;
  totflux(i) = 0.0;
  const double flux_change = surflux(i) - uzflst(nwavst(i), i);
  if (flux_change > flux_tol || flux_change < -flux_tol) {
    // Counts the coming wave before it is filled. A falling flux is filled in by
    // uzc_make_trailing_waves, a rising one at the start of uzc_route_fronts.
    nwavst(i) += 1;
    if (nwavst(i) >= nwav(i)) {
      ierr = 1;
      return;
    }
  } else if (nwavst(i) == 1) {
    single_wave = 1;
  }
  if (nwavst(i) > 1) {
    if (flux_change < -flux_tol) {
      uzc_make_trailing_waves(i, ierr);
      if (ierr > 0) return;
      trailed = 1;
    }
    uzc_route_fronts(time, single_wave, trailed, bottom_theta, bottom_flux, flux_change, flux_tol, delt, i);
  }
  // Covers the time during which one wave alone drains, either the whole step or what was left
  // when routing ended with one wave. With delt 10, time 4 and a flux of 0.01 this adds 0.06.
  if (single_wave == 1) totflux(i) += (delt - time) * uzflst(1, i);
  // Held back in its own variable until now because totflux is cleared after the water table is
  // handled.
  totflux(i) += released;
  if (ietflag >= 1) uzc_unsat_et(i, delt, ietflag, ierr);
}

// Replaces a sharp drop in surface flux by ntrail small steps in water content, so that the drying
// profile spreads out as it moves down. The new waves start at entry n, which the caller has
// already counted.
void UzfCellGroupType::uzc_make_trailing_waves(int icell, int& ierr) {
  const int i = icell;
  const int n = nwavst(i);
  const double span = thts(i) - thtr(i);
  // The flux law turned round: the content that carries the new surface flux. With eps 4 a flux of
  // vks / 16 lies half-way between thtr and thts.
  const double theta_s = thtr(i) + span * std::pow(surflux(i) / vks(i), 1.0 / eps(i));
  if (uzthst(n - 1, i) - theta_s > 1.0e-9) {
    const int nt = ntrail(i);
    double sum = 0.0;
    for (int m = 1; m <= nt; ++m) sum += static_cast<double>(m);
    // The first wave drops by only 1e-9, so the rest share the fall with weights 2 to nt. For nt 3
    // the sum is 6 and the steps are 2/5 and 3/5 of the fall. With nt 1 the divisor is zero, which
    // is why that case has its own branch.
    const double delta = (uzthst(n - 1, i) - theta_s) / (sum - 1.0);
    for (int m = 1; m <= nt; ++m) {
      const int j = n + m - 1;
      if (j > nwav(i)) {
        ierr = 1;
        return;
      }
      if (nt == 1) {
        // A single trailing wave is the last one: it carries the new surface flux.
        uzthst(j, i) = theta_s - 1.0e-9;
      } else {
        uzthst(j, i) = m == 1 ? uzthst(j - 1, i) - 1.0e-9 : uzthst(j - 1, i) - m * delta;
      }
      uzthst(j, i) = std::max(thtr(i) + 1.0e-9, uzthst(j, i));
      uzflst(j, i) = vks(i) * std::pow((uzthst(j, i) - thtr(i)) / span, eps(i));
      uzspst(j, i) = uzc_calc_celerity(uzthst(j, i), uzthst(j - 1, i), uzflst(j, i), uzflst(j - 1, i), thts(i), thtr(i),
                                       eps(i), vks(i));
      // The new fronts start just under the surface in strict order, the lower number deeper: for
      // nt 3 at 4e-9, 3e-9 and 2e-9. Equal depths would count as a meeting at once.
      uzdpst(j, i) = m == 1 ? (nt + 1) * 1.0e-9 : uzdpst(j - 1, i) - 1.0e-9;
    }
    nwavst(i) = n + nt - 1;
    if (nwavst(i) >= nwav(i)) ierr = 1;
  } else {
    // The content hardly falls, so one wave at the surface is enough and the count stays as it is.
    uzdpst(n, i) = 0.0;
    uzthst(n, i) = theta_s;
    uzflst(n, i) = vks(i) * std::pow((theta_s - thtr(i)) / span, eps(i));
    uzspst(n, i) = uzc_calc_celerity(uzthst(n, i), uzthst(n - 1, i), uzflst(n, i), uzflst(n - 1, i), thts(i), thtr(i),
                                     eps(i), vks(i));
  }
}

// Advances from event to event: two fronts meet, front 2 reaches the water table, or the step
// ends. Each round finds the earliest event, moves the fronts up to it, adds the outflow of that
// interval and removes the wave that vanished.
void UzfCellGroupType::uzc_route_fronts(double& time, int& single_wave, int trailed, double& bottom_theta,
                                        double& bottom_flux, double flux_change, double flux_tol, double delt,
                                        int icell) {
  const int i = icell;
  const int nentry = nwavst(i);
  meet_.assign(static_cast<std::size_t>(std::max(0, nentry)), 0.0);
  mark_.assign(static_cast<std::size_t>(std::max(0, nentry)), 0);
  auto meet = [&](int k) -> double& { return meet_[static_cast<std::size_t>(k - 1)]; };
  auto mark = [&](int k) -> int& { return mark_[static_cast<std::size_t>(k - 1)]; };

  if (trailed == 0 && flux_change > flux_tol) {
    // A rising surface flux enters as one new wave at the top.
    const int n = nwavst(i);
    uzflst(n, i) = surflux(i) < kSurfluxFloor ? 0.0 : surflux(i);
    uzthst(n, i) = thtr(i) + (thts(i) - thtr(i)) * std::pow(uzflst(n, i) / vks(i), 1.0 / eps(i));
    uzspst(n, i) = uzc_calc_celerity(uzthst(n - 1, i), uzthst(n, i), uzflst(n - 1, i), uzflst(n, i), thts(i), thtr(i),
                                     eps(i), vks(i));
    uzdpst(n, i) = 0.0;
  }
  double outflow_rate = uzflst(1, i);
  if (nwavst(i) == 0) {
    single_wave = 1;
    return;
  }
  if (single_wave == 1) return;
  while (delt - time > 1.0e-6) {
    const int n = nwavst(i);
    const double remaining = delt - time;
    for (int k = 1; k <= n; ++k) {
      meet(k) = 1.0e20;
      mark(k) = 0;
    }
    for (int k = 3; k <= n; ++k) {
      // Fronts that coincide (or have passed each other) meet now: left to their speeds they
      // would only cross.
      if (uzdpst(k, i) - uzdpst(k - 1, i) >= 0.0) {
        meet(k) = 0.0;
        continue;
      }
      if (std::fabs(uzspst(k - 1, i) - uzspst(k, i)) > 1.0e-30) {
        // Gap over closing speed. Fronts at depths 3 and 1 with speeds 0.1 and 0.5 meet after (1 -
        // 3) / (0.1 - 0.5) = 5. When the upper front is the slower one the result is negative and
        // is turned into "never", 1e20.
        meet(k) = (uzdpst(k, i) - uzdpst(k - 1, i)) / (uzspst(k - 1, i) - uzspst(k, i));
        if (meet(k) < 1.0e-30) meet(k) = 1.0e20;
      }
    }
    double t2 = 1.0e20;
    if (n > 1 && uzspst(2, i) > 0.0) {
      // Time until front 2 reaches the bottom of the profile. A front already beyond it gets a
      // tiny positive time, so it is taken out at once.
      t2 = (uzdpst(1, i) - uzdpst(2, i)) / std::max(1.0e-15, uzspst(2, i));
      if (t2 < 0.0) t2 = 1.0e-12;
    }
    double tmin = remaining;
    int kfirst = 0;
    // Scans from the surface down, so that of several meetings within 1e-9 the deepest is kept in
    // kfirst. The next loop clears the marks of later or tied ones; they are looked at afresh in
    // the following round.
    for (int k = n; k >= 3; --k) {
      if (tmin - meet(k) > -1.0e-9) {
        mark(k) = 1;
        kfirst = k;
        tmin = meet(k);
      }
    }
    for (int k = 3; k <= n; ++k) {
      if (tmin - meet(k) < 1.0e-9 && k != kfirst) mark(k) = 0;
    }
    const double test = tmin < 1.0e-7 ? -1.0 : tmin - delt + time;
    double new_time;
    int removed = 0;
    bool bottom_removed = false;
    if ((tmin <= t2 || delt <= t2 + time) && (test >= 0.0 || n < 3)) {
      for (int k = 2; k <= n; ++k) uzdpst(k, i) += uzspst(k, i) * remaining;
      new_time = delt;
    } else if (tmin <= t2 || delt <= t2 + time) {
      for (int k = 2; k <= n; ++k) uzdpst(k, i) += uzspst(k, i) * tmin;
      for (int k = 3; k <= n; ++k) {
        if (mark(k) != 1) continue;
        // The marks keep the numbering of the sub-step's start; every earlier removal has
        // moved the waves above it one index down.
        const int kk = k - removed;
        // Front kk has caught up with kk - 1, and the wave between them is squeezed out. The
        // joined front now parts wave kk from wave kk - 2, so its speed comes from those two, and
        // the shift below then overwrites entry kk - 1.
        const double theta_a = kk == 3 ? bottom_theta : uzthst(kk - 2, i);
        const double flux_a = kk == 3 ? bottom_flux : uzflst(kk - 2, i);
        uzspst(kk, i) =
            uzc_calc_celerity(theta_a, uzthst(kk, i), flux_a, uzflst(kk, i), thts(i), thtr(i), eps(i), vks(i));
        uzc_copy_wave_range(*this, i, i, 1, kk - 1, nwavst(i) - 1, 1);
        removed += 1;
      }
      new_time = time + tmin;
    } else {
      for (int k = 2; k <= n; ++k) uzdpst(k, i) += uzspst(k, i) * t2;
      // Front 2 has reached the water table, so wave 1 is gone and wave 2 becomes the bottom wave.
      // The pair kept here is read before the shift, while wave 2 is still in entry 2.
      bottom_theta = uzthst(2, i);
      bottom_flux = uzflst(2, i);
      uzc_copy_wave_range(*this, i, i, 1, 1, nwavst(i) - 1, 1);
      uzspst(1, i) = 0.0;
      removed = 1;
      bottom_removed = true;
      new_time = time + t2;
    }
    // Uses the rate that held during the interval; only then is it replaced by the flux of the new
    // bottom wave. The other order would charge the whole interval at the new rate.
    totflux(i) += (new_time - time) * outflow_rate;
    if (bottom_removed) outflow_rate = uzflst(1, i);
    nwavst(i) -= removed;
    time = new_time;
    if (nwavst(i) == 1) {
      single_wave = 1;
      break;
    }
  }
}

// Commits the profile at the end of a final solve. In a steady-state step nothing was routed, so
// the profile is reset to a uniform wave at thti down to the current water table.
void UzfCellGroupType::uzc_update_waves_watab(int icell, double delt, int issflag, int no_unsat) {
  const int i = icell;
  if (no_unsat == 1) {
    uzflst(1, i) = 0.0;
    uzthst(1, i) = thtr(i);
    return;
  }
  const double t = celtop(i) - watab(i);
  if (issflag == 1) {
    const double span = thts(i) - thtr(i);
    const double g = span < 1.0e-7 ? 1.0e7 : 1.0 / span;
    totflux(i) = delt * surflux(i);
    watabold(i) = watab(i);
    uzthst(1, i) = thti(i);
    uzflst(1, i) = vks(i) * std::pow(g * (thti(i) - thtr(i)), eps(i));
    uzdpst(1, i) = t;
    uzspst(1, i) = t;
    nwavst(i) = 1;
    return;
  }
  if (watab(i) - watabold(i) > 1.0e-30) {
    // The water table rose: fronts above it stay, the wave it cuts becomes the bottom wave.
    const int nold = nwavst(i);
    int a = 0;
    for (int k = 1; k <= nold; ++k) {
      if (uzdpst(k, i) - t < -1.0e-30) {
        a = k;
        break;
      }
    }
    // With depths 10, 6 and 3 and a new bottom at 5, a is 3: wave 2 is cut and becomes the bottom
    // wave, and wave 3 moves to entry 2, leaving 3 + 2 - 3 = 2 waves. The content of wave a - 1 is
    // read before the shift overwrites it.
    uzdpst(1, i) = t;
    if (a > 1) {
      uzspst(1, i) = 0.0;
      nwavst(i) = nold + 2 - a;
      uzthst(1, i) = uzthst(a - 1, i);
      uzflst(1, i) = uzflst(a - 1, i);
      if (a > 2) uzc_copy_wave_range(*this, i, i, a - 2, 2, nold - a + 2, 1);
    } else if (a == 0) {
      uzspst(1, i) = 0.0;
      uzthst(1, i) = uzthst(nold, i);
      uzflst(1, i) = uzflst(nold, i);
      nwavst(i) = 1;
    }
  }
  if (t <= 0.0) {
    uzspst(1, i) = 0.0;
    nwavst(i) = 1;
    uzthst(1, i) = thtr(i);
    uzflst(1, i) = 0.0;
  }
  // Set last, because the test for a rise above still needs the old level.
  watabold(i) = watab(i);
}

// ---- the cell solution --------------------------------------------------------------------

void UzfCellGroupType::uzc_solve(UzfCellGroupType& work, int ivc, int icell, double& recharge_depth, int ietflag,
                                 int issflag, int iseepflag, double head, double mover_inflow, int& ierr, bool trial,
                                 double* qterm, double* hcofterm, double* deriv, double* watcont) {
  const int i = icell;
  const double delt = current_delt();
  double rch_q = 0.0, rch_hcof = 0.0;
  double seep_q = 0.0, seep_hcof = 0.0, seep_rate = 0.0;
  double deriv_rej = 0.0, deriv_seep = 0.0, deriv_below = 0.0;

  recharge_depth = 0.0;
  finf_rej(i) = 0.0;
  // The mover inflow is a volume per time and finf a depth per time, hence the division by the
  // area.
  surflux(i) = mover_inflow / uzfarea(i) + finf(i);
  watab(i) = head;
  surfseep(i) = 0.0;
  etact(i) = 0.0;
  surfluxbelow(i) = 0.0;
  if (ivertcon(i) > 0) {
    // Cleared first because uzc_pass_flow_below writes it only when there is water to pass;
    // otherwise the cell below would reuse an old value.
    finf(ivc) = 0.0;
    watab(i) = std::max(celbot(i), watab(i));
  }
  if (trial) {
    for (int k = 1; k <= nwavst(i); ++k) {
      work.uzthst(k, 1) = uzthst(k, i);
      work.uzdpst(k, 1) = uzdpst(k, i);
      work.uzflst(k, 1) = uzflst(k, i);
      work.uzspst(k, 1) = uzspst(k, i);
    }
    work.nwavst(1) = nwavst(i);
  }
  watab(i) = std::min(celtop(i), watab(i));
  // The soil takes no more than vks. What is cut here, and what uzc_reject_infiltration cuts near
  // a high head, ends up in finf_rej: an inflow of 0.03 with 0.01 accepted leaves 0.02 rejected.
  surflux(i) = std::min(vks(i), surflux(i));
  if (landflag(i) == 1) {
    double accepted = 0.0;
    uzc_reject_infiltration(i, deriv_rej, head, rch_q, rch_hcof, accepted);
    surflux(i) = accepted;
  }
  finf_rej(i) = mover_inflow / uzfarea(i) + finf(i) - surflux(i);
  if (iseepflag > 0 && landflag(i) == 1) {
    double factor = 0.0;
    uzc_groundwater_seepage(i, deriv_seep, factor, head, seep_q, seep_hcof, seep_rate);
    surfseep(i) = seep_rate;
  }
  // A rising water table is judged at its old, lower position.
  const double m = watabold(i) - watab(i) < -1.0e-15 ? watabold(i) : watab(i);
  if (celtop(i) - m > 1.0e-15) {
    if (issflag != 0) {
      totflux(i) = surflux(i) * delt;
      recharge_depth = totflux(i);
    } else {
      uzc_route_waves(recharge_depth, delt, ietflag, i, ierr);
      if (ierr > 0) return;
      uzc_calc_watab_rise_storage(i, recharge_depth);
      // Puts the rise storage into totflux as well, so that the split in uzc_pass_flow_below and
      // the recharge term below both include it.
      totflux(i) = recharge_depth;
      if (ivertcon(i) > 0) {
        double rate = 0.0, hcof_below = 0.0;
        uzc_pass_flow_below(i, ivc, head, rate, hcof_below, deriv_below, delt);
      }
    }
    // Replaces the infiltration terms of uzc_reject_infiltration: with an unsaturated zone the
    // aquifer receives the routed water at the water table, which here does not depend on head.
    rch_q = uzfarea(i) * totflux(i) / delt;
    rch_hcof = 0.0;
    if (!trial) uzc_update_waves_watab(i, delt, issflag, 0);
  } else {
    totflux(i) = surflux(i) * delt;
    recharge_depth = totflux(i);
    if (!trial) uzc_update_waves_watab(i, delt, issflag, 1);
  }
  if (deriv) *deriv = deriv_rej + deriv_seep + deriv_below;
  if (qterm) *qterm = rch_q + seep_q;
  if (hcofterm) *hcofterm = rch_hcof + seep_hcof;
  // Read before the next line puts the waves back, so a trial reports the content of the profile
  // it has just routed.
  if (watcont) *watcont = uzc_get_avg_water_content(i);
  if (trial) uzc_copy_wave_range(work, i, 1, 0, 1, work.nwavst(1), 1);
}

// Scales the infiltration by a smoothed factor of the distance from head up to celtop. A flux of
// 0.01 with factor 0.4 is accepted as 0.004. When the factor is not below 1, hcofterm is not
// written, so the caller must have set it to zero.
void UzfCellGroupType::uzc_reject_infiltration(int icell, double& deriv, double head, double& qterm, double& hcofterm,
                                               double& surflux_out) {
  const int i = icell;
  const double area = uzfarea(i);
  const double s = surflux(i);
  double x = celtop(i) - head;
  double d = surfdep(i);
  surflux_out = s;
  qterm = area * s;
  double f = 0.0, fprime = 0.0;
  smooth_sat_linear(x, d, fprime, f);
  deriv = -(fprime * s * area * f);
  if (f < 1.0) {
    surflux_out = s * f;
    qterm = s * f * area * celtop(i) / d;
    hcofterm = s * f * area / d;
  }
}

void UzfCellGroupType::uzc_groundwater_seepage(int icell, double& deriv, double& factor, double head, double& qterm,
                                               double& hcofterm, double& seep) {
  const int i = icell;
  deriv = 0.0;
  hcofterm = 0.0;
  seep = 0.0;
  const double x = head - celtop(i);
  double f = 0.0, fprime = 0.0;
  smooth_sat_cubic_b(x, surfdep(i), fprime, f);
  factor = f;
  // surfdep must not be zero. With area 100, vks 0.1, surfdep 0.5 and factor 1 this is 20; a head
  // 0.2 above celtop then seeps 4, and qterm + hcofterm * head = -4, a loss from the cell.
  const double c = uzfarea(i) * vks(i) * f / surfdep(i);
  seep = c * (head - celtop(i));
  const double d = -(fprime * uzfarea(i) * vks(i) * x) / surfdep(i) - c;
  if (seep < 0.0) {
    seep = 0.0;
    deriv = 0.0;
    qterm = 0.0;
    hcofterm = 0.0;
  } else {
    hcofterm = -c;
    qterm = c * celtop(i);
    deriv = d;
  }
}

void UzfCellGroupType::uzc_pass_flow_below(int icell, int ivc, double head, double& rate, double& hcofterm,
                                           double& deriv, double delt) {
  const int i = icell;
  hcofterm = 0.0;
  deriv = 0.0;
  rate = uzfarea(i) * totflux(i) / delt;
  if (totflux(i) < 1.0e-14) return;
  double f = 0.0, fprime = 0.0;
  smooth_sat_cubic(head - celbot(i) + 1.0e-5, 1.0e-5, fprime, f);
  deriv = uzfarea(i) * fprime * totflux(i) / delt;
  // The share (1 - f) goes to the cell below, up to its vks; the rest stays as recharge here. With
  // totflux 0.2, delt 10, f 0 and vks 0.015 below, p is 0.02: 0.015 passes and 0.005 * 10 = 0.05
  // remains in totflux.
  const double p = (1.0 - f) * totflux(i) / delt;
  double e = p - vks(ivc);
  if (e < 1.0e-14) e = 0.0;
  finf(ivc) = p - e;
  surfluxbelow(i) = p - e;
  totflux(i) = f * totflux(i) + e * delt;
  rate = uzfarea(i) * totflux(i) / delt;
}

// Water above thtr between the surface and the given depth. depth is cut to the bottom wave and
// written back, so callers pass a local copy. Fronts at 5 and 2 holding 0.05 and 0.1 give, for
// depth 4, 2 * 0.05 + 2 * 0.1 = 0.3.
double UzfCellGroupType::uzc_calc_unsat_storage(int icell, double& depth) const {
  const int i = icell;
  const int n = nwavst(i);
  depth = std::min(uzdpst(1, i), depth);
  int t = 0;
  for (int k = 1; k <= n; ++k) {
    if (uzdpst(k, i) - depth < -1.0e-30) {
      t = k;
      break;
    }
  }
  if (t == 0) return (uzthst(n, i) - thtr(i)) * depth;
  if (n <= 1) return (uzthst(1, i) - thtr(i)) * depth;
  double s = t >= 2 ? (depth - uzdpst(t, i)) * (uzthst(t - 1, i) - thtr(i)) : 0.0;
  for (int k = t; k <= n - 1; ++k) s += (uzthst(k, i) - thtr(i)) * (uzdpst(k, i) - uzdpst(k + 1, i));
  return s + (uzthst(n, i) - thtr(i)) * uzdpst(n, i);
}

// Needs the old level in watabold, so it has to run before uzc_update_waves_watab overwrites it. A
// falling or steady water table adds nothing.
void UzfCellGroupType::uzc_calc_watab_rise_storage(int icell, double& recharge_depth) const {
  const int i = icell;
  if (watab(i) - watabold(i) > 1.0e-30) {
    double d_old = celtop(i) - watabold(i);
    double d_new = celtop(i) - watab(i);
    recharge_depth += uzc_calc_unsat_storage(i, d_old) - uzc_calc_unsat_storage(i, d_new);
  }
}

double UzfCellGroupType::profile_water_content(int icell, double depth) const {
  // The content just above the deepest front at or below the depth; below every front, the
  // bottom wave's.
  const int i = icell;
  // Depth shrinks as k grows, so the scan meets the nearest front at or below the depth first.
  // With fronts at 5 and 2, depth 1 gives wave 2 and depth 3 gives wave 1.
  for (int k = nwavst(i); k >= 1; --k) {
    if (uzdpst(k, i) >= depth) return uzthst(k, i);
  }
  return uzthst(1, i);
}

double UzfCellGroupType::uzc_get_water_content_at_depth(int icell, double depth) const {
  const int i = icell;
  if (celtop(i) > watab(i) && watab(i) < celtop(i) - depth) {
    // The content is the slope of the storage across a thin slice around the depth. The storage
    // calls may shorten z1 and z2 at the bottom of the profile, so the divisor is taken from them
    // afterwards.
    double z1 = depth - 0.001;
    double z2 = depth + 0.001;
    const double s1 = uzc_calc_unsat_storage(i, z1);
    const double s2 = uzc_calc_unsat_storage(i, z2);
    // Both depths fall below the deepest front: no interval to average over.
    if (z2 - z1 <= 0.0) return profile_water_content(i, depth);
    return (s2 - s1) / (z2 - z1) + thtr(i);
  }
  return thts(i);
}

double UzfCellGroupType::uzc_get_avg_water_content(int icell) const {
  const int i = icell;
  const double thickness = celtop(i) - std::max(celbot(i), watab(i));
  if (thickness <= 0.0) return 0.0;
  double d = thickness;
  return uzc_calc_unsat_storage(i, d) / thickness + thtr(i);
}

// ---- evapotranspiration -------------------------------------------------------------------

void UzfCellGroupType::uzc_unsat_et(int icell, double delt, int ietflag, int& ierr) {
  // Dries the waves within the top extdpuz of the cell. Form 1 takes a fixed loss of content; the
  // other form takes a loss from flux and capillary head, and form 2 repeats with a smaller factor
  // while it exceeds the target. A rejected pass is undone from the saved profile.
  const int i = icell;
  etact(i) = 0.0;
  if (extdpuz(i) < 1.0e-7) return;
  const double target = rootact(i) * extdpuz(i) * pet(i) / extdp(i);
  const double dec = ietflag == 1 ? delt * pet(i) / extdp(i) : delt * target / extdp(i);
  if (dec < 1.0e-10) return;
  double d1 = uzdpst(1, i);
  const double s0 = uzc_calc_unsat_storage(i, d1);
  if (s0 < 0.0001) return;

  // The profile as it came, to undo a rejected pass.
  const int nsaved = nwavst(i);
  UzfCellGroupType saved;
  saved.uzc_init(1, nsaved, std::nullopt);
  saved.uzc_copy_waves(*this, 1, i, 0, nsaved);

  double root_factor = 1.0;
  // Lowest content that drying may reach. It stays a little above thtr even when extwc does not,
  // so the flux law gets a positive base.
  double theta_x = extwc(i) - thtr(i);
  if (theta_x < 1.0e-6) theta_x = 1.0e-7;
  const double theta_lim = thtr(i) + theta_x;
  const double ez = extdpuz(i);

  auto loss_of = [&](int w) {
    if (ietflag == 1) return dec;
    return uzc_calc_root_et_rate(i, root_factor, uzflst(w, i), uzc_calc_capillary_head(i, uzthst(w, i)));
  };
  auto dried = [&](double theta, double loss) {
    // With a limit of 0.10, a content of 0.15 less 0.02 gives 0.13 and less 0.08 stops at 0.10. A
    // content of 0.09 is already below the limit and stays, since drying must not add water.
    if (theta - loss > theta_lim) return theta - loss;
    if (theta > theta_lim) return theta_lim;
    return theta;
  };

  double r = 0.0;
  for (int pass = 1;; ++pass) {
    // Aim the capillary form at its target rate. Only an overshoot (r > target > 0) leads to
    // another pass, so the factor stays positive.
    if (pass > 1 && std::fabs(r - target) > target * 1.0e-5 && r > 0.0 && target > 0.0)
      root_factor = root_factor / (r / target);
    const int n = nwavst(i);
    if (n == 1) {
      // The wave reaches deeper than the ET zone, so only its upper part dries: a second wave is
      // set on top with its front at ez. If the zone covers the whole wave, its content is lowered
      // in place.
      if (ez < uzdpst(1, i)) {
        const double loss = loss_of(1);
        if (loss > 1.0e-30 && uzthst(1, i) > theta_lim) {
          if (n + 1 > nwav(i)) {
            ierr = 1;
            saved.uzc_da();
            return;
          }
          const double theta2 = dried(uzthst(1, i), loss);
          uzthst(2, i) = theta2;
          uzflst(2, i) = bc_flux(i, theta2);
          uzdpst(2, i) = ez;
          uzspst(2, i) = uzc_calc_celerity(uzthst(1, i), uzthst(2, i), uzflst(1, i), uzflst(2, i), thts(i), thtr(i),
                                           eps(i), vks(i));
          nwavst(i) = 2;
        }
      } else {
        const double before = uzthst(1, i);
        uzthst(1, i) = dried(before, loss_of(1));
        if (uzthst(1, i) != before) uzflst(1, i) = bc_flux(i, uzthst(1, i));
      }
    } else if (uzdpst(n, i) > ez) {
      // All fronts lie below the ET zone, so the top wave spans its lower edge. The dried part
      // becomes a new top wave starting at ez, and the wetter water beneath keeps its content.
      if (uzthst(n, i) > theta_lim) {
        if (n + 1 > nwav(i)) {
          ierr = 1;
          saved.uzc_da();
          return;
        }
        const double theta_new = dried(uzthst(n, i), loss_of(n));
        uzthst(n + 1, i) = theta_new;
        uzflst(n + 1, i) = bc_flux(i, theta_new);
        uzspst(n + 1, i) = uzc_calc_celerity(uzthst(n, i), uzthst(n + 1, i), uzflst(n, i), uzflst(n + 1, i), thts(i),
                                             thtr(i), eps(i), vks(i));
        uzdpst(n + 1, i) = ez;
        nwavst(i) += 1;
      }
    } else {
      int j;
      if (uzdpst(1, i) - ez <= 1.0e-7) {
        j = 1;
      } else {
        int k = n;
        for (int kk = 2; kk <= n; ++kk) {
          if (uzdpst(kk, i) - ez <= 0.0) {
            k = kk;
            break;
          }
        }
        if (uzthst(k, i) <= theta_lim) {
          j = n;
          for (int kk = k + 1; kk <= n - 1; ++kk) {
            if (uzthst(kk, i) > theta_lim) {
              j = kk;
              break;
            }
          }
        } else if (std::fabs(uzdpst(k, i) - ez) <= 1.0e-5) {
          j = k;
        } else {
          // Split the wave that spans the bottom of the ET zone there.
          if (n + 1 > nwav(i)) {
            ierr = 1;
            saved.uzc_da();
            return;
          }
          // Copies wave k - 1 up into entry k and moves the rest along. Fronts at 10, 4 and 1 with
          // ez 6 become 10, 6, 4 and 1, with equal contents in the first two. If drying leaves
          // entry k unchanged, the merge below removes it again.
          uzc_copy_wave_range(*this, i, i, -1, n + 1, k, -1);
          uzdpst(k, i) = ez;
          nwavst(i) += 1;
          j = k;
        }
      }
      // Works upward, so the speed of a front is taken against the lower wave's content after that
      // wave has dried.
      for (int w = j; w <= nwavst(i); ++w) {
        const double before = uzthst(w, i);
        uzthst(w, i) = dried(before, loss_of(w));
        if (uzthst(w, i) != before) {
          uzflst(w, i) = bc_flux(i, uzthst(w, i));
          if (w > 1) {
            uzspst(w, i) = uzc_calc_celerity(uzthst(w - 1, i), uzthst(w, i), bc_flux(i, uzthst(w - 1, i)), uzflst(w, i),
                                             thts(i), thtr(i), eps(i), vks(i));
          }
        }
      }
    }
    // Merge neighbours that became nearly equal.
    for (int mm = 1; mm < nwavst(i);) {
      // mm stays put after a removal, so the wave is compared with its next neighbour too. The
      // lower wave's content is the one kept.
      if (std::fabs(uzthst(mm, i) - uzthst(mm + 1, i)) < 1.0e-6) {
        uzc_copy_wave_range(*this, i, i, 1, mm + 1, nwavst(i) - 1, 1);
        nwavst(i) -= 1;
      } else {
        ++mm;
      }
    }
    double d = uzdpst(1, i);
    // Measures ET by what the profile lost rather than by the losses asked for, so drying that
    // stopped at the limit is counted at its true size.
    etact(i) = s0 - uzc_calc_unsat_storage(i, d);
    r = etact(i) / delt;
    // A capillary pass within the rescaling tolerance of its target is kept: rescaling would
    // not change it, and repeating it could only end in giving up.
    if (etact(i) >= 0.0 && (ietflag != 2 || r <= target + 1.0e-15 || r - target <= target * 1.0e-5)) break;
    // Undo the pass. A pass that adds water ends either form: another pass of the capillary
    // form could only be aimed by a negative rate.
    const bool added_water = etact(i) < 0.0;
    // r keeps the rate of the undone pass for rescaling: a rate of 0.005 against a target of 0.004
    // divides the factor by 1.25. If the loop gives up, the profile is as it came and etact is
    // zero.
    uzc_copy_wave_range(saved, i, 1, 0, 1, nsaved, 1);
    nwavst(i) = nsaved;
    etact(i) = 0.0;
    if (pass > 100 || added_water) break;
  }
  saved.uzc_da();
}

// Turns water content into head by a power law in relative content. With eps 5, lambda is 1, so
// half the relative content gives 2 * ha. An eps of exactly 3 would make lambda divide by zero.
double UzfCellGroupType::uzc_calc_capillary_head(int icell, double theta) const {
  const int i = icell;
  const double se = std::max(1.0e-15, (theta - thtr(i)) / (thts(i) - thtr(i)));
  const double lambda = 2.0 / (eps(i) - 3.0);
  if (se <= 1.0e-15) return -1.0e-6;
  if (theta - thts(i) >= 1.0e-15) return 0.0;
  return ha(i) * std::pow(se, -1.0 / lambda);
}

double UzfCellGroupType::uzc_calc_root_et_rate(int icell, double factor, double flux, double head) const {
  // The floor at zero means a head below hroot takes no water and the profile never gains any
  // here.
  return std::max(0.0, factor * flux * (head - hroot(icell)));
}

double UzfCellGroupType::uzc_calc_gwpet(int icell) {
  const double rate = etact(icell) / current_delt();
  gwpet(icell) = std::max(0.0, pet(icell) - rate);
  return rate;
}

void UzfCellGroupType::uzc_gwet(int igwetflag, int icell, double head, double& rhs, double& hcof, double& deriv) {
  const int i = icell;
  const double land = landtop(i);
  const double e = extdp(i);
  const double p = gwpet(i);
  gwet(i) = 0.0;
  deriv = 0.0;
  if (celbot(i) > head || e < 1.0e-6) {
    rhs = 0.0;
    hcof = 0.0;
    return;
  }
  if (igwetflag == 1) {
    if (head > land - e && head < land) {
      // Linear from zero at the extinction depth to p at land. With land 10, e 2, p 0.004 and head
      // 9 the rate is 0.002; hcof is -0.002 and rhs -0.016, and rhs - hcof * head gives 0.002
      // again.
      const double rate = (head - land + e) * p / e;
      if (rate > p) {
        hcof = 0.0;
        rhs = 0.0;
      } else {
        hcof = -p / e;
        rhs = p - p * land / e;
      }
    } else {
      hcof = 0.0;
      rhs = head >= land ? p : 0.0;
    }
    // Smooth the end of the rate at the extinction depth.
    double x = std::max(0.0, std::min(celtop(i) - celbot(i), head - land + e));
    double s = 1.0e-4 * e;
    double f = 0.0, fprime = 0.0;
    smooth_sat_cubic_raw(x, s, fprime, f);
    hcof = f * hcof;
    rhs = f * rhs;
    deriv = -(rhs - hcof * head) * fprime;
  } else if (igwetflag == 2) {
    // This form takes the full rate p regardless of head, except near the extinction depth, where
    // the smoothing brings it down to zero.
    hcof = 0.0;
    double x = std::max(0.0, head - land + e);
    double s = 0.001 * e;
    double f = 0.0, fprime = 0.0;
    smooth_sat_cubic_raw(x, s, fprime, f);
    rhs = p * f;
    deriv = -p * f * fprime;
  } else {
    hcof = 0.0;
    rhs = 0.0;
  }
  // Up to here the terms are per unit area. Both must be scaled before gwet is formed, because
  // uzc_pass_pet_below divides gwet by the area again.
  hcof = hcof * uzfarea(i);
  rhs = rhs * uzfarea(i);
  gwet(i) = rhs - hcof * head;
}

void UzfCellGroupType::uzc_pass_pet_below(int icell, int ivc) {
  if (extdpuz(ivc) > 0.001) {
    // Hands down the demand this cell did not meet, so etact and gwet must be final first. With
    // pet 0.005, an unsaturated rate of 0.002 and gwet 0.1 over area 100, 0.002 is left. A cell
    // the ET zone barely reaches gets none.
    pet(ivc) = std::max(0.0, pet(icell) - etact(icell) / current_delt() - gwet(icell) / uzfarea(icell));
  } else {
    pet(ivc) = 0.0;
  }
}

}  // namespace qv
