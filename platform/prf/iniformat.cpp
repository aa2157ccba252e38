// iniformat.cpp - reader and writer of the binary INI format.
//
// The reader trusts nothing in the file: it claims the byte range of every
// record it follows, so a chain that leaves the file, points back into a
// record already read or overlaps one ends there. The number of records is
// therefore bounded by the file size, whatever the links say.
#include "iniformat.hpp"

#include <cstring>
#include <iterator>
#include <map>

namespace os2::prf {

// ---- model -----------------------------------------------------------------

bool validName(std::string_view name)
{
    // The limit leaves room for the NUL in a 16-bit length: 65534 characters are stored as 65535.
    // An embedded NUL would make the reader cut the name short.
    return !name.empty() && name.size() <= kMaxNameLength &&
           name.find('\0') == std::string_view::npos;
}

const IniApp *IniData::findApp(std::string_view app) const
{
    auto it = index_.find(std::string(app));
    return it == index_.end() ? nullptr : &apps_[it->second];
}

const IniKey *IniData::findKey(std::string_view app, std::string_view key) const
{
    const IniApp *a = findApp(app);
    if (!a)
        return nullptr;
    auto it = a->index.find(std::string(key));
    return it == a->index.end() ? nullptr : &a->keys[it->second];
}

IniApp *IniData::appFor(std::string_view app, bool create)
{
    auto it = index_.find(std::string(app));
    if (it != index_.end())
        return &apps_[it->second];
    if (!create)
        return nullptr;
    apps_.push_back(IniApp{std::string(app), {}, {}});
    index_.emplace(std::string(app), apps_.size() - 1);
    return &apps_.back();
}

bool IniData::set(std::string_view app, std::string_view key, std::string_view data)
{
    // Checked before appFor() creates anything, so a refused call leaves no empty application
    // behind.
    if (!validName(app) || !validName(key) || data.size() > kMaxDataLength)
        return false;
    IniApp *a = appFor(app, true);
    auto it = a->index.find(std::string(key));
    if (it != a->index.end()) {
        a->keys[it->second].data.assign(data);
        return true;
    }
    a->keys.push_back(IniKey{std::string(key), std::string(data)});
    a->index.emplace(std::string(key), a->keys.size() - 1);
    return true;
}

bool IniData::addIfAbsent(std::string_view app, std::string_view key, std::string_view data)
{
    // The first value wins. False covers both a duplicate and data set() refuses; readIni() counts
    // either as skipped.
    if (findKey(app, key))
        return false;
    return set(app, key, data);
}

// Erasing shifts later positions: with A, B, C at 0, 1, 2, removing B puts C at 1, and the old
// index would still say 2.
void IniData::reindexApps()
{
    index_.clear();
    for (size_t i = 0; i < apps_.size(); ++i)
        index_.emplace(apps_[i].name, i);
}

void IniData::reindexKeys(IniApp &a)
{
    a.index.clear();
    for (size_t i = 0; i < a.keys.size(); ++i)
        a.index.emplace(a.keys[i].name, i);
}

bool IniData::eraseKey(std::string_view app, std::string_view key)
{
    IniApp *a = appFor(app, false);
    if (!a)
        return false;
    auto it = a->index.find(std::string(key));
    if (it == a->index.end())
        return false;
    a->keys.erase(a->keys.begin() + static_cast<std::ptrdiff_t>(it->second));
    // The last key takes the application with it, and a no longer points at this application after
    // that, so only the other case reindexes its keys.
    if (a->keys.empty())
        return eraseApp(app);
    reindexKeys(*a);
    return true;
}

bool IniData::eraseApp(std::string_view app)
{
    auto it = index_.find(std::string(app));
    if (it == index_.end())
        return false;
    apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindexApps();
    return true;
}

// Order counts: the same keys in another sequence compare unequal. The indexes are derived from
// the vectors and need no comparison.
bool IniData::operator==(const IniData &other) const
{
    if (apps_.size() != other.apps_.size())
        return false;
    for (size_t i = 0; i < apps_.size(); ++i) {
        const IniApp &a = apps_[i], &b = other.apps_[i];
        if (a.name != b.name || a.keys.size() != b.keys.size())
            return false;
        for (size_t k = 0; k < a.keys.size(); ++k)
            if (a.keys[k].name != b.keys[k].name || a.keys[k].data != b.keys[k].data)
                return false;
    }
    return true;
}

// ---- reader ----------------------------------------------------------------

namespace {

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Bounds-checked access to a buffer it does not own. Only records are claimed; name() and data()
// check limits but take no range, so several records may share one string.
class Reader {
public:
    Reader(const unsigned char *b, size_t n) : bytes_(b), size_(n) {}

