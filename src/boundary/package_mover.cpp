/*
 * Registers, resets and shares the arrays through which a package trades flow with the mover. The
 * owning record starts with pakmvr_ar and ends with pakmvr_da, while a record attached by
 * pakmvr_set_pointer works on the same storage, so a change through either shows in both. Within
 * an iteration pakmvr_cf must run before pakmvr_fc, because it copies the offers that pakmvr_fc
 * wipes.
 */
#include "boundary/package_mover.hpp"

#include "utilities/memory/memory_manager.hpp"

namespace qv {

void PackageMoverType::pakmvr_ar(int nproviders_in, int nreceivers_in, std::string_view mem_path) {
  memory_path = std::string(mem_path);
  // Both allocation steps register under memory_path, so it is set first, and the counts must be
  // filled in before the arrays are sized from them.
  pakmvr_allocate_scalars();
  *nproviders = nproviders_in;
  *nreceivers = nreceivers_in;
  pakmvr_allocate_arrays();
}

void PackageMoverType::pakmvr_allocate_scalars() {
  mem_allocate(nproviders, "NPROVIDERS", memory_path);
  mem_allocate(nreceivers, "NRECEIVERS", memory_path);
  *nproviders = 0;
  *nreceivers = 0;
}

void PackageMoverType::pakmvr_allocate_arrays() {
  // A negative count is taken as zero, which gives empty arrays over which the loops below do
  // nothing.
  const int np = *nproviders > 0 ? *nproviders : 0;
  const int nr = *nreceivers > 0 ? *nreceivers : 0;
  own_arrays_.add({{iprmap, "IPRMAP", np},
                   {qtformvr, "QTFORMVR", np},
                   {qformvr, "QFORMVR", np},
                   {qtomvr, "QTOMVR", np},
                   {qfrommvr, "QFROMMVR", nr}},
                  memory_path);
  for (int i = 1; i <= np; ++i) iprmap(i) = i;
}

// A pakmvr_cf that follows directly copies these zeros into QTFORMVR, so an offer left from before
// does not become available again.
void PackageMoverType::pakmvr_ad() {
  for (int i = 1; i <= qtomvr.size(); ++i) {
    qtomvr(i) = 0.0;
    qformvr(i) = 0.0;
  }
}

void PackageMoverType::pakmvr_cf() {
  for (int i = 1; i <= qfrommvr.size(); ++i) qfrommvr(i) = 0.0;
  for (int i = 1; i <= qtomvr.size(); ++i) {
    qtomvr(i) = 0.0;
    qtformvr(i) = qformvr(i);
  }
}

void PackageMoverType::pakmvr_fc() {
  for (int i = 1; i <= qformvr.size(); ++i) qformvr(i) = 0.0;
}

// For the owning record; an attached one is dropped with pakmvr_nullify_pointer.
void PackageMoverType::pakmvr_da() {
  own_arrays_.release();
  mem_deallocate(nproviders);
  mem_deallocate(nreceivers);
}

double PackageMoverType::pakmvr_get_qfrommvr(int i) {
  return qfrommvr(i);
}
double PackageMoverType::pakmvr_get_qtomvr(int i) {
  return qtomvr(i);
}
void PackageMoverType::pakmvr_accumulate_qformvr(int i, double rate) {
  // Adds rather than sets, so offers of 2.0 and 3.0 to one provider make 5.0; without pakmvr_fc
  // beforehand the previous offer would be counted again.
  qformvr(i) += rate;
}

void PackageMoverType::pakmvr_set_receiver_status(const Array1<int>& status, std::string_view associated_name,
                                                  std::string_view associated_path) {
  rcvstatus = status;
  mem_register(rcvstatus, "RCVSTATUS", memory_path, associated_name, associated_path);
}

void pakmvr_set_pointer(PackageMoverType& packmover, std::string_view mem_path) {
  packmover.memory_path = std::string(mem_path);
  mem_setptr(packmover.nproviders, "NPROVIDERS", mem_path);
  mem_setptr(packmover.nreceivers, "NRECEIVERS", mem_path);
  mem_setptr(packmover.iprmap, "IPRMAP", mem_path);
  mem_setptr(packmover.qtformvr, "QTFORMVR", mem_path);
  mem_setptr(packmover.qformvr, "QFORMVR", mem_path);
  mem_setptr(packmover.qtomvr, "QTOMVR", mem_path);
  mem_setptr(packmover.qfrommvr, "QFROMMVR", mem_path);
  MemoryType* mt = nullptr;
  bool found = false;
  // The status is optional, so its record is looked up first and rcvstatus is left as it was when
  // there is none.
  mem_get_record("RCVSTATUS", mem_path, mt, found, false);
  if (found) mem_setptr(packmover.rcvstatus, "RCVSTATUS", mem_path);
}

void pakmvr_nullify_pointer(PackageMoverType& packmover) {
  packmover.memory_path.clear();
  packmover.nproviders = nullptr;
  packmover.nreceivers = nullptr;
  packmover.iprmap = Array1<int>{};
  packmover.qtformvr = Array1<double>{};
  packmover.qformvr = Array1<double>{};
  packmover.qtomvr = Array1<double>{};
  packmover.qfrommvr = Array1<double>{};
  packmover.rcvstatus = Array1<int>{};
}

}  // namespace qv
