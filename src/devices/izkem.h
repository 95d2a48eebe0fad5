#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// The terminal control: what the door windows and the control panel ask of a network or
// serial card terminal, and the pass events it raises. One instance per terminal; the host
// names it (objectName, for example "zkem5" or "Cihaz5") and gives it a tag, which tell the
// event handlers which terminal a pass came from.
//
// Operations return true on success. They may be called from any thread; events are raised
// on the thread the instance belongs to (the one that created it).
class IZKEM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int MachineNumber READ machineNumber WRITE setMachineNumber)
    Q_PROPERTY(int Tag READ tag WRITE setTag)

public:
    using QObject::QObject;

    int machineNumber() const { return m_machineNumber; }
    void setMachineNumber(int number) { m_machineNumber = number; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The control's own version, "a.b.c.d".
    virtual bool ReadSdkVersion(QString &version) = 0;
    virtual bool ConnectNetwork(const QString &address, int port) = 0;
    // `port`: "1" or "COM1" for the first serial port, or a device path beginning with "/".
    // Baud rate 0 keeps the port's current rate.
    virtual bool ConnectSerial(const QString &port, int machineNumber, int baudRate) = 0;
    virtual void CloseLink() = 0;
    // `value` is 0 afterwards when the terminal did not answer: item 13 (network) or 14
    // (serial) reads 1 while the link is up, so 0 means the link is lost.
    virtual bool ReadDeviceValue(int machineNumber, int item, int &value) = 0;
    virtual bool SubscribeEvents(int machineNumber, int eventMask) = 0;
    virtual bool OpenDoor(int machineNumber, int triggerTime) = 0;
    virtual bool PlaySound(int sound) = 0;
    virtual bool ClearScreen() = 0;
    virtual bool WriteScreenLine(int row, int column, const QString &text) = 0;
    // The terminal's screen flag; 0 when it does not answer.
    virtual int QueryScreenFlag(int machineNumber) = 0;
    virtual bool EndMessage(int value) = 0;
    virtual bool EndSession(int value) = 0;
    // A terminal that numbers its passes keeps each one until the host acknowledges it:
    // the host does so once the pass is recorded, or logged when it was refused for want
    // of the database. Terminals that do not number their passes need nothing.
    virtual bool AcknowledgePass(quint32 passNumber)
    {
        Q_UNUSED(passNumber);
        return true;
    }

Q_SIGNALS:
    // A pass, with the enroll number as a number (below 0 when the terminal had no number).
    void OnAttTransaction(IZKEM *sender, int enrollNumber, int isInValid, int attState, int verifyMethod, int year,
                          int month, int day, int hour, int minute, int second);
    // The same pass with the enroll number as the terminal wrote it.
    void OnAttTransactionEx(IZKEM *sender, const QString &enrollNumber, int isInValid, int attState, int verifyMethod,
                            int year, int month, int day, int hour, int minute, int second, int workCode);
    // A pass of a terminal that numbers its passes, raised in place of the two above: the
    // host acknowledges `passNumber` (AcknowledgePass) once it has dealt with the pass.
    // `readAt` is the terminal's clock when the card was read (invalid when it gave no date):
    // with the number and the card it tells a pass sent again from a new one after the
    // terminal's numbering started again.
    void OnNumberedPass(IZKEM *sender, const QString &enrollNumber, quint32 passNumber, const QDateTime &readAt);
    // A numbered pass the terminal kept from before this link, raised in place of
    // OnNumberedPass: it was swiped while no host was linked, perhaps long ago, so its door
    // stayed shut. The host records it as a pass whose door did not open, opens no door and
    // says nothing at the terminal for it, and acknowledges it like any numbered pass.
    void OnKeptPass(IZKEM *sender, const QString &enrollNumber, quint32 passNumber, const QDateTime &readAt);

private:
    int m_machineNumber = 1;
    int m_tag = 0;
};

// The control version as one number: the text "a.b.c.d" split at ".", parts 0 to 3 read as
// integers (a missing or non-numeric part counts 0), a·2^24 + b·2^16 + c·2^8 + d.
qint64 zkemVersionValue(const QString &versionText);

// 6.0.0.0: from this version on the host listens to OnAttTransactionEx and subscribes to
// events after every connect; below it, it listens to OnAttTransaction and never subscribes.
constexpr qint64 ZkemExtendedEventsVersion = 100663296;
constexpr bool zkemHasExtendedEvents(qint64 versionValue)
{
    return versionValue >= ZkemExtendedEventsVersion;
}
