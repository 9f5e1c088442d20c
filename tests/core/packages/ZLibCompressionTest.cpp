/*
 * Tests TZLibCompression: CompressFiles writes one package from a list of files, and
 * DecompressFiles unpacks a package into a folder. The byte checks here show the layout of a
 * package. It starts with a little-endian 32-bit member count. Each member then holds a 32-bit
 * name length, the name bytes, a 32-bit unpacked size and a zlib stream. Int32, Deflate and Member
 * build packages by hand so that a test can make the fields disagree, and the fixture's Unpack
 * turns a refused package into its error text. Most tests check that a refused package leaves
 * nothing new on disk.
 */
#include "packages/ZLibCompression.h"
#include "support/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Encodes in little-endian order whatever the host's byte order, so Int32(5) gives the bytes 05 00
// 00 00 and Int32(-1) gives four 0xFF bytes.
QByteArray Int32(qint32 value) {
    const qint32 le = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&le), sizeof le);
}

// Sizes the buffer with compressBound, the largest output zlib can give for this input, then
// truncates it to the length compress2 writes back, so the result is exactly one zlib stream.
QByteArray Deflate(const QByteArray& data, int level = 9) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &length,
              reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
              level);
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

// One member written by hand: the fields can disagree with the stream.
QByteArray Member(const QByteArray& name, qint32 size, const QByteArray& stream) {
    // Fields follow each other with no padding: Member("a", 1, s) is 01 00 00 00, the byte 'a', 01
    // 00 00 00 and then the bytes of s.
    return Int32(static_cast<qint32>(name.size())) + name + Int32(size) + stream;
}
QByteArray Member(const QByteArray& name, const QByteArray& data) {
    // Takes the size from the data itself, so this overload yields a member whose size field
    // agrees with its stream.
    return Member(name, static_cast<qint32>(data.size()), Deflate(data));
}

class ZLibCompressionTest : public ::testing::Test {
protected:
    // Joins with '/', so Path("a/b.txt") names a file one folder below the per-test temporary
    // folder.
    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // Writes raw package bytes and unpacks them into "out"; returns the error text, "" on success.
    QString Unpack(const QByteArray& package, const QString& target = QStringLiteral("out")) {
        // Overwrites the same in.dtp on each call, which lets a test unpack many packages in a
        // loop; this file is the one entry expected beside "out" afterwards.
        WriteAll(Path(QStringLiteral("in.dtp")), package);
        try {
            // A fresh TZLibCompression is used; only EPackageError is caught, so any other
            // exception still fails the test.
            TZLibCompression().DecompressFiles(Path(QStringLiteral("in.dtp")), Path(target));
        } catch (const EPackageError& e) {
            return e.Message();
        }
        return {};
    }

    // QTemporaryDir removes its folder when destroyed, so each test starts with an empty one.
    QTemporaryDir dir;
    // Kept const: the tests below call both CompressFiles and DecompressFiles through it.
    const TZLibCompression zlib{};
};

} // namespace

