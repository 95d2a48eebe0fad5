#pragma once

#include <QString>

// The device of a serial port as the settings name it: "1" or "COM1" is the first port,
// /dev/ttyS0, and "COMn" is /dev/ttyS(n−1); a value beginning with "/" is the device path
// itself (USB adapters, pseudo-terminals). Anything else gives an empty text.
QString serialDevicePath(const QString &port);
