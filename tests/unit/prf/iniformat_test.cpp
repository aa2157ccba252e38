// The INI reader and writer against hand-computed file images: the layout
// must be byte for byte the one other OS/2 programs read, and a damaged,
// truncated or foreign file must give what can be read and nothing else.
#include "../../../platform/prf/iniformat.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using os2::prf::IniData;
using os2::prf::IniReadReport;
using os2::prf::readIni;
using os2::prf::writeIni;

namespace {

using Bytes = std::vector<unsigned char>;

// Stores v lowest byte first whatever the host's byte order, so 104 becomes 68 00 00 00 in hex.
// The four bytes must already lie inside b, because nothing here grows it.
void put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (unsigned char)(v >> (8 * i));
}

// Same byte order as put32 for the 16-bit length fields: 0x0102 is stored as 02 01.
void put16(Bytes &b, size_t at, uint16_t v)
{
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}

// Copies exactly n bytes and does not stop at a NUL. Passing 4 for "App" therefore includes its
// terminator, and binary data with zeros in it would be copied whole.
void putText(Bytes &b, size_t at, const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        b[at + i] = (unsigned char)s[i];
}

// Two applications, written out by hand from the format rules:
//   "App": "K1" = 01 02 03 04, "S" = "hi\0"
//   "B":   "x"  = (no bytes)
//   0   header           20 bytes
//   20  app "App"        record 20, name at 40 (4 bytes)
//   44  key "K1"         record 24, name at 68 (3), data at 71 (4)
//   75  key "S"          record 24, name at 99 (2), data at 101 (3)
//   104 app "B"          record 20, name at 124 (2)
//   126 key "x"          record 24, name at 150 (2), data at 152 (0)
//   152 end of file
constexpr size_t kAppB = 104;
constexpr size_t kFileLength = 152;

// The buffer starts zeroed and the fields that are not set below stay zero: bytes 12 to 19 of the
// header, and the four bytes after the second offset in an application record or after the first
// in a key record. The writer test compares these bytes too.
Bytes sampleImage()
{
    Bytes b(kFileLength, 0);
    put32(b, 0, 0xFFFFFFFF);
    // The header holds the offset of the first application at 4 and the length of the file at 8.
    // Offsets count from the start of the file.
    put32(b, 4, 20);
    put32(b, 8, kFileLength);

    put32(b, 20, 104);      // next application
    put32(b, 24, 44);       // first key
    // Each length is stored twice and a name's length counts its NUL, so "App" gives 4 and 4. The
    // reader has to skip a record whose two copies differ.
    put16(b, 32, 4);
    put16(b, 34, 4);
    put32(b, 36, 40);
    putText(b, 40, "App", 4);

    // The pieces follow each other without padding: record 44 + 24 = 68 for the name, 68 + 3 = 71
    // for the data, 71 + 4 = 75 for the next key. Records may thus start at odd offsets.
    put32(b, 44, 75);       // next key
    put16(b, 52, 3);
    put16(b, 54, 3);
    put32(b, 56, 68);
    put16(b, 60, 4);
    put16(b, 62, 4);
    put32(b, 64, 71);
    putText(b, 68, "K1", 3);
    putText(b, 71, "\x01\x02\x03\x04", 4);

    // A next offset of 0 ends the chain, here the keys of "App".
    put32(b, 75, 0);
    put16(b, 83, 2);
    put16(b, 85, 2);
    put32(b, 87, 99);
    put16(b, 91, 3);
    put16(b, 93, 3);
    put32(b, 95, 101);
    putText(b, 99, "S", 2);
    putText(b, 101, "hi", 3);

    put32(b, 104, 0);
    put32(b, 108, 126);
    put16(b, 116, 2);
    put16(b, 118, 2);
    put32(b, 120, 124);
    putText(b, 124, "B", 2);

    put32(b, 126, 0);
    put16(b, 134, 2);
    put16(b, 136, 2);
    put32(b, 138, 150);
    put16(b, 142, 0);
    put16(b, 144, 0);
    // An empty value still has a data offset, and here it equals the file length. The reader must
    // accept that as long as the data length is 0.
    put32(b, 146, 152);
    putText(b, 150, "x", 2);
    return b;
}

// The same content as sampleImage, in the model's form. The explicit lengths matter: 3 for "hi"
// makes the NUL part of the data, while "x" is a key that exists with no data.
IniData sampleData()
{
    IniData d;
    d.set("App", "K1", std::string("\x01\x02\x03\x04", 4));
    d.set("App", "S", std::string("hi", 3));
    d.set("B", "x", "");
    return d;
}

IniData read(const Bytes &b, IniReadReport *rep = nullptr)
{
    return readIni(b.data(), b.size(), rep);
}

