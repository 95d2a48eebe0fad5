#pragma once

#include "izkem.h"

#include <QStringList>

#include <atomic>
#include <mutex>

// The terminal's time of the read of the numbered passes the tests raise: one pass sent
// again comes with the same number, card and time.
inline QDateTime okuma()
{
    return QDateTime(QDate(2026, 12, 13), QTime(8, 15));
}

// A terminal control that records every call and answers as the test sets: for what
// the simulated terminals cannot show (serial links, an older control version).
class SahteCihaz : public IZKEM
{
public:
    std::atomic<bool> baglanir{true}; // what a connect returns
    std::atomic<int> yoklama{1};      // the value ReadDeviceValue gives

    QStringList cagrilar() const
    {
        std::lock_guard lock(m_mutex);
        return m_cagrilar;
    }
    QStringList al()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_cagrilar, {});
    }

    bool ReadSdkVersion(QString &version) override
    {
        version = QStringLiteral("6.1.0.0");
        return true;
    }
    bool ConnectNetwork(const QString &address, int port) override
    {
        return kaydet(QStringLiteral("ConnectNetwork %1 %2").arg(address).arg(port), baglanir);
    }
    bool ConnectSerial(const QString &port, int machineNumber, int baudRate) override
    {
        return kaydet(QStringLiteral("ConnectSerial %1 %2 %3").arg(port).arg(machineNumber).arg(baudRate), baglanir);
    }
    void CloseLink() override { kaydet(QStringLiteral("CloseLink")); }
    bool ReadDeviceValue(int machineNumber, int item, int &value) override
    {
        value = yoklama;
        return kaydet(QStringLiteral("ReadDeviceValue %1 %2").arg(machineNumber).arg(item));
    }
    bool SubscribeEvents(int machineNumber, int eventMask) override
    {
        return kaydet(QStringLiteral("SubscribeEvents %1 %2").arg(machineNumber).arg(eventMask));
    }
    bool OpenDoor(int machineNumber, int triggerTime) override
    {
        return kaydet(QStringLiteral("OpenDoor %1 %2").arg(machineNumber).arg(triggerTime));
    }
    bool PlaySound(int sound) override { return kaydet(QStringLiteral("PlaySound %1").arg(sound)); }
    bool ClearScreen() override { return kaydet(QStringLiteral("ClearScreen")); }
    bool WriteScreenLine(int row, int column, const QString &text) override
    {
        return kaydet(QStringLiteral("WriteScreenLine %1 %2 %3").arg(row).arg(column).arg(text));
    }
    int QueryScreenFlag(int machineNumber) override
    {
        kaydet(QStringLiteral("QueryScreenFlag %1").arg(machineNumber));
        return 0;
    }
    bool EndMessage(int value) override { return kaydet(QStringLiteral("EndMessage %1").arg(value)); }
    bool EndSession(int value) override { return kaydet(QStringLiteral("EndSession %1").arg(value)); }
    bool AcknowledgePass(quint32 passNumber) override
    {
        return kaydet(QStringLiteral("AcknowledgePass %1").arg(passNumber));
    }

private:
    bool kaydet(const QString &cagri, bool sonuc = true)
    {
        std::lock_guard lock(m_mutex);
        m_cagrilar << cagri;
        return sonuc;
    }

    mutable std::mutex m_mutex;
    QStringList m_cagrilar;
};