TEST_F(ZLibCompressionTest, RoundTripsAListOfFiles) {
    // Random bytes from a fixed seed give a file that compresses poorly yet is the same on every
    // run.
    QByteArray binary(100000, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& byte : binary)
        byte = static_cast<char>(random.bounded(256));
    // Each line ends in CRLF, so the round trip must keep line ends byte for byte.
    const QByteArray xml = QByteArray("<theme>\r\n").repeated(500);
    WriteAll(Path("a/repositary.xml"), xml);
    WriteAll(Path("a/empty.txt"), {});
    WriteAll(Path("a/back.bmp"), binary);
    // Two inputs share the file name same.txt: both are packed, and on unpacking the later one in
    // the list wins.
    WriteAll(Path("a/same.txt"), "from a");
    WriteAll(Path("b/same.txt"), "from b, later");
    const QStringList files = {Path("a/repositary.xml"), Path("a/empty.txt"), Path("a/same.txt"),
                               Path("a/back.bmp"), Path("b/same.txt")};
    zlib.CompressFiles(files, Path("theme.dtp"));

    const QByteArray package = ReadAll(Path("theme.dtp"));
    // The first member traced by offset: the count 5 fills bytes 0..3, the name length 14 fills
    // bytes 4..7, the name fills bytes 8..21 and the unpacked size fills bytes 22..25, so the
    // stream starts at 26.
    EXPECT_EQ(package.left(4), Int32(5));
    EXPECT_EQ(package.mid(4, 4), Int32(14));
    EXPECT_EQ(package.mid(8, 14), "repositary.xml");
    EXPECT_EQ(package.mid(22, 4), Int32(static_cast<qint32>(xml.size())));
    // The zlib header of a stream written at the highest compression level.
    EXPECT_EQ(package.mid(26, 2), "\x78\xDA");

    // The target is three levels deep and does not exist yet; unpacking creates it.
    zlib.DecompressFiles(Path("theme.dtp"), Path("x/y/z"));
    // Four names for five members, since both same.txt members land on one file.
    EXPECT_EQ(Entries(Path("x/y/z")),
              QStringList({"back.bmp", "empty.txt", "repositary.xml", "same.txt"}));
    EXPECT_EQ(ReadAll(Path("x/y/z/repositary.xml")), xml);
    EXPECT_EQ(ReadAll(Path("x/y/z/empty.txt")), QByteArray());
    EXPECT_EQ(ReadAll(Path("x/y/z/back.bmp")), binary);
    EXPECT_EQ(ReadAll(Path("x/y/z/same.txt")), "from b, later");
}

TEST_F(ZLibCompressionTest, AnEmptyFileIsItsNameSizeZeroAndAnEightByteStream) {
    WriteAll(Path("empty.txt"), {});
    zlib.CompressFiles({Path("empty.txt")}, Path("p.dtp"));
    // Exact bytes: count 1, name length 9, the name, size 0, then an eight-byte zlib stream of no
    // data.
    EXPECT_EQ(ReadAll(Path("p.dtp")), Int32(1) + Int32(9) + "empty.txt" + Int32(0) +
                                          QByteArray("\x78\xDA\x03\x00\x00\x00\x00\x01", 8));
}

// A packer written in python with its own zlib binding: our writer gives the same bytes, and
// its packages (level 9, or other levels and a Windows-1252 name) unpack byte for byte.
TEST_F(ZLibCompressionTest, MatchesAnIndependentWriter) {
    const QString expected = TestDataPath(QStringLiteral("packages/expected/"));
    const QStringList names = {QStringLiteral("repositary.xml"), QStringLiteral("empty.txt"),
                               QStringLiteral("back.bmp"), QStringLiteral("caf\u00e9 \u20ac.txt")};
    QStringList files;
    for (const QString& name : names)
        files << expected + name;
    // Packs the same four files in the same order as the python packer did, so the two packages
    // can be compared whole.
    zlib.CompressFiles(files, Path("ours.dtp"));
    EXPECT_EQ(ReadAll(Path("ours.dtp")),
              ReadAll(TestDataPath(QStringLiteral("packages/python.dtp"))));

    for (const char* fixture : {"packages/python.dtp", "packages/python-mixed.dtp"}) {
        // section('/', 1) drops the leading "packages" part, so each fixture unpacks into its own
        // folder, python.dtp or python-mixed.dtp, under the temporary folder.
        const QString target = Path(QString::fromUtf8(fixture).section('/', 1));
        zlib.DecompressFiles(TestDataPath(QString::fromUtf8(fixture)), target);
        // Counting the entries shows that nothing was unpacked beyond the four expected files.
        EXPECT_EQ(Entries(target).size(), names.size()) << fixture;
        for (const QString& name : names)
            EXPECT_EQ(ReadAll(target + QLatin1Char('/') + name), ReadAll(expected + name))
                << fixture << " " << name.toStdString();
    }
}

