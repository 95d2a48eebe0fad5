/*
 * Turns a settings port name into a device path: text starting with "/" passes through, and "n" or
 * "COMn" becomes /dev/ttyS(n−1).
 */
#include "serialportname.h"

QString serialDevicePath(const QString &port)
{
    const QString name = port.trimmed();
    if (name.startsWith(u'/'))
        return name;
    QStringView number(name);
    if (number.startsWith(u"COM", Qt::CaseInsensitive))
        number = number.sliced(3);
    bool ok = false;
    const int n = number.toInt(&ok);
    if (!ok || n < 1)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}
