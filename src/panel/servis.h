#pragma once

#include <QObject>
#include <QString>

class Panel;
class QSocketNotifier;
class QTextStream;

// The panel without any window, for a server (`sorvanipanel --service`): it connects
// every terminal at once, writes one line to standard output for each state change,
// each verdict and each pass refused for want of one, and on SIGTERM or SIGINT runs the closing sequence (every open
// link ends its session) and ends the program.
class PanelServisi : public QObject
{
    Q_OBJECT
public:
    PanelServisi(Panel &panel, QTextStream &cikti, QObject *parent = nullptr);
    ~PanelServisi() override;

    // Starts the panel with the settings file. False when it cannot start (the
    // settings are wrong or the database cannot be reached): the reason has been
    // written to standard error.
    bool baslat(const QString &ayarDosyasi, QTextStream &hata);

    // Installs the handlers of SIGTERM and SIGINT; the handler only writes a byte to
    // a pipe, which the event loop reads.
    bool sinyalleriYakala();
    // The closing sequence, as a signal starts it.
    void durdur(const QString &neden);

    // One line of the log: time, what, details; texts in double quotes.
    static QString satir(const QDateTime &zaman, const QString &ne, const QString &ayrinti);
    static QString tirnakla(const QString &metin);

Q_SIGNALS:
    void bitti();

private:
    void yaz(const QString &ne, const QString &ayrinti = {});
    void sinyalGeldi();

    Panel &m_panel;
    QTextStream &m_cikti;
    QSocketNotifier *m_sinyalNotifier = nullptr;
};
