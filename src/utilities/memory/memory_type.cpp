/*
 * Lets code handle a registry record's storage without knowing its kind. visit_storage maps the
 * kind to the one matching reference, and storage and clear_storage are both built on it, so a new
 * kind needs its case there.
 */
#include "utilities/memory/memory_type.hpp"

#include <type_traits>

namespace qv {

bool MemoryType::memtype_mt_associated() const {
  return logical_scalar || int_scalar || dbl_scalar || long_scalar || int1d.data() || int2d.data() || int3d.data() ||
         dbl1d.data() || dbl2d.data() || dbl3d.data();
}

namespace {

// Calls f with the storage reference of the record's kind (a scalar pointer or an array view);
// not at all for a record of no kind.
template <class Record, class F>
void visit_storage(Record& m, F&& f) {
  switch (m.kind) {
    case MemKind::logical:
      return f(m.logical_scalar);
    case MemKind::int32:
      return f(m.int_scalar);
    case MemKind::int64:
      return f(m.long_scalar);
    case MemKind::dbl:
      return f(m.dbl_scalar);
    case MemKind::str:
      return f(m.str_scalar);
    case MemKind::str1d:
      return f(m.str1d);
    case MemKind::int1d:
      return f(m.int1d);
    case MemKind::int2d:
      return f(m.int2d);
    case MemKind::int3d:
      return f(m.int3d);
    case MemKind::dbl1d:
      return f(m.dbl1d);
    case MemKind::dbl2d:
      return f(m.dbl2d);
    case MemKind::dbl3d:
      return f(m.dbl3d);
    case MemKind::none:
      break;
  }
}

}  // namespace

const void* MemoryType::storage() const {
  const void* p = nullptr;
  visit_storage(*this, [&p](const auto& ref) {
    // Scalar references are plain pointers and the others are views, so the address is taken in
    // two ways; a record of no kind leaves p null.
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(ref)>>) {
      p = ref;
    } else {
      p = ref.data();
    }
  });
  return p;
}

void MemoryType::clear_storage() {
  visit_storage(*this, [](auto& ref) { ref = {}; });
}

std::string MemoryType::data_type() const {
  // "INTEGER (10)" gives p = 7 and so "INTEGER"; without " (" p is npos and the limit of 16
  // applies.
  const auto p = type_text.find(" (");
  return type_text.substr(0, std::min<std::size_t>(p, 16));
}

}  // namespace qv
