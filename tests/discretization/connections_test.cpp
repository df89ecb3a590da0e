/*
 * Checks how connections are made from rows given by the user, each starting with its own cell and
 * followed by its neighbours in rising order. The fixture's build() hands such rows to
 * con_disu_connections with or without a map to active cells, and the tests compare the reduced
 * rows, the reverse positions and the values kept once per pair. Faulty rows must leave exact
 * messages and stop the run with status 2. Other tests change the mask or half lengths after a
 * build, call con_finalize directly, or read the rows from an input block through the object's
 * parser.
 */
#include "discretization/connections.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

template <class T>
std::vector<T> values(const Array1<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// User rows of an unstructured grid, one per-entry value array each, as the grid reads them.
struct UserRows {
  // ia has one entry more than there are cells, and the last is one past the end of ja. The other
  // vectors run parallel to ja, with fillers at the diagonals.
  std::vector<int> ia, ja, ihc;
  std::vector<double> cl12, hwva, ang;
  Array1<int> v(std::vector<int>& x) { return Array1<int>(x.data(), static_cast<int>(x.size())); }
  // An empty vector gives a view of size 0, which is how a test says that no angles were supplied.
  Array1<double> v(std::vector<double>& x) { return Array1<double>(x.data(), static_cast<int>(x.size())); }
};

class ConnectionsTest : public test::InputFixture {
 protected:
  ConnectionsType con;
  // Builds from user rows with every cell active (nrsize 0) or with the given user -> reduced map.
  void build(UserRows& u, std::vector<int> nodered = {}, std::vector<int> nodeuser = {}) {
    const int nodesuser = static_cast<int>(u.ia.size()) - 1;
    int nodes = nodesuser;
    if (!nodered.empty()) {
      nodes = static_cast<int>(nodeuser.size());
    } else {
      // One-element fillers: with nrsize 0 the reduced and user numbers are equal and no map is
      // needed.
      nodered = {1};
      nodeuser = {1};
    }
    // The maps are parameters of this function; moving them into members keeps the storage behind
    // the views after it returns.
    nodered_ = std::move(nodered);
    nodeuser_ = std::move(nodeuser);
    // Nonzero only when cells were removed: three user cells with two active give 2, three active
    // give 0.
    const int nrsize = nodes < nodesuser ? nodes : 0;
    con.con_disu_connections("GWF", nodes, nodesuser, nrsize, u.v(nodered_), u.v(nodeuser_), u.v(u.ia), u.v(u.ja),
                             u.v(u.ihc), u.v(u.cl12), u.v(u.hwva), u.v(u.ang));
  }
  std::vector<int> nodered_, nodeuser_;
};

// Three cells in a row: 1-2 horizontal, 2-3 vertical.
UserRows chain() {
  UserRows u;
  u.ia = {1, 3, 6, 8};
  u.ja = {1, 2, 2, 1, 3, 3, 2};
  u.ihc = {0, 1, 0, 1, 0, 0, 0};
  u.cl12 = {0, 5.0, 0, 4.0, 1.5, 0, 2.5};
  u.hwva = {0, 10.0, 0, 10.0, 100.0, 0, 100.0};
  u.ang = {0, 90.0, 0, 270.0, 0, 0, 0};
  return u;
}

TEST(ConCountsToIa, CountsBecomeRowStarts) {
  // The last element is a slot for the closing start and its old value, -7, is not used. The
  // counts 3, 2, 4 give 1, 1 + 3 = 4, 4 + 2 = 6 and 6 + 4 = 10.
  std::vector<int> a = {3, 2, 4, -7};
  con_counts_to_ia(Array1<int>(a.data(), 4));
  EXPECT_EQ(a, (std::vector<int>{1, 4, 6, 10}));
  // With no counts at all, only the closing start of 1 is left.
  std::vector<int> one = {42};
  con_counts_to_ia(Array1<int>(one.data(), 1));
  EXPECT_EQ(one, (std::vector<int>{1}));
}

TEST_F(ConnectionsTest, AllActiveRowsGiveSymmetricNumberingAndPerConnectionValues) {
  UserRows u = chain();
  build(u);
  EXPECT_EQ(*con.nodes, 3);
  EXPECT_EQ(*con.nja, 7);
  EXPECT_EQ(*con.njas, 2);
  EXPECT_EQ(values(con.ia), (std::vector<int>{1, 3, 6, 8}));
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 2, 1, 3, 3, 2}));
  // Positions 2 and 4 are the two directions of 1-2, positions 5 and 7 those of 2-3; diagonals
  // point to themselves.
  EXPECT_EQ(values(con.isym), (std::vector<int>{1, 4, 3, 2, 7, 6, 5}));
  EXPECT_EQ(values(con.jas), (std::vector<int>{0, 1, 0, 1, 2, 0, 2}));
  EXPECT_EQ(values(con.ihc), (std::vector<int>{1, 0}));
  EXPECT_EQ(values(con.cl1), (std::vector<double>{5.0, 1.5}));  // from the lower-numbered cell's row
  EXPECT_EQ(values(con.cl2), (std::vector<double>{4.0, 2.5}));
  EXPECT_EQ(values(con.hwva), (std::vector<double>{10.0, 100.0}));
  // The angle of the lower-numbered cell's row; the other row's 270 is not used.
  EXPECT_DOUBLE_EQ(con.anglex(1), 1.5707963267948966);
  // Every cell active: the user rows are the very arrays IA and JA, and MASK aliases JA.
  EXPECT_EQ(con.iausr.data(), con.ia.data());
  EXPECT_EQ(con.jausr.data(), con.ja.data());
  EXPECT_EQ(con.mask.data(), con.ja.data());
  Array1<int> ia_reg;
  // Looks the array up by name under the model's path, which shows that the registered array is
  // the one the object uses.
  mem_setptr(ia_reg, "IA", "GWF/CON");
  EXPECT_EQ(ia_reg.data(), con.ia.data());
  con.con_da();
  // Release must also clear the aliases, or IAUSR would go on pointing at the freed IA.
  EXPECT_EQ(con.ia.data(), nullptr);
  EXPECT_EQ(con.iausr.data(), nullptr);
}

