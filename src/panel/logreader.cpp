#include "logreader.h"

#include "izkem.h"
#include "metin.h"

#include <limits>

QStringList ekranSatirlari(int izin, const QString &kartno, const QString &isim)
{
    const QString ad = isim.left(20);
    QString ucuncu = ad;
    if (ad.size() < 15)
        ucuncu = QString((16 - ad.size()) / 2, QLatin1Char(' ')) + ad;
    return {izin == 1 ? QStringLiteral("  İzin verildi  ") : QStringLiteral(" İzin verilmedi  "),
            QStringLiteral("     ") + kartno.left(10), ucuncu, QString()};
}

QString kartMetni(qint64 enrollNumber)
{
    if (enrollNumber < 0 || enrollNumber > std::numeric_limits<qint32>::max())
        return QStringLiteral("?????");
    return SayiYaz(5, 0, 1, true, double(enrollNumber));
}

QString kartMetni(const QString &enrollNumber)
{
    bool ok = false;
    const qint64 n = enrollNumber.trimmed().toLongLong(&ok);
    return ok ? kartMetni(n) : QStringLiteral("?????");
}

TLogReader::TLogReader(IZKEM *cihaz, int cihazno, int izin, const QString &kartno, const QString &isim,
                       const Komutlar &komutlar, std::function<void()> bittiginde)
    : m_cihaz(cihaz)
    , m_cihazno(cihazno)
    , m_izin(izin)
    , m_kartno(kartno.left(10))
    , m_isim(isim.left(20))
    , m_komutlar(komutlar)
    , m_makineNo(cihaz->machineNumber()) // read here: the property belongs to the UI thread
{
    m_worker.start([this] { run(); }, std::move(bittiginde));
}

TLogReader::~TLogReader()
{
    sonunuBekle();
}

void TLogReader::sonunuBekle()
{
    m_worker.join();
}

void TLogReader::run()
{
    if (m_izin == 1) {
        m_cihaz->OpenDoor(1, m_komutlar.tetikSuresi);
        m_cihaz->PlaySound(m_komutlar.izinliSes);
    } else {
        m_cihaz->PlaySound(m_komutlar.izinsizSes);
        m_cihaz->ClearScreen();
    }
    if (m_cihaz->QueryScreenFlag(m_makineNo) != 0)
        return;
    const QStringList satirlar = ekranSatirlari(m_izin, m_kartno, m_isim);
    m_cihaz->ClearScreen();
    for (int i = 0; i < satirlar.size(); ++i)
        m_cihaz->WriteScreenLine(i, 0, satirlar.at(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(m_komutlar.gosterme));
    m_cihaz->EndMessage(1);
}
