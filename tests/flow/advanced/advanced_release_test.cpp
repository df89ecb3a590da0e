// The lake and well packages hand their arrays to the package base, which releases them: after
// the release no record under the package's memory path still holds storage, whatever phase
// registered it (a later one included: the outlets, the density terms).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/advanced/lak_fixture.hpp"
#include "flow/advanced/maw_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

// The names of the records under path that hold storage.
std::vector<std::string> held_under(const std::string& path) {
  std::vector<std::string> held;
  MemoryListType& list = mem_state().memory_list;
  for (int i = 1; i <= list.memlist_count(); ++i) {
    const MemoryType* mt = list.memlist_get(i);
    if (mt && mt->mem_path == path && mt->storage()) held.push_back(mt->name);
  }
  return held;
}

class LakRelease : public test::LakFixture {};

TEST_F(LakRelease, LeavesNoRecordHoldingStorage) {
  lake_grid();
  make_lak(test::lak_dims(2, 1) + test::lak_block("PACKAGEDATA", "  1 12.0 1\n  2 12.0 0\n") +
           test::lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 3.0 7.0 0.0 0.0\n") +
           test::lak_block("OUTLETS", "  1 1 2 WEIR 11.0 2.0 0.03 0.001\n"));
  lak().lak_activate_density();
  const std::string path = lak().memoryPath;
  const std::vector<std::string> before = held_under(path);
  for (const char* name :
       {"NLAKECONN", "STAGE", "CHTERM", "IMAP", "SIMLAKGW", "LAKEIN", "SIMOUTRATE", "QSTO", "DENSETERMS"}) {
    EXPECT_NE(std::find(before.begin(), before.end(), name), before.end()) << name;
  }
  pkg->bnd_da();
  EXPECT_EQ(held_under(path), std::vector<std::string>{});
  pkg.reset();
}

class MawRelease : public test::MawFixture {};

TEST_F(MawRelease, LeavesNoRecordHoldingStorage) {
  maw_grid();
  make_maw(test::maw_dims(1) + test::maw_block("PACKAGEDATA", "  1 0.1 0.0 5.0 THIEM 1\n") +
           test::maw_block("CONNECTIONDATA", "  1 1 1 1 1 8.0 2.0 0.0 0.0\n"));
  const std::string path = pkg->memoryPath;
  const std::vector<std::string> before = held_under(path);
  for (const char* name : {"NGWFNODES", "IACONN", "STRT", "XOLDPAK", "MAUXVAR", "IMAP", "QLEAK", "QAUXCBC"}) {
    EXPECT_NE(std::find(before.begin(), before.end(), name), before.end()) << name;
  }
  pkg->bnd_da();
  EXPECT_EQ(held_under(path), std::vector<std::string>{});
  pkg.reset();
}

}  // namespace
}  // namespace qv
