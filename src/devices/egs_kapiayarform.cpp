/*
 * Carries out the EGS bus sequences on a serial port: this window is the EgsBus that EgsSequencer
 * drives, so it reopens the port, sends frames and lists the terminal rows of the device grid. A
 * 250 ms timer calls the sequencer's tick. The port's readyRead feeds bytes through the framer
 * into the sequencer, and each event that comes back becomes a pass, a new terminal row or the
 * close of auto-addressing. A second timer polls DSR, and a rising edge lets the sequencer start
 * the bus again. During addressing, the progress window stays up until the sequencer reports the
 * end or the port fails.
 */
#include "egs_kapiayarform.h"

#include "command.h"
#include "datalar.h"
#include "dataset.h"
#include "hesapform.h"
#include "messages.h"
#include "serialportname.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QPushButton>
#include <QSqlRecord>

Tegs_kapiayarform::Tegs_kapiayarform(Tdatalar &datalar, const Clock &clock, QWidget *parent)
    : KapiFormu(datalar, clock, parent)
    , m_sira(*this)
    , m_otoadres(new QPushButton(QStringLiteral("Otomatik Adresle"), this))
{
    cihazGridiKur(seriCihazModeli(this));
    dugmeEkle(m_otoadres);
    Command::connect(m_otoadres, this, [this] { otoadresbutonClick(); });

    // The port opens with the first sequence.
    m_port.setPortName(serialDevicePath(datalar.ayarlar().comPort));
    m_tik.setInterval(EgsSequencer::TickMs);
    connect(&m_tik, &QTimer::timeout, this, [this] { Command::run(this, [this] { Timer1Timer(); }); });
    connect(&m_port, &QSerialPort::readyRead, this, [this] { Command::run(this, [this] { ComPortRxChar(); }); });
    // The port reports no change of its DSR line: it is looked at twice a second.
    m_dsr.setInterval(500);
    // dsrDenetle is connected directly, without Command::run, unlike the tick and port handlers.
    connect(&m_dsr, &QTimer::timeout, this, &Tegs_kapiayarform::dsrDenetle);
}

Tegs_kapiayarform::~Tegs_kapiayarform() = default;

void Tegs_kapiayarform::baslat()
{
    // startBus refuses while a sequence runs, so the timer is only started for a new sequence.
    if (m_sira.startBus())
        m_tik.start();
}

void Tegs_kapiayarform::Timer1Timer()
{
    // With the database closed, the tick is skipped and the counter does not advance, so the
    // sequence resumes where it paused.
    if (!veritabaniAcik())
        return;
    const EgsSequencer::TickResult r = m_sira.tick();
    // end() clears running for both Ended and PortFailed, so either one stops the timer here.
    if (!m_sira.running())
        m_tik.stop();
    if (r == EgsSequencer::TickResult::PortFailed) {
        adreslemeBitti();
        // The program goes on (other windows may hold edits not yet saved); the next
        // automatic addressing or start of the program tries the port again.
        Messages::warning(this,
                          QStringLiteral("Comportu kullanan başka bir program açık olabilir yada Sorvani.ini "
                                         "dosyasında yanlış comport seçilmiş olabilir."),
                          QStringLiteral("UYARI:Comport ile bağlantı kurulamadı."));
    }
}

bool Tegs_kapiayarform::reopen()
{
    // Polling pauses during the reopen. It restarts only if reading the pinout raised no error, so
    // a port without the line is never polled.
    m_dsr.stop();
    if (m_port.isOpen())
        m_port.setDataTerminalReady(false);
    // Bytes left from before the reopen are dropped, so they cannot join new bytes into a false
    // frame.
    m_cerceveler.clear();
    if (!seriPortuAc(m_port, egs::BaudRate, QSerialPort::NoParity))
        return false;
    m_port.setDataTerminalReady(true);
    // The state at open becomes the baseline, so a line that is already on is not taken as coming
    // on.
    m_dsrAcik = m_port.pinoutSignals().testFlag(QSerialPort::DataSetReadySignal);
    if (m_port.error() == QSerialPort::NoError)
        m_dsr.start();
    m_port.clearError();
    return true;
}

