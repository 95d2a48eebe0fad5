// sorvani-bench-load: the control panel in service mode under load. Simulated network
// terminals (in this process) report a steady stream of passes to `sorvanipanel
// --service`, which judges them against the database and drives the terminals. Every
// pass is followed to the end of its road: the movement row in the database and the
// verdict back at the terminal (door-open for an allowed pass, the refusal sound for
// a refused one). Ends with
//   load ratio=R figure=F floor=L sent=N written=N verdicts=N
// where F is the 99th percentile of swipe to door-open over the allowed passes and L
// the median round trip of "select 1", both in ms and measured in the same run.
//
// With faults (--freeze-pid, --flood) the same stream runs while the database server
// is frozen (SIGSTOP) for a while in the middle and one terminal floods a burst of
// passes early on; the last line is then
//   load-faults ratio=R figure=F floor=L sent=N written=N verdicts=N late=N lost=N
//     other_door_p99=MS threads_max=N
// late: verdicts that reached a terminal more than the panel's deadline (3 s) after
// the swipe; lost: passes with neither a movement row nor a line in "Log.ini";
// other_door_p99: swipe to verdict at the terminals that do not flood, outside the
// freeze and the deadline after it (during the freeze every door waits the deadline
// for its refusal); threads_max: the panel's threads at most.

#include "database.h"
#include "dberror.h"
#include "simulatedterminal.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

[[noreturn]] void fail(const QString &message)
{
    QTextStream(stderr) << "sorvani-bench-load: " << message << '\n';
    std::exit(1);
}

// Sound numbers the panel is given, so that the terminal tells the verdicts apart.
constexpr int kIzinliSes = 1;
constexpr int kIzinsizSes = 2;
// One pass in this many carries a card that belongs to nobody.
constexpr int kTanimsizKartAraligi = 40;