// Everything the reader returns must be in the original, unchanged.
void expectSubsetOf(const IniData &got, const IniData &full)
{
    for (const auto &a : got.apps())
        for (const auto &k : a.keys) {
            // ASSERT leaves only this helper, not the calling test, but it keeps the next line
            // from using a null pointer. Keys absent from got are accepted here, so callers check
            // separately for those that must be present.
            const auto *orig = full.findKey(a.name, k.name);
            ASSERT_NE(orig, nullptr) << a.name << "/" << k.name;
            EXPECT_EQ(orig->data, k.data) << a.name << "/" << k.name;
        }
}

} // namespace

TEST(IniFormat, WriterProducesTheHandComputedImage)
{
    std::string img = writeIni(sampleData());
    Bytes expected = sampleImage();
    // The sizes must match before the loop, which indexes img by the length of expected.
    ASSERT_EQ(img.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ((unsigned char)img[i], expected[i]) << "byte " << i;
}

TEST(IniFormat, ReaderReadsTheHandComputedImage)
{
    IniReadReport rep;
    IniData d = read(sampleImage(), &rep);
    EXPECT_TRUE(rep.signatureOk);
    EXPECT_EQ(rep.skipped, 0u);
    EXPECT_TRUE(d == sampleData());
    ASSERT_EQ(d.apps().size(), 2u);
    EXPECT_EQ(d.apps()[0].name, "App");
    EXPECT_EQ(d.apps()[1].name, "B");
}

TEST(IniFormat, EmptyProfileIsAHeaderOnly)
{
    // With no applications the offset at 4 stays 0, and the length field holds just the 20 bytes
    // of the header.
    std::string img = writeIni(IniData());
    ASSERT_EQ(img.size(), 20u);
    Bytes b(img.begin(), img.end());
    Bytes expected(20, 0);
    put32(expected, 0, 0xFFFFFFFF);
    put32(expected, 8, 20);
    EXPECT_EQ(b, expected);
    EXPECT_TRUE(read(b).empty());
}

TEST(IniFormat, TruncatedAtEveryLengthReadsOnlyWhatIsComplete)
{
    const Bytes full = sampleImage();
    const IniData all = sampleData();
    // The loop stops at 151 bytes, which still lacks the NUL of "x" at offset 151, so B/x is
    // incomplete at every length tried. The header keeps saying 152 throughout, so the reader has
    // to check against the real size.
    for (size_t len = 0; len < full.size(); ++len) {
        SCOPED_TRACE("length " + std::to_string(len));
        Bytes cut(full.begin(), full.begin() + len);
        IniData d = read(cut);
        expectSubsetOf(d, all);
        // "App" with its data ends at 104: from there on it is whole.
        if (len >= kAppB) {
            EXPECT_NE(d.findKey("App", "K1"), nullptr);
            EXPECT_NE(d.findKey("App", "S"), nullptr);
        }
        EXPECT_EQ(d.findKey("B", "x"), nullptr);
    }
}

TEST(IniFormat, DamagedRecordsAreSkipped)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(Bytes &);
        std::vector<const char *> present;   // "app/key"
        std::vector<const char *> missing;
    };
    // The offsets are those of the layout above. For example, 32 and 34 are the name lengths of
    // "App", 43 is its NUL, 64 is the data offset of K1 and 108 is the first key of B. Damage to
    // one record must cost only what hangs on it: a bad K1 still leaves App/S, but K1 pointing at
    // itself cuts off S. Looping chains must end with each key read once.
    const std::vector<Case> cases = {
        {"first application outside the file", [](Bytes &b) { put32(b, 4, 5000); },
         {}, {"App/K1", "App/S", "B/x"}},
        {"first application offset near 4 GB", [](Bytes &b) { put32(b, 4, 0xFFFFFFF0); },
         {}, {"App/K1", "B/x"}},
        {"application name length 0xFFFF", [](Bytes &b) { put16(b, 32, 0xFFFF); put16(b, 34, 0xFFFF); },
         {"B/x"}, {"App/K1", "App/S"}},
        {"application name lengths disagree", [](Bytes &b) { put16(b, 34, 3); },
         {"B/x"}, {"App/K1"}},
        {"application name without its NUL", [](Bytes &b) { b[43] = 'X'; },
         {"B/x"}, {"App/K1"}},
        {"key data length 0xFFFF", [](Bytes &b) { put16(b, 60, 0xFFFF); put16(b, 62, 0xFFFF); },
         {"App/S", "B/x"}, {"App/K1"}},
        {"key data offset outside the file", [](Bytes &b) { put32(b, 64, 0xFFFFFFFE); },
         {"App/S", "B/x"}, {"App/K1"}},
        {"key name offset outside the file", [](Bytes &b) { put32(b, 87, 1000); },
         {"App/K1", "B/x"}, {"App/S"}},
        {"key chain loops back to its first key", [](Bytes &b) { put32(b, 75, 44); },
         {"App/K1", "App/S", "B/x"}, {}},
        {"key points at itself", [](Bytes &b) { put32(b, 44, 44); },
         {"App/K1", "B/x"}, {"App/S"}},
        {"application chain loops back", [](Bytes &b) { put32(b, 104, 20); },
         {"App/K1", "App/S", "B/x"}, {}},
        {"key record overlapping an application record", [](Bytes &b) { put32(b, 108, 30); },
         {"App/K1", "App/S"}, {"B/x"}},
        {"key record inside the header", [](Bytes &b) { put32(b, 24, 4); },
         {"B/x"}, {"App/K1", "App/S"}},
        {"duplicate key name", [](Bytes &b) { putText(b, 99, "K1", 3); put16(b, 83, 3); put16(b, 85, 3); },
         {"App/K1", "B/x"}, {"App/S"}},
    };
    const IniData all = sampleData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = sampleImage();
        c.damage(b);
        IniReadReport rep;
        IniData d = read(b, &rep);
        // Every kind of damage must be reported, even a looping chain that loses no key.
        EXPECT_GT(rep.skipped, 0u);
        for (const char *p : c.present) {
            std::string s(p);
            size_t slash = s.find('/');
            EXPECT_NE(d.findKey(s.substr(0, slash), s.substr(slash + 1)), nullptr) << p;
        }
        for (const char *m : c.missing) {
            std::string s(m);
            size_t slash = s.find('/');
            EXPECT_EQ(d.findKey(s.substr(0, slash), s.substr(slash + 1)), nullptr) << m;
        }
        // This also covers the duplicate name: the K1 that stays must hold 01 02 03 04, not the
        // data of the second record.
        expectSubsetOf(d, all);
    }
}

