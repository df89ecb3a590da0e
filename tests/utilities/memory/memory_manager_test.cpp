#include "utilities/memory/memory_manager.hpp"

#include <array>
#include <functional>

#include "test_support.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

// Runs f, which must stop the run with status 2; returns the last stored error.
std::string stop_message(const std::function<void()>& f) {
  test::ScreenCapture quiet;
  try {
    f();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
    const auto& e = sim_messages().sim_errors;
    return e.msg_count() ? e.text(e.msg_count()) : std::string("(no error stored)");
  }
  ADD_FAILURE() << "the run did not stop";
  return "";
}

MemoryType* record(std::string_view name, std::string_view path) {
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, path, mt, found, false);
  return mt;
}

using MemoryManagerTest = test::CleanRun;

TEST_F(MemoryManagerTest, AllocatesArraysAndRegistersThem) {
  const std::string path = create_mem_path("GWF_1", "NPF");
  EXPECT_EQ(path, "GWF_1/NPF");
  Array2<double> k;
  Array1<int> ib;
  mem_allocate(k, 3, 100, "K", path);
  mem_allocate(ib, 0, "IB", path);
  ASSERT_EQ(k.size1(), 3);
  ASSERT_EQ(k.size2(), 100);
  k(2, 1) = 7.5;
  EXPECT_EQ(k.data()[1], 7.5);
  EXPECT_EQ(ib.size(), 0);
  const MemoryType* mk = record("K", path);
  ASSERT_NE(mk, nullptr);
  EXPECT_EQ(mk->type_text, "DOUBLE (3,100)");
  EXPECT_EQ(mk->element_count, 300);
  EXPECT_TRUE(mk->owned);
  EXPECT_EQ(mk->associated_name, "none");
  EXPECT_EQ(mem_get_type_text("IB", path), "INTEGER (0)");
  EXPECT_EQ(mem_get_element_count("IB", path), 0);
  EXPECT_EQ(mem_state().total_dbl, 300);
  EXPECT_EQ(mem_state().total_int, 0);
  Array2<double> again;
  mem_setptr(again, "K", path);
  EXPECT_EQ(again.data(), k.data());
  EXPECT_EQ(again(2, 1), 7.5);
  std::array<int, 3> shape{-1, -1, -1};
  mem_get_shape("K", path, shape);
  EXPECT_EQ(shape, (std::array<int, 3>{3, 100, -1}));
  EXPECT_EQ(mem_get_rank("K", path), 2);
  EXPECT_EQ(mem_get_elem_size("K", path), 8);
  mem_deallocate(k);
  mem_deallocate(ib);
  EXPECT_EQ(k.data(), nullptr);
  EXPECT_EQ(mem_get_rank("K", path), -1);
  EXPECT_EQ(mem_state().total_dbl, 300);  // deallocation keeps the totals
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 2);
}

