#include "utilities/memory/memory_type.hpp"

namespace qv {

bool MemoryType::memtype_mt_associated() const {
  return logical_scalar || int_scalar || dbl_scalar || long_scalar || int1d.data() || int2d.data() || int3d.data() ||
         dbl1d.data() || dbl2d.data() || dbl3d.data();
}

const void* MemoryType::storage() const {
  switch (kind) {
    case MemKind::logical:
      return logical_scalar;
    case MemKind::int32:
      return int_scalar;
    case MemKind::int64:
      return long_scalar;
    case MemKind::dbl:
      return dbl_scalar;
    case MemKind::str:
      return str_scalar;
    case MemKind::str1d:
      return str1d.data();
    case MemKind::int1d:
      return int1d.data();
    case MemKind::int2d:
      return int2d.data();
    case MemKind::int3d:
      return int3d.data();
    case MemKind::dbl1d:
      return dbl1d.data();
    case MemKind::dbl2d:
      return dbl2d.data();
    case MemKind::dbl3d:
      return dbl3d.data();
    case MemKind::none:
      break;
  }
  return nullptr;
}

void MemoryType::clear_storage() {
  switch (kind) {
    case MemKind::logical:
      logical_scalar = nullptr;
      break;
    case MemKind::int32:
      int_scalar = nullptr;
      break;
    case MemKind::int64:
      long_scalar = nullptr;
      break;
    case MemKind::dbl:
      dbl_scalar = nullptr;
      break;
    case MemKind::str:
      str_scalar = nullptr;
      break;
    case MemKind::str1d:
      str1d = {};
      break;
    case MemKind::int1d:
      int1d = {};
      break;
    case MemKind::int2d:
      int2d = {};
      break;
    case MemKind::int3d:
      int3d = {};
      break;
    case MemKind::dbl1d:
      dbl1d = {};
      break;
    case MemKind::dbl2d:
      dbl2d = {};
      break;
    case MemKind::dbl3d:
      dbl3d = {};
      break;
    case MemKind::none:
      break;
  }
}

std::string MemoryType::data_type() const {
  const auto p = type_text.find(" (");
  return type_text.substr(0, std::min<std::size_t>(p, 16));
}

}  // namespace qv
