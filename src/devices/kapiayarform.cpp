/*
 * Manages the card terminals reached through the IZKEM control. The device grid holds each
 * terminal's link settings, and each row's cihazno keys one control instance in m_zkem. When the
 * database is open and device control is on, construction gives every table row an instance and a
 * connect, and writes the result back into the durum column. zkemOlustur makes instances on demand
 * and wires their pass signals to the shared pass handling; an instance is removed when its row is
 * deleted. cihazagonder answers a pass on its terminal with door, sound and screen text. Helpers
 * give the smallest free terminal number, the baud rate of a code and the screen lines of an
 * allowed pass.
 */
#include "kapiayarform.h"

#include "command.h"
#include "datalar.h"
#include "dataset.h"
#include "kapiacilmadi.h"
#include "kolonmodeli.h"
#include "listcommands.h"
#include "metin.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "tczkem.h"

#include <QPushButton>
#include <QSqlRecord>

#include <algorithm>

int enKucukBosCihazNo(QList<int> cihazNolari)
{
    // Sorting lets one pass find the first gap: {1,2,4} gives 3, {2,3} gives 1, and an empty list
    // gives 1. Duplicates such as {1,1,2} give 3, because the second 1 no longer equals the
    // candidate.
    std::sort(cihazNolari.begin(), cihazNolari.end());
    int aday = 1;
    for (int no : std::as_const(cihazNolari)) {
        if (no == aday)
            ++aday;
    }
    return aday;
}

int baudRate(int kod)
{
    static const int rates[] = {9600, 19200, 38400, 57600, 115200};
    // Codes 1 to 5 follow the grid's baudrate choices. Any other code gives 0, which ConnectSerial
    // takes as keeping the port's current rate.
    return kod >= 1 && kod <= 5 ? rates[kod - 1] : 0;
}

QStringList izinSatirlari(const QString &kartno, const QString &isim)
{
    QString ad = isim.left(20);
    // The name is cut to 20 characters. Names shorter than 15 are centred in 16 columns: a
    // 10-character name gets (16 − 10) / 2 = 3 leading spaces.
    if (ad.size() < 15)
        ad.prepend(QString((16 - ad.size()) / 2, u' '));
    return {QStringLiteral("  İzin verildi  "), QStringLiteral("     ") + kartno.left(20), ad};
}

namespace {

KolonModeli::Secenekler kodlar(const QStringList &metinler)
{
    KolonModeli::Secenekler s;
    // Codes start at 1 in list order, so Ethernet is 1 and Comm Port is 2; this matches the test
    // in baglan and the 1 or 2 that status writes use.
    for (int i = 0; i < metinler.size(); ++i)
        s.append({i + 1, metinler.at(i)});
    return s;
}

} // namespace

Tkapiayarform::Tkapiayarform(Tdatalar &datalar, const Clock &clock, QWidget *parent)
    : KapiFormu(datalar, clock, parent)
    , m_baglan(new QPushButton(QStringLiteral("Bağlan"), this))
{
    cihazGridiKur(new KolonModeli(
        {{QStringLiteral("cihazadi"), QStringLiteral("Cihaz Adı")},
         {QStringLiteral("baglantitipi"), QStringLiteral("Bağlantı Tipi"),
          [] {
              return kodlar({QStringLiteral("Ethernet"), QStringLiteral("Comm Port")});
          }},
         {QStringLiteral("makineno"), QStringLiteral("Mk.No")},
         {QStringLiteral("portno"), QStringLiteral("Port No"),
          [] {
              return kodlar({"Com1", "Com2", "Com3", "Com4"});
          }},
         {QStringLiteral("baudrate"), QStringLiteral("Baudrate"),
          [] {
              return kodlar({"9600", "19200", "38400", "57600", "115200"});
          }},
         {QStringLiteral("ipadres"), QStringLiteral("IP Adres")},
         {QStringLiteral("ipport"), QStringLiteral("IP Port")},
         {QStringLiteral("durum"), QStringLiteral("Durum"),
          [] {
              return kodlar({QStringLiteral("Bağlantı Kuruldu"), QStringLiteral("Bağlantı Kurulamadı")});
          },
          false, true}},
        this));
    cihazKomutlari()->setDeleteQuestion(QStringLiteral("Bu cihazı silmek istediğinizden emin misiniz? "));
    // The new row gets its number and name as soon as it is inserted.
    connect(m_cihazlar, &DataSet::afterInsert, this, [this] { Command::run(this, [this] { yeniCihaz(); }); });
    connect(m_cihazlar, &DataSet::beforeDelete, this, &Tkapiayarform::cihazSiliniyor);
    Command::connect(m_baglan, this, [this] { baglanbutonClick(); });
    dugmeEkle(m_baglan);

    // Read once; it decides which pass signal every later instance is wired to, and whether
    // connecting also subscribes to events.
    m_versiyon = TCZKEM::controlVersionValue();
    if (!veritabaniAcik() || !datalar.ayarlar().cihazKontrol)
        return;
    Command::run(this, [this] {
        // Done before any terminal connects, so numbered passes arriving at once can be recorded.
        Schema::createPassNumbers(m_datalar.isci());
        m_datalar.kapitable()->open();
        // The terminals connect one after another while the program starts.
        const SqlRows satirlar = m_datalar.isci().select(QStringLiteral("select * from cihazlar"));
        for (int r = 0; r < satirlar.size(); ++r) {
            // Row values are copied into a record of the data set's layout, so baglan reads the
            // same fields as when called from the grid.
            QSqlRecord satir = m_cihazlar->record();
            for (int c = 0; c < satirlar.columns().size(); ++c)
                satir.setValue(satirlar.columns().at(c), satirlar.value(r, c));
            const int no = satir.value(QStringLiteral("cihazno")).toInt();
            IZKEM *z = m_zkem.value(no);
            if (!z)
                z = zkemOlustur(no);
            // Startup subscribes with mask 0x7FFF, while the button uses 0xFFFF.
            durumYaz(no, baglan(z, satir, 0x7FFF));
        }
    });
}

