/*
 * Builds an item for a whole file with rangeAll "1". It is named by the text after the last slash,
 * or by the full path when there is no slash.
 */
#include "support/RunItems.h"

RunItem WholeFileItem(const QString &source)
{
    RunItem item;
    item.sourcePath = source;
    item.displayName = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    item.rangeAll = QStringLiteral("1");
    return item;
}
