/*
 * Tests the life of a numerical package: naming, registering scalars and arrays, finding OPTIONS
 * and PERIOD blocks, and release. A package first gets its names, which fix its memory path, and
 * then allocates its scalars, copying four of them from the model, so register_model has to run
 * before that. npkg_create does these steps together and puts the parser on the input file. Small
 * derived packages declare scalars and arrays in lists, and the tests compare the shared memory
 * list before and after to see the order of registration. Where a run should end, stop_status
 * gives 2, and -1 when the code returned normally.
 */
#include "simulation/numerical_package.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulation/tdis.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

// Supplies a plain package and the model data it depends on. Input files, the listing and the
// stored errors come from the base fixture.
class NumericalPackage : public test::InputFixture {
 protected:
  // The four model scalars every package copies, registered as a model registers them.
  void register_model(const std::string& model, int inewton, int iprpak, int iprflow, int ipakcb) {
    // The pointers are local on purpose: the package finds the values by name under the model's
    // path, not through these variables.
    int *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    mem_allocate(a, "INEWTON", model);
    mem_allocate(b, "IPRPAK", model);
    mem_allocate(c, "IPRFLOW", model);
    mem_allocate(d, "IPAKCB", model);
    *a = inewton;
    *b = iprpak;
    *c = iprflow;
    *d = ipakcb;
  }
  // Starts without names or storage, so each test has to name it, or create it, before allocating.
  NumericalPackageType pkg;
};

// Arguments for npkg_set_names and the results expected from them. An empty or blank given name
// asks for the default.
struct NameCase {
  int number;
  const char* given;
  const char* ftype;
  const char* name;
  const char* path;
};

class PackageNames : public NumericalPackage, public ::testing::WithParamInterface<NameCase> {};

// The default joins type and number, so number 3 of type GHB becomes GHB-3 under the path
// GWF_1/GHB-3. A given name is used as it stands and the number is left out.
TEST_P(PackageNames, DefaultNameIsTypeAndNumber) {
  const NameCase& c = GetParam();
  pkg.npkg_set_names(c.number, "GWF_1", c.given, c.ftype);
  EXPECT_EQ(rtrim(pkg.packName), c.name);
  EXPECT_EQ(pkg.memoryPath, c.path);
  EXPECT_EQ(pkg.memoryPathModel, "GWF_1");
  // The type is stored padded to five characters and the model name is padded too, so comparisons
  // with plain text need rtrim or the blanks.
  EXPECT_EQ(pkg.filtyp.size(), 5u);
  EXPECT_EQ(pkg.name_model, "GWF_1           ");
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageNames,
                         ::testing::Values(NameCase{3, "", "GHB", "GHB-3", "GWF_1/GHB-3"},
                                           NameCase{12, "   ", "WEL", "WEL-12", "GWF_1/WEL-12"},
                                           NameCase{1, "RIVERS", "RIV", "RIVERS", "GWF_1/RIVERS"},
                                           NameCase{1, "NPF", "NPF", "NPF", "GWF_1/NPF"}));

// A blank inside the name is refused, unlike a name that is entirely blank, which selects the
// default.
TEST_F(NumericalPackage, NameWithABlankStopsTheRun) {
  EXPECT_EQ(stop_status([&] { pkg.npkg_set_names(1, "GWF_1", "PUMP WEST", "WEL"); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"Package name contains spaces: PUMP WEST", "Remove spaces from name."}));
}

TEST_F(NumericalPackage, ScalarsStartFromTheModelsOptions) {
  // The four values are not all alike, so that a copy from the wrong model scalar is more likely
  // to show.
  register_model("GWF_1", 1, 1, 0, -1);
  pkg.npkg_set_names(2, "GWF_1", "", "WEL");
  pkg.npkg_allocate_scalars();
  EXPECT_EQ(*pkg.inewton, 1);
  EXPECT_EQ(*pkg.iprpak, 1);
  EXPECT_EQ(*pkg.iprflow, 0);
  EXPECT_EQ(*pkg.ipakcb, -1);
  EXPECT_EQ(*pkg.id + *pkg.inunit + *pkg.iout + *pkg.iasym + *pkg.ionper + *pkg.lastonper, 0);
  // Others find the scalars by name under the package's path.
  int* ipakcb = nullptr;
  // The pointer found by name must be the package's own, not a copy, so that a change made on one
  // side is seen on the other.
  mem_setptr(ipakcb, "IPAKCB", "GWF_1/WEL-2");
  EXPECT_EQ(ipakcb, pkg.ipakcb);
  pkg.npkg_da();
  // Release also clears the members, so a later use meets a null pointer and not freed storage.
  EXPECT_EQ(pkg.inewton, nullptr);
}