TEST_F(MemoryManagerTest, ScalarsAndTexts) {
  int* iout = nullptr;
  double* delt = nullptr;
  bool* flag = nullptr;
  long long* big = nullptr;
  std::string* title = nullptr;
  Array1<std::string> names;
  mem_allocate(iout, "IOUT", "SLN_1");
  mem_allocate(delt, "DELT", "TDIS");
  mem_allocate(flag, "INEWTON", "GWF_1");
  mem_allocate(big, "NCOUNT", "GWF_1");
  mem_allocate(title, 20, "TITLE", "GWF_1");
  mem_allocate(names, 16, 4, "AUXNAME", "GWF_1/WEL");
  *iout = 6;
  *big = 1LL << 40;
  EXPECT_EQ(*title, std::string(20, ' '));
  ASSERT_EQ(names.size(), 4);
  EXPECT_EQ(names(4), std::string(16, ' '));
  const auto& st = mem_state();
  EXPECT_EQ(st.total_int, 3);  // a 64-bit integer counts as two
  EXPECT_EQ(st.total_dbl, 1);
  EXPECT_EQ(st.total_logical, 1);
  EXPECT_EQ(st.total_char, 20 + 64);
  EXPECT_EQ(mem_get_type_text("AUXNAME", "GWF_1/WEL"), "STRING LEN=16 (4)");
  EXPECT_EQ(mem_get_type_text("TITLE", "GWF_1"), "STRING LEN=20");
  EXPECT_EQ(mem_get_type_text("NCOUNT", "GWF_1"), "LONG INTEGER");
  EXPECT_EQ(mem_get_element_count("AUXNAME", "GWF_1/WEL"), 64);
  EXPECT_EQ(mem_get_rank("AUXNAME", "GWF_1/WEL"), -1);
  EXPECT_EQ(mem_get_rank("IOUT", "SLN_1"), 0);
  EXPECT_EQ(mem_get_elem_size("AUXNAME", "GWF_1/WEL"), 1);
  EXPECT_EQ(mem_get_elem_size("INEWTON", "GWF_1"), 4);
  EXPECT_EQ(mem_get_elem_size("NCOUNT", "GWF_1"), 8);
  EXPECT_FALSE(record("TITLE", "GWF_1")->memtype_mt_associated());
  EXPECT_TRUE(record("IOUT", "SLN_1")->memtype_mt_associated());
  int* shared = nullptr;
  mem_setptr(shared, "IOUT", "SLN_1");
  EXPECT_EQ(shared, iout);
  mem_deallocate(iout);
  mem_deallocate(delt);
  mem_deallocate(flag);
  mem_deallocate(big);
  mem_deallocate(title, "TITLE", "GWF_1");
  mem_deallocate(names, "AUXNAME", "GWF_1/WEL");
  EXPECT_EQ(iout, nullptr);
  EXPECT_EQ(title, nullptr);
  EXPECT_EQ(names.size(), 0);
  EXPECT_FALSE(record("IOUT", "SLN_1")->memtype_mt_associated());
  mem_setptr(shared, "IOUT", "SLN_1");
  EXPECT_EQ(shared, nullptr);  // deallocated: an empty reference
  std::string* none = nullptr;
  mem_deallocate(none, "NOTHERE", "X");  // a text handle referring to nothing returns at once
}

TEST_F(MemoryManagerTest, LengthAndLookupErrorsStopWithStatusTwo) {
  Array1<int> a;
  EXPECT_EQ(stop_message([&] { mem_allocate(a, 5, "ABCDEFGHIJKLMNOPQ", "GWF_1"); }),
            "Fatal error in Memory Manager, length of variable must be 16 characters or less: "
            "ABCDEFGHIJKLMNOPQ(len=17)");
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 0);
  EXPECT_EQ(stop_message([&] { mem_setptr(a, "K11", "GWF_1"); }),
            "Programming error in memory manager. Variable 'K11' in 'GWF_1' cannot be assigned because it does not "
            "exist in memory manager.");
  EXPECT_EQ(stop_message([&] { create_mem_path("ABCDEFGHIJKLMNOPQ"); }),
            "Fatal error in Memory Manager, length of solution/model/exchange must be 16 characters or less: "
            "ABCDEFGHIJKLMNOPQ(len=17)");
  EXPECT_EQ(stop_message([&] { create_mem_path("GWF_1", "PACKAGENAMEISLONG"); }),
            "Fatal error in Memory Manager, length of package must be 16 characters or less: "
            "PACKAGENAMEISLONG(len=17)");
  const std::string path34(34, 'P');
  EXPECT_EQ(stop_message([&] { mem_allocate(a, 5, "X", path34); }),
            "Fatal error in Memory Manager, length of memory path must be 33 characters or less: " + path34 +
                "(len=34)");
  std::string* s = nullptr;
  EXPECT_EQ(stop_message([&] { mem_allocate(s, 0, "T", "GWF_1"); }),
            "Programming error in allocate_str. ILEN must be greater than 0.");
  Array1<std::string> ss;
  EXPECT_EQ(stop_message([&] { mem_allocate(ss, 0, 3, "T", "GWF_1"); }),
            "Programming error in allocate_str1d. ILEN must be greater than 0.");
  std::string comp, sub;
  EXPECT_EQ(stop_message([&] { split_mem_path("GWF_1/", comp, sub); }),
            "Fatal error in Memory Manager, cannot split invalid memory path: GWF_1/");
}

