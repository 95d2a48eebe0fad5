#include "paneldatalar.h"

#include "clock.h"
#include "database.h"
#include "dataset.h"
#include "dberror.h"
#include "panelsorgu.h"

#include <QSqlQuery>

const QString PanelDatalar::kConnectionName = QStringLiteral("sorvanipanel");

namespace {
const QString kYoklamaBaglantisi = QStringLiteral("sorvanipanel-yoklama");
}

PanelDatalar::PanelDatalar(const ConnectionParams &params, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_params(params)
    , m_clock(clock)
{
    m_params.ioTimeout = 60; // a hung server must not hold the judging for good
    m_yoklama.setInterval(2000);
    connect(&m_yoklama, &QTimer::timeout, this, &PanelDatalar::yokla);
}

PanelDatalar::~PanelDatalar()
{
    delete m_cihaztable;
    m_isci.reset();
    m_panelislem.reset();
    m_baglanti = QSqlDatabase();
    Database::close(kConnectionName);
}

void PanelDatalar::baglan()
{
    m_baglanti = Database::open(m_params, kConnectionName);
    m_isci = std::make_unique<PanelSqlSession>(m_baglanti, m_clock);
    m_panelislem = std::make_unique<PanelSqlSession>(m_baglanti, m_clock);
    m_cihaztable = new DataSet(QStringLiteral("cihazlar"), m_baglanti, this);
    m_cihaztable->setSortColumn(QStringLiteral("cihazno"));
    m_kopuk = false;
    if (m_yoklama.interval() > 0)
        m_yoklama.start();
}

void PanelDatalar::cihazTablosunuYenile(bool duzenleniyor)
{
    if (!m_cihaztable || duzenleniyor || m_cihaztable->hasPendingChanges())
        return;
    try {
        if (m_cihaztable->isOpen())
            m_cihaztable->refresh();
        else
            m_cihaztable->open();
    } catch (const DbError &e) {
        HataKaydet(e.sql(), e.number(), m_clock.now());
    }
}

void PanelDatalar::setYoklamaAraligi(int ms)
{
    m_yoklama.setInterval(ms);
    if (ms <= 0)
        m_yoklama.stop();
    else if (bagli())
        m_yoklama.start();
}

void PanelDatalar::yokla()
{
    if (!m_isci)
        return; // never connected
    if (!m_kopuk) {
        QSqlQuery q(m_baglanti);
        if (q.exec(QStringLiteral("select 1")))
            return;
        m_kopuk = true;
        Q_EMIT baglantiKoptu();
    }
    // The lost handle stays as it is until the server answers: its statements fail at
    // once with the server's "gone away", and the engine drops a pass at its first
    // lookup. Opening it again while the server is still down would leave it closed.
    try {
        Database::open(m_params, kYoklamaBaglantisi);
        Database::close(kYoklamaBaglantisi);
        Database::reopen(m_baglanti);
    } catch (const DbError &) {
        return;
    }
    m_kopuk = false;
    Q_EMIT yenidenBaglandi();
}
