#pragma once
// PackageMoverType: the buffers through which one package and the water mover exchange water
// (or solute). Per provider the package posts the rate it offers (QFORMVR) and reads back what
// the mover took (QTOMVR); per receiver it reads what the mover delivered (QFROMMVR). All rates
// are volumetric (L3/T) and non-negative.
//
// The owning package's record owns the storage: pakmvr_ar registers NPROVIDERS, NRECEIVERS,
// IPRMAP, QTFORMVR, QFORMVR, QTOMVR and QFROMMVR under the package's memory path, and pakmvr_da
// releases them. An owner that keeps a status per receiver also registers it, without owning
// it, as RCVSTATUS (pakmvr_set_receiver_status). The water mover keeps records of its own that
// only point at those variables (pakmvr_set_pointer), so both sides read and write one set of
// arrays.
//
// Cycle within one outer iteration: pakmvr_cf (the last offer becomes the available total,
// taken and delivered rates restart), the mover's fill takes from QFORMVR, then the owner's
// pakmvr_fc clears QFORMVR and the owner offers again with pakmvr_accumulate_qformvr.
#include <string>
#include <string_view>

#include "utilities/memory/array_views.hpp"
#include "utilities/memory/owned_arrays.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class PackageMoverType : private NoCopy {
 public:
  virtual ~PackageMoverType() = default;

  std::string memory_path;    // blank when the record is not attached
  int* nproviders = nullptr;  // NPROVIDERS
  int* nreceivers = nullptr;  // NRECEIVERS
  // IPRMAP (NPROVIDERS): reporting number of each provider. Where the owner also receives, it
  // is the receiver that is the same feature (a reach, well or cell under its own number, an
  // outlet under the lake it drains), into which the mover refuses to move the provider's water.
  Array1<int> iprmap;
  Array1<double> qtformvr;  // QTFORMVR (NPROVIDERS): available for this outer iteration
  Array1<double> qformvr;   // QFORMVR (NPROVIDERS): offered and not yet moved
  Array1<double> qtomvr;    // QTOMVR (NPROVIDERS): taken by the mover
  Array1<double> qfrommvr;  // QFROMMVR (NRECEIVERS): delivered by the mover
  // RCVSTATUS (NRECEIVERS), only where the owner keeps a status per receiver: 0 for one that
  // takes no water (an inactive lake, reach, well or cell), to which the mover moves nothing.
  Array1<int> rcvstatus;

  void pakmvr_ar(int nproviders_in, int nreceivers_in, std::string_view mem_path);
  void pakmvr_ad();
  void pakmvr_cf();
  void pakmvr_fc();
  void pakmvr_da();
  void pakmvr_allocate_scalars();
  void pakmvr_allocate_arrays();
  double pakmvr_get_qfrommvr(int i);
  double pakmvr_get_qtomvr(int i);
  void pakmvr_accumulate_qformvr(int i, double rate);
  // Registers, without owning it, the owner's status of each receiver: storage the owner keeps
  // (the variable associated_name at associated_path), 0 where a receiver takes no water.
  void pakmvr_set_receiver_status(const Array1<int>& status, std::string_view associated_name,
                                  std::string_view associated_path);

 private:
  OwnedArrays own_arrays_;  // the five arrays when this record registered them (pakmvr_ar)
};

// Points the record at the variables registered under mem_path (the owner's buffers).
void pakmvr_set_pointer(PackageMoverType& packmover, std::string_view mem_path);
// Blanks the memory path and detaches everything without releasing it.
void pakmvr_nullify_pointer(PackageMoverType& packmover);

}  // namespace qv