TEST_F(MemoryManagerTest, PathsAndAddresses) {
  EXPECT_EQ(create_mem_path("GWF_1  "), "GWF_1");
  EXPECT_EQ(create_mem_path("ABCDEFGHIJKLMNOP", "QRSTUVWXYZABCDEF").size(), 33u);
  EXPECT_EQ(create_mem_address("GWF_1/NPF", "K11"), "GWF_1/NPF/K11");
  struct Case {
    const char* path;
    const char* component;
    const char* sub;
  };
  for (const Case& c : {Case{"SLN_1", "SLN_1", ""}, Case{"GWF_1/NPF", "GWF_1", "NPF"}, Case{"A/B/C", "A/B", "C"}}) {
    std::string comp, sub;
    split_mem_path(c.path, comp, sub);
    EXPECT_EQ(comp, c.component) << c.path;
    EXPECT_EQ(sub, c.sub) << c.path;
  }
  std::string p, n;
  EXPECT_TRUE(split_mem_address("GWF_1/NPF/K11", p, n));
  EXPECT_EQ(p, "GWF_1/NPF");
  EXPECT_EQ(n, "K11");
  EXPECT_FALSE(split_mem_address("K11", p, n));
  EXPECT_EQ(p, "");
  EXPECT_EQ(n, "");
  EXPECT_FALSE(split_mem_address("GWF_1/", p, n));
}

TEST_F(MemoryManagerTest, LookupIgnoresTrailingBlanksNotCase) {
  Array1<double> k1, k2;
  mem_allocate(k1, 4, "K11", "GWF_1/NPF");
  mem_allocate(k2, 4, "K11", "GWF_1/NPF");  // a second record of the same name
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 2);
  Array1<double> v;
  mem_setptr(v, "K11   ", "GWF_1/NPF  ");
  EXPECT_EQ(v.data(), k1.data());  // the first registered
  EXPECT_EQ(record("k11", "GWF_1/NPF"), nullptr);
  EXPECT_EQ(record("K11", "GWF_1"), nullptr);
  EXPECT_TRUE(sim_messages().sim_errors.msg_count() == 0);  // the lookup without check stores nothing
  EXPECT_EQ(stop_message([&] { mem_setptr(v, "k11", "GWF_1/NPF"); }),
            "Programming error in memory manager. Variable 'k11' in 'GWF_1/NPF' cannot be assigned because it does "
            "not exist in memory manager.");
}

TEST_F(MemoryManagerTest, PointerOfAnotherKindOrRankIsAProgrammingError) {
  double* d = nullptr;
  Array2<int> t;
  mem_allocate(d, "DELT", "TDIS");
  mem_allocate(t, 3, 4, "ITAB", "GWF_1");
  const std::string want_d =
      "Programming error in memory manager. Variable 'DELT' in 'TDIS' is stored as DOUBLE and cannot be assigned "
      "to a pointer of another kind or rank.";
  int* ip = nullptr;
  EXPECT_EQ(stop_message([&] { mem_setptr(ip, "DELT", "TDIS"); }), want_d);
  Array1<int> a1;
  EXPECT_EQ(stop_message([&] { mem_setptr(a1, "ITAB", "GWF_1"); }),
            "Programming error in memory manager. Variable 'ITAB' in 'GWF_1' is stored as INTEGER (3,4) and cannot "
            "be assigned to a pointer of another kind or rank.");
  Array2<double> d2;
  EXPECT_NE(stop_message([&] { mem_reallocate(d2, 2, 2, "ITAB", "GWF_1"); }).find("INTEGER (3,4)"),
            std::string::npos);
  EXPECT_EQ(t.size(), 12);  // nothing changed
}

