/*
 * Registers and releases the connection data of an exchange through two tables that pair each
 * integer or real array with its name, so that both steps walk the same list. The array sizes are
 * read through the registered counts, which start at zero, so the scalars have to exist and hold
 * their final values before the arrays are made.
 */
#include "model/dis_conn_exchange.hpp"

#include "utilities/memory/memory_manager.hpp"

namespace qv {

void DisConnExchangeType::dcx_allocate_scalars() {
  mem_allocate(nexg, "NEXG", memoryPath);
  mem_allocate(naux, "NAUX", memoryPath);
  mem_allocate(ianglex, "IANGLEX", memoryPath);
  mem_allocate(icdist, "ICDIST", memoryPath);
  *nexg = 0;
  *naux = 0;
  *ianglex = 0;
  *icdist = 0;
}

std::array<std::pair<Array1<int>*, const char*>, 3> DisConnExchangeType::dcx_int_arrays() {
  // The returned copy holds the addresses of the members, so callers can allocate or release
  // through it.
  const std::pair<Array1<int>*, const char*> arrays[] = {{&nodem1, "NODEM1"}, {&nodem2, "NODEM2"}, {&ihc, "IHC"}};
  return std::to_array(arrays);
}

std::array<std::pair<Array1<double>*, const char*>, 3> DisConnExchangeType::dcx_real_arrays() {
  const std::pair<Array1<double>*, const char*> arrays[] = {{&cl1, "CL1"}, {&cl2, "CL2"}, {&hwva, "HWVA"}};
  return std::to_array(arrays);
}

void DisConnExchangeType::dcx_allocate_arrays() {
  for (const auto& [a, name] : dcx_int_arrays()) mem_allocate(*a, *nexg, name, memoryPath);
  for (const auto& [a, name] : dcx_real_arrays()) mem_allocate(*a, *nexg, name, memoryPath);
  mem_allocate(auxvar, *naux, *nexg, "AUXVAR", memoryPath);
}

void DisConnExchangeType::dcx_da() {
  for (const auto& [a, name] : dcx_int_arrays()) mem_deallocate(*a, name, memoryPath);
  for (const auto& [a, name] : dcx_real_arrays()) mem_deallocate(*a, name, memoryPath);
  mem_deallocate(auxvar, "AUXVAR", memoryPath);
  mem_deallocate(nexg);
  mem_deallocate(naux);
  mem_deallocate(auxname, "AUXNAME", memoryPath);
  mem_deallocate(ianglex);
  mem_deallocate(icdist);
}

}  // namespace qv