TEST_F(ZLibCompressionTest, AnEmptyListWritesNothing) {
    // With no files nothing is created, and an existing file at the output path keeps its content.
    zlib.CompressFiles({}, Path("none.dtp"));
    EXPECT_FALSE(QFile::exists(Path("none.dtp")));
    WriteAll(Path("old.dtp"), "keep me");
    zlib.CompressFiles({}, Path("old.dtp"));
    EXPECT_EQ(ReadAll(Path("old.dtp")), "keep me");
}

TEST_F(ZLibCompressionTest, ACountOfZeroOrLessGivesAnEmptyFolderSeveralLevelsDeep) {
    // Zero, minus one and the smallest 32-bit value all mean no members; each gets its own target,
    // for example deep-1/a/b/c, so the folder creation is checked afresh.
    for (const qint32 count : {0, -1, std::numeric_limits<qint32>::min()}) {
        const QString target = QStringLiteral("deep%1/a/b/c").arg(count);
        // The package is just the count with nothing after it, and it is accepted.
        EXPECT_EQ(Unpack(Int32(count), target), QString()) << count;
        EXPECT_TRUE(QDir(Path(target)).exists()) << count;
        EXPECT_TRUE(Entries(Path(target)).isEmpty()) << count;
    }
}

TEST_F(ZLibCompressionTest, RefusesNamesThatAreNotPlainFileNames) {
    // The names cover empty and dot names, parent references, both slash kinds, absolute paths,
    // drive letters with and without a path, control characters and a name 201 bytes long; the
    // control-character literal is split after \x01 because a following b would be read as part of
    // the hex escape.
    const QByteArray names[] = {"",
                                ".",
                                "..",
                                "../evil.txt",
                                "a/b.txt",
                                "a\\b.txt",
                                "..\\evil",
                                "/etc/evil",
                                "\\evil",
                                "C:",
                                "C:evil",
                                "D:\\evil",
                                "a\x01"
                                "b",
                                "tab\there",
                                QByteArray(201, 'n')};
    for (const QByteArray& name : names) {
        // A good member first: it must not be written either.
        const QByteArray package = Int32(2) + Member("good.txt", "fine") + Member(name, "bad");
        // A good member comes first, so a missing "out" folder shows that the whole package was
        // checked before anything was written.
        const QString error = Unpack(package);
        EXPECT_FALSE(error.isEmpty()) << name.constData();
        EXPECT_FALSE(QFileInfo::exists(Path("out"))) << name.constData();
        // Only the input remains, so no scratch file is left in the temporary folder either.
        EXPECT_EQ(Entries(dir.path()), QStringList({"in.dtp"})) << name.constData();
    }
    // The error message names the refused member.
    EXPECT_TRUE(Unpack(Int32(1) + Member("..\\evil", "bad")).contains(QStringLiteral("..\\evil")));

    // The packer refuses them as well, before it creates anything.
    for (const char* name : {"back\\slash.txt", "drive:name.txt", "ctl\x02.txt"}) {
        // These names are legal on the test's file system, so the files exist and only the
        // packer's own check can refuse them.
        WriteAll(Path("src/") + QString::fromUtf8(name), "data");
        EXPECT_THROW(zlib.CompressFiles({Path("src/") + QString::fromUtf8(name)}, Path("p.dtp")),
                     EPackageError)
            << name;
        EXPECT_FALSE(QFile::exists(Path("p.dtp"))) << name;
    }
}

TEST_F(ZLibCompressionTest, ReadsNamesAsUTF8OrElseWindows1252) {
    // Valid UTF-8 is read as UTF-8.
    EXPECT_EQ(TZLibCompression::DecodeName("caf\xC3\xA9"), QStringLiteral("caf\u00e9"));
    // A lone 0xE9 is not valid UTF-8, so the whole name falls back to Windows-1252, where 0xE9 is
    // é and 0x80 is the euro sign.
    EXPECT_EQ(TZLibCompression::DecodeName("caf\xE9 \x80"), QStringLiteral("caf\u00e9 \u20ac"));
    // In Windows-1252, 0x93 and 0x94 are the curly double quotes.
    EXPECT_EQ(TZLibCompression::DecodeName("\x93quoted\x94"), QStringLiteral("\u201cquoted\u201d"));
    // A member with a Windows-1252 name is written to disk under its decoded Unicode name.
    EXPECT_EQ(Unpack(Int32(1) + Member("na\xEFve.txt", "x")), QString());
    EXPECT_EQ(ReadAll(Path("out/na\u00efve.txt")), "x");
}

