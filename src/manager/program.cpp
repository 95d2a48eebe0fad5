#include "program.h"

#include "hesapform.h"

#include "anaform.h"
#include "araclarform.h"
#include "ayarlarform.h"
#include "bolumform.h"
#include "datalar.h"
#include "egs_kapiayarform.h"
#include "gunform.h"
#include "inifile.h"
#include "kapiayarform.h"
#include "kesintiaktarform.h"
#include "messages.h"
#include "molaform.h"
#include "mw_kapiayarform.h"
#include "pdksayarform.h"
#include "personelform.h"
#include "planlamaform.h"
#include "raporform.h"
#include "singleinstance.h"
#include "splash.h"
#include "sqlform.h"

#include <QApplication>

const QString Program::kBaslik = QStringLiteral("Zentravo Sorvani Takip");

Program::Program(const QString &instanceName, QObject *parent)
    : QObject(parent)
    , m_instanceName(instanceName)
{}

Program::~Program()
{
    delete m_anaform;
}

bool Program::baslat()
{
    // 1. One instance: a running one comes to the front instead.
    m_tekKopya = std::make_unique<SingleInstance>(m_instanceName);
    if (!m_tekKopya->start())
        return false;

    // 2. The splash window, painted before the slow part begins.
    auto splash = std::make_unique<TfrmSplash>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // 3. The application's title; the window hides to the notification area, so
    // closing it does not end the program.
    QCoreApplication::setApplicationName(kBaslik);
    QApplication::setQuitOnLastWindowClosed(false);

    // 4. The main window (it opens the settings file), the data module, the windows.
    m_anaform = new Tanaform(splash->surumMetni(), m_pencereler);
    auto datalar = std::make_unique<Tdatalar>(m_anaform->ayarDosyasi(), m_clock,
                                              [this](const QString &message) { Messages::error(m_anaform, message); });
    datalar->DataModuleCreate();
    m_anaform->setDatalar(std::move(datalar));
    connect(m_anaform, &Tanaform::bitti, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(m_tekKopya.get(), &SingleInstance::showRequested, m_anaform, &Tanaform::oneGetir);

    // 5-6. Without a connection the windows are not created: the main window offers
    // only its exit commands then, and the windows need the data module's data sets.
    if (m_anaform->bagli()) {
        pencereleriOlustur();
        kapiFormunuOlustur();
        personelPencereleriniOlustur();
    }
    m_anaform->komutlariGuncelle();

    // 7. The splash goes, the main window shows.
    splash.reset();
    QApplication::restoreOverrideCursor();
    m_anaform->show();
    return true;
}

void Program::pencereleriOlustur()
{
    // The windows of the run, in the order they are created; each lives until the
    // program ends and is added here with one line, e.g.
    //     m_pencereler.ekle(new Tayarlarform(d, m_anaform));
    // The archive and the personnel selection dialog are made anew for each use by the
    // windows that open them, so that each opens on fresh rows and a clean filter.
    Tdatalar &d = *m_anaform->datalar();
    auto *ayarlar = m_pencereler.ekle(new Tayarlarform(d, m_anaform));
    auto *gun = m_pencereler.ekle(new Tgunform(d, m_anaform));
    auto *planlama = m_pencereler.ekle(new Tplanlamaform(d, m_anaform));
    gun->setMolaform(m_pencereler.ekle(new Tmolaform(d, m_anaform)));
    auto *hesap = m_pencereler.ekle(new Thesapform(m_anaform));
    m_pencereler.ekle(new Tpdksayarform(d, m_anaform->ayarDosyasi(), hesap, m_anaform));
    m_pencereler.ekle(new Taraclarform(m_anaform));
    ayarlar->setPencereler(gun, planlama);
    m_pencereler.ekle(new Traporform(
        d, hesap, [a = m_anaform] { return a->raportipi(); }, m_anaform));
    m_pencereler.ekle(new TSQLform(d, m_anaform));
}

void Program::kapiFormunuOlustur()
{
    // The door window of the family `cihazmodel` names; any other value makes none.
    Tdatalar &d = *m_anaform->datalar();
    switch (m_anaform->ayarlar().cihazModel) {
    case 0:
        m_pencereler.ekleKapi(new Tkapiayarform(d, m_clock, m_anaform));
        break;
    case 1:
        m_pencereler.ekleKapi(new Tegs_kapiayarform(d, m_clock, m_anaform))
            ->setHesapform(m_pencereler.get<Thesapform>());
        break;
    case 2:
        m_pencereler.ekleKapi(new Tmw_kapiayarform(d, m_clock, m_anaform));
        break;
    default:
        break;
    }
}

void Program::personelPencereleriniOlustur()
{
    // After the door window: Tpersonelform, Tbolumform, Tkesintiaktarform (the
    // selection dialog is made anew by each caller).
    Tdatalar &d = *m_anaform->datalar();
    auto *personel = m_pencereler.ekle(new Tpersonelform(d, m_anaform));
    personel->setBolumform(m_pencereler.ekle(new Tbolumform(d, m_anaform)));
    auto *pdksAyar = m_pencereler.get<Tpdksayarform>();
    auto *aktar
        = m_pencereler.ekle(new Tkesintiaktarform(d, pdksAyar->baglanti(), m_pencereler.get<Thesapform>(), m_anaform));
    personel->setPdksEsitle([pdksAyar, personel] { pdksAyar->personelesitle(personel); });
    auto *araclar = m_pencereler.get<Taraclarform>();
    araclar->setKomutlar({[aktar] { aktar->exec(); }, [pdksAyar, araclar] { pdksAyar->personelesitle(araclar); },
                          [pdksAyar] {
                              pdksAyar->exec();
                          }});
}