TEST_F(MemoryManagerTest, ReallocationKeepsLeadingValues) {
  Array1<int> a;
  mem_allocate(a, 0, "IA", "GWF_1/CON");
  mem_reallocate(a, 10, "IA", "GWF_1/CON");
  EXPECT_EQ(mem_get_element_count("IA", "GWF_1/CON"), 10);
  EXPECT_EQ(mem_state().total_int, 10);
  for (int i = 1; i <= 10; ++i) a(i) = i;
  mem_reallocate(a, 12, "IA", "GWF_1/CON");  // grow
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(a(i), i);
  mem_reallocate(a, 4, "IA", "GWF_1/CON");  // shrink
  ASSERT_EQ(a.size(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(a(i), i);
  const MemoryType* mt = record("IA", "GWF_1/CON");
  EXPECT_EQ(mt->reallocation_count, 3);
  EXPECT_EQ(mt->type_text, "INTEGER (4)");
  EXPECT_EQ(mem_state().total_int, 4);
  Array1<int> seen;
  mem_setptr(seen, "IA", "GWF_1/CON");
  EXPECT_EQ(seen.data(), a.data());

  Array2<double> t;
  mem_allocate(t, 2, 3, "TAB", "GWF_1/SFR");
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) t(j, i) = 10 * j + i;
  mem_reallocate(t, 4, 5, "TAB", "GWF_1/SFR");
  ASSERT_EQ(t.size1(), 4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(t(j, i), 10 * j + i) << j << "," << i;
  EXPECT_EQ(mem_get_type_text("TAB", "GWF_1/SFR"), "DOUBLE (4,5)");
  EXPECT_EQ(mem_state().total_dbl, 20);
  // Shrinking copies only what both shapes hold.
  mem_reallocate(t, 1, 2, "TAB", "GWF_1/SFR");
  EXPECT_EQ(t(1, 1), 11);
  EXPECT_EQ(t(1, 2), 12);
  EXPECT_EQ(mem_state().total_dbl, 2);
  EXPECT_EQ(record("TAB", "GWF_1/SFR")->reallocation_count, 2);
  mem_deallocate(t);
  mem_deallocate(a);
}

TEST_F(MemoryManagerTest, TextArrayReallocationKeepsTexts) {
  Array1<std::string> aux;
  mem_allocate(aux, 16, 0, "AUXNAME", "GWF_1/WEL");
  mem_reallocate(aux, 16, 3, "AUXNAME", "GWF_1/WEL");
  ASSERT_EQ(aux.size(), 3);
  EXPECT_EQ(aux(3), std::string(16, ' '));
  EXPECT_EQ(mem_get_element_count("AUXNAME", "GWF_1/WEL"), 48);
  EXPECT_EQ(mem_get_type_text("AUXNAME", "GWF_1/WEL"), "STRING LEN=16 (3)");
  aux(1) = "CONC";
  aux(2) = "TEMP";
  mem_reallocate(aux, 16, 4, "AUXNAME", "GWF_1/WEL");
  EXPECT_EQ(rtrim(aux(1)), "CONC");
  EXPECT_EQ(rtrim(aux(2)), "TEMP");
  EXPECT_EQ(aux(4), std::string(16, ' '));
  EXPECT_EQ(mem_state().total_char, 64);
  mem_deallocate(aux, "AUXNAME", "GWF_1/WEL");
}

TEST_F(MemoryManagerTest, ReassignmentSharesWithoutFreeingTheTarget) {
  const std::string path = "GWF_1/NPF";
  Array1<double> k11, k22;
  mem_allocate(k11, 100, "K11", path);
  mem_allocate(k22, 100, "K22", path);
  for (int i = 1; i <= 100; ++i) k11(i) = i;
  EXPECT_EQ(mem_state().total_dbl, 200);
  mem_reassignptr(k22, "K22", path, "K11", path);
  EXPECT_EQ(mem_state().total_dbl, 100);
  EXPECT_EQ(k22.data(), k11.data());
  EXPECT_EQ(k22(5), 5.0);
  const MemoryType* mt = record("K22", path);
  EXPECT_FALSE(mt->owned);
  EXPECT_EQ(mt->element_count, 100);
  EXPECT_EQ(mt->type_text, "DOUBLE (100)");
  EXPECT_EQ(mt->associated_name, "K11");
  EXPECT_EQ(mt->associated_path, path);
  Array1<double> v;
  mem_setptr(v, "K22", path);
  EXPECT_EQ(v.data(), k11.data());
  // Forgetting K22 frees nothing; K11 still holds its values; K11 frees the storage once.
  mem_deallocate(k22, "K22", path);
  EXPECT_EQ(k11(100), 100.0);
  mem_deallocate(k11);
  EXPECT_EQ(k11.data(), nullptr);
}

TEST_F(MemoryManagerTest, ReassignmentEdgeCasesNeverFreeSharedStorage) {
  const std::string path = "GWT_1/DSP";
  Array1<double> alh, alv, ath1, ath2, atv, none;
  mem_allocate(alh, 5, "ALH", path);
  mem_allocate(alv, 0, "ALV", path);
  mem_allocate(ath1, 5, "ATH1", path);
  mem_allocate(ath2, 5, "ATH2", path);
  mem_allocate(atv, 5, "ATV", path);
  for (int i = 1; i <= 5; ++i) ath2(i) = 2.0 * i;
  // An empty array re-pointed: nothing released, totals unchanged.
  mem_reassignptr(alv, "ALV", path, "ALH", path);
  EXPECT_EQ(mem_state().total_dbl, 20);
  EXPECT_EQ(mem_get_element_count("ALV", path), 5);
  // At itself: nothing changes.
  mem_reassignptr(alh, "ALH", path, "ALH", path);
  EXPECT_TRUE(record("ALH", path)->owned);
  EXPECT_EQ(mem_state().total_dbl, 20);
  // ATV shares ATH2; ATH2 then re-pointed at ATH1 keeps its old storage alive for ATV.
  mem_reassignptr(atv, "ATV", path, "ATH2", path);
  mem_reassignptr(ath2, "ATH2", path, "ATH1", path);
  EXPECT_EQ(atv(3), 6.0);
  EXPECT_EQ(ath2.data(), ath1.data());
  // Re-pointing a record that does not own its storage frees nothing.
  mem_reassignptr(atv, "ATV", path, "ATH1", path);
  EXPECT_EQ(mem_state().total_dbl, 15);
  // A failed target lookup leaves the variable as it was.
  EXPECT_NE(stop_message([&] { mem_reassignptr(ath1, "ATH1", path, "NOPE", path); }).find("'NOPE'"),
            std::string::npos);
  EXPECT_TRUE(record("ATH1", path)->owned);
  for (auto* n : {"ALV", "ATH2", "ATV"}) mem_deallocate(none, n, path);
  mem_deallocate(alh);
  mem_deallocate(ath1);
}

TEST_F(MemoryManagerTest, RegisteredSlicesAreNeverFreed) {
  Array1<double> x;
  mem_allocate(x, 10, "X", "SLN_1");
  for (int i = 1; i <= 10; ++i) x(i) = i;
  Array1<double> slice(x.data() + 4, 6);
  mem_register(slice, "X", "GWF_2", "X", "SLN_1");
  const MemoryType* mt = record("X", "GWF_2");
  EXPECT_FALSE(mt->owned);
  EXPECT_EQ(mt->type_text, "DOUBLE (6)");
  EXPECT_EQ(mt->associated_path, "SLN_1");
  EXPECT_EQ(mem_state().total_dbl, 10);
  // Reallocating the slice gives it storage of its own and leaves the solution's untouched.
  Array1<double> mx = slice;
  mem_reallocate(mx, 8, "X", "GWF_2");
  EXPECT_EQ(mx(1), 5.0);
  EXPECT_EQ(mx(6), 10.0);
  EXPECT_TRUE(record("X", "GWF_2")->owned);
  EXPECT_EQ(mem_state().total_dbl, 18);
  EXPECT_EQ(x(5), 5.0);
  mem_deallocate(mx, "X", "GWF_2");
  Array1<double> s2(x.data() + 2, 3);
  mem_register(s2, "HEAD", "GWF_2/MAW", "X", "SLN_1");
  mem_deallocate(s2, "HEAD", "GWF_2/MAW");
  EXPECT_EQ(s2.data(), nullptr);
  EXPECT_EQ(x(3), 3.0);
  mem_deallocate(x);
}

TEST_F(MemoryManagerTest, CopiesAreSeparateStorage) {
  Array1<int> src;
  mem_allocate(src, 5, "IBOUND", "GWF_1");
  for (int i = 1; i <= 5; ++i) src(i) = i;
  Array1<int> copy;
  mem_copyptr(copy, "IBOUND", "GWF_1", "GWF_1/COPY");
  EXPECT_EQ(mem_state().total_int, 10);
  EXPECT_NE(copy.data(), src.data());
  copy(1) = 99;
  EXPECT_EQ(src(1), 1);
  src(2) = -2;
  EXPECT_EQ(copy(2), 2);
  EXPECT_EQ(mem_get_element_count("IBOUND", "GWF_1/COPY"), 5);
  EXPECT_TRUE(record("IBOUND", "GWF_1/COPY")->owned);
  // Without a copy path: the caller's alone, freed by the caller.
  Array2<double> t;
  mem_allocate(t, 3, 4, "T", "GWF_1");
  t(3, 4) = 34.0;
  Array2<double> mine;
  mem_copyptr(mine, "T", "GWF_1");
  EXPECT_EQ(mine(3, 4), 34.0);
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 3);
  EXPECT_EQ(mem_state().total_dbl, 12);
  mem_deallocate(mine);
  Array2<double> t2;
  mem_copyptr(t2, "T", "GWF_1", "GWF_2");
  EXPECT_EQ(mem_get_type_text("T", "GWF_2"), "DOUBLE (3,4)");
  EXPECT_EQ(t2(3, 4), 34.0);
  // Into the caller's own array.
  Array1<double> d;
  mem_allocate(d, 6, "D", "GWF_1");
  for (int i = 1; i <= 6; ++i) d(i) = i;
  std::vector<double> buf(10, -1.0);
  Array1<double> into(buf.data(), 10);
  mem_copy_dbl1d(into, "D", "GWF_1");
  EXPECT_EQ(buf[5], 6.0);
  EXPECT_EQ(buf[6], -1.0);
  Array1<double> small(buf.data(), 3);
  EXPECT_NE(stop_message([&] { mem_copy_dbl1d(small, "D", "GWF_1"); }).find("holds 6 values"), std::string::npos);
}

TEST_F(MemoryManagerTest, DeallocationErrors) {
  std::vector<int> outside(10, 0);
  Array1<int> stray(outside.data(), 10);
  EXPECT_EQ(stop_message([&] { mem_deallocate(stray); }), "programming error in deallocate_int1d");
  Array1<int> empty;
  mem_deallocate(empty);  // an empty array that no record refers to: nothing reported
  int* i = nullptr;
  mem_allocate(i, "I", "X");
  int* keep = i;
  mem_deallocate(i);
  EXPECT_EQ(stop_message([&] { mem_deallocate(keep); }), "Programming error in deallocate_int.");
  bool* b = nullptr;
  bool lone = false;
  b = &lone;
  EXPECT_EQ(stop_message([&] { mem_deallocate(b); }), "programming error in deallocate_logical");
  std::string text;
  std::string* ts = &text;
  EXPECT_EQ(stop_message([&] { mem_deallocate(ts, "T", "X"); }), "Programming error in deallocate_str.");
  Array1<std::string> ta(&text, 1);
  EXPECT_EQ(stop_message([&] { mem_deallocate(ta, "T", "X"); }),
            "Programming error in deallocate_str1d. Variable 'T' in 'X' is not present in the memory manager but is "
            "associated.");
  // By name twice: the second finds nothing to free.
  Array3<double> c;
  mem_allocate(c, 2, 2, 2, "C", "X");
  Array3<double> c2 = c;
  mem_deallocate(c, "C", "X");
  mem_deallocate(c2, "C", "X");
  EXPECT_EQ(c2.data(), nullptr);
}

TEST_F(MemoryManagerTest, FinalReleaseDiscardsRecords) {
  Array1<double> a;
  mem_allocate(a, 3, "A", "SLN_1");
  mem_deallocate(a);
  mem_da();
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 0);
  EXPECT_EQ(record("A", "SLN_1"), nullptr);
  mem_allocate(a, 3, "A", "SLN_1");
  mem_deallocate(a);
  sim_store_error("left over");
  EXPECT_EQ(stop_message([] { mem_da(); }), "Could not clear memory list.");
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 0);
}

}  // namespace
}  // namespace qv
