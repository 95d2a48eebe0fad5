#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per desktop user: the first instance listens on a local socket
// named after the program's title; a later start finds it there, asks it to come to
// the front and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);

    // True when this is the first instance (it now listens); false when another runs,
    // which has been asked to come to the front.
    bool start();
    QString serverName() const { return m_name; }

Q_SIGNALS:
    void showRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