void Tegs_kapiayarform::send(const EgsFrame &frame)
{
    // A frame for a closed port is not written; the sequencer goes on regardless.
    if (m_port.isOpen())
        m_port.write(egs::bytes(frame));
}

QList<EgsBus::Terminal> Tegs_kapiayarform::terminals()
{
    QList<Terminal> rows;
    // All rows are read, in data set order, with each row giving its terminal number and address.
    for (int r = 0; r < m_cihazlar->rowCountAll(); ++r) {
        const QSqlRecord row = m_cihazlar->record(r);
        rows.append({row.value(QStringLiteral("cihazno")).toInt(), row.value(QStringLiteral("cihazadres")).toInt()});
    }
    return rows;
}

void Tegs_kapiayarform::dsrDenetle()
{
    const bool acik = m_port.pinoutSignals().testFlag(QSerialPort::DataSetReadySignal);
    if (m_port.error() != QSerialPort::NoError) {
        m_port.clearError();
        m_dsr.stop(); // a port without the line (a pseudo-terminal) is not asked again
        return;
    }
    // Only an off-to-on edge counts. The sequencer ignores it until the first sequence has ended
    // and while a run is going.
    const bool geldi = acik && !m_dsrAcik;
    m_dsrAcik = acik;
    if (geldi && m_sira.dsrChanged(true))
        m_tik.start();
}

void Tegs_kapiayarform::ComPortRxChar()
{
    if (!veritabaniAcik())
        return; // the bytes wait in the port
    // The addressing flag lets the framer accept frames that begin 00 00 00, which lack the AB AB
    // ending.
    const QList<EgsFrame> frames = m_cerceveler.feed(m_port.readAll(), m_sira.mode() == EgsSequencer::Mode::Addressing);
    for (const EgsFrame &f : frames)
        olay(m_sira.receive(f));
}

void Tegs_kapiayarform::olay(const EgsSequencer::Event &e)
{
    switch (e.kind) {
    case EgsSequencer::Event::Pass:
        gecis(e.pass.kartno, e.pass.cihazno);
        break;
    case EgsSequencer::Event::Terminal: {
        // receive has already counted this answer, so n is the new terminal's number: the first
        // answer inserts number 1 named Cihaz1.
        const int n = m_sira.terminalCount();
        m_datalar.isci().exec(
            QStringLiteral("insert into cihazlar (id, cihazno, cihazadres, cihazadi) values (\"\", "
                           "%1, %2, %3)")
                .arg(sql::quote(n), sql::quote(e.cihazadres), sql::quote(QStringLiteral("Cihaz%1").arg(n))));
        m_cihazlar->refresh();
        break;
    }
    case EgsSequencer::Event::AddressingEnd:
        Messages::warning(
            this,
            QStringLiteral("Otomatik Adresleme sonucunda %1 adet cihaz bulunmuştur. ").arg(m_sira.terminalCount()));
        adreslemeBitti();
        break;
    case EgsSequencer::Event::None:
        break;
    }
}

void Tegs_kapiayarform::otoadresbutonClick()
{
    if (!Messages::question(this, QStringLiteral("Cihazları otomatik olarak adreslemek istediğinizden eminmisiniz?")))
        return;
    // The table is emptied after the sequence starts; rows come back one per answer in ticks 5 to
    // 1003, before the numbering reads them at 1004.
    m_sira.startAddressing();
    m_tik.start();
    m_datalar.isci().exec(QStringLiteral("truncate cihazlar"));
    m_cihazlar->refresh();
    // Shown while the terminals answer; the ticks and the port go on meanwhile.
    if (!m_hesapform)
        m_hesapform = new Thesapform(this);
    m_hesapform->bekle(QStringLiteral("Cihazlar adresleniyor"));
}

void Tegs_kapiayarform::setHesapform(Thesapform *hesapform)
{
    m_hesapform = hesapform;
}

void Tegs_kapiayarform::adreslemeBitti()
{
    if (m_hesapform)
        m_hesapform->bitir();
}

void Tegs_kapiayarform::cihazagonder(int cihazno, int gecisdurum)
{
    // For a terminal number outside 0 to 255, no frame is made and nothing is sent.
    if (const auto frame = egs::verdict(cihazno, gecisdurum))
        send(*frame);
}
