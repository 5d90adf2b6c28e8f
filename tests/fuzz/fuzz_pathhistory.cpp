// Path history reader: any bytes give lines without a crash; the lines,
// written back one per CR LF line, read back the same.
#include "FuzzCheck.h"
#include "base/PathHistory.h"
#include "base/TextFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = PathHistory::parse(bytes);
    QString written;
    for (const QString &line : lines) {
        FUZZ_CHECK(!line.isEmpty());
        written += line + QStringLiteral("\r\n");
    }
    FUZZ_CHECK(PathHistory::parse(TextFiles::encode(written)) == lines);
    return 0;
}
