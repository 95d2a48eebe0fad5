/*
 * Drives MW terminals over one serial port with odd parity. baslat builds the poll list from
 * active rows; gonder polls the current terminal and starts the answer timer. The timer
 * (Timer1Timer) or an answer (ComPortRxChar) then moves the poll on. A card answer is judged
 * through gecis, and the engine's verdict returns to cihazagonder, which writes it for the
 * terminal still current in the list.
 */
#include "mw_kapiayarform.h"

#include "command.h"
#include "datalar.h"
#include "dataset.h"
#include "messages.h"
#include "serialportname.h"

#include <QPushButton>
#include <QSqlRecord>

Tmw_kapiayarform::Tmw_kapiayarform(Tdatalar &datalar, const Clock &clock, QWidget *parent)
    : KapiFormu(datalar, clock, parent)
    , m_guncel(new QPushButton(QStringLiteral("Güncelle"), this))
{
    cihazGridiKur(seriCihazModeli(this));
    dugmeEkle(m_guncel);
    Command::connect(m_guncel, this, [this] { baslat(); });

    m_cevap.setSingleShot(true);
    connect(&m_cevap, &QTimer::timeout, this, [this] { Command::run(this, [this] { Timer1Timer(); }); });
    connect(&m_port, &QSerialPort::readyRead, this, [this] { Command::run(this, [this] { ComPortRxChar(); }); });
    m_port.setPortName(serialDevicePath(datalar.ayarlar().comPort));
    // When the port does not open the window still works; gonder and cihazagonder check isOpen, so
    // polling cycles on timeouts without writing.
    if (!seriPortuAc(m_port, mw::BaudRate, QSerialPort::OddParity)) {
        Messages::warning(this, QStringLiteral("Comm Port açılamadı"), QStringLiteral("Uyarı"));
        return;
    }
    m_port.setDataTerminalReady(false);
    m_port.clearError();
}

Tmw_kapiayarform::~Tmw_kapiayarform() = default;

void Tmw_kapiayarform::baslat()
{
    QList<int> nolar;
    for (int r = 0; r < m_cihazlar->rowCountAll(); ++r) {
        const QSqlRecord row = m_cihazlar->record(r);
        // Only rows whose aktif is 1 are polled.
        if (row.value(QStringLiteral("aktif")).toInt() == 1)
            nolar << row.value(QStringLiteral("cihazno")).toInt();
    }
    m_liste.build(nolar);
    // Stopping the timer keeps an earlier poll's timeout from being counted against the new list.
    m_cevap.stop();
    if (!m_liste.isEmpty())
        gonder();
}

void Tmw_kapiayarform::baglantikes()
{
    m_cevap.stop();
    m_port.close();
}

void Tmw_kapiayarform::gonder()
{
    if (m_port.isOpen())
        m_port.write(mw::poll(m_liste.current().numberText));
    m_cevap.start(m_liste.answerMs());
}

void Tmw_kapiayarform::Timer1Timer()
{
    m_liste.timedOut();
    if (!m_liste.isEmpty())
        gonder();
}

void Tmw_kapiayarform::ComPortRxChar()
{
    if (m_cihazlar->rowCount() == 0)
        return; // nothing is read: the bytes wait in the port
    m_tampon.append(m_port.readAll());
    while (const auto cevap = m_tampon.take()) {
        const MwPollList::Outcome o = m_liste.answered(*cevap);
        if (o.kind == MwPollList::Outcome::Card) {
            // The answer timer runs on: the poll moves on when it expires.
            gecis(o.kartno, o.cihazno);
        } else if (o.kind == MwPollList::Outcome::NoCard) {
            // The pending timeout is stopped before moving on; otherwise it would count a miss and
            // skip another terminal.
            m_cevap.stop();
            m_liste.next();
            gonder();
        }
    }
}

void Tmw_kapiayarform::cihazagonder(int, int gecisdurum)
{
    if (!m_port.isOpen())
        return;
    // The verdict goes to the list's current terminal with its last card, which still holds
    // because the answer timer was left running after the card.
    if (const auto verdict = m_liste.verdict(gecisdurum))
        m_port.write(*verdict);
}