double yuzdelik(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

QString ms(double v)
{
    return QString::number(v, 'f', 3);
}

struct Terminal
{
    std::unique_ptr<SimulatedTerminal> sim;
    std::deque<qint64> bekleyen; // swipe times (ns) of passes without a verdict yet
    bool hazir = false;          // linked and subscribed
};

// The panel's deadline from swipe to verdict.
constexpr double kSureMs = 3000;

// A frozen server is always let go, whatever ends this program.
pid_t g_donmus = 0;
void coz()
{
    if (g_donmus > 0)
        ::kill(g_donmus, SIGCONT);
    g_donmus = 0;
}

int threadSayisi(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

// "Log.ini": passes refused without a record, and refused ones whose record came late.
struct LogSayimi
{
    int reddedilen = 0;
    int gecKaydedilen = 0;
};
LogSayimi logSay(const QString &yol)
{
    LogSayimi n;
    QFile f(yol);
    if (!f.open(QIODevice::ReadOnly))
        return n;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Neden=")))
            continue;
        if (line.startsWith(QLatin1String("Neden=Karar süresinden sonra geldi")))
            ++n.gecKaydedilen;
        else
            ++n.reddedilen;
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("The control panel in service mode under a steady stream of passes."));
    p.addHelpOption();
    const QCommandLineOption panelOpt(QStringLiteral("panel"), QStringLiteral("The sorvanipanel program."),
                                      QStringLiteral("PATH"));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Database host."),
                                       QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Database port."), QStringLiteral("PORT"),
                                     qEnvironmentVariable("SORVANI_DB_PORT", QStringLiteral("3391")));
    const QCommandLineOption databaseOpt(QStringLiteral("database"), QStringLiteral("Database."),
                                         QStringLiteral("NAME"), QStringLiteral("bench_load"));
    const QCommandLineOption terminalsOpt(QStringLiteral("terminals"), QStringLiteral("Terminals (20)."),
                                          QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption rateOpt(QStringLiteral("rate"), QStringLiteral("Passes a second in all (60)."),
                                     QStringLiteral("R"), QStringLiteral("60"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Length of the stream (60)."),
                                        QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption personsOpt(QStringLiteral("persons"), QStringLiteral("Cards 1..N are persons (2000)."),
                                        QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption freezePidOpt(QStringLiteral("freeze-pid"),
                                          QStringLiteral("The database server's process, frozen in the middle."),
                                          QStringLiteral("PID"));
    const QCommandLineOption freezeOpt(QStringLiteral("freeze-seconds"), QStringLiteral("How long it is frozen (10)."),
                                       QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption floodOpt(QStringLiteral("flood"),
                                      QStringLiteral("Passes the first terminal sends at once, early on (0)."),
                                      QStringLiteral("N"), QStringLiteral("0"));
    p.addOptions({panelOpt, serverOpt, portOpt, databaseOpt, terminalsOpt, rateOpt, secondsOpt, personsOpt,
                  freezePidOpt, freezeOpt, floodOpt});
    p.process(app);

    const int terminalSayisi = p.value(terminalsOpt).toInt();
    const double hiz = p.value(rateOpt).toDouble();
    const int saniye = p.value(secondsOpt).toInt();
    const int kisiler = p.value(personsOpt).toInt();
    const pid_t donacak = pid_t(p.value(freezePidOpt).toLongLong());
    const int donmaSaniye = p.value(freezeOpt).toInt();
    const int sel = p.value(floodOpt).toInt();
    const bool hatali = donacak > 0 || sel > 0;
    std::atexit(coz);
    if (!p.isSet(panelOpt) || terminalSayisi < 1 || hiz <= 0 || saniye < 1 || kisiler < 1)
        fail(QStringLiteral("give --panel, and positive --terminals, --rate, --seconds, --persons"));

    ConnectionParams baglanti;
    baglanti.server = p.value(serverOpt);
    baglanti.port = p.value(portOpt).toInt();
    baglanti.database = p.value(databaseOpt);

    try {
        QSqlDatabase db = Database::open(baglanti, QStringLiteral("bench"));
        SqlSession s(db);

        // The floor: the round trip of a trivial statement.
        std::vector<double> gidisDonus;
        QElapsedTimer t;
        for (int i = 0; i < 2000; ++i) {
            t.start();
            s.select(QStringLiteral("select 1"));
            gidisDonus.push_back(t.nsecsElapsed() / 1e6);
        }
        const double taban = yuzdelik(gidisDonus, 0.5);

        // The terminals, one row each; door d has entry terminal 2d-1 and exit 2d.
        std::vector<Terminal> terminaller(terminalSayisi);
        std::map<quint16, int> portlar;
        s.exec(QStringLiteral("delete from cihazlar"));
        for (int i = 0; i < terminalSayisi; ++i) {
            terminaller[i].sim = std::make_unique<SimulatedTerminal>();
            if (!terminaller[i].sim->start())
                fail(terminaller[i].sim->errorString());
            portlar[terminaller[i].sim->port()] = i;
            s.exec(QStringLiteral("insert into cihazlar (cihazno, cihazadi, baglantitipi, ipadres, ipport, aktif) "
                                  "values (%1, %2, 1, '127.0.0.1', %3, 1)")
                       .arg(sql::quote(i + 1), sql::quote(QStringLiteral("Yük %1").arg(i + 1)),
                            sql::quote(terminaller[i].sim->port())));
        }
        s.exec(QStringLiteral("truncate table hareketler"));

        QElapsedTimer saat;
        saat.start();
        int izinli = 0;
        int izinsiz = 0;
        int fazla = 0;                  // verdicts with no pass waiting for one: must stay 0
        std::vector<double> kapiAcilis; // allowed: swipe to door-open
        std::vector<double> ret;        // refused: swipe to the refusal sound
        std::vector<double> tumu;
        int gec = 0;                      // verdicts later than the deadline
        std::vector<double> digerKapilar; // terminals that do not flood, outside the freeze
        std::vector<double> digerKapilarTum;
        qint64 donmaBasi = -1, donmaSonu = -1; // ns
        int selKararlari = 0;                  // verdicts at the flooding terminal
        for (Terminal &term : terminaller) {
            QObject::connect(term.sim.get(), &SimulatedTerminal::activity, &app, [&](quint16 port, const QString &ne) {
                Terminal &tt = terminaller[portlar.at(port)];
                if (ne.startsWith(QLatin1String("subscribe"))) {
                    tt.hazir = true;
                    return;
                }
                const bool acildi = ne.startsWith(QLatin1String("door-open"));
                const bool reddedildi = ne == QStringLiteral("sound %1").arg(kIzinsizSes);
                if (!acildi && !reddedildi)
                    return;
                if (sel > 0 && &tt == &terminaller[0]) {
                    // The flooding terminal: its command queue drops verdicts it cannot
                    // take in time, so they are counted, not matched to swipes.
                    ++selKararlari;
                    return;
                }
                if (tt.bekleyen.empty()) {
                    ++fazla;
                    return;
                }
                const qint64 gecildi = tt.bekleyen.front();
                const double gecen = (saat.nsecsElapsed() - gecildi) / 1e6;
                tt.bekleyen.pop_front();
                tumu.push_back(gecen);
                if (gecen > kSureMs)
                    ++gec;
                digerKapilarTum.push_back(gecen);
                const bool donmada = donmaBasi >= 0 && gecildi >= donmaBasi
                                     && (donmaSonu < 0 || gecildi <= donmaSonu + qint64(kSureMs * 1e6));
                if (!donmada)
                    digerKapilar.push_back(gecen);
                if (acildi) {
                    ++izinli;
                    kapiAcilis.push_back(gecen);
                } else {
                    ++izinsiz;
                    ret.push_back(gecen);
                }
            });
        }

        // The panel, with settings of its own in a folder of its own.
        QTemporaryDir klasor;
        QFile ini(klasor.filePath(QStringLiteral("Sorvani.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write %1").arg(ini.fileName()));
        ini.write(QStringLiteral("[login]\nserver=%1\nport=%2\nuser=%3\npassword=%4\ndatabase=%5\n"
                                 "[ayarlar]\ntetiksuresi=30\nizinlises=%6\nizinsizses=%7\n")
                      .arg(baglanti.server)
                      .arg(baglanti.port)
                      .arg(baglanti.user, baglanti.password, baglanti.database)
                      .arg(kIzinliSes)
                      .arg(kIzinsizSes)
                      .toUtf8());
        ini.close();
        QProcess panel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SORVANI_CONFIG_DIR"), klasor.path());
        panel.setProcessEnvironment(env);
        panel.setProcessChannelMode(QProcess::SeparateChannels);
        int panelKararlari = 0;
        QByteArray panelCiktisi;
        QObject::connect(&panel, &QProcess::readyReadStandardOutput, &app, [&] {
            panelCiktisi += panel.readAllStandardOutput();
            qsizetype son;
            while ((son = panelCiktisi.indexOf('\n')) >= 0) {
                if (panelCiktisi.left(son).contains(" karar "))
                    ++panelKararlari;
                panelCiktisi.remove(0, son + 1);
            }
        });
        panel.start(p.value(panelOpt),
                    {QStringLiteral("--service"), QStringLiteral("bench-load-%1").arg(app.applicationPid())});
        if (!panel.waitForStarted())
            fail(QStringLiteral("cannot start %1").arg(p.value(panelOpt)));
        int threadlerEnCok = 0;
        QTimer threadSayaci;
        threadSayaci.setInterval(100);
        QObject::connect(&threadSayaci, &QTimer::timeout, &app,
                         [&] { threadlerEnCok = std::max(threadlerEnCok, threadSayisi(panel.processId())); });
        threadSayaci.start();

        const auto bekle = [&](auto kosul, int ms) {
            QElapsedTimer b;
            b.start();
            while (!kosul() && b.elapsed() < ms && panel.state() == QProcess::Running)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return kosul();
        };
        if (!bekle(
                [&] {
                    return std::all_of(terminaller.begin(), terminaller.end(),
                                       [](const Terminal &x) { return x.hazir; });
                },
                30000))
            fail(QStringLiteral("the panel did not link every terminal: %1")
                     .arg(QString::fromUtf8(panel.readAllStandardError())));

        // The stream: the terminals in turn, an entry terminal taking a person in at its
        // door, the exit terminal letting the person who entered first out again.
        std::mt19937 rastgele(20240601);
        std::uniform_int_distribution<int> kisi(1, kisiler);
        std::vector<std::deque<int>> iceride((terminalSayisi + 1) / 2);
        const qint64 toplam = qint64(hiz * saniye);
        const qint64 aralikNs = qint64(1e9 / hiz);
        qint64 gonderilen = 0;
        int kayip = 0; // swipes no host was linked for
        const qint64 basla = saat.nsecsElapsed();
        QTimer akis;
        akis.setTimerType(Qt::PreciseTimer);
        akis.setInterval(2);
        QObject::connect(&akis, &QTimer::timeout, &app, [&] {
            const qint64 simdi = saat.nsecsElapsed();
            while (gonderilen < toplam && basla + gonderilen * aralikNs <= simdi) {
                // With a flood the first terminal takes no part in the stream.
                const int i = sel > 0 && terminalSayisi > 1 ? 1 + int(gonderilen % (terminalSayisi - 1))
                                                            : int(gonderilen % terminalSayisi);
                const int kapi = i / 2;
                int kart;
                if (gonderilen % kTanimsizKartAraligi == kTanimsizKartAraligi - 1) {
                    kart = 99999;
                } else if (i % 2 == 0) {
                    kart = kisi(rastgele);
                    iceride[kapi].push_back(kart);
                } else if (!iceride[kapi].empty()) {
                    kart = iceride[kapi].front();
                    iceride[kapi].pop_front();
                } else {
                    kart = kisi(rastgele);
                }
                Terminal &tt = terminaller[i];
                tt.bekleyen.push_back(saat.nsecsElapsed());
                if (!tt.sim->swipe(QString::number(kart))) {
                    tt.bekleyen.pop_back();
                    ++kayip;
                }
                ++gonderilen;
            }
            if (gonderilen >= toplam)
                akis.stop();
        });
        akis.start();
        // The faults: a burst at the first terminal a quarter into the stream, and the
        // server frozen in the middle.
        qint64 selGonderilen = 0;
        if (sel > 0) {
            QTimer::singleShot(saniye * 250, &app, [&] {
                for (int i = 0; i < sel; ++i) {
                    if (terminaller[0].sim->swipe(QStringLiteral("99999")))
                        ++selGonderilen;
                }
            });
        }
        if (donacak > 0) {
            QTimer::singleShot(std::max(0, saniye * 500 - donmaSaniye * 500), &app, [&] {
                donmaBasi = saat.nsecsElapsed();
                g_donmus = donacak;
                ::kill(donacak, SIGSTOP);
                QTimer::singleShot(donmaSaniye * 1000, &app, [&] {
                    coz();
                    donmaSonu = saat.nsecsElapsed();
                });
            });
        }
        bekle([&] { return gonderilen >= toplam && (donacak <= 0 || donmaSonu >= 0); },
              saniye * 1000 + donmaSaniye * 1000 + 10000);
        const double sure = (saat.nsecsElapsed() - basla) / 1e9;
        const auto verdicts = [&] {
            return izinli + izinsiz;
        };
        bekle(
            [&] {
                return std::all_of(terminaller.begin() + (sel > 0 ? 1 : 0), terminaller.end(),
                                   [](const Terminal &x) { return x.bekleyen.empty(); });
            },
            20000);
        coz();

        QElapsedTimer kapanis;
        kapanis.start();
        panel.terminate(); // SIGTERM: the panel's closing sequence
        if (!panel.waitForFinished(30000))
            panel.kill();
        const qint64 kapanisMs = kapanis.elapsed();
        // Counted once the panel has ended: what it still had queued at SIGTERM is
        // written or logged on its way out.
        const qint64 yazilan = s.select(QStringLiteral("select count(*) from hareketler")).value(0, 0).toLongLong();
        threadSayaci.stop();
        panelCiktisi += panel.readAllStandardOutput();
        const LogSayimi log = logSay(QDir(klasor.path()).filePath(QStringLiteral("Log.ini")));
        const qint64 hesaplanan = yazilan + log.reddedilen - log.gecKaydedilen;
        const qint64 kayipGecis = std::max<qint64>(0, gonderilen + selGonderilen - kayip - hesaplanan);

        const double figur = kapiAcilis.empty() ? yuzdelik(tumu, 0.99) : yuzdelik(kapiAcilis, 0.99);
        out() << "load: " << terminalSayisi << " terminals, " << gonderilen << " passes in "
              << QString::number(sure, 'f', 1) << " s (" << QString::number(gonderilen / sure, 'f', 1)
              << " a second)\n";
        out() << "  sent " << gonderilen << ", not delivered " << kayip << ", movement rows " << yazilan
              << ", verdicts at the terminals " << verdicts() << " (" << izinli << " allowed, " << izinsiz
              << " refused), verdicts in the panel's log " << panelKararlari << ", unmatched " << fazla << '\n';
        out() << "  swipe to door-open, allowed passes: p50 " << ms(yuzdelik(kapiAcilis, 0.5)) << " ms, p99 "
              << ms(yuzdelik(kapiAcilis, 0.99)) << " ms, max " << ms(yuzdelik(kapiAcilis, 1.0)) << " ms\n";
        out() << "  swipe to the refusal sound, refused passes: p50 " << ms(yuzdelik(ret, 0.5)) << " ms, p99 "
              << ms(yuzdelik(ret, 0.99)) << " ms; every verdict: p50 " << ms(yuzdelik(tumu, 0.5)) << " ms, p99 "
              << ms(yuzdelik(tumu, 0.99)) << " ms\n";
        out() << "  floor: select 1 round trip p50 " << ms(taban) << " ms, p99 " << ms(yuzdelik(gidisDonus, 0.99))
              << " ms\n";
        out() << "  panel exit code " << panel.exitCode() << ", ended " << kapanisMs << " ms after SIGTERM, "
              << threadlerEnCok << " threads at most\n";
        if (hatali) {
            out() << "  faults: " << selGonderilen << " passes flooded at terminal 1 (" << selKararlari
                  << " verdicts reached it), server frozen " << donmaSaniye << " s; refused in Log.ini "
                  << log.reddedilen << " (recorded after their refusal " << log.gecKaydedilen
                  << "), verdicts later than " << kSureMs << " ms " << gec
                  << ", passes with neither record nor Log.ini line " << kayipGecis << '\n';
            out() << "  other doors, swipe to verdict: p50 " << ms(yuzdelik(digerKapilar, 0.5)) << " ms, p99 "
                  << ms(yuzdelik(digerKapilar, 0.99)) << " ms outside the freeze; p99 "
                  << ms(yuzdelik(digerKapilarTum, 0.99)) << " ms with it\n";
            out() << "load-faults ratio=" << QString::number(figur / taban, 'f', 1) << " figure=" << ms(figur)
                  << " floor=" << ms(taban) << " sent=" << gonderilen + selGonderilen << " written=" << yazilan
                  << " verdicts=" << verdicts() << " late=" << gec << " lost=" << kayipGecis
                  << " other_door_p99=" << ms(yuzdelik(digerKapilar, 0.99)) << " threads_max=" << threadlerEnCok
                  << '\n';
            out().flush();
            return kayipGecis == 0 && gec == 0 ? 0 : 1;
        }
        out() << "load ratio=" << QString::number(figur / taban, 'f', 1) << " figure=" << ms(figur)
              << " floor=" << ms(taban) << " sent=" << gonderilen << " written=" << yazilan
              << " verdicts=" << verdicts() << '\n';
        out().flush();
        const bool tam = kayip == 0 && fazla == 0 && yazilan == gonderilen && verdicts() == gonderilen;
        return tam ? 0 : 1;
    } catch (const DbError &e) {
        fail(e.text());
    }
}