TEST_F(ZLibCompressionTest, RefusesSizeFieldsThatDisagreeWithTheStream) {
    // 1000 bytes of repeated digits, so the only correct size field is 1000.
    const QByteArray data = QByteArray("0123456789").repeated(100);
    struct Case {
        const char* name;
        QByteArray package;
    } const cases[] = {
        {"size too large", Int32(1) + Member("a.txt", 1001, Deflate(data))},
        {"size too small", Int32(1) + Member("a.txt", 999, Deflate(data))},
        {"size zero for data", Int32(1) + Member("a.txt", 0, Deflate(data))},
        {"negative size", Int32(1) + Member("a.txt", -1, Deflate(data))},
        // Ten megabytes of zeros claimed to be ten bytes: never written past the ten.
        {"decompression bomb", Int32(1) + Member("a.txt", 10, Deflate(QByteArray(10 << 20, '\0')))},
        {"size no stream can give", Int32(1) + Member("a.txt", 0x7FFFFFFF, Deflate(data))},
        {"count past the file", Int32(1000) + Member("a.txt", data)},
        {"huge count", Int32(0x7FFFFFFF) + Member("a.txt", data)},
        {"negative name length", Int32(1) + Int32(-4) + "a.txt" + Int32(1000) + Deflate(data)},
        {"name length past the file", Int32(1) + Int32(100000) + "a.txt"},
        {"not a zlib stream", Int32(1) + Member("a.txt", 1000, QByteArray(40, 'x'))},
        {"a raw deflate stream", Int32(1) + Member("a.txt", 1000, Deflate(data).mid(2))},
        {"bad checksum", Int32(1) + Member("a.txt", 1000, Deflate(data).chopped(1) + "\x00")},
    };
    // A file already sits at the member's path and must survive every refused package, which shows
    // that no case writes even part of its output.
    WriteAll(Path("out/a.txt"), "already there");
    for (const Case& c : cases) {
        EXPECT_FALSE(Unpack(c.package).isEmpty()) << c.name;
        EXPECT_EQ(ReadAll(Path("out/a.txt")), "already there") << c.name;
        // No other entry appears, so no scratch file is left behind.
        EXPECT_EQ(Entries(Path("out")), QStringList({"a.txt"})) << c.name;
    }
}

TEST_F(ZLibCompressionTest, RefusesATruncatedPackageAtEveryLength) {
    const QByteArray whole = ReadAll(TestDataPath(QStringLiteral("packages/python.dtp")));
    // Every proper prefix of a good package, from one byte to all but the last, must be refused
    // without creating "out"; ASSERT stops at the first failure instead of reporting thousands.
    for (qsizetype length = 1; length < whole.size(); ++length) {
        ASSERT_FALSE(Unpack(whole.left(length)).isEmpty()) << length;
        ASSERT_FALSE(QFileInfo::exists(Path("out"))) << length;
    }
    // The whole file unpacks, so the prefixes were refused only for being cut short.
    EXPECT_EQ(Unpack(whole), QString());
}

TEST_F(ZLibCompressionTest, ContinuesRightAfterEachStream) {
    // Streams at different levels back to back, the first one tiny: the reader must not lose
    // the bytes the inflater saw beyond a stream's end.
    const QByteArray big = QByteArray("abcdefgh").repeated(20000);
    // Level 0 stores "end" without compressing it and level 1 differs from Deflate's default of 9,
    // so the reader meets streams of several shapes in a row.
    const QByteArray package = Int32(4) + Member("1", "") + Member("2", "x") +
                               Member("3", static_cast<qint32>(big.size()), Deflate(big, 1)) +
                               Member("4", 3, Deflate("end", 0));
    EXPECT_EQ(Unpack(package), QString());
    EXPECT_EQ(ReadAll(Path("out/1")), QByteArray());
    EXPECT_EQ(ReadAll(Path("out/2")), "x");
    EXPECT_EQ(ReadAll(Path("out/3")), big);
    EXPECT_EQ(ReadAll(Path("out/4")), "end");
}