// The model was never registered, so the values to copy cannot be found, and the run stops instead
// of starting from defaults.
TEST_F(NumericalPackage, ModelWithoutItsScalarsStopsTheRun) {
  pkg.npkg_set_names(1, "GWF_1", "", "WEL");
  EXPECT_EQ(stop_status([&] { pkg.npkg_allocate_scalars(); }), 2);
}

// The period numbers of a file in order, with the number of blocks that should get through.
struct PeriodCase {
  const char* name;
  std::vector<int> periods;
  int accepted;  // blocks read before the run stops (all when it does not)
};

class PeriodNumbers : public NumericalPackage, public ::testing::WithParamInterface<PeriodCase> {};

// Each file goes through the same path as in a run: the parser is initialized, a PERIOD block is
// opened, and its number is checked against the one before.
TEST_P(PeriodNumbers, MustIncrease) {
  const PeriodCase& c = GetParam();
  std::string text;
  for (int p : c.periods) text += "BEGIN PERIOD " + itoa(p) + "\nEND PERIOD\n";
  register_model("GWF_1", 0, 0, 0, 0);
  pkg.npkg_set_names(1, "GWF_1", "", "WEL");
  pkg.npkg_allocate_scalars();
  const int unit = open_input("w.wel", text);
  int read = 0;
  const int status = stop_status([&] {
    // The order of the whole file is checked here, before a block is opened. That is why 1, 3, 3
    // expects 0 accepted blocks although its first two are in order.
    pkg.parser.parser_initialize(unit, 0);
    for (std::size_t i = 0; i < c.periods.size(); ++i) {
      bool found = false;
      int ierr = 0;
      pkg.parser.parser_get_block("PERIOD", found, ierr, true, false);
      // An ASSERT leaves only the lambda, so a block that is not found shows again below as a
      // count that is too small.
      ASSERT_TRUE(found);
      // Has to follow the opening of the block, since it takes the period number from the rest of
      // the BEGIN line.
      pkg.npkg_read_check_ionper();
      // Counted after the check, so a block that stops the run is not included.
      ++read;
      bool end = false;
      // The END line must be consumed before the next block can be searched for.
      pkg.parser.parser_get_next_line(end);
      ASSERT_TRUE(end);
    }
  });
  EXPECT_EQ(read, c.accepted);
  EXPECT_EQ(status, c.accepted == static_cast<int>(c.periods.size()) ? -1 : 2);
}

