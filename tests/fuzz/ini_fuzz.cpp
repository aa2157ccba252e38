// The profile reader on arbitrary bytes: it must never crash, leak or read
// outside the input, and what it accepts must survive a write and a second
// read unchanged (the writer only produces what the reader takes whole).
#include "iniformat.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

using os2::prf::IniData;
using os2::prf::IniReadReport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniReadReport first;
    IniData model = os2::prf::readIni(data, size, &first);

    std::string image = os2::prf::writeIni(model);
    IniReadReport second;
    IniData back = os2::prf::readIni(reinterpret_cast<const unsigned char *>(image.data()),
                                     image.size(), &second);
    if (!second.signatureOk || second.skipped != 0 || !(back == model))
        std::abort();

    // Changing what was read keeps the image readable whole.
    if (!model.apps().empty()) {
        const auto &app = model.apps().front();
        std::string appName = app.name;
        std::string keyName = app.keys.front().name;
        model.eraseKey(appName, keyName);
        model.set(appName, "fuzz", std::string(reinterpret_cast<const char *>(data), size > 64 ? 64 : size));
        image = os2::prf::writeIni(model);
        back = os2::prf::readIni(reinterpret_cast<const unsigned char *>(image.data()), image.size(), &second);
        if (second.skipped != 0 || !(back == model))
            std::abort();
    }
    return 0;
}
