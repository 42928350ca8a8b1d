// The file splitter: piece sizes and names, the header, split and join round trips, and the
// failures (missing input, missing piece, a disk change refused by the owner).
#include "Scripted.h"
#include "TFileSplitter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Fills n bytes from the low 8 bits of each generator output; a fixed seed gives the same bytes on
// every run, so a failing case repeats exactly.
QByteArray randomBytes(qint64 n, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) b[i] = char(gen.generate() & 0xFF);
    return b;
}

// One row of the table: fileSize bytes of input, split into pieces of at most size bytes, with the
// first piece reduce bytes smaller.
struct SplitCase {
    const char* name;
    qint64 fileSize;
    qint64 size;
    qint64 reduce;
    QList<qint64> pieceSizes; // on disk, header included in the first
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, PiecesHaveTheirSizesAndJoinBackToTheFile) {
    const SplitCase& c = GetParam();
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QByteArray data = randomBytes(c.fileSize, 7);
    writeFile(dir.filePath("MENTES.ZIP"), data);

    TFileSplitter split;
    split.FileName = dir.filePath("MENTES.ZIP");
    split.Size = c.size;
    split.BufferSize = 4096;
    ASSERT_TRUE(split.setReduceFirstSizeBy(c.reduce));
    // The first piece takes the input's name with the extension SPL, so the ZIP input yields
    // MENTES.SPL in the same folder.
    EXPECT_EQ(split.firstPieceName(), dir.filePath("MENTES.SPL"));
    ASSERT_TRUE(split.Split());
    // Splitting into the input's folder prompts nothing.
    EXPECT_TRUE(prompts.asked.isEmpty());

    QList<qint64> sizes;
    // Pieces are counted by probing names 0, 1, 2 and so on until one is missing, so the list ends
    // at the first gap.
    for (int i = 0; QFile::exists(TFileSplitter::pieceName(dir.filePath("MENTES.SPL"), i)); ++i)
        sizes << QFileInfo(TFileSplitter::pieceName(dir.filePath("MENTES.SPL"), i)).size();
    EXPECT_EQ(sizes, c.pieceSizes);
    // pieceCount must predict, from the input length alone, the number of pieces the split wrote.
    EXPECT_EQ(split.pieceCount(c.fileSize), c.pieceSizes.size());

    const QByteArray first = readFile(dir.filePath("MENTES.SPL"));
    // Every first piece starts with a 32-byte header, even when the input is empty.
    ASSERT_GE(first.size(), 32);
    // Bytes 28–29 are read as a little-endian 16-bit value that must be 110; bytes 30–31 hold the
    // piece count in the same way.
    EXPECT_EQ(uchar(first[28]) | (uchar(first[29]) << 8), 110);
    EXPECT_EQ(uchar(first[30]) | (uchar(first[31]) << 8), c.pieceSizes.size());

    // Joined as the restore does: its own piece size, no reduction.
    TFileSplitter join;
    join.FileName = dir.filePath("work.zip");
    join.SplitFileName = dir.filePath("MENTES.SPL");
    // The join's Size differs from the split's, so the pieces are read at the lengths they have,
    // not at Size.
    join.Size = 1457664;
    ASSERT_TRUE(join.Join());
    EXPECT_TRUE(readFile(dir.filePath("work.zip")) == data);
}