TEST_F(ConnectionsTest, InactiveCellDropsItsConnectionsAndLeavesAnEmptyUserRow) {
  UserRows u = chain();
  // User cell 2 is removed and user cell 3 becomes reduced cell 2. Both connections ran through
  // cell 2, so two diagonals remain.
  build(u, {1, 0, 2}, {1, 3});
  EXPECT_EQ(*con.nodes, 2);
  EXPECT_EQ(*con.nja, 2);
  EXPECT_EQ(*con.njas, 0);
  EXPECT_EQ(values(con.ia), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(con.iausr), (std::vector<int>{1, 2, 2, 3}));
  // JAUSR keeps user numbers, so the second entry is 3 where JA has 2.
  EXPECT_EQ(values(con.jausr), (std::vector<int>{1, 3}));
  con.con_da();
}

TEST_F(ConnectionsTest, InactiveCellKeepsValuesOfTheRemainingConnections) {
  // Four cells 1-2, 2-3, 3-4 with cell 1 removed: the values of 2-3 and 3-4 follow their rows.
  UserRows u;
  u.ia = {1, 3, 6, 9, 11};
  u.ja = {1, 2, 2, 1, 3, 3, 2, 4, 4, 3};
  u.ihc = {0, 1, 0, 1, 1, 0, 1, 0, 0, 0};
  // The 9s belong to the pair 1-2, which is dropped; one of them in a result would mean that
  // values were taken from the wrong positions.
  u.cl12 = {0, 9, 0, 9, 2.0, 0, 3.0, 7.0, 0, 8.0};
  u.hwva = {0, 9, 0, 9, 20.0, 0, 20.0, 50.0, 0, 50.0};
  u.ang = {0, 0, 0, 0, 45.0, 0, 0, 0, 0, 0};
  // The first argument maps user to reduced cells, the second maps back: user cells 2, 3, 4 become
  // 1, 2, 3.
  build(u, {0, 1, 2, 3}, {2, 3, 4});
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 2, 1, 3, 3, 2}));
  EXPECT_EQ(values(con.ihc), (std::vector<int>{1, 0}));
  EXPECT_EQ(values(con.cl1), (std::vector<double>{2.0, 7.0}));
  EXPECT_EQ(values(con.cl2), (std::vector<double>{3.0, 8.0}));
  EXPECT_EQ(values(con.hwva), (std::vector<double>{20.0, 50.0}));
  // The factor turns degrees into radians; 45 stands at position 5 of the user rows, the entry
  // from cell 2 to cell 3.
  EXPECT_DOUBLE_EQ(con.anglex(1), 45.0 * 0.017453292519943295);
  // The removed cell is the first one, so the empty row is at the start: 1, 1.
  EXPECT_EQ(values(con.iausr), (std::vector<int>{1, 1, 3, 6, 8}));
  EXPECT_EQ(values(con.jausr), (std::vector<int>{2, 3, 3, 2, 4, 4, 3}));
  con.con_da();
}