Tkapiayarform::~Tkapiayarform()
{
    // Only the links are closed here; the instances were created with this window as their parent.
    baglantikes();
}

IZKEM *Tkapiayarform::zkemOlustur(int cihazno)
{
    auto *z = new TCZKEM(this);
    z->setObjectName(QStringLiteral("zkem%1").arg(cihazno));
    z->setTag(cihazno);
    z->setKey(terminalKey(m_datalar.ini(), cihazno));
    // A numbered pass is acknowledged once recorded (now or before). One the database did not
    // take stays with the terminal, which sends it again on its next link.
    connect(z, &IZKEM::OnNumberedPass, this,
            [this](IZKEM *sender, const QString &enroll, quint32 gecisNo, const QDateTime &okuma) {
                // The pass is acknowledged only when numaraliGecis returns true.
                if (numaraliGecis({sender->tag(), gecisNo, kartMetni(enroll), okuma}))
                    sender->AcknowledgePass(gecisNo);
            });
    connect(z, &IZKEM::OnKeptPass, this,
            [this](IZKEM *sender, const QString &enroll, quint32 gecisNo, const QDateTime &okuma) {
                // Kept passes take the same recording path with the extra true argument, and are
                // acknowledged on the same condition.
                if (numaraliGecis({sender->tag(), gecisNo, kartMetni(enroll), okuma}, true))
                    sender->AcknowledgePass(gecisNo);
            });
    // Each instance gets exactly one of the two unnumbered pass signals, chosen by the control
    // version.
    if (zkemHasExtendedEvents(m_versiyon)) {
        connect(z, &IZKEM::OnAttTransactionEx, this,
                [this](IZKEM *sender, const QString &enroll) { gecis(kartMetni(enroll), sender->tag()); });
    } else {
        connect(z, &IZKEM::OnAttTransaction, this,
                [this](IZKEM *sender, int enroll) { gecis(kartMetni(enroll), sender->tag()); });
    }
    m_zkem.insert(cihazno, z);
    return z;
}

bool Tkapiayarform::baglan(IZKEM *z, const QSqlRecord &satir, int olayMaskesi)
{
    const int makineNo = satir.value(QStringLiteral("makineno")).toInt();
    z->setMachineNumber(makineNo);
    // baglantitipi 1 is Ethernet; any other value, including 0 or null, takes the serial route.
    const bool ok = satir.value(QStringLiteral("baglantitipi")).toInt() == 1
                        ? z->ConnectNetwork(satir.value(QStringLiteral("ipadres")).toString(),
                                            satir.value(QStringLiteral("ipport")).toInt())
                        : z->ConnectSerial(satir.value(QStringLiteral("portno")).toString(), makineNo,
                                           baudRate(satir.value(QStringLiteral("baudrate")).toInt()));
    // The subscription's result is not used: the return value reflects only the connect.
    if (ok && zkemHasExtendedEvents(m_versiyon))
        z->SubscribeEvents(makineNo, olayMaskesi);
    return ok;
}

void Tkapiayarform::durumYaz(int cihazno, bool bagli)
{
    // Only the first row with this number is updated and posted; an unknown number changes
    // nothing.
    for (int r = 0; r < m_cihazlar->rowCount(); ++r) {
        if (m_cihazlar->record(r).value(QStringLiteral("cihazno")).toInt() != cihazno)
            continue;
        m_cihazlar->setData(m_cihazlar->index(r, m_cihazlar->fieldIndex(QStringLiteral("durum"))), bagli ? 1 : 2);
        m_cihazlar->post();
        return;
    }
}

