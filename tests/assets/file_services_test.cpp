// Sequential input by file number: the file table, the 512-byte buffer, the
// end of file, and the errors of the three services.
#include "assets/file_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "asset_fixture.h"

namespace varnholt {
namespace {

// Text files written to the scratch directory are opened under a file number, read item by item
// into words or singles, and closed again. ReadWords wraps that path for tests where only the
// values matter; the others make the calls themselves, so that the one expected to fail runs
// inside Stops, which checks the opening of the report. Opening must come before reading, and a
// number stays taken until it is closed. The failure table runs one action per case against a
// shared set of small files.
std::int16_t scratch_word = 0;
// At namespace scope, the lambdas of the failure table can name both scratch variables without
// capturing anything. Their values are never checked.
float scratch_single = 0;

class FileServicesTest : public AssetTest {
 protected:
  // Every number of the file read as words until the given count.
  std::vector<std::int16_t> ReadWords(const std::string& name, std::size_t count) {
    // Number 1 is closed again below, so a test may call this repeatedly but must not hold number
    // 1 open itself.
    OpenForInput(machine(), name, 1);
    std::vector<std::int16_t> words(count);
    for (std::int16_t& word : words) ReadNumber(machine(), 1, word);
    CloseFile(machine(), 1);
    return words;
  }
};

// Comma, line end and space each end an item, and the type may change from one read to the next.
// &HFFFF sets all 16 bits, which as a signed word is -1. The fifth read finds nothing left: error
// 62.
TEST_F(FileServicesTest, ReadsSuccessiveItemsIntoEitherType) {
  Write("a.til", "1.75,2\r\n-3 &HFFFF");
  OpenForInput(machine(), "a.til", 7);
  float single = 0;
  std::int16_t word = 0;
  ReadNumber(machine(), 7, single);
  EXPECT_EQ(single, 1.75F);
  ReadNumber(machine(), 7, word);
  EXPECT_EQ(word, 2);
  ReadNumber(machine(), 7, single);
  EXPECT_EQ(single, -3.0F);
  ReadNumber(machine(), 7, word);
  EXPECT_EQ(word, -1);
  EXPECT_TRUE(Stops(62, [this] { ReadNumber(machine(), 7, scratch_word); }));
}

// With a 512-byte buffer the split falls inside the number: "12" ends the first buffer and "345"
// starts the second. Losing the partial item at the refill would give 12 and 345.
TEST_F(FileServicesTest, AnItemMaySpanTheRefillOfTheBuffer) {
  // 255 items of "1," fill bytes 0 to 509; "12345" runs from 510 to 514.
  std::string text;
  for (int i = 0; i < 255; ++i) text += "1,";
  text += "12345,7";
  Write("a.til", text);
  const std::vector<std::int16_t> words = ReadWords("a.til", 257);
  EXPECT_EQ(words[254], 1);
  EXPECT_EQ(words[255], 12345);
  EXPECT_EQ(words[256], 7);
}

// "9," and 508 spaces fill bytes 0 to 509, so 5 is byte 510 and CR byte 511. The assertion on
// text[511] guards this layout if the text is edited.
TEST_F(FileServicesTest, ALineEndSplitByTheRefillIsOneLineEnd) {
  // CR is byte 511, the last of the first buffer; its LF is the first of the
  // next. Read as two line ends, a 0 would come between 5 and 6.
  const std::string text = "9," + std::string(508, ' ') + "5\r\n6";
  ASSERT_EQ(text[511], '\r');
  Write("a.til", text);
  EXPECT_EQ(ReadWords("a.til", 3), (std::vector<std::int16_t>{9, 5, 6}));
}

TEST_F(FileServicesTest, NothingAfterAByte26CanBeRead) {
  Write("a.til", "1,2\x1a,3,4");
  OpenForInput(machine(), "a.til", 1);
  std::int16_t word = 0;
  ReadNumber(machine(), 1, word);
  ReadNumber(machine(), 1, word);
  EXPECT_EQ(word, 2);
  EXPECT_TRUE(Stops(62, [&] { ReadNumber(machine(), 1, word); }));
}

// The 9 is the last byte of the first buffer, so its end shows only after the refill, whose first
// byte is the mark. The item must still be delivered, and the 5 behind the mark must not be joined
// to it.
TEST_F(FileServicesTest, AByte26AtTheStartOfARefillEndsTheFile) {
  std::string text(511, ' ');
  text[0] = '8';
  // The literal is split because a hex escape takes every hex digit that follows: "\x1a5" would be
  // one escape, not byte 26 and a 5.
  text +=
      "9\x1a"
      "5";  // "9" is byte 511, the mark byte 512
  Write("a.til", text);
  OpenForInput(machine(), "a.til", 1);
  std::int16_t word = 0;
  ReadNumber(machine(), 1, word);
  EXPECT_EQ(word, 8);
  ReadNumber(machine(), 1, word);
  EXPECT_EQ(word, 9);
  EXPECT_TRUE(Stops(62, [&] { ReadNumber(machine(), 1, word); }));
}

TEST_F(FileServicesTest, AClosedNumberCanBeOpenedAgain) {
  Write("a.til", "4");
  EXPECT_EQ(ReadWords("a.til", 1), std::vector<std::int16_t>{4});
  EXPECT_EQ(ReadWords("a.til", 1), std::vector<std::int16_t>{4});
  CloseFile(machine(), 1);  // not open: nothing happens
  CloseFile(machine(), 255);
}

TEST_F(FileServicesTest, TheFailureNamesTheCallersLine) {
  Write("a.til", "1.5%");
  OpenForInput(machine(), "a.til", 1);
  // Outside a macro's arguments, so that both lines are the lines written.
  unsigned line = 0;
  const auto read = [this, &line] {
    // The call has to stay on the very next line, or the expected address no longer matches the
    // reported one.
    line = __LINE__ + 1;
    ReadNumber(machine(), 1, scratch_word);
  };
  EXPECT_TRUE(Stops(13, read));
  EXPECT_EQ(host_.Stdout(), "\r\n" + ReportOpening(13) + "0000:" + Hex4(line) + "\r\n");
}

// The machine is a parameter because the table is built before any fixture exists. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct FailureCase {
  std::string name;
  ErrorNumber error;
  std::function<void(Machine&)> action;
};

// The case's name, so that the test's name is the same in every build.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FileServiceFailures : public FileServicesTest,
                            public ::testing::WithParamInterface<FailureCase> {
 protected:
  // The base SetUp installs the machine that the actions use; the files are shared by all cases,
  // whether a case needs them or not.
  void SetUp() override {
    FileServicesTest::SetUp();
    Write("a.til", "1");
    Write("big.til", "32768,1E39");
    Write("odd.til", "1.5%");
    Write("empty.til", "");
    std::filesystem::create_directory(directory_ / "dir.til");
  }
};

TEST_P(FileServiceFailures, StopTheProgram) {
  EXPECT_TRUE(Stops(GetParam().error, [this] { GetParam().action(machine()); }));
}

// File numbers run from 1 to 255, so 0 and 256 test the two edges. An unopened number in range,
// such as 2, also gives 52 when read, whereas closing one is harmless.
INSTANTIATE_TEST_SUITE_P(
    Errors, FileServiceFailures,
    ::testing::Values(
        FailureCase{"NumberZero", 52, [](Machine& m) { OpenForInput(m, "a.til", 0); }},
        FailureCase{"Number256", 52, [](Machine& m) { OpenForInput(m, "a.til", 256); }},
        FailureCase{"ReadNotOpen", 52, [](Machine& m) { ReadNumber(m, 2, scratch_word); }},
        FailureCase{"ReadOutOfRange", 52, [](Machine& m) { ReadNumber(m, -1, scratch_single); }},
        FailureCase{"CloseOutOfRange", 52, [](Machine& m) { CloseFile(m, 300); }},
        FailureCase{"AlreadyOpen", 55,
                    [](Machine& m) {
                      // The first open takes number 3, and the second finds it in use although the
                      // file is the same.
                      OpenForInput(m, "a.til", 3);
                      OpenForInput(m, "a.til", 3);
                    }},
        FailureCase{"Missing", 53, [](Machine& m) { OpenForInput(m, "b.til", 1); }},
        FailureCase{"Directory", 75, [](Machine& m) { OpenForInput(m, "DIR.TIL", 1); }},
        FailureCase{"EmptyFile", 62,
                    [](Machine& m) {
                      OpenForInput(m, "empty.til", 1);
                      ReadNumber(m, 1, scratch_word);
                    }},
        FailureCase{"WordOverflow", 6,
                    [](Machine& m) {
                      // 32768 is one more than the largest word, 32767.
                      OpenForInput(m, "big.til", 1);
                      ReadNumber(m, 1, scratch_word);
                    }},
        FailureCase{"SingleOverflow", 6,
                    [](Machine& m) {
                      // 32768 fits a single, so the first read only steps over it. 1E39 is beyond
                      // the largest single, about 3.4E38.
                      OpenForInput(m, "big.til", 1);
                      ReadNumber(m, 1, scratch_single);
                      ReadNumber(m, 1, scratch_single);
                    }},
        FailureCase{"SuffixMismatch", 13,
                    [](Machine& m) {
                      OpenForInput(m, "odd.til", 1);
                      ReadNumber(m, 1, scratch_single);
                    }}),
    [](const auto& test) { return test.param.name; });

// The open succeeds and only the read fails, since nothing is mapped at address 0. The report goes
// to the new host, so Stops has to look at that one instead of host_.
TEST_F(FileServicesTest, AFailingReadIsAnAccessError) {
  ScriptedHost& proc = InstallOnNewHost("/proc/self");
  OpenForInput(machine(), "mem", 1);
  EXPECT_TRUE(Stops(
      75, [this] { ReadNumber(machine(), 1, scratch_word); }, &proc));
}

TEST_F(FileServicesTest, AFileLockedForWritingIsPermissionDenied) {
  Write("a.til", "1");
  // An F_OFD_SETLK lock belongs to this open file description, so it conflicts with another open
  // even within the same process; a plain F_SETLK lock would not. A write lock needs a descriptor
  // open for writing.
  const int writer = ::open((directory_ / "a.til").c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(writer, F_OFD_SETLK, &lock), 0);
  EXPECT_TRUE(Stops(70, [this] { OpenForInput(machine(), "A.TIL", 1); }));
  ::close(writer);
}

}  // namespace
}  // namespace varnholt