TEST_F(ConnectionsTest, NoAnglesGiveTheNoDataAngle) {
  UserRows u = chain();
  // A cleared vector reaches the builder as an array of size 0; the angles are then marked absent
  // and filled with 3.0e30.
  u.ang.clear();
  build(u);
  EXPECT_EQ(*con.ianglex, 0);
  EXPECT_EQ(values(con.anglex), (std::vector<double>{3.0e30, 3.0e30}));
  con.con_da();
}

TEST_F(ConnectionsTest, JaIndexMaskAndHalfLengths) {
  UserRows u = chain();
  build(u);
  // The index of a cell with itself is its diagonal, the row start.
  EXPECT_EQ(con.con_get_jaindex(2, 2), 3);
  EXPECT_EQ(con.con_get_jaindex(2, 3), 5);
  EXPECT_EQ(con.con_get_jaindex(3, 2), 7);
  // Zero means two valid cells without a connection; -1 means that a cell number lies outside 1 to
  // 3.
  EXPECT_EQ(con.con_get_jaindex(1, 3), 0);
  EXPECT_EQ(con.con_get_jaindex(0, 1), -1);
  EXPECT_EQ(con.con_get_jaindex(1, 4), -1);

  // Until now MASK was JA itself. The first change has to give it storage of its own, filled with
  // ones, or the zero would be written into JA. Only position 5 changes; its reverse, 7, stays 1.
  con.con_set_mask(5, 0);
  EXPECT_NE(con.mask.data(), con.ja.data());
  EXPECT_EQ(values(con.mask), (std::vector<int>{1, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 2, 1, 3, 3, 2}));

  std::vector<double> len = {10.0, 20.0, 40.0};
  con.con_set_cl_from_length(Array1<double>(len.data(), 3));
  // Half of each cell's length: connection 1-2 gets 5 and 10, connection 2-3 gets 10 and 20.
  EXPECT_EQ(values(con.cl1), (std::vector<double>{5.0, 10.0}));
  EXPECT_EQ(values(con.cl2), (std::vector<double>{10.0, 20.0}));
  con.con_da();
}

// Faulty user rows of three cells, all active: the errors stored before the run stops.
struct FinalizeCase {
  const char* name;
  std::vector<int> ia, ja, ihc;
  std::vector<double> hwva;
  std::vector<std::string> errors;
};

class ConFinalizeErrors : public ConnectionsTest, public ::testing::WithParamInterface<FinalizeCase> {};

TEST_P(ConFinalizeErrors, StoresEveryErrorOfTheStepThenStops) {
  const FinalizeCase& c = GetParam();
  UserRows u;
  u.ia = c.ia;
  u.ja = c.ja;
  u.ihc = c.ihc;
  u.hwva = c.hwva;
  // Half lengths and angles are harmless constants, so the fault comes from the fields of the
  // case.
  u.cl12.assign(u.ja.size(), 1.0);
  u.ang.assign(u.ja.size(), 0.0);
  EXPECT_EQ(stop_status([&] { build(u); }), 2);
  EXPECT_EQ(errors(), c.errors);
}

// Face widths and directions that suit the seven-entry rows of the three-cell chain, for cases
// whose fault lies elsewhere.
const std::vector<double> H7 = {0, 10, 0, 10, 10, 0, 10};
const std::vector<int> I7 = {0, 1, 0, 1, 1, 0, 1};

