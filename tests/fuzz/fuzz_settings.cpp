// Settings file reader: any bytes parse without a crash, in linear time,
// and whatever was read is written back in a form that reads back the same
// and undamaged.
#include "FuzzCheck.h"
#include "base/RegFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RegDocument doc = RegDocument::parse(bytes);
    const RegDocument again = RegDocument::parse(doc.serialize());
    FUZZ_CHECK(!again.damaged());
    FUZZ_CHECK(again.keys().size() == doc.keys().size());
    for (const RegKey &key : doc.keys()) {
        const RegKey *copy = again.findKey(key.path());
        FUZZ_CHECK(copy != nullptr);
        FUZZ_CHECK(copy->path() == key.path());
        FUZZ_CHECK(copy->values().size() == key.values().size());
        for (qsizetype i = 0; i < key.values().size(); ++i) {
            const RegValue &a = key.values()[i];
            const RegValue &b = copy->values()[i];
            FUZZ_CHECK(a.name == b.name && a.type == b.type && a.data == b.data);
        }
    }
    return 0;
}