// Worked numbers, with the 32-byte header inside the first piece: floppy's first piece holds
// 1,400,000 − 2,000 − 32 = 1,397,968 data bytes and the second 1,400,000, leaving 3,000,000 −
// 2,797,968 = 202,032 for the third; remainder_zero's first piece holds 900 − 32 = 868, the second
// 1,000, leaving 1,968 − 1,868 = 100; an empty input still writes the bare header.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitTable,
    ::testing::Values(
        // The backup's floppy pieces: the first 2,000 bytes smaller, its header included.
        SplitCase{"floppy", 3000000, 1400000, 2000, {1398000, 1400000, 202032}},
        // Exactly Size - 32 bytes without reduction: one piece.
        SplitCase{"exactly_one", 1000 - 32, 1000, 0, {1000}},
        // One byte more: a second piece of one byte.
        SplitCase{"one_over", 1000 - 31, 1000, 0, {1000, 1}},
        SplitCase{"empty", 0, 1000, 0, {32}},
        // Pieces exactly full before the reduction: the reduction pushes bytes into one more piece.
        SplitCase{"remainder_zero", 2 * 1000 - 32, 1000, 100, {900, 1000, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// With Size 1000, a reduction of 967 leaves 33 bytes, one beyond the 32-byte header, while 968
// leaves only the header; the refused call keeps the value already set.
TEST(FileSplitter, ReductionMustLeaveRoomBeyondTheHeader) {
    TFileSplitter s;
    s.Size = 1000;
    EXPECT_TRUE(s.setReduceFirstSizeBy(967));
    EXPECT_FALSE(s.setReduceFirstSizeBy(968));
    EXPECT_EQ(s.ReduceFirstSizeBy(), 967);
}

TEST(FileSplitter, PieceNamesReplaceTheExtension) {
    // Piece 0 keeps the given name; piece n gets n as a three-digit, zero-padded extension.
    EXPECT_EQ(TFileSplitter::pieceName("/x/MENTES.SPL", 0), "/x/MENTES.SPL");
    EXPECT_EQ(TFileSplitter::pieceName("/x/MENTES.SPL", 1), "/x/MENTES.001");
    EXPECT_EQ(TFileSplitter::pieceName("/x/MENTES.SPL", 12), "/x/MENTES.012");
}

TEST(FileSplitter, JoinReadsOnlyTheCountOfTheHeader) {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // 2,500 bytes at Size 1000 split into 968, 1,000 and 532 data bytes, giving X.SPL, X.001 and
    // X.002; the 300-byte buffer is smaller than a piece.
    const QByteArray data = randomBytes(2500, 3);
    writeFile(dir.filePath("X.bin"), data);
    TFileSplitter split;
    split.FileName = dir.filePath("X.bin");
    split.Size = 1000;
    split.BufferSize = 300;
    ASSERT_TRUE(split.Split());
    ASSERT_TRUE(QFile::exists(dir.filePath("X.002")));
    // A header count of 2: X.002 (and a stray X.003) are not read.
    QByteArray first = readFile(dir.filePath("X.SPL"));
    // Only the low byte of the count is overwritten; the count 3 has a zero high byte, so the
    // header then reads 2.
    first[30] = 2;
    writeFile(dir.filePath("X.SPL"), first);
    writeFile(dir.filePath("X.003"), "stray");
    TFileSplitter join;
    join.FileName = dir.filePath("out.bin");
    join.SplitFileName = dir.filePath("X.SPL");
    ASSERT_TRUE(join.Join());
    // The two pieces carry 968 + 1,000 = 1,968 data bytes, the first 1,968 bytes of the input.
    EXPECT_TRUE(readFile(dir.filePath("out.bin")) == data.left(1000 - 32 + 1000));
}

TEST(FileSplitter, FailuresSayWhatIsMissingAndLeaveNoOutput) {
    QTemporaryDir dir;
    {
        ScriptedPrompts prompts;
        TFileSplitter s;
        s.FileName = dir.filePath("nincs.zip");
        EXPECT_FALSE(s.Split());
        EXPECT_EQ(prompts.texts(), QStringList{"Input fájl '" + dir.filePath("nincs.zip") + "' nem található."});
        // The split and the join word their messages differently and use different captions; both
        // exact texts are checked.
        EXPECT_EQ(prompts.asked.value(0).caption, "FileSplitter Hibaüzenet");
    }
    {
        ScriptedPrompts prompts;
        TFileSplitter j;
        j.SplitFileName = dir.filePath("nincs.SPL");
        j.FileName = dir.filePath("out.zip");
        EXPECT_FALSE(j.Join());
        EXPECT_EQ(prompts.texts(), QStringList{"Input file '" + dir.filePath("nincs.SPL") + "' does not exist."});
        EXPECT_EQ(prompts.asked.value(0).caption, "Hibaüzenet");
    }
    // A missing middle piece: the join fails and no output stands under its name (an old one
    // is gone, so it cannot be taken for the joined file).
    writeFile(dir.filePath("Y.bin"), randomBytes(3000, 5));
    // 3,000 bytes at Size 1000 give four pieces (968, 1,000, 1,000 and 32 data bytes), so removing
    // Y.001 leaves a gap in the middle.
    TFileSplitter split;
    split.FileName = dir.filePath("Y.bin");
    split.Size = 1000;
    ASSERT_TRUE(split.Split());
    ASSERT_TRUE(QFile::remove(dir.filePath("Y.001")));
    writeFile(dir.filePath("out.zip"), "old");
    ScriptedPrompts prompts;
    TFileSplitter join;
    join.FileName = dir.filePath("out.zip");
    join.SplitFileName = dir.filePath("Y.SPL");
    EXPECT_FALSE(join.Join());
    // The prompt names the missing piece.
    EXPECT_TRUE(prompts.wasAsked("Y.001"));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.zip")));
    // No file starting with out.zip remains, so no partial output is left under another suffix
    // either.
    EXPECT_EQ(QDir(dir.path()).entryList({"out.zip*"}, QDir::Files), QStringList{});
}

TEST(FileSplitter, OwnerPlacesPiecesAndCanRefuseADisk) {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QByteArray data = randomBytes(2500, 11);
    writeFile(dir.filePath("Z.zip"), data);
    QDir(dir.path()).mkdir("disk2");
    TFileSplitter split;
    split.FileName = dir.filePath("Z.zip");
    split.Size = 1000;
    QList<int> asked;
    // The owner is called with the disk number, counted from 1, and the disk total, and may
    // rewrite the piece's path; from disk 2 on it sends the piece to disk2.
    split.OnNeedDisk = [&](int disk, int disks, QString& path, bool&) {
        asked << disk << disks;
        if (disk >= 2) path = dir.filePath("disk2/" + QFileInfo(path).fileName());
    };
    ASSERT_TRUE(split.Split());
    // 2,500 bytes make three pieces (968, 1,000 and 532 data bytes), so the owner is asked for
    // disks 1, 2 and 3 of 3.
    EXPECT_EQ(asked, (QList<int>{1, 3, 2, 3, 3, 3}));
    EXPECT_TRUE(QFile::exists(dir.filePath("disk2/Z.001")));
    EXPECT_TRUE(QFile::exists(dir.filePath("disk2/Z.002")));

    TFileSplitter join;
    join.FileName = dir.filePath("back.zip");
    join.SplitFileName = dir.filePath("Z.SPL");
    join.OnNeedDisk = [&](int disk, int, QString& path, bool& carryOn) {
        // Setting carryOn to false at disk 3 stops the join: it fails, reports itself cancelled
        // and leaves no output.
        if (disk == 3) carryOn = false;
        path = dir.filePath("disk2/" + QFileInfo(path).fileName());
    };
    EXPECT_FALSE(join.Join());
    EXPECT_TRUE(join.cancelled());
    EXPECT_FALSE(QFile::exists(dir.filePath("back.zip")));
    // The same object joins again after the cancel, with an owner that lets every disk through.
    join.OnNeedDisk = [&](int, int, QString& path, bool&) { path = dir.filePath("disk2/" + QFileInfo(path).fileName()); };
    ASSERT_TRUE(join.Join());
    EXPECT_TRUE(readFile(dir.filePath("back.zip")) == data);
    // With an owner set, the scripted prompts are never used.
    EXPECT_TRUE(prompts.asked.isEmpty());
}

} // namespace