TEST(IniFormat, ForeignFilesReadAsEmpty)
{
    const std::string text = "[Zeq Desktop Configuration]\r\nDebug Flag=0\r\n";
    IniReadReport rep;
    IniData d = readIni(reinterpret_cast<const unsigned char *>(text.data()), text.size(), &rep);
    EXPECT_FALSE(rep.signatureOk);
    EXPECT_TRUE(d.empty());
    // A null pointer is valid input when the size is 0.
    EXPECT_TRUE(readIni(nullptr, 0).empty());
}

TEST(IniFormat, RandomBytesBehindAValidHeaderReadConsistently)
{
    // Whatever the reader accepts from garbage must survive a write and a
    // second read unchanged.
    std::mt19937 rng(12345);
    // The seed is fixed, so a failing round number leads to the same bytes on every run.
    for (int round = 0; round < 3000; ++round) {
        size_t n = 20 + rng() % 400;
        Bytes b(n);
        // About one byte in four is drawn from below n, which gives more small values and so more
        // offsets that land inside the file.
        for (auto &c : b)
            c = (unsigned char)(rng() % 4 == 0 ? rng() % n : rng());
        put32(b, 0, 0xFFFFFFFF);
        // The first application starts at 20 to 27, right behind the header, so that the reader
        // gets past the header and into the garbage.
        put32(b, 4, 20 + rng() % 8);
        IniData first = read(b);
        std::string img = writeIni(first);
        IniData second = readIni(reinterpret_cast<const unsigned char *>(img.data()), img.size());
        ASSERT_TRUE(first == second) << "round " << round;
    }
}

TEST(IniFormat, ModelRefusesWhatTheFormatCannotHold)
{
    IniData d;
    EXPECT_FALSE(d.set("", "k", "v"));
    EXPECT_FALSE(d.set("a", "", "v"));
    EXPECT_FALSE(d.set(std::string("a\0b", 3), "k", "v"));
    // Data lengths are 16-bit fields, so 65535 bytes is the most a value can have.
    EXPECT_FALSE(d.set("a", "k", std::string(65536, 'x')));
    EXPECT_TRUE(d.set("a", "k", std::string(65535, 'x')));
    // A name's stored length includes its NUL: 65535 characters would need 65536, while 65534 need
    // 65535 and just fit.
    EXPECT_FALSE(d.set(std::string(65535, 'n'), "k", "v"));
    EXPECT_TRUE(d.set(std::string(65534, 'n'), "k", "v"));

    // Values and names at the limit must also survive the file, not only be accepted by the model.
    std::string img = writeIni(d);
    IniData back = readIni(reinterpret_cast<const unsigned char *>(img.data()), img.size());
    EXPECT_TRUE(back == d);
}
