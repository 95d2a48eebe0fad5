#include "datalar.h"

#include "database.h"
#include "dberror.h"
#include "inifile.h"
#include "programfolder.h"
#include "schema.h"
#include "socketwatchdog.h"
#include "sqlsession.h"
#include "upgrade.h"

const QString Tdatalar::kConnectionName = QStringLiteral("baglanti");

namespace {
const QString kDenemeBaglantisi = QStringLiteral("baglanti-deneme");
}

Tdatalar::Tdatalar(const IniFile &ini, const Clock &clock, ErrorReporter showError, QObject *parent)
    : QObject(parent)
    , m_ini(ini)
    , m_clock(clock)
    , m_showError(std::move(showError))
{
    m_denetim.setInterval(2000);
    connect(&m_denetim, &QTimer::timeout, this, &Tdatalar::denetle);
}

Tdatalar::~Tdatalar()
{
    m_denetim.stop();
    const bool had = m_baglanti.isValid();
    // Models and queries hold the connection; they go before it is removed.
    qDeleteAll(findChildren<DataSet *>());
    m_islemtable = QSqlQuery();
    m_walker = QSqlQuery();
    m_isci.reset();
    m_baglanti = QSqlDatabase();
    if (had)
        Database::close(kConnectionName);
}

bool Tdatalar::isConnected() const
{
    // A connection found lost is still the program's connection: it is being opened
    // again, and the program's functions stay offered meanwhile.
    return m_baglanti.isValid() && (m_baglanti.isOpen() || m_kopuk);
}

void Tdatalar::fail(const QString &message)
{
    m_lastError = message;
    if (m_showError)
        m_showError(message);
}

bool Tdatalar::DataModuleCreate()
{
    // 1-2: settings; a non-numeric `kotaasimi` or `ekcikissaat` stops here.
    try {
        m_ayarlar = Ayarlar::read(m_ini);
    } catch (const SettingsError &e) {
        fail(e.message());
        return false;
    }

    // 3: connect.
    try {
        m_baglanti = Database::open(m_ayarlar.login, kConnectionName);
    } catch (const DbError &e) {
        fail(e.text());
        return false;
    }
    m_isci = std::make_unique<SqlSession>(m_baglanti);
    m_islemtable = QSqlQuery(m_baglanti);
    m_walker = QSqlQuery(m_baglanti);

    // 4: version check and upgrade; missing main tables are created first.
    try {
        SchemaUpgrade upgrade(*m_isci, m_ayarlar.login.database, ProgramFolder::path(), m_clock);
        upgrade.run();
        m_backupFile = upgrade.backupFile();
    } catch (const DbError &e) {
        fail(e.text());
        return false;
    }

    // 5-7: data sets, the movement log emptied, the live view.
    try {
        createDataSets();
        for (DataSet *ds : {m_cihaztable, m_ozeltable, m_gruptable, m_plantable, m_guntable, m_gundetaytable,
                            m_molatable, m_kapitable, m_personeltable, m_giriscikistable, m_hesapsonuctable,
                            m_sirkettable, m_departmantable, m_bolumtable, m_SilinenPersonelTable})
            ds->open();
        m_isci->exec(QStringLiteral("truncate hareketler"));
        m_harekettable->open();
    } catch (const DbError &e) {
        fail(e.text());
        return false;
    }
    m_denetim.start();
    return true;
}

void Tdatalar::denetle()
{
    if (m_kopuk)
        yenidenBaglan();
    else
        baglantiyiDenetle();
}

bool Tdatalar::baglantiyiDenetle()
{
    if (m_kopuk)
        return false;
    if (!m_baglanti.isValid())
        return true;
    QSqlQuery q(m_baglanti);
    if (m_baglanti.isOpen()
        && withinBound(m_baglanti, kYanitSiniri, [&q] { return q.exec(QStringLiteral("select 1")); }))
        return true;
    m_kopuk = true;
    Q_EMIT baglantiKoptu();
    return false;
}

bool Tdatalar::yenidenBaglan()
{
    if (!m_kopuk)
        return true;
    // The lost handle stays as it is until a new connection gets through: opening it
    // again while the server is away would leave it closed. The attempt is short, as it
    // runs on the user-interface thread; a server that accepts but does not answer
    // does not hold it either.
    ConnectionParams deneme = m_ayarlar.login;
    deneme.connectTimeout = 1;
    deneme.ioTimeout = 2;
    try {
        Database::open(deneme, kDenemeBaglantisi);
        Database::close(kDenemeBaglantisi);
        Database::reopen(m_baglanti);
    } catch (const DbError &) {
        return false;
    }
    m_kopuk = false;
    Q_EMIT yenidenBaglandi();
    return true;
}

void Tdatalar::createDataSets()
{
    auto make = [this](const char *table, const char *sortColumn = nullptr) {
        auto *ds = new DataSet(QString::fromLatin1(table), m_baglanti, this);
        if (sortColumn)
            ds->setSortColumn(QString::fromLatin1(sortColumn));
        return ds;
    };
    m_gruptable = make("grup", "id");
    m_plantable = make("plan", "tarih");
    m_guntable = make("gun");
    m_gundetaytable = make("gun_detay");
    m_molatable = make("mola", "id");
    m_cihaztable = make("cihazlar");
    m_kapitable = make("kapilar");
    m_personeltable = make("personel_kartlari", "kartno");
    m_giriscikistable = make("personel_giriscikis", "id");
    m_ozeltable = make("ozel_plan");
    m_hesapsonuctable = make("hesapsonuc", "id");
    m_sirkettable = make("kodlar_sirket");
    m_departmantable = make("kodlar_departman");
    m_bolumtable = make("kodlar_bolum");
    m_SilinenPersonelTable = make("silinen_personel_kartlari", "kartno");
    m_harekettable = make("hareketler", "id");

    // What the data layer refuses to store without a value, named as the user knows it.
    const std::initializer_list<std::pair<const char *, const char *>> pencere = {{"tip", "Hesap Tipi"},
                                                                                  {"basla", "Başla"},
                                                                                  {"bitis", "Bitiş"},
                                                                                  {"sure", "Süre"},
                                                                                  {"giris_sayisi", "Giriş Sayısı"}};
    for (DataSet *ds : {m_gundetaytable, m_ozeltable}) {
        for (const auto &[column, label] : pencere)
            ds->setRequired(QString::fromLatin1(column), QString::fromUtf8(label));
    }
    m_personeltable->setRequired(QStringLiteral("kartno"), QStringLiteral("kartno"));
    Schema::limitTerminalNumbers(*m_cihaztable);
    for (DataSet *ds : {m_sirkettable, m_departmantable, m_bolumtable})
        ds->setRequired(QStringLiteral("aciklama"), QStringLiteral("Açıklama"));

    m_plantable->setMaster(m_gruptable, QStringLiteral("grup_id"));
    m_gundetaytable->setMaster(m_guntable, QStringLiteral("gun_id"));
    m_molatable->setMaster(m_guntable, QStringLiteral("gun_id"));
    m_giriscikistable->setMaster(m_personeltable, QStringLiteral("personel_id"));
    m_ozeltable->setMaster(m_personeltable, QStringLiteral("personel_id"));

    // After a post the groups and breaks forms' new-row mark is cleared.
    for (DataSet *ds : {m_gruptable, m_molatable, m_guntable, m_gundetaytable})
        connect(ds, &DataSet::afterPost, this, [this] { m_yeniKayit = false; });
}