void Tkapiayarform::baglanbutonClick()
{
    const int r = m_cihazlar->currentRow();
    // With no current row, nothing is connected.
    if (r < 0)
        return;
    const QSqlRecord satir = m_cihazlar->record(r);
    const int no = satir.value(QStringLiteral("cihazno")).toInt();
    IZKEM *z = m_zkem.value(no);
    if (!z)
        z = zkemOlustur(no);
    // The button writes the status straight into the current row, so durumYaz's search is not
    // needed here.
    const bool ok = baglan(z, satir, 0xFFFF);
    m_cihazlar->setData(m_cihazlar->index(r, m_cihazlar->fieldIndex(QStringLiteral("durum"))), ok ? 1 : 2);
    m_cihazlar->post();
}

void Tkapiayarform::yeniCihaz()
{
    QList<int> nolar;
    // Numbers come from the table in the database, and the new row takes the smallest number
    // missing from them.
    const SqlRows satirlar = m_datalar.isci().select(QStringLiteral("select cihazno from cihazlar order by cihazno"));
    for (int r = 0; r < satirlar.size(); ++r)
        nolar << satirlar.value(r, 0).toInt();
    const int no = enKucukBosCihazNo(nolar);
    const int r = m_cihazlar->currentRow();
    m_cihazlar->setData(m_cihazlar->index(r, m_cihazlar->fieldIndex(QStringLiteral("cihazno"))), no);
    m_cihazlar->setData(m_cihazlar->index(r, m_cihazlar->fieldIndex(QStringLiteral("cihazadi"))),
                        QStringLiteral("Cihaz%1").arg(no));
    // An instance already made for this number is kept and reused.
    if (!m_zkem.contains(no))
        zkemOlustur(no);
}

void Tkapiayarform::cihazSiliniyor()
{
    const int no = m_cihazlar->currentValue(QStringLiteral("cihazno")).toInt();
    // take removes the entry before deleting, so a later lookup for this number makes a fresh
    // instance.
    if (IZKEM *z = m_zkem.take(no)) {
        z->CloseLink();
        delete z;
    }
}

void Tkapiayarform::baglantikes()
{
    for (IZKEM *z : std::as_const(m_zkem))
        z->CloseLink();
}

void Tkapiayarform::cihazagonder(int cihazno, int gecisdurum)
{
    IZKEM *z = m_zkem.value(cihazno);
    if (!z)
        return;
    // The pass's own card and name, as the movement log recorded them just now.
    const SqlRows son = m_datalar.isci().select(
        QStringLiteral("select kartno, isim from hareketler where cihaz=%1 order by id desc limit 1")
            .arg(sql::quote(cihazno)));
    const QString kartno = son.isEmpty() ? QString() : son.value(0, 0).toString();
    const QString isim = son.isEmpty() ? QString() : son.value(0, 1).toString();
    // 1 and 3 are the allowed verdicts; every other value is a refusal.
    bool izin = gecisdurum == 1 || gecisdurum == 3;
    // A kept pass gets no door, sound or screen text, only the take-back.
    if (saklananGecis()) {
        // Swiped while no host was linked: its door stayed shut and the person has gone.
        // Taken back in the pass's own transaction, so that the pass is recorded once, and so.
        SaklananGecisKapiAcilmadi(*ortam(), cihazno, kartno);
        return;
    }
    // A door that fails to open turns the verdict into a refusal, so the refusal sound and text
    // follow.
    if (izin && !z->OpenDoor(1, m_datalar.ayarlar().tetikSuresi)) {
        // Nobody passed: an entry is taken back, so that no visit is charged for it.
        Command::run(this, [&] { KapiAcilmadi(*ortam(), cihazno, kartno); });
        izin = false;
    }
    z->PlaySound(izin ? m_datalar.ayarlar().izinliSes : m_datalar.ayarlar().izinsizSes);
    // The text follows the terminal's screen flag for both verdicts: 0 asks the host for it.
    if (z->QueryScreenFlag(z->machineNumber()) != 0)
        return;
    z->ClearScreen();
    if (!izin) {
        z->WriteScreenLine(1, 0, QStringLiteral("  İzin verilmedi"));
        return;
    }
    // Three lines are written to screen rows 1 to 3.
    const QStringList satirlar = izinSatirlari(kartno, isim);
    for (int i = 0; i < satirlar.size(); ++i)
        z->WriteScreenLine(i + 1, 0, satirlar.at(i));
}
