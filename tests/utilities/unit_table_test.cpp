#include "utilities/unit_table.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"
#include "utilities/run_limits.hpp"

namespace qv {
namespace {

using UnitTable = test::CleanRun;

TEST_F(UnitTable, OutputTheSystemRefusesIsReportedOnceAndAfterTheClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device";
  test::TempDir dir;
  std::filesystem::create_symlink("/dev/full", dir.path() / "heads.bin");
  ASSERT_EQ(unit_open(1001, "heads.bin", "UNFORMATTED", "STREAM", "REPLACE", "READWRITE"), 0);
  ASSERT_EQ(unit_open(1002, "fine.txt", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE"), 0);
  const double v[4] = {1, 2, 3, 4};
  unit_write_bytes(1001, v, sizeof v);
  unit_write(1002, "kept");
  EXPECT_EQ(unit_check_writes(), std::vector<std::string>{"heads.bin"});
  unit_write_bytes(1001, v, sizeof v);
  unit_close(1001);
  unit_close(1002);
  EXPECT_EQ(unit_check_writes(), std::vector<std::string>{"heads.bin"});
  EXPECT_EQ(dir.read("fine.txt"), "kept\n");
  unit_table_reset();
  EXPECT_TRUE(unit_check_writes().empty());
}

TEST_F(UnitTable, FilesReadAtTheirEndAreNoLostOutput) {
  test::TempDir dir;
  dir.write("in.txt", "one\n");
  ASSERT_EQ(unit_open(1001, "in.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  std::string rec;
  EXPECT_EQ(unit_read_record(1001, rec), 0);
  EXPECT_EQ(unit_read_record(1001, rec), -1);
  unit_close(1001);
  EXPECT_TRUE(unit_check_writes().empty());
  EXPECT_EQ(unit_input_read("./in.txt"), "in.txt");
}

// An input names the files it reads later: they are inputs of the run before they are opened,
// so that no output is opened over them first.
TEST_F(UnitTable, FilesAnInputNamesForReadingAreInputsBeforeTheyAreRead) {
  test::TempDir dir;
  dir.write("pkg.txt",
            "BEGIN OPTIONS\n  ts6 filein series.ts\n  OBS6 FILEIN 'with blank.obs'\n# FILEIN comment.txt\nEND OPTIONS\n"
            "BEGIN PERIOD 1\n  open/close period1.txt\nEND PERIOD\n"
            "  STRT\n    OPEN/CLOSE strt.bin (BINARY)\n");
  dir.write("series.ts", "BEGIN TIMESERIES\n  OPEN/CLOSE deeper.txt\nEND TIMESERIES\n");
  dir.write("period1.txt", "  OPEN/CLOSE not-searched.txt\n");
  dir.write("comment.txt", "x\n");
  std::filesystem::create_hard_link(dir.path() / "period1.txt", dir.path() / "link.txt");
  ASSERT_EQ(unit_open(1001, "pkg.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  EXPECT_EQ(unit_input_read("./series.ts"), "series.ts");
  EXPECT_EQ(unit_input_read("with blank.obs"), "with blank.obs");  // not there yet: by its path
  EXPECT_EQ(unit_input_read("period1.txt"), "period1.txt");
  EXPECT_EQ(unit_input_read("link.txt"), "period1.txt");  // another name of the same file
  EXPECT_EQ(unit_input_read("strt.bin"), "strt.bin");
  EXPECT_EQ(unit_input_read("deeper.txt"), "deeper.txt");  // named by a file named after FILEIN
  // A comment names nothing, and a data file after OPEN/CLOSE is not searched.
  EXPECT_EQ(unit_input_read("comment.txt"), "");
  EXPECT_EQ(unit_input_read("not-searched.txt"), "");
  EXPECT_EQ(unit_input_read("pkg.out"), "");
  unit_table_reset();
  EXPECT_EQ(unit_input_read("period1.txt"), "");
}

// A deferred output is checked when it is opened and created with its first record: a
// heading alone (column names) creates nothing, not even at a flush or a close; the normal end
// of a run creates a file that got none, with its heading.
TEST_F(UnitTable, DeferredOutputIsCreatedWithItsFirstRecord) {
  test::TempDir dir;
  dir.write("kept.csv", "last run\n");
  ASSERT_EQ(unit_open(1001, "kept.csv", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE", true), 0);
  ASSERT_EQ(unit_open(1002, "new.csv", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE", true), 0);
  ASSERT_EQ(unit_open(1003, "late.csv", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE", true), 0);
  unit_write_heading(1001, "time,a");
  unit_write_heading(1002, "time,b");
  unit_write_heading(1003, "time,c");
  unit_flush(1001);
  EXPECT_TRUE(unit_check_writes().empty());
  EXPECT_EQ(dir.read("kept.csv"), "last run\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.csv"));
  unit_write(1002, "1.0,2.0");
  unit_flush(1002);
  EXPECT_EQ(dir.read("new.csv"), "time,b\n1.0,2.0\n");
  unit_close(1001);
  EXPECT_EQ(dir.read("kept.csv"), "last run\n");
  unit_create_unwritten();
  EXPECT_EQ(dir.read("late.csv"), "time,c\n");
  EXPECT_TRUE(unit_check_writes().empty());
  // A folder that is not there is the open's error, as before.
  EXPECT_EQ(unit_open(1004, "none/x.csv", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE", true), ENOENT);
}

// A FIFO put in the place of a deferred output after it was checked is refused when the file is
// created, as output the run could not write; the run never waits for a reader.
TEST_F(UnitTable, FifoInThePlaceOfADeferredOutputIsRefusedNotWaitedOn) {
  test::TempDir dir;
  ASSERT_EQ(unit_open(1001, "heads.bin", "UNFORMATTED", "STREAM", "REPLACE", "READWRITE", true), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "heads.bin").c_str(), 0600), 0);
  const double v[2] = {1, 2};
  unit_write_bytes(1001, v, sizeof v);
  EXPECT_EQ(unit_check_writes(), std::vector<std::string>{"heads.bin"});
  // An existing FIFO is refused at the open itself.
  EXPECT_EQ(unit_open(1002, "heads.bin", "UNFORMATTED", "STREAM", "REPLACE", "READWRITE"), kOpenFifo);
  EXPECT_EQ(unit_open(1003, "heads.bin", "UNFORMATTED", "STREAM", "REPLACE", "READWRITE", true), kOpenFifo);
}

// A write blocked on a device that nobody reads (here a terminal) ends at a stop request: the
// rest of that file's output is given up, which is no lost write, and the request stands for the
// run to end on. Run in a child process, which a guard alarm ends should the write still wait.
TEST_F(UnitTable, StopRequestEndsAWriteBlockedOnADevice) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no terminal devices";
  const std::string slave = ::ptsname(master);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    stop_signals_install();
    if (unit_open(1001, slave, "UNFORMATTED", "STREAM", "REPLACE", "READWRITE") != 0) ::_exit(3);
    const pthread_t writer = ::pthread_self();
    // One signal, once the write below has filled what the terminal holds and waits.
    std::thread stopper([writer] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::pthread_kill(writer, SIGTERM);
    });
    const std::string block(std::size_t{4} << 20, 'x');
    unit_write_bytes(1001, block.data(), block.size());
    unit_flush(1001);
    stopper.join();
    const bool ok = stop_requested() == SIGTERM && unit_check_writes().empty();
    unit_close(1001);
    ::_exit(ok ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status)) << "the write waited on (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                 << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qv