// The file ends with its last member: bytes after it (or after a count that promises no
// member) make the package damaged, and nothing is written, not even the folder.
TEST_F(ZLibCompressionTest, BytesAfterTheLastMemberAreDamage) {
    // A valid one-member package that each case below extends.
    const QByteArray one = Int32(1) + Member("repositary.xml", "<theme/>");
    const struct {
        const char* what;
        QByteArray package;
    } cases[] = {
        {"count 0, then bytes", Int32(0) + "junk"},
        {"count -1, then bytes", Int32(-1) + QByteArray(5000, 'x')},
        {"a member, then one byte", one + "x"},
        {"a member, then a whole second member", one + Member("extra.txt", "more")},
        {"a member, then zero bytes of padding", one + QByteArray(16, '\0')},
    };
    for (const auto& c : cases) {
        const QString error = Unpack(c.package);
        // The error must both call the package damaged and mention the bytes that follow.
        EXPECT_TRUE(error.contains(QStringLiteral("is damaged")))
            << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("follow"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Path("out"))) << c.what;
    }
    // The unextended package unpacks, so each case failed only for its extra bytes.
    EXPECT_EQ(Unpack(one), QString());
}

namespace {
// A member of 0 bytes compressed: the smallest member a package can hold.
QByteArray EmptyMember(int i) {
    // Names cycle through "0" to "6", so many members share a name; each member holds no data.
    return Member(QByteArray::number(i % 7), "");
}

// The zlib stream of `size` zero bytes, made piece by piece so the test holds no large buffer.
QByteArray DeflateZeros(qint64 size) {
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocators.
    z_stream z{};
    deflateInit(&z, 1);
    // A single 1 MiB block of zeros is fed again and again, so the whole input is never built.
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        // For 128 MiB the loop takes 128 blocks, and left reaches 0 on the last one, which is fed
        // with Z_FINISH. For size 0 the first pass finishes at once and gives the stream of no
        // data.
        const qint64 take = std::min<qint64>(left, zeros.size());
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = static_cast<uInt>(take);
        // Drains output until deflate leaves room in the buffer, because a full buffer means more
        // output may be waiting.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}
} // namespace

// A package may hold at most 10000 files and 256 MiB unpacked; either bound is checked before
// anything is written, and the message says which one was passed. At the bounds a package is
// accepted: a file put where the folder should go then makes the later target check fail
// instead, without writing gigabytes in a test.
TEST_F(ZLibCompressionTest, BoundsTheMemberCountAndTheUnpackedSize) {
    constexpr qint64 MiB = 1024 * 1024;
    QByteArray members;
    for (int i = 0; i < 10000; ++i)
        members += EmptyMember(i);
    // One 128 MiB stream serves every 128 MiB member in the cases below.
    const QByteArray half = DeflateZeros(128 * MiB);
    // 10001 members: the 10000 shared ones plus one more empty member.
    const QByteArray tooMany = Int32(10001) + members + EmptyMember(10000);
    const QByteArray tenThousand = Int32(10000) + members;
    // One byte over 256 MiB, in a single size field.
    const qint32 overSize = static_cast<qint32>(256 * MiB + 1);
    const struct {
        const char* what;
        QByteArray package;
        const char* bound; // "" when the package is within its bounds
    } cases[] = {
        {"10001 files", tooMany, "10000"},
        {"10000 files", tenThousand, ""},
        // Refused on its size field alone: its data is never inflated.
        {"one member of 256 MiB + 1", Int32(1) + Member("big", overSize, QByteArray(300000, 'z')),
         "256 MiB"},
        {"two members of 128 MiB and 128 MiB + 1",
         Int32(2) + Member("a", qint32(128 * MiB), half) + Member("b", qint32(128 * MiB + 1), half),
         "256 MiB"},
        {"two members of 128 MiB",
         Int32(2) + Member("a", qint32(128 * MiB), half) + Member("b", qint32(128 * MiB), half),
         ""},
    };
    for (const auto& c : cases) {
        // Removes the blocking file that a previous within-bounds case left at "out".
        QFile::remove(Path("out"));
        // An empty bound marks a package inside both limits.
        const bool within = c.bound[0] == '\0';
        if (within)
            WriteAll(Path("out"), "a file in the way");
        const QString error = Unpack(c.package);
        if (within) {
            EXPECT_TRUE(error.contains(QStringLiteral("in the way")))
                << c.what << ": " << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.contains(QStringLiteral("too large")))
            << c.what << ": " << error.toStdString();
        // The message must name the bound that was passed, 10000 or 256 MiB.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.bound)))
            << c.what << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path("out"))) << c.what;
    }
}