// Gaps and a first block above 1 are allowed. A repeated or smaller number stops the run, and so
// does a first number of zero or less.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodNumbers,
                         ::testing::Values(PeriodCase{"increasing", {1, 3, 4}, 3},
                                           PeriodCase{"first_above_one", {5}, 1}, PeriodCase{"repeated", {1, 3, 3}, 0},
                                           PeriodCase{"decreasing", {2, 1}, 0}, PeriodCase{"first_zero", {0}, 0},
                                           PeriodCase{"first_negative", {-1}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A block out of order is found when the parser is put on the file, while input is read, not
// when the run reaches the period (a block after one for a later period would never be read).
TEST_F(NumericalPackage, NonIncreasingPeriodNamesBothNumbersAndTheFile) {
  register_model("GWF_1", 0, 0, 0, 0);
  pkg.npkg_set_names(1, "GWF_1", "", "WEL");
  pkg.npkg_allocate_scalars();
  const int unit =
      open_input("w.wel", "BEGIN PERIOD 1\nEND PERIOD\nBEGIN PERIOD 4\nEND PERIOD\nBEGIN PERIOD 3\nEND PERIOD\n");
  // Only the parser is initialized here, no block is read, and the run stops already. The message
  // gives the offending 3 and the 4 it follows.
  EXPECT_EQ(stop_status([&] { pkg.parser.parser_initialize(unit, 0); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"PERIOD NUMBERS NOT INCREASING.  FOUND 3",
                                                "BUT LAST PERIOD BLOCK WAS ASSIGNED 4"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("w.wel")});
}

// The check reads the whole file and leaves it where it was: the blocks of a file in order are
// read as before, the first one after the lines already read.
TEST_F(NumericalPackage, PeriodOrderCheckKeepsThePosition) {
  register_model("GWF_1", 0, 0, 0, 0);
  pkg.npkg_set_names(1, "GWF_1", "", "WEL");
  pkg.npkg_allocate_scalars();
  pkg.parser.parser_initialize(
      open_input("w.wel", "BEGIN OPTIONS\nEND OPTIONS\nBEGIN PERIOD 2\n  A\nEND PERIOD\nBEGIN PERIOD 5\nEND PERIOD\n"),
      0);
  // Opening OPTIONS as the first block shows that the scan for period order went back to the start
  // of the file.
  ASSERT_TRUE(pkg.parser.parser_open_block("OPTIONS"));
  std::string keyword;
  // The block is empty, so the first request for a keyword meets its END line and returns false.
  EXPECT_FALSE(pkg.parser.parser_next_keyword(keyword));
  ASSERT_TRUE(pkg.parser.parser_open_block("PERIOD"));
  // The number 2 is still waiting on the BEGIN PERIOD line, as the earlier scan left nothing
  // consumed.
  EXPECT_EQ(pkg.parser.parser_get_integer(), 2);
  ASSERT_TRUE(pkg.parser.parser_next_keyword(keyword));
  EXPECT_EQ(keyword, "A");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// ---- creation, GRIDDATA and PERIOD blocks --------------------------------------------------------

// A package with one scalar of its own, to show that creation goes through its allocation.
class OwnScalarPackage : public NumericalPackageType {
 public:
  // The base allocation goes first, so the ten common scalars precede EXTRA in the memory list.
  void npkg_allocate_scalars() override {
    NumericalPackageType::npkg_allocate_scalars();
    mem_allocate(extra, "EXTRA", memoryPath);
    *extra = 7;
  }
  // Stays null until the override runs, which lets the test tell whether creation reached it.
  int* extra = nullptr;
};

TEST_F(NumericalPackage, CreateNamesRegistersAndPutsTheParserOnTheFile) {
  // Only IPRPAK is set to 1, so finding 1 in the package shows that the value was copied from the
  // model.
  register_model("GWT_1", 0, 1, 0, 0);
  const int in = open_input("t.adv", "BEGIN OPTIONS\nEND OPTIONS\n");
  OwnScalarPackage own;
  // One call does the work of npkg_set_names and npkg_allocate_scalars, stores the two units and
  // initializes the parser. Allocation is virtual, so the base function reaches the override of
  // the derived class.
  own.npkg_create("GWT_1", "ADV", in, LST);
  EXPECT_EQ(rtrim(own.packName), "ADV");
  EXPECT_EQ(rtrim(own.filtyp), "ADV");
  EXPECT_EQ(own.memoryPath, "GWT_1/ADV");
  EXPECT_EQ(*own.inunit, in);
  EXPECT_EQ(*own.iout, LST);
  EXPECT_EQ(*own.iprpak, 1);
  ASSERT_NE(own.extra, nullptr);
  EXPECT_EQ(*own.extra, 7);
  EXPECT_EQ(own.parser.parser_get_unit(), in);
  EXPECT_EQ(own.parser.iout, LST);
  // The parser can open a block at once, with no further set-up by the caller.
  EXPECT_TRUE(own.parser.parser_open_block("OPTIONS"));
}

// ---- the package's own scalars ------------------------------------------------------------------

// A package naming one scalar of each type, one of them starting from a base scalar.
class ListedScalarsPackage : public NumericalPackageType {
 public:
  // Each entry ties a member to its name and, if given, a starting value, which is zero otherwise.
  // The list reads inewton, so it may only be asked for once the base scalars are registered.
  // Called earlier, it would dereference a null pointer.
  PackageScalars npkg_scalars() override {
    return {{count, "COUNT"},
            {limit, "LIMIT", 7},
            {flag, "FLAG", true},
            {weight, "WEIGHT", 2.5},
            {newton_copy, "NEWTON_COPY", *inewton + 10}};
  }
  // The members are null until the list is registered, and null again after npkg_da.
  int* count = nullptr;
  int* limit = nullptr;
  bool* flag = nullptr;
  double* weight = nullptr;
  int* newton_copy = nullptr;
};

// A package derived from it: the base class's scalars come first, then its own.
class DerivedScalarsPackage : public ListedScalarsPackage {
 public:
  PackageScalars npkg_scalars() override {
    // The base list has to be named explicitly, since the override replaces it. Leaving it out
    // would leave COUNT to NEWTON_COPY unregistered and their pointers null.
    return package_scalars_then(ListedScalarsPackage::npkg_scalars(), {{level, "LEVEL", -1.0}});
  }
  double* level = nullptr;
};

// A package that puts an array between the ten and its scalars, as the boundary packages do.
class PlacedScalarsPackage : public NumericalPackageType {
 public:
  // Replaces the usual allocation by its parts, to choose what goes between them.
  // npkg_add_base_scalars must be first, and scalars passed to npkg_add_scalars are released by
  // npkg_da like those of npkg_scalars.
  void npkg_allocate_scalars() override {
    npkg_add_base_scalars();
    mem_allocate(label, 4, "LABEL", memoryPath);
    npkg_add_scalars({{first, "FIRST", 3}, {second, "SECOND"}});
  }
  // Registered directly with the memory manager and not through the package's lists, so npkg_da
  // leaves it alone and its owner has to free it.
  Array1<int> label;
  int* first = nullptr;
  int* second = nullptr;
};

// The names of the records registered since record `before`, in order.
std::vector<std::string> names_since(int before) {
  std::vector<std::string> names;
  MemoryListType& list = mem_state().memory_list;
  // The memory list counts from 1, so the first new record is before + 1. With nothing added
  // since, the result is empty.
  for (int i = before + 1; i <= list.memlist_count(); ++i) names.push_back(list.memlist_get(i)->name);
  return names;
}

// The ten scalars of the base class in the order they are registered. A scalar added to the base,
// or moved, has to be changed here as well.
const std::vector<std::string> kBaseScalars = {"ID",     "INUNIT",  "IOUT",   "INEWTON", "IASYM",
                                               "IPRPAK", "IPRFLOW", "IPAKCB", "IONPER",  "LASTONPER"};

// Puts the names a package adds behind the ten, giving the full list expected after allocation.
std::vector<std::string> base_then(std::vector<std::string> more) {
  std::vector<std::string> names = kBaseScalars;
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

TEST_F(NumericalPackage, ListedScalarsFollowTheTenInTheirOrderWithTheirStartingValues) {
  register_model("GWF_1", 1, 0, 0, 0);
  ListedScalarsPackage own;
  own.npkg_set_names(1, "GWF_1", "OWN", "OWN");
  // Taken after the model's scalars are registered, so that those four do not appear among the new
  // names.
  const int before = mem_state().memory_list.memlist_count();
  own.npkg_allocate_scalars();
  EXPECT_EQ(names_since(before), base_then({"COUNT", "LIMIT", "FLAG", "WEIGHT", "NEWTON_COPY"}));
  EXPECT_EQ(*own.count, 0);
  EXPECT_EQ(*own.limit, 7);
  EXPECT_TRUE(*own.flag);
  EXPECT_EQ(*own.weight, 2.5);
  EXPECT_EQ(*own.newton_copy, 11);  // read from INEWTON, registered before the list
  // The type on record follows from the type of the member pointer: int, bool and double give
  // INTEGER, LOGICAL and DOUBLE.
  EXPECT_EQ(mem_get_type_text("COUNT", "GWF_1/OWN"), "INTEGER");
  EXPECT_EQ(mem_get_type_text("FLAG", "GWF_1/OWN"), "LOGICAL");
  EXPECT_EQ(mem_get_type_text("WEIGHT", "GWF_1/OWN"), "DOUBLE");
  // Others find them by name under the package's path.
  double* weight = nullptr;
  mem_setptr(weight, "WEIGHT", "GWF_1/OWN");
  EXPECT_EQ(weight, own.weight);
}

TEST_F(NumericalPackage, ReleaseFreesTheListedScalarsWithTheTen) {
  register_model("GWF_1", 0, 0, 0, 0);
  // The derived package is used so that release has to cover both levels, the scalars of the base
  // list and LEVEL.
  DerivedScalarsPackage own;
  own.npkg_set_names(1, "GWF_1", "OWN", "OWN");
  own.npkg_allocate_scalars();
  ASSERT_NE(own.level, nullptr);
  own.npkg_da();
  // The first two pointers belong to the base scalars and the others to the list, and a single
  // npkg_da clears both groups.
  for (int* p : {own.id, own.lastonper, own.count, own.limit, own.newton_copy}) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(own.flag, nullptr);
  EXPECT_EQ(own.weight, nullptr);
  EXPECT_EQ(own.level, nullptr);
  // Each record stays, its storage gone.
  MemoryType* mt = nullptr;
  bool found = false;
  // Lookup by name still succeeds after release, so found alone does not tell whether a value can
  // be used. Storage has to be checked too.
  mem_get_record("LEVEL", "GWF_1/OWN", mt, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(mt->storage(), nullptr);
}

// One way of registering scalars, with the names it should add in order.
struct PlacementCase {
  const char* name;
  // A factory and not an object, because the package type differs by case and each test needs a
  // new instance.
  std::function<std::unique_ptr<NumericalPackageType>()> make;
  std::vector<std::string> registered;  // after the ten
};

class ScalarPlacement : public NumericalPackage, public ::testing::WithParamInterface<PlacementCase> {};

// Runs the three ways of declaring scalars through the same calls, using only the base class
// interface, so allocation and release have to work through virtual functions.
TEST_P(ScalarPlacement, RegisteredInOrderAndAllReleased) {
  register_model("GWF_1", 0, 0, 0, 0);
  std::unique_ptr<NumericalPackageType> own = GetParam().make();
  own->npkg_set_names(1, "GWF_1", "OWN", "OWN");
  const int before = mem_state().memory_list.memlist_count();
  own->npkg_allocate_scalars();
  // For the placed package this shows LABEL between LASTONPER and FIRST, a place that a list from
  // npkg_scalars alone could not give it.
  EXPECT_EQ(names_since(before), base_then(GetParam().registered));
  own->npkg_da();
  for (const std::string& name : GetParam().registered) {
    MemoryType* mt = nullptr;
    bool found = false;
    mem_get_record(name, "GWF_1/OWN", mt, found);
    ASSERT_TRUE(found) << name;
    // Only the array the package registered itself is still held.
    EXPECT_EQ(mt->storage() != nullptr, name == "LABEL") << name;
  }
}

// The case with no scalars of its own expects just the ten.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScalarPlacement,
    ::testing::Values(
        PlacementCase{"none", [] { return std::make_unique<NumericalPackageType>(); }, {}},
        PlacementCase{"derived",
                      [] { return std::make_unique<DerivedScalarsPackage>(); },
                      {"COUNT", "LIMIT", "FLAG", "WEIGHT", "NEWTON_COPY", "LEVEL"}},
        PlacementCase{"placed", [] { return std::make_unique<PlacedScalarsPackage>(); }, {"LABEL", "FIRST", "SECOND"}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// Scalars added by a direct call get starting values by the same rule as listed ones: 3 where
// given, 0 for SECOND.
TEST_F(NumericalPackage, PlacedScalarsTakeTheirStartingValues) {
  register_model("GWF_1", 0, 0, 0, 0);
  PlacedScalarsPackage own;
  own.npkg_set_names(1, "GWF_1", "OWN", "OWN");
  own.npkg_allocate_scalars();
  EXPECT_EQ(*own.first, 3);
  EXPECT_EQ(*own.second, 0);
  own.npkg_da();
  EXPECT_EQ(own.first, nullptr);
  EXPECT_EQ(own.second, nullptr);
  // npkg_da did not free this array, so the test does it.
  mem_deallocate(own.label);
}

// ---- the package's own arrays --------------------------------------------------------------------

// A package declaring one array of each kind, sized from a scalar of its own, and a
// two-dimensional array whose size is known only later.
class ListedArraysPackage : public NumericalPackageType {
 public:
  using NumericalPackageType::npkg_resize;
  // CELLS starts at 3 and gives the arrays below their size.
  PackageScalars npkg_scalars() override { return {{cells, "CELLS", 3}}; }
  // May be called only after npkg_allocate_scalars, because the sizes are read through cells. It
  // is a separate step for that reason.
  void allocate_arrays() {
    // An entry holds the view, the name, one or two extents and possibly a starting value. MARKS
    // gets three ones, PAIRS is 2 by 3 filled with -4, TERMS is 3 by 0 until its size is known,
    // LABELS is two texts of eight characters, and RATES has no value given and starts at zero.
    npkg_add_arrays({{marks, "MARKS", *cells, 1},
                     {levels, "LEVELS", *cells, 2.5},
                     {pairs, "PAIRS", 2, *cells, -4},
                     {terms, "TERMS", 3, 0},
                     PackageArray::text(labels, "LABELS", 8, 2),
                     {rates, "RATES", *cells}});
  }
  // Null until the scalars are allocated.
  int* cells = nullptr;
  Array1<int> marks;
  Array1<double> levels;
  Array2<int> pairs;
  Array2<double> terms;
  Array1<std::string> labels;
  Array1<double> rates;
};

// Finds a record under the path GWF_1/OWN that the tests here use. Null means there is no record
// at all, while a released array still has one, with null storage.
MemoryType* record_of(std::string_view name) {
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, "GWF_1/OWN", mt, found);
  return found ? mt : nullptr;
}

TEST_F(NumericalPackage, ListedArraysAreRegisteredInOrderWithTheirShapesAndStartingValues) {
  register_model("GWF_1", 0, 0, 0, 0);
  ListedArraysPackage own;
  own.npkg_set_names(1, "GWF_1", "OWN", "OWN");
  own.npkg_allocate_scalars();
  // Counted after the scalars, so that only the arrays appear among the new names.
  const int before = mem_state().memory_list.memlist_count();
  own.allocate_arrays();
  EXPECT_EQ(names_since(before), (std::vector<std::string>{"MARKS", "LEVELS", "PAIRS", "TERMS", "LABELS", "RATES"}));
  EXPECT_EQ(std::vector<int>(own.marks.begin(), own.marks.end()), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(std::vector<double>(own.levels.begin(), own.levels.end()), (std::vector<double>{2.5, 2.5, 2.5}));
  EXPECT_EQ(std::vector<double>(own.rates.begin(), own.rates.end()), (std::vector<double>{0.0, 0.0, 0.0}));
  // Two by three cells make six values, checked through the raw data so that the order of the
  // indices plays no part.
  ASSERT_EQ(own.pairs.size(), 6);
  for (int k = 0; k < own.pairs.size(); ++k) EXPECT_EQ(own.pairs.data()[k], -4);
  // An array with a zero extent is registered all the same and takes its place in the order, which
  // lets it be resized later.
  EXPECT_EQ(own.terms.size(), 0);
  ASSERT_EQ(own.labels.size(), 2);
  // Text starts as blanks of the full length, not as an empty string.
  EXPECT_EQ(own.labels(1), std::string(8, ' '));
  EXPECT_EQ(mem_get_type_text("MARKS", "GWF_1/OWN"), "INTEGER (3)");
  EXPECT_EQ(mem_get_type_text("LEVELS", "GWF_1/OWN"), "DOUBLE (3)");
  EXPECT_EQ(mem_get_type_text("PAIRS", "GWF_1/OWN"), "INTEGER (2,3)");
  // For text the recorded type holds the length of one entry as well as the number of entries.
  EXPECT_EQ(mem_get_type_text("LABELS", "GWF_1/OWN"), "STRING LEN=8 (2)");
  // Others find them by name under the package's path.
  Array1<double> levels;
  mem_setptr(levels, "LEVELS", "GWF_1/OWN");
  // Equal data pointers show that the view found by name shares the storage of the member.
  EXPECT_EQ(levels.data(), own.levels.data());
  own.npkg_da();
}

TEST_F(NumericalPackage, ReleaseFreesEveryListedArray) {
  register_model("GWF_1", 0, 0, 0, 0);
  ListedArraysPackage own;
  own.npkg_set_names(1, "GWF_1", "OWN", "OWN");
  own.npkg_allocate_scalars();
  own.allocate_arrays();
  // A view pointed elsewhere since: the record's own storage is what gets freed.
  Array1<double> elsewhere;
  mem_allocate(elsewhere, 2, "ELSEWHERE", "GWF_1/OWN");
  // From here the member no longer leads to the storage registered as RATES. A release that went
  // by the view would free ELSEWHERE and leave RATES held.
  own.rates = elsewhere;
  own.npkg_da();
  for (const char* name : {"MARKS", "LEVELS", "PAIRS", "TERMS", "LABELS", "RATES"}) {
    MemoryType* mt = record_of(name);
    ASSERT_NE(mt, nullptr) << name;
    EXPECT_EQ(mt->storage(), nullptr) << name;
  }
  // The views are emptied too, including rates, which pointed at other storage when the release
  // ran.
  EXPECT_EQ(own.marks.size() + own.levels.size() + own.pairs.size() + own.labels.size() + own.rates.size(), 0);
  // The array that was merely viewed belongs to somebody else and must still be held.
  ASSERT_NE(record_of("ELSEWHERE")->storage(), nullptr);
  mem_deallocate(elsewhere);
}

TEST_F(NumericalPackage, ListedArraysResizedLaterKeepTheirValuesAndAreReleased) {
  register_model("GWF_1", 0, 0, 0, 0);
  ListedArraysPackage own;
  own.npkg_set_names(1, "GWF_1", "OWN", "OWN");
  own.npkg_allocate_scalars();
  own.allocate_arrays();
  // The count before resizing, to show that a resize changes the existing record and does not add
  // one.
  const int records = mem_state().memory_list.memlist_count();
  // Goes from 3 by 0 to 3 by 2, the case of an array listed before its size is known.
  own.npkg_resize(own.terms, 3, 2);
  own.npkg_resize(own.marks, 5);
  // Four letters are stored in entries of eight characters, and after the resize the entry is
  // found padded with blanks.
  own.labels(2) = "WEST";
  own.npkg_resize(own.labels, 3);
  // Each keeps its one record, which takes the new shape.
  EXPECT_EQ(mem_state().memory_list.memlist_count(), records);
  EXPECT_EQ(mem_get_type_text("TERMS", "GWF_1/OWN"), "DOUBLE (3,2)");
  EXPECT_EQ(mem_get_type_text("LABELS", "GWF_1/OWN"), "STRING LEN=8 (3)");
  ASSERT_EQ(own.marks.size(), 5);
  EXPECT_EQ(own.marks(3), 1);
  // Added elements are zero. The starting value of 1 given in the list applies to the first
  // allocation and is not repeated on a resize.
  EXPECT_EQ(own.marks(5), 0);
  EXPECT_EQ(own.labels(2), "WEST    ");
  EXPECT_EQ(own.labels(3), std::string(8, ' '));
  own.npkg_da();
  // Release has to find the storage as it is after the resize, not the storage first registered.
  for (const char* name : {"TERMS", "MARKS", "LABELS"}) EXPECT_EQ(record_of(name)->storage(), nullptr) << name;
}

TEST_F(NumericalPackage, ResizingAnArrayThePackageDidNotListStopsTheRun) {
  register_model("GWF_1", 0, 0, 0, 0);
  ListedArraysPackage own;
  own.npkg_set_names(1, "GWF_1", "OWN", "OWN");
  own.npkg_allocate_scalars();
  // Registered under the package's own path, yet not in its list. Being in the memory manager is
  // not enough for npkg_resize.
  Array1<double> other;
  mem_allocate(other, 2, "OTHER", "GWF_1/OWN");
  EXPECT_EQ(stop_status([&] { own.npkg_resize(other, 4); }), 2);
  ASSERT_EQ(errors().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the message and leaves its wording free.
  EXPECT_EQ(errors()[0].rfind("Programming error", 0), 0u);
  // The request is refused before the array is touched.
  EXPECT_EQ(other.size(), 2);
  mem_deallocate(other);
  own.npkg_da();
}

// The text of an input file and whether npkg_open_options should find an OPTIONS block in it.
struct OptionsCase {
  const char* name;
  std::string text;
  bool found;
  std::string next_block;  // the block that opens after the options, or none when empty
};

class OptionalOptions : public NumericalPackage, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionalOptions, OpenedWithItsHeadingOrNothingWritten) {
  const OptionsCase& c = GetParam();
  register_model("GWT_1", 0, 0, 0, 0);
  pkg.npkg_create("GWT_1", "ADV", open_input("f.adv", c.text), LST);
  // The listing as creation left it, so that an absent block can be shown to add nothing.
  const std::vector<std::string> before = listing();
  EXPECT_EQ(pkg.npkg_open_options("ADVECTION"), c.found);
  EXPECT_EQ(errors(), std::vector<std::string>{});
  if (c.found) {
    // After the comment lines the parser echoes, the heading is the one line written.
    EXPECT_EQ(listing().back(), " PROCESSING ADVECTION OPTIONS");
    std::string keyword;
    ASSERT_TRUE(pkg.parser.parser_next_keyword(keyword));
    // The keyword arrives in upper case although the file has it in lower case. It is also the
    // first in the block, so opening did not consume a line of the options.
    EXPECT_EQ(keyword, "SCHEME");
  } else {
    EXPECT_EQ(listing(), before);
  }
  if (!c.next_block.empty()) {
    // An OPTIONS search that meets DIMENSIONS must leave it unread, otherwise the reader of that
    // block would not find it.
    EXPECT_TRUE(pkg.parser.parser_open_block(c.next_block));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionalOptions,
    ::testing::Values(OptionsCase{"found", "# c\nBEGIN OPTIONS\n scheme upstream\nEND OPTIONS\n", true, ""},
                      OptionsCase{"empty_file", "", false, ""},
                      // Another block in its place is left for the reader that comes next.
                      OptionsCase{"other_block_left_in_place", "BEGIN DIMENSIONS\n n 1\nEND DIMENSIONS\n", false,
                                  "DIMENSIONS"}),
    [](const auto& info) { return std::string(info.param.name); });

// An input file, the way of searching, and what npkg_next_period_block should leave in IONPER and
// return in each period. The vectors are shorter than four entries when the run stops early.
struct PeriodSearchCase {
  const char* name;
  std::string text;
  // Default settings when left empty. The cases change the wording of the error, add a hint or
  // make the block required.
  PeriodBlockSearch search;
  std::vector<int> ionper;          // IONPER after the search of each period 1, 2, ...
  std::vector<bool> read;           // what the search of each period returned
  std::vector<std::string> errors;  // when the search of the period after the last one stops the run
};

class PeriodBlocks : public NumericalPackage, public ::testing::WithParamInterface<PeriodSearchCase> {};

// Periods 1 to NPER = 4 in turn; in a period whose block is found the package reads its lines.
TEST_P(PeriodBlocks, FoundInTurnAndKeptToTheEnd) {
  const PeriodSearchCase& c = GetParam();
  register_model("GWF_1", 0, 0, 0, 0);
  pkg.npkg_create("GWF_1", "WEL", open_input("w.wel", c.text), LST);
  tdis_allocate_scalars();
  *tdis().NPER = 4;
  std::vector<int> ionper;
  std::vector<bool> read;
  // A stop ends the lambda in the middle of a period, and what was collected before it stays in
  // the two vectors.
  const int status = stop_status([&] {
    for (int kper = 1; kper <= 4; ++kper) {
      *tdis().KPER = kper;
      // Stored only after the call has returned, so the period whose search stops the run leaves
      // no entry.
      read.push_back(pkg.npkg_next_period_block(c.search));
      ionper.push_back(*pkg.ionper);
      // IONPER may already name a later period. Its lines have to wait until that period comes,
      // since reading them now would apply them too early.
      if (*pkg.ionper == kper) {
        // The lines are read to the end of the block, which puts the parser in place for the next
        // search.
        while (pkg.parser.parser_next_line()) {
        }
      }
    }
  });
  EXPECT_EQ(ionper, c.ionper);
  EXPECT_EQ(read, c.read);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(status, c.errors.empty() ? -1 : 2);
  if (!c.errors.empty()) {
    EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("w.wel")});
  }
}

// A block for period 3 after that for period 1, so period 2 has none of its own. The search in
// period 2 sets IONPER to 3 and returns true, period 3 then has nothing to search and returns
// false, and period 4 gets NPER + 1 = 5, which no period reaches.
const std::string kTwoBlocks = "BEGIN PERIOD 1\n 1\nEND PERIOD\nBEGIN PERIOD 3\n 2\n 3\nEND PERIOD\n";
// Period 1 is in order and the search in period 2 meets a block of another name, so one period is
// completed before the stop.
const std::string kOtherBlock = "BEGIN PERIOD 1\nEND PERIOD\nbegin other\nend other\n";

// With no block in the file IONPER becomes 5 in the first period and stays there. The three cases
// with another block differ only in the message, which names it in upper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodBlocks,
    ::testing::Values(
        // Period 2 finds the block of period 3; period 4 meets the end of the file.
        PeriodSearchCase{"blocks_in_turn", kTwoBlocks, {}, {1, 3, 3, 5}, {true, true, false, false}, {}},
        PeriodSearchCase{"no_block_at_all", "# none\n", {}, {5, 5, 5, 5}, {false, false, false, false}, {}},
        PeriodSearchCase{"other_block",
                         kOtherBlock,
                         {},
                         {1},
                         {true},
                         {"Error.  Looking for BEGIN PERIOD iper.  Found BEGIN OTHER instead."}},
        PeriodSearchCase{"other_block_without_label_with_hint",
                         kOtherBlock,
                         {.error_label = false, .hint = "Omit the block."},
                         {1},
                         {true},
                         {"Looking for BEGIN PERIOD iper.  Found BEGIN OTHER instead.", "Omit the block."}},
        PeriodSearchCase{"other_block_when_required",
                         kOtherBlock,
                         {.blockrequired = true},
                         {1},
                         {true},
                         {"Error: Required block \"PERIOD\" not found. Found block \"OTHER\" instead."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumericalPackage, PeriodBlockFollowsOpenCloseOnlyWhenAsked) {
  // The file the OPEN/CLOSE line points to, with one line of data.
  dir.write("p1.txt", " 4 4.0\n");
  const std::string text = "BEGIN PERIOD 1\n OPEN/CLOSE p1.txt\nEND PERIOD\n";
  register_model("GWF_1", 0, 0, 0, 0);
  tdis_allocate_scalars();
  *tdis().NPER = 1;
  *tdis().KPER = 1;
  // Both rounds read the same text, but under different package names, so that their scalars are
  // registered under separate paths.
  for (const bool openclose : {true, false}) {
    NumericalPackageType p;
    p.npkg_create("GWF_1", openclose ? "WEL" : "RCH", open_input(openclose ? "a.wel" : "a.rch", text), LST);
    ASSERT_TRUE(p.npkg_next_period_block({.supportopenclose = openclose}));
    ASSERT_TRUE(p.parser.parser_next_line());
    std::string line;
    p.parser.parser_get_current_line(line);
    // When followed, the first line comes from p1.txt. Otherwise the OPEN/CLOSE line itself is
    // handed over as data. In both cases the leading blank is gone and one blank stands at the
    // end.
    EXPECT_EQ(line, openclose ? "4 4.0 " : "OPEN/CLOSE p1.txt ");
  }
}

}  // namespace
}  // namespace qv