    // Takes [off, off + len) for a record; false when it leaves the file
    // or overlaps a range already taken.
    bool claim(uint32_t off, size_t len)
    {
        if (off > size_ || len > size_ - off)
            return false;
        size_t end = size_t(off) + len;
        // Ranges taken never overlap, so checking the two neighbours is enough. With [0, 20)
        // taken, a claim of [10, 30) fails on the previous range's end, 20 > 10; with [50, 70)
        // taken, [40, 60) fails on the next one's start, 50 < 60.
        auto next = taken_.lower_bound(off);
        if (next != taken_.end() && next->first < end)
            return false;
        if (next != taken_.begin() && std::prev(next)->second > off)
            return false;
        taken_.emplace(off, end);
        return true;
    }

    // A stored name: both lengths agree, it lies inside the file and ends
    // with its NUL within the stored length.
    bool name(uint16_t len1, uint16_t len2, uint32_t off, std::string &out) const
    {
        if (len1 != len2 || len1 < 2 || off > size_ || len1 > size_ - off)
            return false;
        const char *p = reinterpret_cast<const char *>(bytes_ + off);
        size_t n = strnlen(p, len1);
        // Rejects an empty name and one with no NUL in range. A NUL earlier than the length allows
        // is accepted and ends the name there.
        if (n == 0 || n == len1)
            return false;
        out.assign(p, n);
        return true;
    }

    bool data(uint16_t len1, uint16_t len2, uint32_t off, std::string &out) const
    {
        // Unlike a name, data may be empty or hold NULs, and an offset equal to the file size
        // passes when the length is 0.
        if (len1 != len2 || off > size_ || len1 > size_ - off)
            return false;
        out.assign(reinterpret_cast<const char *>(bytes_ + off), len1);
        return true;
    }

    // Unchecked; call it only for a range claim() has accepted.
    const unsigned char *at(uint32_t off) const { return bytes_ + off; }

private:
    const unsigned char *bytes_;
    size_t size_;
    std::map<size_t, size_t> taken_;    // start -> end of every record read
};

} // namespace

IniData readIni(const unsigned char *bytes, size_t size, IniReadReport *report)
{
    IniData out;
    IniReadReport local;
    IniReadReport &rep = report ? *report : local;
    rep = IniReadReport{};

    // The size is tested before le32() touches the bytes; on failure signatureOk stays false,
    // which tells a foreign file from an empty one.
    if (!bytes || size < sizeof(IniFileHeader) || le32(bytes) != kIniSignature)
        return out;
    rep.signatureOk = true;

    Reader rd(bytes, size);
    // Taking the header makes a link back into the first 20 bytes fail like any other overlap.
    rd.claim(0, sizeof(IniFileHeader));

    uint32_t appOff = le32(bytes + offsetof(IniFileHeader, ulFirstApp));
    while (appOff != 0) {
        if (!rd.claim(appOff, sizeof(IniAppRecord))) {
            ++rep.skipped;
            break;
        }
        const unsigned char *ar = rd.at(appOff);
        // Read ahead of the name, so that a damaged name costs this application only; its keys are
        // not visited and it counts as one skip.
        uint32_t nextApp = le32(ar + offsetof(IniAppRecord, ulNextApp));
        std::string appName;
        if (!rd.name(le16(ar + offsetof(IniAppRecord, usNameLength1)),
                     le16(ar + offsetof(IniAppRecord, usNameLength2)),
                     le32(ar + offsetof(IniAppRecord, ulNameOffset)), appName)) {
            ++rep.skipped;
            appOff = nextApp;
            continue;
        }

        uint32_t keyOff = le32(ar + offsetof(IniAppRecord, ulFirstKey));
        while (keyOff != 0) {
            if (!rd.claim(keyOff, sizeof(IniKeyRecord))) {
                ++rep.skipped;
                break;
            }
            const unsigned char *kr = rd.at(keyOff);
            // Advanced before the checks below, so a bad key does not stop the chain.
            keyOff = le32(kr + offsetof(IniKeyRecord, ulNextKey));
            std::string keyName, value;
            // An application appears in the result only with its first good key. A second record
            // of the same name adds its new keys to the first one's, and repeated keys count as
            // skipped.
            if (!rd.name(le16(kr + offsetof(IniKeyRecord, usNameLength1)),
                         le16(kr + offsetof(IniKeyRecord, usNameLength2)),
                         le32(kr + offsetof(IniKeyRecord, ulNameOffset)), keyName) ||
                !rd.data(le16(kr + offsetof(IniKeyRecord, usDataLength1)),
                         le16(kr + offsetof(IniKeyRecord, usDataLength2)),
                         le32(kr + offsetof(IniKeyRecord, ulDataOffset)), value) ||
                !out.addIfAbsent(appName, keyName, value))
                ++rep.skipped;
        }
        appOff = nextApp;
    }
    return out;
}

// ---- writer ----------------------------------------------------------------
//
// Layout: the header, then per application its record and name, followed
// by each of its keys as record, name and data.

namespace {

void put32(std::string &s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xff);
}

void put16(std::string &s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8);
}

} // namespace