// Each case has faults that one checking step finds; the exact lists show that later steps add
// nothing. Order is strict after the diagonal, so neighbours 2 and 2 count as unsorted. A
// difference between directions is reported from both sides, hence the pairs of messages with
// positions swapped. An IHC of 3 in both directions passes the symmetry check and is then reported
// once per entry.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConFinalizeErrors,
    ::testing::Values(
        FinalizeCase{"FirstEntryNotTheCell",
                     {1, 3, 5, 7, 9},
                     {1, 2, 1, 3, 2, 4, 4, 3},
                     {0, 1, 0, 1, 0, 1, 0, 1},
                     {0, 10, 0, 10, 0, 10, 0, 10},
                     {"Error in array: JA. First value for cell : 2 must equal 2. Found 1 instead.",
                      "Error in array: JA. First value for cell : 3 must equal 3. Found 2 instead."}},
        FinalizeCase{"UnsortedRows",
                     {1, 4, 7, 10},
                     {1, 3, 2, 2, 3, 1, 3, 2, 1},
                     {0, 1, 1, 0, 1, 1, 0, 1, 1},
                     {0, 10, 10, 0, 10, 10, 0, 10, 10},
                     {"Error in array: JA. Entries not sorted for row: 1. Offending entries are: 3 and 2",
                      "Error in array: JA. Entries not sorted for row: 2. Offending entries are: 3 and 1",
                      "Error in array: JA. Entries not sorted for row: 3. Offending entries are: 2 and 1"}},
        FinalizeCase{"RepeatedNeighbour",
                     {1, 4, 6, 7},
                     {1, 2, 2, 2, 1, 3},
                     {0, 1, 1, 0, 1, 0},
                     {0, 10, 10, 0, 10, 0},
                     {"Error in array: JA. Entries not sorted for row: 1. Offending entries are: 2 and 2"}},
        FinalizeCase{"SelfAndOutsideCells",
                     {1, 3, 5, 7},
                     {1, 1, 2, 4, 3, 0},
                     {0, 1, 0, 1, 0, 1},
                     {0, 10, 0, 10, 0, 10},
                     {"Error in array: JA. Cell 1 has invalid connection in position 2: 1.",
                      "Error in array: JA. Cell 2 has invalid connection in position 4: 4.",
                      "Error in array: JA. Cell 3 has invalid connection in position 6: 0."}},
        FinalizeCase{"MissingReverseEntry",
                     {1, 3, 5, 6},
                     {1, 2, 2, 3, 3},
                     {0, 1, 0, 1, 0},
                     {0, 10, 0, 10, 0},
                     {"Error in array: JA. Array does not have symmetric counterpart in position 2 for cell 1 "
                      "connected to cell 2",
                      "Error in array: JA. Array does not have symmetric counterpart in position 4 for cell 2 "
                      "connected to cell 3"}},
        FinalizeCase{"IhcDiffersByDirection",
                     {1, 3, 6, 8},
                     {1, 2, 2, 1, 3, 3, 2},
                     {0, 1, 0, 0, 1, 0, 1},
                     H7,
                     {"Error in array: IHC. Array is not symmetric in positions: 2 and 4. Values in these positions "
                      "are:               1 and               0 For node 1 connected to node 2",
                      "Error in array: IHC. Array is not symmetric in positions: 4 and 2. Values in these positions "
                      "are:               0 and               1 For node 2 connected to node 1"}},
        FinalizeCase{"HwvaDiffersByDirection",
                     {1, 3, 6, 8},
                     {1, 2, 2, 1, 3, 3, 2},
                     I7,
                     {0, 10.0, 0, 10.5, 10, 0, 10},
                     {"Error in array: HWVA. Array is not symmetric in positions: 2 and 4. Values in these positions "
                      "are:     10.0000     and     10.5000     For node 1 connected to node 2",
                      "Error in array: HWVA. Array is not symmetric in positions: 4 and 2. Values in these positions "
                      "are:     10.5000     and     10.0000     For node 2 connected to node 1"}},
        FinalizeCase{"IhcOutsideItsValues",
                     {1, 3, 6, 8},
                     {1, 2, 2, 1, 3, 3, 2},
                     {0, 3, 0, 3, 1, 0, 1},
                     H7,
                     {"IHC must be 0, 1, or 2.  Found: 3", "IHC must be 0, 1, or 2.  Found: 3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionsTest, RowStartsThatDoNotFillJaAreRejectedBeforeAnyRowIsRead) {
  ConnectionsType c;
  // The scalars must exist and hold the sizes before con_allocate_arrays, which takes no
  // arguments, can size the arrays.
  c.con_allocate_scalars("GWF");
  *c.nodes = 2;
  *c.nja = 3;
  *c.njas = 0;
  c.con_allocate_arrays();
  c.ia(1) = 1;
  // Starts 1, 1, 4 end correctly at NJA + 1 = 4, yet leave row 1 empty, without even a diagonal.
  c.ia(2) = 1;
  c.ia(3) = 4;
  std::vector<int> ihc(3, 0);
  std::vector<double> d(3, 0.0);
  Array1<int> vi(ihc.data(), 3);
  Array1<double> vd(d.data(), 3);
  EXPECT_EQ(stop_status([&] { c.con_finalize(vi, vd, vd, vd); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error in array: IA. Row 1 has no entries."}));
}

TEST_F(ConnectionsTest, UnsortedUserRowsAreRejectedAlsoWithInactiveCells) {
  UserRows u;
  u.ia = {1, 4, 6, 8};
  // Row 1 is 1, 3, 2. Without cell 2 it would shrink to two entries and look sorted, so the order
  // has to be checked on the user rows before inactive cells are dropped. The message accordingly
  // names the user numbers 3 and 2.
  u.ja = {1, 3, 2, 2, 1, 3, 1};
  u.ihc = {0, 1, 1, 0, 1, 0, 1};
  u.cl12.assign(7, 1.0);
  u.hwva.assign(7, 1.0);
  u.ang.assign(7, 0.0);
  EXPECT_EQ(stop_status([&] { build(u, {1, 0, 2}, {1, 3}); }), 2);
  EXPECT_EQ(
      errors(),
      (std::vector<std::string>{"Error in array: JA. Entries not sorted for row: 1. Offending entries are: 3 and 2"}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(ConnectionsTest, ConnectivityBlockIsReadWithTheObjectsOwnParser) {
  const int u = open_input("con.txt",
                           "BEGIN CONNECTIONDATA\n  IAC\n    INTERNAL\n      2 3 2\n  JA\n    INTERNAL\n"
                           "      1 2 2 1 -3 3 2\nEND CONNECTIONDATA\n");
  // The object reads through its own parser, which must be attached to the open unit first.
  con.parser.parser_initialize(u, LST);
  con.con_read_connectivity("GWF", 3, 7, LST);
  // IAC holds counts per row: 2, 3, 2 become the starts 1, 3, 6, 8.
  EXPECT_EQ(values(con.ia), (std::vector<int>{1, 3, 6, 8}));
  // The diagonal of cell 3 was written as -3 in the input; the sign is accepted and not stored.
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 2, 1, 3, 3, 2}));
  EXPECT_EQ(values(con.isym), (std::vector<int>{1, 4, 3, 2, 7, 6, 5}));
  EXPECT_EQ(values(con.jas), (std::vector<int>{0, 1, 0, 1, 2, 0, 2}));
  const auto lst = listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), " PROCESSING CONNECTIONDATA"), lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(), " END PROCESSING CONNECTIONDATA"), lst.end());
  con.con_da();
}

TEST_F(ConnectionsTest, ConnectivityCountsThatDoNotFillJaStop) {
  const int u = open_input("con.txt",
                           "BEGIN CONNECTIONDATA\n  IAC\n    INTERNAL\n      2 3 1\n  JA\n    INTERNAL\n"
                           "      1 2 2 1 3 3 2\nEND CONNECTIONDATA\n");
  con.parser.parser_initialize(u, LST);
  EXPECT_EQ(stop_status([&] { con.con_read_connectivity("GWF", 3, 7, LST); }), 2);
  // The counts 2 + 3 + 1 are one short of the 7 entries announced, so the run stops and the input
  // file is named as well.
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error in array: IAC. The counts add up to 6 entries, not NJA = 7."}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("con.txt")}));
}

}  // namespace
}  // namespace qv
