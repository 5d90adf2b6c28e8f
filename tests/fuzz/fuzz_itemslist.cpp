// Items list reader: any bytes decode and split into records without a
// crash; every record read writes back as one record (the format has no
// escaping, so a value holding another field's tag may read back cut).
#include "FuzzCheck.h"
#include "base/TextFiles.h"
#include "lists/ListFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = ListFile::TextFileContent(TextFiles::decode(bytes).text);
    const QVector<ItemRow> items = ListFile::ParseListText(text);
    for (const ItemRow &item : items) {
        const QVector<ItemRow> again = ListFile::ParseListText(ListFile::BuildRecord(item));
        FUZZ_CHECK(again.size() <= 1);
    }
    for (const ListFile::Field &field : ListFile::Fields())
        ListFile::TagValue(QLatin1String(field.tag), text);
    return 0;
}
