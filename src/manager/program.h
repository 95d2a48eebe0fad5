#pragma once

#include "clock.h"
#include "pencereler.h"

#include <QObject>
#include <QString>

#include <memory>

class SingleInstance;
class Tanaform;

// The management program's start: one instance per user, the splash window while the
// windows are created, the main window, the data module and every window kept for the
// run, in their order.
class Program : public QObject
{
    Q_OBJECT
public:
    static const QString kBaslik; // "Zentravo Sorvani Takip", the application's title

    // `instanceName` names the single-instance socket (tests use names of their own).
    explicit Program(const QString &instanceName = kBaslik, QObject *parent = nullptr);
    ~Program() override;

    // Returns false when another instance runs: it has been brought to the front and
    // this one ends. Otherwise the main window is shown and the event loop may run.
    bool baslat();

    Tanaform *anaform() const { return m_anaform; }
    Pencereler &pencereler() { return m_pencereler; }

private:
    void pencereleriOlustur();
    void kapiFormunuOlustur();
    void personelPencereleriniOlustur();

    QString m_instanceName;
    SystemClock m_clock;
    std::unique_ptr<SingleInstance> m_tekKopya;
    Pencereler m_pencereler;
    Tanaform *m_anaform = nullptr;
};