TEST_F(ZLibCompressionTest, ReplacesSameNamedFilesAndKeepsTheOthers) {
    WriteAll(Path("out/repositary.xml"), "old theme");
    WriteAll(Path("out/mine.bmp"), "user's own");
    EXPECT_EQ(Unpack(Int32(1) + Member("repositary.xml", "new theme")), QString());
    EXPECT_EQ(ReadAll(Path("out/repositary.xml")), "new theme");
    EXPECT_EQ(ReadAll(Path("out/mine.bmp")), "user's own");
    // Exactly the two files remain, so the replacement leaves no temporary file.
    EXPECT_EQ(Entries(Path("out")),
              QStringList({"mine.bmp", "repositary.xml"})); // no temporary files
}

TEST_F(ZLibCompressionTest, AFailedPackLeavesTheOldPackageAndNoScratchFile) {
    WriteAll(Path("pkg/theme.dtp"), "the old package");
    WriteAll(Path("a.txt"), "a");
    const QString cwdBefore = QDir::currentPath();
    // A missing input makes packing fail after a good one has been read.
    EXPECT_THROW(zlib.CompressFiles({Path("a.txt"), Path("missing.txt")}, Path("pkg/theme.dtp")),
                 EPackageError);
    // A folder given as an input file fails too.
    EXPECT_THROW(zlib.CompressFiles({Path("a.txt"), dir.path()}, Path("pkg/theme.dtp")),
                 EPackageError);
    // The existing package is unchanged after both failures, and nothing else appears in its
    // folder.
    EXPECT_EQ(ReadAll(Path("pkg/theme.dtp")), "the old package");
    EXPECT_EQ(Entries(Path("pkg")), QStringList({"theme.dtp"}));
    // No scratch folder appears under the working directory either.
    EXPECT_FALSE(QFile::exists(cwdBefore + QStringLiteral("/tmp")));
    // Unpacking a package that does not exist throws the same error type.
    EXPECT_THROW(zlib.DecompressFiles(Path("no-such.dtp"), Path("out")), EPackageError);
}

// The fuzzer's corpus (and any input that once broke the reader): each package is refused
// before anything is written, or unpacks plain files inside the target and nowhere else.
TEST_F(ZLibCompressionTest, ReplaysTheFuzzCorpus) {
    const QDir folder(TestDataPath(QStringLiteral("packages/fuzz")));
    const QStringList inputs = folder.entryList(QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    int accepted = 0;
    for (const QString& name : inputs) {
        // Each input starts with no output folder, so a refused input can be seen to create none.
        QDir(Path("out")).removeRecursively();
        const QString error = Unpack(ReadAll(folder.filePath(name)));
        if (error.isEmpty()) {
            ++accepted;
            // An accepted input may only produce regular files, not folders or links.
            for (const QFileInfo& entry :
                 QDir(Path("out"))
                     .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                EXPECT_TRUE(entry.isFile()) << name.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(Path("out"))) << name.toStdString();
        }
        // The temporary folder holds in.dtp, plus "out" when the input was accepted.
        EXPECT_EQ(Entries(dir.path()).size(), error.isEmpty() ? 2 : 1) << name.toStdString();
    }
    EXPECT_GT(accepted, 0); // the corpus holds good packages too
}
