// The built programs, run in scratch folders: files in, files, reports and statuses out.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/built_programs.h"
#include "tests/test_support.h"

namespace packtext {
namespace {

using testing_support::expect_report;
using testing_support::hex;
using testing_support::kPack;
using testing_support::kUnpack;
using testing_support::read_file;
using testing_support::repeat;
using testing_support::run_in_folder;
using testing_support::RunResult;
using testing_support::write_file;

// GoogleTest builds a new fixture object for each test, so the tests share no files. The programs
// get no arguments here and meet through fixed names in folder_: pack turns q.q into w.w, and
// unpack turns w.w into e.e.
class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::make_scratch_folder(); }
  void TearDown() override { testing_support::remove_tree(folder_); }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  RunResult pack() { return run_in_folder(PACK_PROGRAM, folder_); }
  RunResult unpack() { return run_in_folder(UNPACK_PROGRAM, folder_); }

  std::string folder_;
};

// Success here also means silence: a run that cuts a line returns status 0 too, but its note on
// standard error fails this check.
void expect_success(const RunResult& result) {
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
}

TEST_F(ProgramsTest, TheRoadOfOneFile) {
  write_file(path("q.q"), "the cat\r\nprogram\r\n");
  expect_success(pack());
  EXPECT_EQ(hex(read_file(path("w.w"))), "FC A6 61 74 0D 0A FA 9C 0D 0A");
  expect_success(unpack());
  EXPECT_EQ(read_file(path("e.e")), "the cat\r\nprogram\r\n");
}

TEST_F(ProgramsTest, EmptyInputGivesEmptyOutput) {
  write_file(path("q.q"), "");
  // Old bytes in the output show that an empty input empties the file instead of leaving it alone.
  write_file(path("w.w"), "old");
  expect_success(pack());
  EXPECT_EQ(read_file(path("w.w")), "");
  write_file(path("e.e"), "old");
  expect_success(unpack());
  EXPECT_EQ(read_file(path("e.e")), "");
}

TEST_F(ProgramsTest, TextConventionAtTheEdges) {
  // A last line without a line end, a lone LF, Ctrl-Z, and a line cut at 255.
  write_file(path("q.q"), repeat('x', 300) + "\r\nab\ncd\r\nlast");
  const RunResult cut = pack();
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.output, "");
  EXPECT_EQ(cut.errors,
            "pack: 1 line did not fit in 255 bytes and was cut: line 1 of q.q.\n"
            "pack: the last line of q.q, line 3, has no line end and will come back with CR LF.\n");
  EXPECT_EQ(read_file(path("w.w")), repeat('x', 255) + "\r\nab\ncd\r\nlast\r\n");
  write_file(path("q.q"), "one\r\n\x1atwo\r\n");
  const RunResult control_z = pack();
  EXPECT_EQ(control_z.status, 0);
  // The 5 bytes are "two" and its CR LF; the Ctrl-Z itself is not counted.
  EXPECT_EQ(
      control_z.errors,
      "pack: a Ctrl-Z in line 2 of q.q ends the text; the 5 bytes after it are not packed.\n");
  EXPECT_EQ(read_file(path("w.w")), "one\r\n");
}

TEST_F(ProgramsTest, UnpackCutsLinesAt160) {
  write_file(path("w.w"), repeat('y', 170) + "\r\nz");
  const RunResult cut = unpack();
  EXPECT_EQ(cut.status, 0);
  // The z without a line end gains a CR LF in e.e, yet only the cut is reported.
  EXPECT_EQ(cut.errors, "unpack: 1 line did not fit in 160 bytes and was cut: line 1 of w.w.\n");
  EXPECT_EQ(read_file(path("e.e")), repeat('y', 160) + "\r\nz\r\n");
}

TEST_F(ProgramsTest, MissingInputStopsBeforeTheOutputIsTouched) {
  write_file(path("w.w"), "kept");
  expect_report(pack(), 2, kPack);
  EXPECT_EQ(read_file(path("w.w")), "kept");
  unlink(path("w.w").c_str());
  write_file(path("e.e"), "kept");
  expect_report(unpack(), 2, kUnpack);
  EXPECT_EQ(read_file(path("e.e")), "kept");
}

TEST_F(ProgramsTest, FolderInPlaceOfTheInput) {
  ASSERT_EQ(mkdir(path("q.q").c_str(), 0755), 0);
  write_file(path("w.w"), "kept");
  expect_report(pack(), 5, kPack);
  EXPECT_EQ(read_file(path("w.w")), "kept");
  ASSERT_EQ(rmdir(path("q.q").c_str()), 0);
  ASSERT_EQ(unlink(path("w.w").c_str()), 0);
  ASSERT_EQ(mkdir(path("w.w").c_str(), 0755), 0);
  expect_report(unpack(), 5, kUnpack);
}

TEST_F(ProgramsTest, FullDisk) {
  // The link opens like a file, but writes through it fail for lack of space, so the two inputs
  // below decide when the error is met.
  ASSERT_EQ(symlink("/dev/full", path("w.w").c_str()), 0);
  write_file(path("q.q"), "the cat\r\n");
  expect_report(pack(), 101, kPack);  // at the close
  write_file(path("q.q"), repeat('a', 100) + "\r\n" + repeat('b', 100) + "\r\n");
  expect_report(pack(), 101, kPack);  // at the second line
  write_file(path("q.q"), "");
  expect_success(pack());  // nothing to write, nothing lost
}

TEST_F(ProgramsTest, OutputPipeThatNobodyReadsAnyMore) {
  // More packed bytes than the pipe holds once pack has widened it to a request, with space
  // to spare (digits and capitals hold no phrase), and a reader that takes ten of them and
  // goes: pack must meet the pipe without a reader.
  std::string text;
  while (text.size() < 1100000) text += "0123456789 QWERTY 0123456789\r\n";
  // Each line is 30 bytes, so the loop stops after 36,667 of them, at 1,100,010 bytes.
  write_file(path("q.q"), text);
  ASSERT_EQ(mkfifo(path("w.w").c_str(), 0600), 0);
  // Opening a FIFO waits until its other end is opened too, so the reader needs a thread of its
  // own while pack() runs in this one.
  std::thread reader([this] {
    const int handle = open(path("w.w").c_str(), O_RDONLY);
    char some[10];
    EXPECT_EQ(read(handle, some, sizeof some), 10);
    close(handle);
  });
  const RunResult result = pack();
  reader.join();
  expect_report(result, 162, kPack);
}

TEST_F(ProgramsTest, RoundTripOfTheSample) {
  const std::string text = read_file(SAMPLE_TEXT);
  ASSERT_GT(text.size(), 1000u);
  write_file(path("q.q"), text);
  expect_success(pack());
  const std::string packed = read_file(path("w.w"));
  // For a text of 4000 bytes this asks for fewer than 3000 packed ones. expect_success also
  // requires that no line of the sample is cut, without which the round trip could not be exact.
  EXPECT_LT(packed.size(), text.size() * 3 / 4);
  expect_success(unpack());
  EXPECT_EQ(read_file(path("e.e")), text);
}

}  // namespace
}  // namespace packtext
