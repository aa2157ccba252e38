// iniformat.hpp - the OS/2 binary INI format: records, an in-memory model,
// a defensive reader and a writer.
//
// File layout (little endian, offsets absolute from the start of the file):
//   header      signature 0xFFFFFFFF, offset of the first application
//               record (0: none), file length, two reserved words
//   application offset of the next application (0: last), offset of the
//               first key, a reserved word, name length twice, name offset
//   key         offset of the next key (0: last), a reserved word, name
//               length twice, name offset, data length twice, data offset
// Names are stored with their NUL, which the lengths count.
//
// This file depends on the standard library only: the fuzz target links it
// without the rest of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace os2::prf {

struct IniFileHeader {
    uint32_t ulSignature;      // 0xFFFFFFFF
    uint32_t ulFirstApp;
    uint32_t ulFileLength;
    uint32_t ulReserved1;
    uint32_t ulReserved2;
};

struct IniAppRecord {
    uint32_t ulNextApp;
    uint32_t ulFirstKey;
    uint32_t ulReserved;
    uint16_t usNameLength1;
    uint16_t usNameLength2;
    uint32_t ulNameOffset;
};

struct IniKeyRecord {
    uint32_t ulNextKey;
    uint32_t ulReserved;
    uint16_t usNameLength1;
    uint16_t usNameLength2;
    uint32_t ulNameOffset;
    uint16_t usDataLength1;
    uint16_t usDataLength2;
    uint32_t ulDataOffset;
};

static_assert(sizeof(IniFileHeader) == 20, "INI file header");
static_assert(offsetof(IniFileHeader, ulFirstApp) == 4, "INI file header");
static_assert(offsetof(IniFileHeader, ulFileLength) == 8, "INI file header");
static_assert(sizeof(IniAppRecord) == 20, "INI application record");
static_assert(offsetof(IniAppRecord, ulFirstKey) == 4, "INI application record");
static_assert(offsetof(IniAppRecord, usNameLength1) == 12, "INI application record");
static_assert(offsetof(IniAppRecord, usNameLength2) == 14, "INI application record");
static_assert(offsetof(IniAppRecord, ulNameOffset) == 16, "INI application record");
static_assert(sizeof(IniKeyRecord) == 24, "INI key record");
static_assert(offsetof(IniKeyRecord, usNameLength1) == 8, "INI key record");
static_assert(offsetof(IniKeyRecord, ulNameOffset) == 12, "INI key record");
static_assert(offsetof(IniKeyRecord, usDataLength1) == 16, "INI key record");
static_assert(offsetof(IniKeyRecord, ulDataOffset) == 20, "INI key record");

constexpr uint32_t kIniSignature = 0xFFFFFFFFu;
// A stored length is a USHORT that counts a name's NUL.
constexpr size_t kMaxNameLength = 0xFFFE;
constexpr size_t kMaxDataLength = 0xFFFF;

struct IniKey {
    std::string name;
    std::string data;           // raw bytes
};

struct IniApp {
    std::string name;
    std::vector<IniKey> keys;   // file order
    std::unordered_map<std::string, size_t> index;
};

// Applications and keys in file order, with lookup by name. An application
// exists only while it has keys.
class IniData {
public:
    const std::vector<IniApp> &apps() const { return apps_; }
    const IniApp *findApp(std::string_view app) const;
    const IniKey *findKey(std::string_view app, std::string_view key) const;
    // Adds or replaces; false when the names or the size cannot be stored.
    bool set(std::string_view app, std::string_view key, std::string_view data);
    // Adds a key unless the application already has one of that name.
    bool addIfAbsent(std::string_view app, std::string_view key, std::string_view data);
    bool eraseKey(std::string_view app, std::string_view key);
    bool eraseApp(std::string_view app);
    bool empty() const { return apps_.empty(); }
    bool operator==(const IniData &other) const;

private:
    IniApp *appFor(std::string_view app, bool create);
    void reindexApps();
    static void reindexKeys(IniApp &a);

    std::vector<IniApp> apps_;
    std::unordered_map<std::string, size_t> index_;
};

bool validName(std::string_view name);

struct IniReadReport {
    bool signatureOk = false;   // the file starts like an INI file
    size_t skipped = 0;         // records dropped as damaged or duplicate
};

// Reads what can be read. Every offset and length is checked against the
// size; a record that leaves the file or overlaps one already read ends its
// chain (that also cuts cycles); a record with a bad name or data is dropped
// and its chain goes on.
IniData readIni(const unsigned char *bytes, size_t size, IniReadReport *report = nullptr);

// The file image; empty when the data cannot be addressed by 32-bit offsets.
std::string writeIni(const IniData &data);

} // namespace os2::prf
