#include "izkem.h"

#include <QStringList>

qint64 zkemVersionValue(const QString &versionText)
{
    const QStringList parts = versionText.split(u'.');
    qint64 value = 0;
    for (int i = 0; i < 4; ++i) {
        const int part = i < parts.size() ? parts.at(i).toInt() : 0; // non-numeric gives 0
        value = value * 256 + part;
    }
    return value;
}
