/*
 * Holds the payroll database session under a connection name of its own, and writes the payroll
 * connection settings back to both the settings object and the ini file. baglan always calls kes
 * first, so at most one session is held per object; the destructor calls kes too, so the named
 * connection is closed when the object goes. session() may be used only after a successful baglan,
 * while bagli() is true.
 */
#include "pdksbaglantisi.h"

#include "ayarlar.h"
#include "database.h"
#include "dberror.h"
#include "inifile.h"

namespace {
constexpr int kPdksIoTimeout = 60;
const QString kBolum = QStringLiteral("personelesitle");
} // namespace

const QString PdksBaglantisi::kBaglantiYok
    = QStringLiteral("PDKS veritabanıyla bağlantı kurulamadı. PDKS Bağlantı Ayarlarını kontrol ediniz.");

PdksBaglantisi::PdksBaglantisi(const QString &connectionName)
    : m_name(connectionName)
{}

PdksBaglantisi::~PdksBaglantisi()
{
    kes();
}

bool PdksBaglantisi::baglan(const ConnectionParams &params)
{
    kes();
    ConnectionParams p = params;
    // A zero or negative timeout is replaced by kPdksIoTimeout (60 seconds), so the one-minute
    // limit holds even when the caller leaves it unset.
    if (p.ioTimeout <= 0)
        p.ioTimeout = kPdksIoTimeout;
    try {
        m_session = std::make_unique<SqlSession>(Database::open(p, m_name));
        m_hata.clear();
        return true;
    } catch (const DbError &e) {
        // The earlier session is already gone because kes ran first, so after a failure bagli() is
        // false and hata() holds the server's text; a success clears it.
        m_hata = e.text();
        return false;
    }
}

void PdksBaglantisi::kes()
{
    // With no session held nothing is closed, so kes may run any number of times, as baglan and
    // the destructor both call it.
    if (!m_session)
        return;
    m_session.reset();
    Database::close(m_name);
}

bool PdksBaglantisi::bagli() const
{
    return m_session && m_session->database().isOpen();
}

SqlSession &PdksBaglantisi::session()
{
    Q_ASSERT(m_session);
    return *m_session;
}

bool pdksAyarlariniYaz(IniFile &ini, Ayarlar &ayarlar, const ConnectionParams &baglanti, bool bordroIle,
                       int bordroAlani, int aktarilacakGun)
{
    ayarlar.pdks.server = baglanti.server;
    ayarlar.pdks.user = baglanti.user;
    ayarlar.pdks.password = baglanti.password;
    ayarlar.pdks.database = baglanti.database;
    ini.setValue(kBolum, QStringLiteral("server"), baglanti.server);
    ini.setValue(kBolum, QStringLiteral("user"), baglanti.user);
    ini.setValue(kBolum, QStringLiteral("password"), baglanti.password);
    ini.setValue(kBolum, QStringLiteral("database"), baglanti.database);
    // Without bordroIle these two keys are left as they were, in both the ini file and ayarlar.
    if (bordroIle) {
        ayarlar.bordroAlani = QString::number(bordroAlani);
        ayarlar.aktarilacakGun = QString::number(aktarilacakGun);
        ini.setValue(kBolum, QStringLiteral("bordroalani"), ayarlar.bordroAlani);
        ini.setValue(kBolum, QStringLiteral("aktarilacakgun"), ayarlar.aktarilacakGun);
    }
    return ini.save();
}