std::string writeIni(const IniData &data)
{
    // Counted in 64 bits: on a 32-bit host size_t would wrap before the
    // 32-bit offsets of the format run out.
    uint64_t total64 = sizeof(IniFileHeader);
    // Has to add up the same pieces the loop below writes. Application A with key K and data xy:
    // 20 for the header, 20 + 2 for the application, 24 + 2 + 2 for the key, 70 in all.
    for (const IniApp &a : data.apps()) {
        total64 += sizeof(IniAppRecord) + uint64_t(a.name.size()) + 1;
        for (const IniKey &k : a.keys)
            total64 += sizeof(IniKeyRecord) + uint64_t(k.name.size()) + 1 + k.data.size();
    }
    if (total64 >= 0xFFFFFFFFull)
        return std::string();
    size_t total = size_t(total64);

    // The zero fill supplies the NUL after each name and the reserved words, which are not written
    // below.
    std::string out(total, '\0');
    put32(out, offsetof(IniFileHeader, ulSignature), kIniSignature);
    put32(out, offsetof(IniFileHeader, ulFirstApp),
          data.empty() ? 0 : uint32_t(sizeof(IniFileHeader)));
    put32(out, offsetof(IniFileHeader, ulFileLength), uint32_t(total));

    size_t pos = sizeof(IniFileHeader);
    const auto &apps = data.apps();
    for (size_t i = 0; i < apps.size(); ++i) {
        const IniApp &a = apps[i];
        size_t rec = pos;
        size_t appLen = sizeof(IniAppRecord) + a.name.size() + 1;
        // The link to the next application is written before the keys are, so the length of the
        // whole block is summed first.
        for (const IniKey &k : a.keys)
            appLen += sizeof(IniKeyRecord) + k.name.size() + 1 + k.data.size();
        // set() limits names and data, so the 16-bit lengths here and below do not truncate.
        uint16_t nameLen = uint16_t(a.name.size() + 1);
        put32(out, rec + offsetof(IniAppRecord, ulNextApp),
              i + 1 < apps.size() ? uint32_t(rec + appLen) : 0);
        // In the 70-byte example the record is at 20 and its name at 40, so the first key is at
        // 42.
        put32(out, rec + offsetof(IniAppRecord, ulFirstKey),
              a.keys.empty() ? 0 : uint32_t(rec + sizeof(IniAppRecord) + nameLen));
        put16(out, rec + offsetof(IniAppRecord, usNameLength1), nameLen);
        put16(out, rec + offsetof(IniAppRecord, usNameLength2), nameLen);
        put32(out, rec + offsetof(IniAppRecord, ulNameOffset), uint32_t(rec + sizeof(IniAppRecord)));
        pos = rec + sizeof(IniAppRecord);
        std::memcpy(&out[pos], a.name.data(), a.name.size());
        pos += nameLen;

        for (size_t k = 0; k < a.keys.size(); ++k) {
            const IniKey &key = a.keys[k];
            size_t krec = pos;
            uint16_t kLen = uint16_t(key.name.size() + 1);
            uint16_t dLen = uint16_t(key.data.size());
            size_t keyLen = sizeof(IniKeyRecord) + kLen + dLen;
            put32(out, krec + offsetof(IniKeyRecord, ulNextKey),
                  k + 1 < a.keys.size() ? uint32_t(krec + keyLen) : 0);
            put16(out, krec + offsetof(IniKeyRecord, usNameLength1), kLen);
            put16(out, krec + offsetof(IniKeyRecord, usNameLength2), kLen);
            put32(out, krec + offsetof(IniKeyRecord, ulNameOffset), uint32_t(krec + sizeof(IniKeyRecord)));
            put16(out, krec + offsetof(IniKeyRecord, usDataLength1), dLen);
            put16(out, krec + offsetof(IniKeyRecord, usDataLength2), dLen);
            // Continuing the example, the key at 42 has its name at 66 and its data at 68.
            put32(out, krec + offsetof(IniKeyRecord, ulDataOffset),
                  uint32_t(krec + sizeof(IniKeyRecord) + kLen));
            pos = krec + sizeof(IniKeyRecord);
            std::memcpy(&out[pos], key.name.data(), key.name.size());
            pos += kLen;
            // Empty data copies nothing, yet its offset points just behind the name, which may be
            // the end of the file; the reader accepts that.
            if (dLen)
                std::memcpy(&out[pos], key.data.data(), dLen);
            pos += dLen;
        }
    }
    return out;
}

} // namespace os2::prf
