#pragma once
// DisConnExchangeType: the base of exchanges that join cells of two discretized models by
// connections (the flow-to-flow exchange extends it). It adds the connection data: the cell
// pair of each connection, its type, the distances from the two cell centres to the shared
// face, the face width or area, and auxiliary values.
//
// Owns (memory manager, under the exchange's memory path): NEXG, NAUX, IANGLEX, ICDIST and the
// arrays NODEM1, NODEM2, IHC, CL1, CL2, HWVA (NEXG each) and AUXVAR (NAUX by NEXG). AUXNAME is
// registered by the concrete exchange's options reader and released here.
//
// Phases: a concrete exchange calls dcx_allocate_scalars first from its own scalar allocation,
// dcx_allocate_arrays once NEXG and NAUX are read, and dcx_da from its own deallocation.
#include <array>
#include <string>
#include <utility>

#include "model/numerical_exchange.hpp"

namespace qv {

class DisConnExchangeType : public NumericalExchangeType {
 public:
  int* nexg = nullptr;          // NEXG: number of cell-to-cell connections
  int* naux = nullptr;          // NAUX: auxiliary variables per connection
  int* ianglex = nullptr;       // IANGLEX: position of "ANGLDEGX" among the auxiliary names, 0 none
  int* icdist = nullptr;        // ICDIST: position of "CDIST" among the auxiliary names, 0 none
  Array1<int> nodem1;           // NODEM1: reduced cell of model 1 of each connection
  Array1<int> nodem2;           // NODEM2: reduced cell of model 2
  Array1<int> ihc;              // IHC: connection type (0 vertical, otherwise horizontal)
  Array1<double> cl1;           // CL1: model-1 cell centre to the shared face
  Array1<double> cl2;           // CL2: model-2 cell centre to the shared face
  Array1<double> hwva;          // HWVA: face width (horizontal) or area (vertical)
  Array1<std::string> auxname;  // AUXNAME
  Array2<double> auxvar;        // AUXVAR (NAUX, NEXG)

  // Registers NEXG, NAUX, IANGLEX and ICDIST, all 0.
  virtual void dcx_allocate_scalars();
  // Registers the connection arrays for the current NEXG and NAUX.
  virtual void dcx_allocate_arrays();
  // Releases the scalars, the connection arrays and AUXNAME.
  virtual void dcx_da();

 private:
  // The connection arrays of each type with their names, in the order they are registered.
  std::array<std::pair<Array1<int>*, const char*>, 3> dcx_int_arrays();
  std::array<std::pair<Array1<double>*, const char*>, 3> dcx_real_arrays();
};

}  // namespace qv
