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

void DisConnExchangeType::dcx_allocate_arrays() {
  mem_allocate(nodem1, *nexg, "NODEM1", memoryPath);
  mem_allocate(nodem2, *nexg, "NODEM2", memoryPath);
  mem_allocate(ihc, *nexg, "IHC", memoryPath);
  mem_allocate(cl1, *nexg, "CL1", memoryPath);
  mem_allocate(cl2, *nexg, "CL2", memoryPath);
  mem_allocate(hwva, *nexg, "HWVA", memoryPath);
  mem_allocate(auxvar, *naux, *nexg, "AUXVAR", memoryPath);
}

void DisConnExchangeType::dcx_da() {
  mem_deallocate(nodem1, "NODEM1", memoryPath);
  mem_deallocate(nodem2, "NODEM2", memoryPath);
  mem_deallocate(ihc, "IHC", memoryPath);
  mem_deallocate(cl1, "CL1", memoryPath);
  mem_deallocate(cl2, "CL2", memoryPath);
  mem_deallocate(hwva, "HWVA", memoryPath);
  mem_deallocate(auxvar, "AUXVAR", memoryPath);
  mem_deallocate(nexg);
  mem_deallocate(naux);
  mem_deallocate(auxname, "AUXNAME", memoryPath);
  mem_deallocate(ianglex);
  mem_deallocate(icdist);
}

DisConnExchangeType* dcx_cast(BaseExchangeType* obj) {
  return dynamic_cast<DisConnExchangeType*>(obj);
}

void dcx_add_to_list(ListType& list, DisConnExchangeType* exchange) {
  list.list_add(static_cast<BaseExchangeType*>(exchange));
}

DisConnExchangeType* dcx_get_from_list(ListType& list, int idx) {
  return dcx_cast(list.list_get_item<BaseExchangeType>(idx));
}

}  // namespace qv
