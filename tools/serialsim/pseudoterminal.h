#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The terminal end of a pseudo-terminal: the host opens path() as its serial port. The
// simulator keeps the port end open itself (in raw mode), so the host may close and
// reopen the port as it likes without the line going away.
class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    // False with `error` set when no pseudo-terminal could be made.
    bool open(QString *error = nullptr);
    QString path() const { return m_path; }
    void write(const QByteArray &bytes);

Q_SIGNALS:
    void received(const QByteArray &bytes);

private:
    void read();

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
};
